// Picture files: the BMP and JPEG writers, which replace their file whole or leave it alone.
#include "engine/graphics/PictureFiles.h"

#include <csetjmp>
#include <cstdlib>
#include <string>

#include "engine/core/EngineLog.h"
#include "engine/core/Result.h"
#include "engine/core/ShownPath.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/JpegErrors.h"
#include "engine/os/FileIO.h"
#include "engine/os/Paths.h"

namespace {

// The 14-byte file header plus the 40-byte info header; SaveBmp also stores it as the offset at
// which the pixels begin.
constexpr size_t kBmpHeadersSize = 54;

// Stores the low 16 bits, low byte first, whatever the machine's byte order: 0x1234 becomes 34 12.
// Writing single bytes also lets the target address be unaligned, as the header field at offset 2
// is for Write32.
void Write16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}
void Write32(uint8_t* at, uint32_t value) {
  Write16(at, value & 0xFFFF);
  Write16(at + 2, value >> 16);
}

// Replaces the named file by the bytes in one step; the old file survives any failure.
bool WriteWholeFile(const char* fileName, const uint8_t* bytes, size_t size) {
  std::string path;
  if (!ResolvePath(fileName, PathSource::Program, path)) {
    EngineLog("ERROR: cannot save to the name \"%s\"\n", fileName != nullptr ? fileName : "");
    return false;
  }
  if (Failed(WriteFileAtomic(path.c_str(), bytes, size))) {
    EngineLog("ERROR: cannot write %s: %s\n", path.c_str(), LastFileError());
    return false;
  }
  return true;
}

// The compressor's destination: a growing heap block that the caller frees, whatever happened.
struct JpegMemoryDestination {
  // Must stay the first member: the callbacks receive only a pointer to it and cast that back to
  // the whole structure.
  jpeg_destination_mgr manager;
  uint8_t* buffer;
  size_t capacity;
  // Set by JpegDestinationTerm, so it is meaningful only after jpeg_finish_compress has succeeded.
  size_t size;
};

// The compressor's state and the way back from a library error.
struct JpegEncodeState {
  jpeg_compress_struct compressor;
  JpegErrorManager errors;
  JpegMemoryDestination destination;
  // Kept here and not as a local of EncodeJpeg, because a library error leaves that function by a
  // jump; SaveJpeg can still find the row and free it.
  uint8_t* row = nullptr;
};

// Runs inside jpeg_start_compress. The error macro does not come back, so the lines after the null
// test can rely on the buffer.
void JpegDestinationInit(j_compress_ptr compressor) {
  auto* destination = reinterpret_cast<JpegMemoryDestination*>(compressor->dest);
  destination->capacity = 65536;
  destination->buffer = static_cast<uint8_t*>(std::malloc(destination->capacity));
  if (destination->buffer == nullptr) ERREXIT1(compressor, JERR_OUT_OF_MEMORY, 0);
  destination->manager.next_output_byte = destination->buffer;
  destination->manager.free_in_buffer = destination->capacity;
}

boolean JpegDestinationEmpty(j_compress_ptr compressor) {
  auto* destination = reinterpret_cast<JpegMemoryDestination*>(compressor->dest);
  // The library hands over a full buffer, so everything up to the capacity is data.
  auto* grown = static_cast<uint8_t*>(std::realloc(destination->buffer, destination->capacity * 2));
  // A failed realloc leaves the old block alive and destination->buffer still pointing at it, so
  // SaveJpeg frees it after the jump.
  if (grown == nullptr) ERREXIT1(compressor, JERR_OUT_OF_MEMORY, 0);
  destination->buffer = grown;
  // Writing resumes where the old data ends, so both fields need the old capacity, before it is
  // doubled. Growing from 65536 to 131072 continues at offset 65536 with 65536 bytes free.
  destination->manager.next_output_byte = grown + destination->capacity;
  destination->manager.free_in_buffer = destination->capacity;
  destination->capacity *= 2;
  return TRUE;
}

// Called by jpeg_finish_compress. The last block is rarely full: a capacity of 131072 with 31072
// bytes free gives a size of 100000.
void JpegDestinationTerm(j_compress_ptr compressor) {
  auto* destination = reinterpret_cast<JpegMemoryDestination*>(compressor->dest);
  destination->size = destination->capacity - destination->manager.free_in_buffer;
}

// The libjpeg calls of SaveJpeg; a library error jumps back into this frame and nowhere else.
int32_t EncodeJpeg(JpegEncodeState& state, const uint32_t* pixels, int32_t width, int32_t height, int32_t quality) {
  jpeg_compress_struct& compressor = state.compressor;
  // The error handlers must be in place before jpeg_create_compress, which can already fail.
  // jpeg_std_error fills in the defaults, so the two replacements follow it.
  compressor.err = jpeg_std_error(&state.errors.manager);
  state.errors.manager.error_exit = JpegErrorExit;
  state.errors.manager.output_message = JpegOutputMessage;
  // Every library error after this point lands here, including a shortage of memory in the
  // destination callbacks, which is therefore reported as E_FAIL. The row and the output buffer
  // are left to SaveJpeg.
  if (setjmp(state.errors.jumpBack) != 0) {
    jpeg_destroy_compress(&compressor);
    return E_FAIL;
  }
  jpeg_create_compress(&compressor);
  // Encoded into memory first, so the file is written in one checked step.
  state.destination.manager.init_destination = JpegDestinationInit;
  state.destination.manager.empty_output_buffer = JpegDestinationEmpty;
  state.destination.manager.term_destination = JpegDestinationTerm;
  // Set after jpeg_create_compress, which clears the compressor structure except for its error
  // pointer.
  compressor.dest = &state.destination.manager;
  compressor.image_width = static_cast<JDIMENSION>(width);
  compressor.image_height = static_cast<JDIMENSION>(height);
  compressor.input_components = 3;
  compressor.in_color_space = JCS_RGB;
  // Reads in_color_space to choose the file's colour space, and resets the quality, so it belongs
  // between those two settings.
  jpeg_set_defaults(&compressor);
  jpeg_set_quality(&compressor, quality < 0 ? 0 : (quality > 100 ? 100 : quality), TRUE);
  jpeg_start_compress(&compressor, TRUE);
  state.row = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(width) * 3));
  if (state.row == nullptr) {
    jpeg_destroy_compress(&compressor);
    return E_OUTOFMEMORY;
  }
  // jpeg_write_scanlines advances next_scanline, so the loop needs no counter of its own.
  while (compressor.next_scanline < compressor.image_height) {
    const uint32_t* line = pixels + static_cast<size_t>(compressor.next_scanline) * static_cast<size_t>(width);
    for (int32_t x = 0; x < width; ++x) {
      state.row[3 * x] = static_cast<uint8_t>(line[x] >> 16);
      state.row[3 * x + 1] = static_cast<uint8_t>(line[x] >> 8);
      state.row[3 * x + 2] = static_cast<uint8_t>(line[x]);
    }
    JSAMPROW row = state.row;
    jpeg_write_scanlines(&compressor, &row, 1);
  }
  // Flushes the remaining coded data and triggers JpegDestinationTerm; it must precede the destroy
  // call.
  jpeg_finish_compress(&compressor);
  jpeg_destroy_compress(&compressor);
  return S_OK;
}

}  // namespace

bool SaveBmp(const char* fileName, const Bitmap* bitmap) {
  if (fileName == nullptr || bitmap == nullptr || bitmap->width < 1 || bitmap->height < 1) return false;
  const uint32_t width = bitmap->width;
  const uint32_t height = bitmap->height;
  // Rows are padded to a multiple of 4 bytes, and 3 * width + width % 4 always is one: a width of
  // 5 gives 15 + 1 = 16.
  const size_t padding = width & 3;
  const size_t imageSize = (3 * static_cast<size_t>(width) + padding) * height;
  const size_t fileSize = kBmpHeadersSize + imageSize;
  // The header's size field has 32 bits, so a larger file could not be described.
  if (fileSize > 0xFFFFFFFFu) return false;
  // Zeroed memory supplies the row padding and the header fields not written below, among them the
  // compression field, where 0 means uncompressed.
  auto* file = static_cast<uint8_t*>(std::calloc(fileSize, 1));
  if (file == nullptr) {
    EngineLog("ERROR: no memory to save %s\n", ShownPath(fileName).Text());
    return false;
  }
  file[0] = 'B';
  file[1] = 'M';
  Write32(file + 2, static_cast<uint32_t>(fileSize));
  Write32(file + 10, kBmpHeadersSize);
  Write32(file + 14, 40);
  Write32(file + 18, width);
  // A positive height marks the rows as stored bottom first, matching the loop below.
  Write32(file + 22, height);
  Write16(file + 26, 1);
  Write16(file + 28, 24);
  Write32(file + 34, static_cast<uint32_t>(imageSize));
  Write32(file + 38, 1);
  Write32(file + 42, 1);
  uint8_t* out = file + kBmpHeadersSize;
  // The counter is signed so that it can reach -1 and end the loop after row 0.
  for (int32_t y = static_cast<int32_t>(height) - 1; y >= 0; --y) {
    // GetPixel answers black outside the clip rectangle, which the file keeps.
    for (int32_t x = 0; x < static_cast<int32_t>(width); ++x, out += 3) {
      uint32_t colour = bitmap->GetPixel(x, y);
      // BMP stores blue, green, red; the pixel's top byte is dropped.
      out[0] = static_cast<uint8_t>(colour);
      out[1] = static_cast<uint8_t>(colour >> 8);
      out[2] = static_cast<uint8_t>(colour >> 16);
    }
    out += padding;
  }
  bool written = WriteWholeFile(fileName, file, fileSize);
  std::free(file);
  return written;
}

int32_t SaveJpeg(const char* fileName, const uint32_t* pixels, int32_t width, int32_t height, int32_t quality) {
  if (fileName == nullptr || pixels == nullptr || width < 1 || height < 1 || width > JPEG_MAX_DIMENSION ||
      height > JPEG_MAX_DIMENSION) {
    return E_INVALIDARG;
  }
  // Zeroed, so both pointers are null until allocated and the two frees below are harmless after
  // an early failure.
  JpegEncodeState state{};
  int32_t result = EncodeJpeg(state, pixels, width, height, quality);
  std::free(state.row);
  // The buffer and size are a complete picture only when encoding succeeded, so a failed encode
  // never touches the existing file.
  if (Succeeded(result) && !WriteWholeFile(fileName, state.destination.buffer, state.destination.size)) result = E_FAIL;
  if (Failed(result)) EngineLog("ERROR: cannot save the picture %s\n", ShownPath(fileName).Text());
  std::free(state.destination.buffer);
  return result;
}
