// WAV writing and Ogg Vorbis encoding with libvorbisenc.
#include "engine/os/SoundEncoders.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace {

// Writes the low 16 bits, low byte first as WAV requires on a host of either byte order: 0x1234
// becomes 34 12. Higher bits are dropped.
void PutU16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  PutU16(out, value & 0xFFFF);
  PutU16(out, value >> 16);
}
// Copies exactly four characters without a terminator, so the tag must have at least four; "fmt "
// needs its trailing space.
void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// The page points into libogg's own buffers, which later calls on the stream may reuse, so it is
// copied at once. The header goes first, as it does in the file.
void AppendPage(std::vector<uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

// Writes a 44-byte header followed by the samples. Zero frames are accepted and give just the
// header.
bool EncodeWav(const int16_t* pcm, size_t frameCount, int channelCount, int rate, std::vector<uint8_t>& out) {
  out.clear();
  if (!pcm || channelCount < 1 || channelCount > 2 || rate <= 0) return false;
  const size_t dataBytes = frameCount * static_cast<size_t>(channelCount) * 2;
  // Keeps the sizes in the header, including the 36 added below, within their 32-bit fields.
  if (dataBytes > 0x7FFFFFF0u) return false;
  out.reserve(44 + dataBytes);
  PutTag(out, "RIFF");
  // The RIFF size leaves out its own tag and size field, 8 of the 44 header bytes. 1000 stereo
  // frames give 4000 data bytes, a RIFF size of 4036 and a file of 4044 bytes.
  PutU32(out, static_cast<uint32_t>(36 + dataBytes));
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  PutU32(out, 16);
  PutU16(out, 1);
  PutU16(out, static_cast<uint32_t>(channelCount));
  PutU32(out, static_cast<uint32_t>(rate));
  // Bytes per second: 44100 Hz stereo gives 44100 * 2 * 2 = 176400.
  PutU32(out, static_cast<uint32_t>(rate * channelCount * 2));
  PutU16(out, static_cast<uint32_t>(channelCount * 2));
  PutU16(out, 16);
  PutTag(out, "data");
  PutU32(out, static_cast<uint32_t>(dataBytes));
  for (size_t i = 0; i < frameCount * static_cast<size_t>(channelCount); ++i)
    PutU16(out, static_cast<uint16_t>(pcm[i]));
  return true;
}

bool EncodeOggVorbis(const int16_t* pcm, size_t frameCount, int channelCount, int rate, float quality,
                     std::vector<uint8_t>& out) {
  out.clear();
  if (!pcm || channelCount < 1 || channelCount > 2 || rate <= 0) return false;
  vorbis_info info;
  vorbis_info_init(&info);
  // Nothing but `info` exists yet, so it is all there is to clear on failure.
  if (vorbis_encode_init_vbr(&info, channelCount, rate, quality) != 0) {
    vorbis_info_clear(&info);
    return false;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  // The serial number only has to differ between chained streams; a fixed one keeps output repeatable.
  ogg_stream_init(&stream, 0x5eed);
  ogg_packet header;
  ogg_packet commentHeader;
  ogg_packet codeHeader;
  // A Vorbis stream starts with these three packets in this order, and a decoder needs them before
  // the first audio packet. The flush below ends their last page, because audio has to begin on a
  // new one.
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentHeader);
  ogg_stream_packetin(&stream, &codeHeader);
  ogg_page page;
  while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);

  constexpr size_t kChunkFrames = 1024;
  size_t done = 0;
  bool ended = false;
  while (!ended) {
    // 2500 frames go in as 1024, 1024 and 452. The next round finds 0 left and reports the end,
    // which lets the encoder release its remaining blocks and mark the last packet.
    const size_t frames = std::min(kChunkFrames, frameCount - done);
    if (frames == 0) {
      vorbis_analysis_wrote(&dsp, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(frames));
      for (size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channelCount; ++c) {
          // Splits the interleaved input into one array per channel and scales it, so -32768
          // becomes -1.0.
          buffer[c][i] =
              static_cast<float>(pcm[(done + i) * static_cast<size_t>(channelCount) + static_cast<size_t>(c)]) /
              32768.0f;
        }
      }
      vorbis_analysis_wrote(&dsp, static_cast<int>(frames));
      done += frames;
    }
    // The encoder decides when a block is complete, so one chunk of input may yield none or
    // several; they must be drained before more input is written.
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
        ogg_stream_packetin(&stream, &packet);
        // Gives a page only once enough packets have gathered; what remains is flushed after the
        // loop.
        while (ogg_stream_pageout(&stream, &page) != 0) {
          AppendPage(out, page);
          if (ogg_page_eos(&page)) ended = true;
        }
      }
    }
    // Ends the loop after the closing round even if no page with the end mark came out of pageout.
    if (frames == 0) ended = true;
  }
  while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);
  // Cleared in the reverse order of setup: the block refers to the dsp state, and the dsp state
  // refers to `info`.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return !out.empty();
}
