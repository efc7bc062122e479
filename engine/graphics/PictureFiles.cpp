// Picture files: the BMP, TGA and JPEG readers, decoding from memory with every read bounds-checked.
#include "engine/graphics/PictureFiles.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/Result.h"
#include "engine/graphics/JpegErrors.h"
#include "engine/core/EngineLog.h"

namespace {

uint16_t Read16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }
uint32_t Read32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) | (static_cast<uint32_t>(at[2]) << 16) |
         (static_cast<uint32_t>(at[3]) << 24);
}

// Sides and pixel count a reader accepts before it allocates anything.
bool PictureSizeAllowed(int64_t width, int64_t height) {
  return width >= 1 && height >= 1 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         width * height <= kMaxPicturePixels;
}

// Clears the outputs so that a failing reader never hands anything out.
bool StartReader(const uint8_t* data, uint32_t** pixels, int32_t* width, int32_t* height) {
  if (pixels == nullptr || width == nullptr || height == nullptr) return false;
  *pixels = nullptr;
  *width = 0;
  *height = 0;
  return data != nullptr;
}

// ---- BMP ----

constexpr size_t kBmpFileHeaderSize = 14;
// The info header every accepted picture starts with; later headers (108 and 124 bytes) only add to it.
constexpr size_t kBmpInfoHeaderSize = 40;
constexpr size_t kBmpHeadersSize = kBmpFileHeaderSize + kBmpInfoHeaderSize;
constexpr uint32_t kBmpRgb = 0;
constexpr uint32_t kBmpRle8 = 1;
constexpr uint32_t kBmpBitFields = 3;

// Run-length pictures up to this many pixels decode whatever their commands cover; larger ones must
// code at least one pixel in kRle8FillRatio themselves, the rest being filled by ends of lines, deltas
// and the end of the bitmap. So a file of a few bytes never becomes a picture of hundreds of megabytes.
constexpr int64_t kRle8FreePixels = int64_t{1} << 16;
constexpr int64_t kRle8FillRatio = 64;

// One colour channel of a bit-field pixel: where its bits are and how to bring them to eight.
struct BmpChannel {
  uint32_t mask = 0;
  int shift = 0;   // of the mask's lowest bit
  int widen = 0;   // left shift to eight bits, for fewer than eight
  int narrow = 0;  // right shift to eight bits, for more than eight
};

// A channel mask must be one run of bits inside the pixel.
bool MakeBmpChannel(uint32_t mask, uint32_t bits, BmpChannel& channel) {
  if (mask == 0 || (bits < 32 && (mask >> bits) != 0)) return false;
  const int shift = std::countr_zero(mask);
  const uint32_t run = mask >> shift;
  if ((run & (run + 1)) != 0) return false;
  const int width = std::popcount(run);
  channel.mask = mask;
  channel.shift = shift;
  channel.widen = width < 8 ? 8 - width : 0;
  channel.narrow = width > 8 ? width - 8 : 0;
  return true;
}

inline uint32_t BmpChannelValue(const BmpChannel& channel, uint32_t pixel) {
  return (((pixel & channel.mask) >> channel.shift) << channel.widen) >> channel.narrow;
}

// Counts the pixels that the run-length commands code themselves (runs and absolute runs, cut to their
// rows), following the same walk as DecodeRle8 without writing anything.
int64_t CountRle8CodedPixels(const uint8_t* data, size_t size, size_t position, int32_t width, int32_t height) {
  int64_t coded = 0;
  int64_t row = height - 1;
  int64_t column = 0;
  while (row >= 0 && size - position >= 2) {
    const uint32_t count = data[position];
    const uint32_t value = data[position + 1];
    position += 2;
    if (count > 0) {
      const int64_t end = std::min<int64_t>(column + count, width);
      if (end > column) coded += end - column;
      column = std::max(column, end);
    } else if (value == 1) {
      break;
    } else if (value == 0) {
      --row;
      column = 0;
    } else if (value == 2) {
      if (size - position < 2) break;
      const int64_t skip = static_cast<int64_t>(data[position + 1]) * width + data[position] + column;
      position += 2;
      row -= skip / width;
      column = skip % width;
    } else {
      const size_t runBytes = value + (value & 1);
      if (size - position < runBytes) break;
      if (column < width) coded += std::min<int64_t>(value, width - column);
      column += value;
      position += runBytes;
    }
  }
  return coded;
}

// Decodes the run-length form of 8-bit pictures; false when the commands run past the data.
bool DecodeRle8(const uint8_t* data, size_t size, size_t position, const uint32_t* palette, uint32_t* out,
                int32_t width, int32_t height) {
  const uint32_t background = palette[0];
  int64_t row = height - 1;
  int64_t column = 0;
  auto fillRestAndAbove = [&]() {
    if (row >= 0 && row < height) {
      for (int64_t x = column; x < width; ++x) out[row * width + x] = background;
      for (int64_t y = 0; y < row; ++y) {
        for (int64_t x = 0; x < width; ++x) out[y * width + x] = background;
      }
    }
  };
  // Rows are written bottom-up whatever the sign of the height, as the format stores them.
  while (true) {
    if (row < 0 || row >= height) {
      fillRestAndAbove();
      return true;
    }
    if (size - position < 2) return false;
    uint32_t count = data[position];
    uint32_t value = data[position + 1];
    position += 2;
    uint32_t* line = out + row * width;
    if (count > 0) {
      for (int64_t end = column + count < width ? column + count : width; column < end; ++column) {
        line[column] = palette[value];
      }
      continue;
    }
    if (value == 1) {
      fillRestAndAbove();
      return true;
    }
    if (value == 0) {
      for (int64_t x = column; x < width; ++x) line[x] = background;
      --row;
      column = 0;
      continue;
    }
    if (value == 2) {
      if (size - position < 2) return false;
      int64_t skip = static_cast<int64_t>(data[position + 1]) * width + data[position];
      position += 2;
      // Skipped pixels take the background colour; the walk wraps to the row above at the right edge.
      for (; skip > 0 && row >= 0; --skip) {
        if (column >= width) {
          column = 0;
          --row;
          if (row < 0) break;
        }
        out[row * width + column] = background;
        ++column;
      }
      continue;
    }
    // An absolute run of `value` indexes, padded to an even byte count.
    size_t runBytes = value + (value & 1);
    if (size - position < runBytes) return false;
    for (uint32_t k = 0; k < value; ++k, ++column) {
      if (column < width) line[column] = palette[data[position + k]];
    }
    position += runBytes;
  }
}

}  // namespace

uint32_t* AllocatePixels(int64_t count) {
  if (count <= 0 || count > kMaxPicturePixels) return nullptr;
  return static_cast<uint32_t*>(std::malloc(static_cast<size_t>(count) * sizeof(uint32_t)));
}

void FreePixels(uint32_t* pixels) { std::free(pixels); }

int32_t LoadBmp(const uint8_t* data, size_t size, uint32_t** pixels, int32_t* width, int32_t* height) {
  if (!StartReader(data, pixels, width, height)) return E_INVALIDARG;
  if (size < kBmpHeadersSize || data[0] != 'B' || data[1] != 'M') return E_FAIL;
  const uint32_t dataOffset = Read32(data + 10);
  const uint32_t infoSize = Read32(data + 14);
  const int32_t storedWidth = static_cast<int32_t>(Read32(data + 18));
  const int32_t storedHeight = static_cast<int32_t>(Read32(data + 22));
  const uint32_t bits = Read16(data + 28);
  const uint32_t compression = Read32(data + 30);
  const uint32_t coloursUsed = Read32(data + 46);
  // Older and OS/2 headers lay their fields out otherwise; the 64-byte OS/2 one reuses compression 3.
  if (infoSize < kBmpInfoHeaderSize || infoSize == 64 || infoSize > size - kBmpFileHeaderSize) return E_FAIL;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return E_FAIL;
  if (compression != kBmpRgb && !(compression == kBmpRle8 && bits == 8) &&
      !(compression == kBmpBitFields && (bits == 16 || bits == 32))) {
    return E_FAIL;
  }

  const bool topDown = storedHeight < 0;
  const int64_t pictureWidth = storedWidth;
  const int64_t pictureHeight = topDown ? -static_cast<int64_t>(storedHeight) : storedHeight;
  if (!PictureSizeAllowed(pictureWidth, pictureHeight)) return E_FAIL;

  // The pixel data starts where the file header says, after every header, mask and palette byte.
  const size_t headersEnd = kBmpFileHeaderSize + infoSize;
  if (dataOffset < headersEnd || dataOffset > size) return E_FAIL;

  // Bit-field masks follow the first 40 bytes of the info header: inside the later headers, right after
  // the 40-byte one. Without them, 16-bit pixels are 5-5-5 and 32-bit ones 8-8-8.
  BmpChannel red, green, blue;
  if (compression == kBmpBitFields) {
    if (size < kBmpHeadersSize + 12 || dataOffset < kBmpHeadersSize + 12) return E_FAIL;
    if (!MakeBmpChannel(Read32(data + 54), bits, red) || !MakeBmpChannel(Read32(data + 58), bits, green) ||
        !MakeBmpChannel(Read32(data + 62), bits, blue)) {
      return E_FAIL;
    }
  } else if (bits == 16) {
    MakeBmpChannel(0x7C00, bits, red);
    MakeBmpChannel(0x03E0, bits, green);
    MakeBmpChannel(0x001F, bits, blue);
  }
  const bool plain32 = bits == 32 && (compression != kBmpBitFields ||
                                      (red.mask == 0xFF0000 && green.mask == 0xFF00 && blue.mask == 0xFF));

  // The palette may be shorter than 2^bits entries (its stated colour count); colours past it are black.
  uint32_t palette[256] = {};
  if (bits <= 8) {
    size_t entries = size_t{1} << bits;
    if (coloursUsed > 0 && coloursUsed < entries) entries = coloursUsed;
    entries = std::min(entries, (dataOffset - headersEnd) / 4);
    const uint8_t* entry = data + headersEnd;
    for (size_t i = 0; i < entries; ++i, entry += 4) palette[i] = PackRgb(entry[2], entry[1], entry[0]);
  }

  const size_t position = dataOffset;
  if (compression == kBmpRle8) {
    const int64_t total = pictureWidth * pictureHeight;
    if (total > kRle8FreePixels && CountRle8CodedPixels(data, size, position, static_cast<int32_t>(pictureWidth),
                                                        static_cast<int32_t>(pictureHeight)) *
                                           kRle8FillRatio <
                                       total) {
      EngineLog("BMP: run-length picture of %lld x %lld codes almost none of its pixels; refused\n",
                static_cast<long long>(pictureWidth), static_cast<long long>(pictureHeight));
      return E_FAIL;
    }
  } else {
    // Raw rows must all be present before anything is allocated; the last row's padding may be missing.
    const size_t rowBytes = static_cast<size_t>((pictureWidth * bits + 7) / 8);
    const size_t stride = (rowBytes + 3) & ~size_t{3};
    if ((size - position) / stride < static_cast<size_t>(pictureHeight - 1)) return E_FAIL;
    if (size - position - stride * static_cast<size_t>(pictureHeight - 1) < rowBytes) return E_FAIL;
  }

  uint32_t* out = AllocatePixels(pictureWidth * pictureHeight);
  if (out == nullptr) return E_OUTOFMEMORY;
  const int32_t w = static_cast<int32_t>(pictureWidth);
  const int32_t h = static_cast<int32_t>(pictureHeight);

  if (compression == kBmpRle8) {
    if (!DecodeRle8(data, size, position, palette, out, w, h)) {
      FreePixels(out);
      return E_FAIL;
    }
  } else {
    const size_t stride = (static_cast<size_t>((pictureWidth * bits + 7) / 8) + 3) & ~size_t{3};
    for (int32_t stored = 0; stored < h; ++stored) {
      const uint8_t* in = data + position + static_cast<size_t>(stored) * stride;
      uint32_t* line = out + static_cast<size_t>(topDown ? stored : h - 1 - stored) * static_cast<size_t>(w);
      switch (bits) {
        case 1:
          for (int32_t x = 0; x < w; ++x) line[x] = palette[(in[x >> 3] >> (7 - (x & 7))) & 1];
          break;
        case 4:
          for (int32_t x = 0; x < w; ++x) line[x] = palette[(x & 1) ? (in[x >> 1] & 0x0F) : (in[x >> 1] >> 4)];
          break;
        case 8:
          for (int32_t x = 0; x < w; ++x) line[x] = palette[in[x]];
          break;
        case 16:
          for (int32_t x = 0; x < w; ++x) {
            const uint32_t word = Read16(in + 2 * x);
            line[x] = PackRgb(BmpChannelValue(red, word), BmpChannelValue(green, word), BmpChannelValue(blue, word));
          }
          break;
        case 24:
          for (int32_t x = 0; x < w; ++x, in += 3) line[x] = PackRgb(in[2], in[1], in[0]);
          break;
        default:
          if (plain32) {
            for (int32_t x = 0; x < w; ++x, in += 4) line[x] = PackRgb(in[2], in[1], in[0]);
          } else {
            for (int32_t x = 0; x < w; ++x, in += 4) {
              const uint32_t word = Read32(in);
              line[x] = PackRgb(BmpChannelValue(red, word), BmpChannelValue(green, word), BmpChannelValue(blue, word));
            }
          }
          break;
      }
    }
  }
  *pixels = out;
  *width = w;
  *height = h;
  return S_OK;
}

// ---- TGA ----

void TgaPixelToRgb(uint32_t* value, const uint8_t* stored, int bytesPerPixel) {
  if (bytesPerPixel == 2) {
    uint32_t word = Read16(stored);
    *value = (((word >> 10) & 0x1F) << 19) | (((word >> 5) & 0x1F) << 11) | ((word & 0x1F) << 3) |
             ((word & 0x8000) ? 0x80000000u : 0);
  } else if (bytesPerPixel == 3) {
    *value = PackRgb(stored[2], stored[1], stored[0]);
  } else {
    *value = Read32(stored);
  }
}

int32_t LoadTga(const uint8_t* data, size_t size, uint32_t** pixels, int32_t* width, int32_t* height) {
  if (!StartReader(data, pixels, width, height)) return E_INVALIDARG;
  constexpr size_t kHeaderSize = 18;
  if (size < kHeaderSize) return E_FAIL;
  const uint32_t idLength = data[0];
  const uint32_t colourMapType = data[1];
  const uint32_t imageType = data[2];
  const uint32_t colourMapLength = Read16(data + 5);
  const uint32_t colourMapEntryBits = data[7];
  const int32_t storedWidth = static_cast<int16_t>(Read16(data + 12));
  const int32_t storedHeight = static_cast<int16_t>(Read16(data + 14));
  const uint32_t bits = data[16];
  const uint32_t descriptor = data[17];
  if (imageType != 2 && imageType != 10) return E_FAIL;
  if (bits != 16 && bits != 24 && bits != 32) return E_FAIL;
  if (colourMapType > 1) return E_FAIL;
  if (!PictureSizeAllowed(storedWidth, storedHeight)) return E_FAIL;

  size_t position = kHeaderSize + idLength;
  if (colourMapType == 1) position += colourMapLength * ((colourMapEntryBits + 7) / 8);
  if (position > size) return E_FAIL;
  const size_t bytesPerPixel = bits / 8;
  const size_t count = static_cast<size_t>(storedWidth) * static_cast<size_t>(storedHeight);
  const size_t remaining = size - position;
  // Raw pixels must all be there; a packet of 1 + bytesPerPixel bytes gives at most 128 pixels.
  if (imageType == 2 && remaining / bytesPerPixel < count) return E_FAIL;
  if (imageType == 10 && remaining / (1 + bytesPerPixel) * 128 < count) return E_FAIL;

  uint32_t* out = AllocatePixels(static_cast<int64_t>(count));
  if (out == nullptr) return E_OUTOFMEMORY;
  const int bpp = static_cast<int>(bytesPerPixel);
  if (imageType == 2) {
    const uint8_t* in = data + position;
    for (size_t i = 0; i < count; ++i, in += bytesPerPixel) TgaPixelToRgb(out + i, in, bpp);
  } else {
    size_t written = 0;
    while (written < count) {
      if (position >= size) {
        FreePixels(out);
        return E_FAIL;
      }
      const uint32_t header = data[position++];
      const size_t packet = (header & 0x7F) + 1;
      const size_t stored = (header & 0x80) ? 1 : packet;
      if ((size - position) / bytesPerPixel < stored) {
        FreePixels(out);
        return E_FAIL;
      }
      // Pixels of a packet that reach past the picture are dropped.
      const size_t take = packet < count - written ? packet : count - written;
      if (header & 0x80) {
        uint32_t value = 0;
        TgaPixelToRgb(&value, data + position, bpp);
        for (size_t k = 0; k < take; ++k) out[written + k] = value;
      } else {
        for (size_t k = 0; k < take; ++k) TgaPixelToRgb(out + written + k, data + position + k * bytesPerPixel, bpp);
      }
      written += take;
      position += stored * bytesPerPixel;
    }
  }

  // Descriptor bit 5 marks rows stored top row first; every other picture is stored bottom-up.
  if ((descriptor & 0x20) == 0) {
    const size_t w = static_cast<size_t>(storedWidth);
    for (size_t top = 0, bottom = static_cast<size_t>(storedHeight) - 1; top < bottom; ++top, --bottom) {
      uint32_t* a = out + top * w;
      uint32_t* b = out + bottom * w;
      for (size_t x = 0; x < w; ++x) {
        uint32_t swapped = a[x];
        a[x] = b[x];
        b[x] = swapped;
      }
    }
  }
  *pixels = out;
  *width = storedWidth;
  *height = storedHeight;
  return S_OK;
}

// ---- JPEG ----

void JpegOutputMessage(j_common_ptr common) {
  char text[JMSG_LENGTH_MAX];
  (*common->err->format_message)(common, text);
  EngineLog("JPEG: %s\n", text);
}

void JpegErrorExit(j_common_ptr common) {
  (*common->err->output_message)(common);
  std::longjmp(reinterpret_cast<JpegErrorManager*>(common->err)->jumpBack, 1);
}

namespace {

// The decompressor's source: libjpeg's record first, so the library's pointer is also ours. The file's
// bytes are handed to the library in place; the small buffer only ever holds a fake end-of-image marker.
struct JpegMemorySource {
  jpeg_source_mgr manager;
  const uint8_t* data;
  size_t position;
  size_t size;
  JOCTET endMarker[2];
  bool startOfFile;
};

void JpegSourceInit(j_decompress_ptr decompressor) {
  auto* source = reinterpret_cast<JpegMemorySource*>(decompressor->src);
  source->position = 0;
  source->startOfFile = true;
}

boolean JpegSourceFill(j_decompress_ptr decompressor) {
  auto* source = reinterpret_cast<JpegMemorySource*>(decompressor->src);
  // Everything that is left goes at once: the library's fast Huffman path needs kilobytes ahead of it.
  size_t amount = source->size - source->position;
  const JOCTET* next = source->data + source->position;
  if (amount == 0) {
    if (source->startOfFile) {
      decompressor->err->msg_code = JERR_INPUT_EMPTY;
      decompressor->err->error_exit(reinterpret_cast<j_common_ptr>(decompressor));
    }
    // A cut-off file ends in a fake end-of-image marker, so the library completes what it has.
    decompressor->err->msg_code = JWRN_JPEG_EOF;
    decompressor->err->emit_message(reinterpret_cast<j_common_ptr>(decompressor), -1);
    source->endMarker[0] = 0xFF;
    source->endMarker[1] = JPEG_EOI;
    next = source->endMarker;
    amount = 2;
  } else {
    source->position += amount;
  }
  source->manager.next_input_byte = next;
  source->manager.bytes_in_buffer = amount;
  source->startOfFile = false;
  return TRUE;
}

void JpegSourceSkip(j_decompress_ptr decompressor, long count) {
  auto* source = reinterpret_cast<JpegMemorySource*>(decompressor->src);
  if (count <= 0) return;
  while (count > static_cast<long>(source->manager.bytes_in_buffer)) {
    count -= static_cast<long>(source->manager.bytes_in_buffer);
    JpegSourceFill(decompressor);
  }
  source->manager.next_input_byte += count;
  source->manager.bytes_in_buffer -= static_cast<size_t>(count);
}

void JpegSourceTerm(j_decompress_ptr) {}

void SetJpegMemorySource(j_decompress_ptr decompressor, const uint8_t* data, size_t size) {
  if (decompressor->src == nullptr) {
    auto* created = static_cast<JpegMemorySource*>((*decompressor->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(decompressor), JPOOL_PERMANENT, sizeof(JpegMemorySource)));
    decompressor->src = &created->manager;
  }
  auto* source = reinterpret_cast<JpegMemorySource*>(decompressor->src);
  source->manager.init_source = JpegSourceInit;
  source->manager.fill_input_buffer = JpegSourceFill;
  source->manager.skip_input_data = JpegSourceSkip;
  source->manager.resync_to_restart = jpeg_resync_to_restart;
  source->manager.term_source = JpegSourceTerm;
  source->manager.bytes_in_buffer = 0;
  source->manager.next_input_byte = nullptr;
  source->data = data;
  source->size = size;
  source->position = 0;
}

// Progressive files of honest writers take about ten scans; each further one costs a pass over every
// coefficient, so a few kilobytes of empty scans could keep a large picture decoding for seconds.
constexpr int kMaxJpegScans = 100;

// Huffman-coded data spends at least one bit on each 8 x 8 block of a component, so no honest file
// comes near this many pixels per byte; a header that claims far more pixels than the file could code
// is refused before the library allocates for them. Small pictures are never held to it.
constexpr int64_t kMaxJpegPixelsPerByte = 2048;
constexpr int64_t kJpegFreePixels = int64_t{1} << 20;

// Warnings pass as the standard manager passes them, except running out of entropy-coded data: the
// library would complete the picture with grey, and a file that lacks its image data is refused.
void JpegEmitMessage(j_common_ptr common, int level) {
  jpeg_error_mgr* errors = common->err;
  if (level < 0) {
    if (errors->msg_code == JWRN_HIT_MARKER) errors->error_exit(common);
    if (errors->num_warnings == 0 || errors->trace_level >= 3) errors->output_message(common);
    ++errors->num_warnings;
  } else if (errors->trace_level >= level) {
    errors->output_message(common);
  }
}

// Called by the library as it reads the file; ends the decoding once a file has too many scans.
void JpegMonitorProgress(j_common_ptr common) {
  auto* decompressor = reinterpret_cast<j_decompress_ptr>(common);
  if (decompressor->input_scan_number > kMaxJpegScans) {
    EngineLog("JPEG: more than %d scans; refused\n", kMaxJpegScans);
    std::longjmp(reinterpret_cast<JpegErrorManager*>(common->err)->jumpBack, 1);
  }
}

// Everything a library error must release lives here, outside the frame that longjmp leaves.
struct JpegDecodeState {
  jpeg_decompress_struct decompressor;
  JpegErrorManager errors;
  jpeg_progress_mgr progress;
  uint32_t* out = nullptr;
};

// The libjpeg calls of LoadJpeg; a library error jumps back into this frame and nowhere else.
int32_t DecodeJpeg(JpegDecodeState& state, const uint8_t* data, size_t size, int32_t* width, int32_t* height) {
  jpeg_decompress_struct& decompressor = state.decompressor;
  decompressor.err = jpeg_std_error(&state.errors.manager);
  state.errors.manager.error_exit = JpegErrorExit;
  state.errors.manager.output_message = JpegOutputMessage;
  state.errors.manager.emit_message = JpegEmitMessage;
  if (setjmp(state.errors.jumpBack) != 0) {
    jpeg_destroy_decompress(&decompressor);
    FreePixels(state.out);
    state.out = nullptr;
    return E_FAIL;
  }
  jpeg_create_decompress(&decompressor);
  state.progress.progress_monitor = JpegMonitorProgress;
  decompressor.progress = &state.progress;
  SetJpegMemorySource(&decompressor, data, size);
  jpeg_read_header(&decompressor, TRUE);
  // Four-component files come as CMYK; everything else is asked for as pixels in our own byte order,
  // so rows go straight into the array whatever the file's component count.
  const bool cmyk = decompressor.jpeg_color_space == JCS_CMYK || decompressor.jpeg_color_space == JCS_YCCK;
  decompressor.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
  const int64_t claimedPixels = int64_t{decompressor.image_width} * decompressor.image_height;
  if (!PictureSizeAllowed(decompressor.image_width, decompressor.image_height) ||
      (claimedPixels > kJpegFreePixels && claimedPixels / kMaxJpegPixelsPerByte > static_cast<int64_t>(size))) {
    EngineLog("JPEG: picture of %u x %u in %zu bytes refused\n", decompressor.image_width, decompressor.image_height,
              size);
    jpeg_destroy_decompress(&decompressor);
    return E_FAIL;
  }
  jpeg_start_decompress(&decompressor);
  const int64_t w = decompressor.output_width;
  const int64_t h = decompressor.output_height;
  if (!PictureSizeAllowed(w, h) || decompressor.output_components != 4) {
    jpeg_destroy_decompress(&decompressor);
    return E_FAIL;
  }
  state.out = AllocatePixels(w * h);
  if (state.out == nullptr) {
    jpeg_destroy_decompress(&decompressor);
    return E_OUTOFMEMORY;
  }
  // Several rows a call let the library upsample straight into the array instead of through a spare row.
  constexpr JDIMENSION kRowsPerCall = 16;
  while (decompressor.output_scanline < decompressor.output_height) {
    const JDIMENSION first = decompressor.output_scanline;
    const JDIMENSION wanted = std::min(kRowsPerCall, decompressor.output_height - first);
    JSAMPROW rows[kRowsPerCall];
    for (JDIMENSION i = 0; i < wanted; ++i) {
      rows[i] = reinterpret_cast<JSAMPROW>(state.out + (static_cast<size_t>(first) + i) * static_cast<size_t>(w));
    }
    const JDIMENSION read = jpeg_read_scanlines(&decompressor, rows, wanted);
    uint32_t* line = state.out + static_cast<size_t>(first) * static_cast<size_t>(w);
    const int64_t count = static_cast<int64_t>(read) * w;
    if (cmyk) {
      // Adobe writers store CMYK inverted, so each channel times the key gives the colour.
      auto* bytes = reinterpret_cast<uint8_t*>(line);
      for (int64_t i = 0; i < count; ++i, bytes += 4) {
        uint32_t key = bytes[3];
        line[i] = PackRgb(bytes[0] * key / 255, bytes[1] * key / 255, bytes[2] * key / 255);
      }
    } else {
      // The filler byte arrives as 0xFF; pixels carry 0 in their top byte.
      for (int64_t i = 0; i < count; ++i) line[i] &= 0x00FFFFFF;
    }
  }
  jpeg_finish_decompress(&decompressor);
  jpeg_destroy_decompress(&decompressor);
  *width = static_cast<int32_t>(w);
  *height = static_cast<int32_t>(h);
  return S_OK;
}

}  // namespace

int32_t LoadJpeg(const uint8_t* data, size_t size, uint32_t** pixels, int32_t* width, int32_t* height) {
  if (!StartReader(data, pixels, width, height)) return E_INVALIDARG;
  JpegDecodeState state{};
  int32_t result = DecodeJpeg(state, data, size, width, height);
  if (Failed(result)) {
    *width = 0;
    *height = 0;
    return result;
  }
  *pixels = state.out;
  return S_OK;
}
