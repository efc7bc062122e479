// WAV, Ogg Vorbis and MP3 decoding for the sound library, in memory and from files.
#include "engine/os/SoundDecoders.h"

#include <mpg123.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "engine/core/EngineLog.h"
#include "engine/os/FileIO.h"

namespace {

// Rates outside this range are taken as damage, not as sound.
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 384000;

// Gate for each decoder and stream here, applied before a header's numbers size a buffer or act as
// a divisor. Both ends are inclusive, so 1000 Hz and 384000 Hz pass, while 0 or 6 channels fail.
bool IsUsableFormat(int channelCount, long rate) {
  return channelCount >= 1 && channelCount <= 2 && rate >= kMinRate && rate <= kMaxRate;
}

// Built from single bytes, so the result depends neither on the host's byte order nor on the
// alignment of `p`: bytes 0x34 0x12 give 0x1234. The caller must have checked that the bytes are
// there.
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// The scale is the same on both sides, so -1.0 gives -32767 and -32768 is not produced; the cast
// drops the fraction, so 0.5 gives 16383. Callers must filter NaN first, because the clamp lets it
// through and converting it to an integer is undefined.
int16_t ClampToInt16(float value) {
  value = std::clamp(value, -1.0f, 1.0f);
  return static_cast<int16_t>(value * 32767.0f);
}

// Memory source for libvorbisfile: reads and seeks inside one byte block.
struct MemoryReader {
  const uint8_t* bytes;
  size_t count;
  // Stays between 0 and `count`; ReadMemory subtracts it from `count` unsigned and relies on that.
  size_t offset;
};

// Follows the contract of fread: the result counts whole items, and 0 means the end.
size_t ReadMemory(void* out, size_t size, size_t items, void* source) {
  auto* reader = static_cast<MemoryReader*>(source);
  if (size == 0) return 0;
  size_t wanted = size * items;
  size_t left = reader->count - reader->offset;
  // Rounded down to whole items: with 10 bytes left and items of 4, it copies 8 and returns 2.
  size_t taken = std::min(wanted, left) / size * size;
  std::memcpy(out, reader->bytes + reader->offset, taken);
  reader->offset += taken;
  return taken / size;
}

// Follows the contract of fseek. A target outside the block fails and leaves the offset alone; a
// target exactly at the end is allowed, since libvorbisfile seeks there to learn the size, and the
// next read then gives 0 items.
int SeekMemory(void* source, ogg_int64_t offset, int whence) {
  auto* reader = static_cast<MemoryReader*>(source);
  ogg_int64_t base = 0;
  if (whence == SEEK_CUR)
    base = static_cast<ogg_int64_t>(reader->offset);
  else if (whence == SEEK_END)
    base = static_cast<ogg_int64_t>(reader->count);
  else if (whence != SEEK_SET)
    return -1;
  ogg_int64_t target = base + offset;
  if (target < 0 || target > static_cast<ogg_int64_t>(reader->count)) return -1;
  reader->offset = static_cast<size_t>(target);
  return 0;
}

long TellMemory(void* source) { return static_cast<long>(static_cast<MemoryReader*>(source)->offset); }

// Pulls 16-bit frames out of an open Vorbis file; stops at the end, at a hard error, or when the
// channel count or rate changes in a chained file.
size_t ReadVorbisFrames(OggVorbis_File& file, int channelCount, long rate, int16_t* out, size_t frames) {
  size_t done = 0;
  // Counts holes over one call: fifteen are skipped and the sixteenth ends the call with the
  // frames gathered so far.
  int failures = 0;
  while (done < frames) {
    int section = 0;
    // At most 65536 bytes are asked for at a time, so the int cannot overflow; 4096 stereo frames
    // ask for 16384. ov_read may give less than asked, hence the loop.
    int bytes = static_cast<int>(std::min<size_t>((frames - done) * channelCount * 2, 1 << 16));
    long got = ov_read(&file, reinterpret_cast<char*>(out + done * channelCount), bytes, 0, 2, 1, &section);
    if (got == 0) break;
    if (got < 0) {
      // A hole is a lost page: skip it, but give up on a run of them.
      if (got == OV_HOLE && ++failures < 16) continue;
      break;
    }
    vorbis_info* info = ov_info(&file, section);
    // The data just read belongs to the new section. It is already in `out` but not yet in `done`,
    // so the caller does not see it as sound.
    if (!info || info->channels != channelCount || info->rate != rate) break;
    done += static_cast<size_t>(got) / (2 * channelCount);
  }
  return done;
}

// Opens a file for a stream decoder; null unless it is a regular file (a FIFO or device in the
// music's place would stall or never end).
std::FILE* OpenRegularFile(const char* path) {
  // Works on a descriptor first and wraps it in a stream afterwards. fdopen takes the descriptor
  // over only on success, so the failure path has to close it here.
  const int fd = OpenFileForReading(path);
  if (fd < 0) {
    EngineLog("Sound file \"%s\" cannot be opened: %s.\n", path, LastFileError());
    return nullptr;
  }
  std::FILE* stream = fdopen(fd, "rb");
  if (!stream) close(fd);
  return stream;
}

// Once ov_open_callbacks succeeds, the FILE belongs to `file`, and ov_clear closes it through the
// default callbacks. Before that point `isOpen` is false and the destructor leaves `file` alone.
class VorbisFileStream final : public StreamDecoder {
 public:
  ~VorbisFileStream() override {
    if (isOpen) ov_clear(&file);
  }
  bool Open(const char* path) {
    std::FILE* stream = OpenRegularFile(path);
    if (!stream) return false;
    if (ov_open_callbacks(stream, &file, nullptr, 0, OV_CALLBACKS_DEFAULT) != 0) {
      // A failed open leaves the file to its caller.
      std::fclose(stream);
      return false;
    }
    // Set before the format check, so a file refused for its format is still cleared and closed by
    // the destructor.
    isOpen = true;
    vorbis_info* info = ov_info(&file, -1);
    if (!info || !IsUsableFormat(info->channels, info->rate)) return false;
    channelCount = info->channels;
    rate = static_cast<int>(info->rate);
    // ov_pcm_total gives a negative error code when the file cannot seek; that becomes 0, the base
    // class's value for an unknown length.
    ogg_int64_t total = ov_pcm_total(&file, -1);
    lengthFrames = total > 0 ? static_cast<uint64_t>(total) : 0;
    return true;
  }
  size_t Read(int16_t* out, size_t frames) override { return ReadVorbisFrames(file, channelCount, rate, out, frames); }
  bool Rewind() override { return ov_pcm_seek(&file, 0) == 0; }

 private:
  OggVorbis_File file{};
  bool isOpen = false;
};

// Sets up libmpg123 once and asks every handle for 16-bit output at any rate.
mpg123_handle* NewMp3Handle() {
  // The once flag lets several threads create handles at the same time. A failed mpg123_init is
  // remembered too, and later calls then return null without another try.
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] { ready = mpg123_init() == MPG123_OK; });
  if (!ready) return nullptr;
  int error = 0;
  mpg123_handle* handle = mpg123_new(nullptr, &error);
  if (!handle) return nullptr;
  mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  // The handle starts by accepting many encodings, so the list is emptied before 16-bit output is
  // added back for each rate the library knows. Without this, mpg123_read could deliver another
  // sample width.
  mpg123_format_none(handle);
  const long* rates = nullptr;
  size_t rateCount = 0;
  mpg123_rates(&rates, &rateCount);
  for (size_t i = 0; i < rateCount; ++i)
    mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  return handle;
}

// The destructor copes with an Open that stopped at any step: a null handle, a handle without an
// open file, or a descriptor that mpg123 did not accept. Open therefore just returns false and
// does no cleanup of its own.
class Mp3FileStream final : public StreamDecoder {
 public:
  ~Mp3FileStream() override {
    if (handle) {
      if (isOpen) mpg123_close(handle);
      mpg123_delete(handle);
    }
    // The library leaves a file it was handed open.
    if (fd >= 0) close(fd);
  }
  bool Open(const char* path) {
    handle = NewMp3Handle();
    if (!handle) return false;
    fd = OpenFileForReading(path);
    if (fd < 0) {
      EngineLog("Sound file \"%s\" cannot be opened: %s.\n", path, LastFileError());
      return false;
    }
    // mpg123 only borrows the descriptor, so it must stay open as long as the handle reads from
    // it.
    if (mpg123_open_fd(handle, fd) != MPG123_OK) return false;
    isOpen = true;
    long fileRate = 0;
    int channels = 0;
    int encoding = 0;
    // Reads far enough into the file to find the first frame and learn its format; a file without
    // MPEG audio fails here.
    if (mpg123_getformat(handle, &fileRate, &channels, &encoding) != MPG123_OK) return false;
    if (!IsUsableFormat(channels, fileRate) || encoding != MPG123_ENC_SIGNED_16) return false;
    // Later format changes would garble the output; the first one holds.
    mpg123_format_none(handle);
    mpg123_format(handle, fileRate, channels, MPG123_ENC_SIGNED_16);
    channelCount = channels;
    rate = static_cast<int>(fileRate);
    // Walks through the whole file so that mpg123_length is exact; without it the length can be an
    // estimate made from the file size. The cost is paid once, when the file is opened.
    mpg123_scan(handle);
    off_t total = mpg123_length(handle);
    lengthFrames = total > 0 ? static_cast<uint64_t>(total) : 0;
    return true;
  }
  size_t Read(int16_t* out, size_t frames) override {
    size_t done = 0;
    while (done < frames) {
      size_t got = 0;
      int result = mpg123_read(handle, reinterpret_cast<unsigned char*>(out + done * channelCount),
                               (frames - done) * channelCount * 2, &got);
      // Counted before the result is examined, because the call that reports the end may also have
      // delivered the last frames. A stereo frame takes 4 bytes, so 4608 bytes add 1152 frames.
      done += got / (2 * channelCount);
      // A format report is not an end: the next read carries on with the sound.
      if (result == MPG123_NEW_FORMAT) continue;
      if (result != MPG123_OK || got == 0) break;
    }
    return done;
  }
  bool Rewind() override { return mpg123_seek(handle, 0, SEEK_SET) >= 0; }

 private:
  mpg123_handle* handle = nullptr;
  int fd = -1;
  bool isOpen = false;
};

}  // namespace

// Walks the RIFF chunks until the first data chunk, checks the format against the decoder's
// limits, then converts each value to 16 bits. The output is sized only after the checks, so a
// refused file leaves `out` empty.
bool DecodeWav(const uint8_t* bytes, size_t count, DecodedSound& out) {
  out = DecodedSound{};
  if (!bytes || count < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) {
    EngineLog("WAV sound refused: not a RIFF WAVE file.\n");
    return false;
  }
  uint16_t formatTag = 0;
  int channelCount = 0;
  uint32_t rate = 0;
  uint16_t bitsPerSample = 0;
  uint16_t blockAlign = 0;
  bool haveFormat = false;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
  size_t offset = 12;
  // `offset` does not pass `count` while the loop runs, so the unsigned subtraction cannot wrap.
  // Eight bytes are the chunk's tag and size.
  while (count - offset >= 8) {
    const uint8_t* chunk = bytes + offset;
    size_t size = ReadU32(chunk + 4);
    size_t left = count - offset - 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      // The fields read below reach 16 bytes into the chunk's body, so a shorter or cut-off chunk
      // ends the walk and the file is refused for want of a format.
      if (size < 16 || size > left) break;
      formatTag = ReadU16(chunk + 8);
      channelCount = ReadU16(chunk + 10);
      rate = ReadU32(chunk + 12);
      blockAlign = ReadU16(chunk + 20);
      bitsPerSample = ReadU16(chunk + 22);
      // The extensible form names the real encoding in the first two bytes of its sub-format.
      if (formatTag == 0xFFFE && size >= 26) formatTag = ReadU16(chunk + 32);
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // A data chunk that claims more than the file holds is cut to what is there.
      data = chunk + 8;
      dataSize = std::min(size, left);
      break;
    }
    if (size > left) break;
    // Chunks start at even offsets, so an odd size has a padding byte after it: a 5-byte chunk
    // moves the offset by 8 + 5 + 1 = 14. The padding may be absent at the end of the file, which
    // the next check catches.
    offset += 8 + size + (size & 1);
    if (offset > count) break;
  }
  // The walk ends at the data chunk, so a format chunk placed after it is not found.
  if (!haveFormat || !data) {
    EngineLog("WAV sound refused: no format or no data chunk.\n");
    return false;
  }
  bool isPcm =
      formatTag == 1 && (bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 24 || bitsPerSample == 32);
  bool isFloat = formatTag == 3 && bitsPerSample == 32;
  // A 16-bit stereo file must state a block size of 4. This check also keeps the division below
  // from dividing by zero, and makes the frame count agree with the bytes the conversion loop
  // reads.
  if ((!isPcm && !isFloat) || !IsUsableFormat(channelCount, rate) || blockAlign != channelCount * (bitsPerSample / 8)) {
    EngineLog("WAV sound refused: encoding %u with %d channels, %u bits at %u Hz is not supported.\n",
              static_cast<unsigned>(formatTag), channelCount, static_cast<unsigned>(bitsPerSample),
              static_cast<unsigned>(rate));
    return false;
  }
  // A partial frame at the end is dropped: 10 bytes with a block size of 4 give 2 frames.
  size_t frames = dataSize / blockAlign;
  if (frames == 0) {
    EngineLog("WAV sound refused: no frames.\n");
    return false;
  }
  // At 22050 Hz the limit is 22050 * 180 = 3969000 frames; above 48 kHz it stays at 8640000
  // whatever the rate.
  if (frames > MaxDecodedFrames(static_cast<int>(rate))) {
    EngineLog("WAV sound refused: longer than %d seconds.\n", kMaxDecodedSeconds);
    return false;
  }
  out.channelCount = channelCount;
  out.rate = static_cast<int>(rate);
  out.pcm.resize(frames * channelCount);
  size_t bytesPerValue = bitsPerSample / 8;
  for (size_t i = 0; i < out.pcm.size(); ++i) {
    const uint8_t* p = data + i * bytesPerValue;
    int16_t value = 0;
    if (isFloat) {
      float sample;
      // Copied rather than cast, because the sample may lie at an address not aligned for a float.
      std::memcpy(&sample, p, 4);
      value = std::isfinite(sample) ? ClampToInt16(sample) : 0;
    } else if (bitsPerSample == 8) {
      // 8-bit WAV values are unsigned with silence at 128, so 128 gives 0, 255 gives 32512 and 0
      // gives -32768.
      value = static_cast<int16_t>((p[0] - 128) << 8);
    } else {
      // Wider integers keep their top 16 bits.
      value = static_cast<int16_t>(ReadU16(p + bytesPerValue - 2));
    }
    out.pcm[i] = value;
  }
  return true;
}

bool DecodeOggVorbis(const uint8_t* bytes, size_t count, DecodedSound& out) {
  out = DecodedSound{};
  if (!bytes || count == 0) return false;
  MemoryReader reader{bytes, count, 0};
  // No close callback, since the reader lives on this stack frame and the bytes belong to the
  // caller. The reader must outlast `file`, which ov_clear ends below.
  ov_callbacks callbacks{ReadMemory, SeekMemory, nullptr, TellMemory};
  OggVorbis_File file{};
  if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0) {
    EngineLog("Ogg Vorbis sound refused: no Vorbis stream.\n");
    return false;
  }
  bool ok = false;
  bool tooLong = false;
  vorbis_info* info = ov_info(&file, -1);
  if (info && IsUsableFormat(info->channels, info->rate)) {
    out.channelCount = info->channels;
    out.rate = static_cast<int>(info->rate);
    const size_t maxFrames = MaxDecodedFrames(out.rate);
    // The stated length refuses an honest long file at once; the count while decoding catches a
    // file whose stated length lies.
    const ogg_int64_t stated = ov_pcm_total(&file, -1);
    tooLong = stated > 0 && static_cast<uint64_t>(stated) > maxFrames;
    constexpr size_t kChunkFrames = 4096;
    while (!tooLong) {
      // Room for a full chunk is added before decoding and then cut back to what arrived, so `pcm`
      // holds only decoded frames between rounds. The limit is tested after each chunk, so the
      // overshoot is below 4096 frames.
      size_t frames = out.FrameCount();
      out.pcm.resize((frames + kChunkFrames) * out.channelCount);
      size_t got = ReadVorbisFrames(file, out.channelCount, info->rate, out.pcm.data() + frames * out.channelCount,
                                    kChunkFrames);
      out.pcm.resize((frames + got) * out.channelCount);
      if (got == 0) break;
      tooLong = out.FrameCount() > maxFrames;
    }
    // Damage part-way is no failure: the frames decoded before it are kept.
    ok = !tooLong && out.FrameCount() > 0;
  }
  ov_clear(&file);
  if (!ok) {
    if (tooLong) {
      EngineLog("Ogg Vorbis sound refused: longer than %d seconds.\n", kMaxDecodedSeconds);
    } else {
      EngineLog("Ogg Vorbis sound refused: no usable audio.\n");
    }
    out = DecodedSound{};
  }
  return ok;
}

bool DecodeMp3(const uint8_t* bytes, size_t count, DecodedSound& out) {
  out = DecodedSound{};
  if (!bytes || count == 0) return false;
  mpg123_handle* handle = NewMp3Handle();
  if (!handle) return false;
  // The whole file is handed over at once, so the loop below only reads and has nothing more to
  // feed.
  bool ok = mpg123_open_feed(handle) == MPG123_OK && mpg123_feed(handle, bytes, count) == MPG123_OK;
  bool tooLong = false;
  constexpr size_t kChunkFrames = 4096;
  while (ok) {
    size_t frames = out.FrameCount();
    if (out.channelCount > 0 && frames > MaxDecodedFrames(out.rate)) {
      ok = false;
      tooLong = true;
      break;
    }
    // The channel count is unknown until the first format report, so two are assumed to give the
    // buffer enough room for either case.
    int channels = out.channelCount > 0 ? out.channelCount : 2;
    out.pcm.resize((frames + kChunkFrames) * channels);
    size_t got = 0;
    int result = mpg123_read(handle, reinterpret_cast<unsigned char*>(out.pcm.data() + frames * channels),
                             kChunkFrames * channels * 2, &got);
    // `got` is in bytes and `pcm` holds 2-byte values. Cutting back before the result is examined
    // keeps the samples that arrive together with the final result.
    out.pcm.resize(frames * channels + got / 2);
    if (result == MPG123_NEW_FORMAT) {
      long rate = 0;
      int channelCount = 0;
      int encoding = 0;
      mpg123_getformat(handle, &rate, &channelCount, &encoding);
      // The first format holds; a change part-way would garble the rest, so decoding stops there.
      if (out.channelCount != 0) break;
      if (!IsUsableFormat(channelCount, rate) || encoding != MPG123_ENC_SIGNED_16) {
        ok = false;
        break;
      }
      out.channelCount = channelCount;
      out.rate = static_cast<int>(rate);
      continue;
    }
    // With every byte fed, asking for more means the data is used up.
    if (result != MPG123_OK || got == 0) break;
  }
  mpg123_delete(handle);
  // Drops a lone value left over from an incomplete stereo frame, so the size is a multiple of the
  // channel count.
  if (out.channelCount > 0) out.pcm.resize(out.FrameCount() * out.channelCount);
  // The last chunk may have taken the sound past the limit just as the data ended.
  if (ok && out.channelCount > 0 && out.FrameCount() > MaxDecodedFrames(out.rate)) {
    ok = false;
    tooLong = true;
  }
  if (!ok || out.FrameCount() == 0) {
    if (tooLong) {
      EngineLog("MP3 sound refused: longer than %d seconds.\n", kMaxDecodedSeconds);
    } else {
      EngineLog("MP3 sound refused: no usable audio.\n");
    }
    out = DecodedSound{};
    return false;
  }
  return true;
}

// When Open fails, destroying `stream` releases whatever it had opened by then. A null path is
// refused before Open is called.
std::unique_ptr<StreamDecoder> OpenOggVorbisStream(const char* path) {
  auto stream = std::make_unique<VorbisFileStream>();
  if (!path || !stream->Open(path)) {
    EngineLog("Ogg Vorbis stream \"%s\" cannot be opened.\n", path ? path : "");
    return nullptr;
  }
  return stream;
}

std::unique_ptr<StreamDecoder> OpenMp3Stream(const char* path) {
  auto stream = std::make_unique<Mp3FileStream>();
  if (!path || !stream->Open(path)) {
    EngineLog("MP3 stream \"%s\" cannot be opened.\n", path ? path : "");
    return nullptr;
  }
  return stream;
}
