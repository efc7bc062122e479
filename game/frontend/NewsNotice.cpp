// The weekly news notice: reading the answer's three lines and bounding the message.
#include "game/frontend/NewsNotice.h"

#include <cstring>

namespace {

bool IsContinuationByte(char byte) { return (static_cast<uint8_t>(byte) & 0xC0) == 0x80; }

}  // namespace

bool ReadNewsNotice(const String& answer, NewsNotice& notice, int32_t& lineCount) {
  lineCount = 0;
  if (answer.Find(kNoticeHeader, 0) != 0) return false;
  // Only the first three lines are kept; the rest are counted, so an answer of many lines costs one pass.
  const char* text = answer.Text();
  const int32_t length = static_cast<int32_t>(std::strlen(text));
  String lines[3];
  int32_t start = 0;
  for (int32_t at = 0; at <= length; ++at) {
    if (at < length && text[at] != '\n') continue;
    if (lineCount < 3) lines[lineCount] = String(text + start, at - start);
    ++lineCount;
    start = at + 1;
  }
  if (lineCount != 3) return false;
  notice.message = static_cast<String&&>(lines[1]);
  notice.link = static_cast<String&&>(lines[2]);
  return true;
}

String BoundNoticeMessage(const String& message) {
  // Cut first, at a character's start, so every later step works on a few kilobytes at most.
  int32_t kept = message.length < kMaxNoticeBytes ? message.length : kMaxNoticeBytes;
  const char* text = message.Text();
  if (kept < message.length) {
    while (kept > 0 && IsContinuationByte(text[kept])) --kept;
  }
  String escaped(text, kept);
  escaped.Replace(String("\\r"), String("\r"));
  escaped.Replace(String("\\n"), String("\n"));

  String bounded;
  int32_t lines = 1;
  int32_t wordBytes = 0;
  const char* at = escaped.Text();
  const int32_t length = escaped.length;
  for (int32_t i = 0; i < length; ++i) {
    const char byte = at[i];
    if (byte == '\r' && i + 1 < length && at[i + 1] == '\n') {
      if (lines == kMaxNoticeLines) break;
      ++lines;
      bounded += "\r\n";
      ++i;
      wordBytes = 0;
      continue;
    }
    if (byte == ' ') {
      wordBytes = 0;
    } else if (wordBytes >= kMaxNoticeWordBytes && !IsContinuationByte(byte)) {
      // A word longer than any real one is broken where a character starts.
      bounded += ' ';
      wordBytes = 0;
    }
    bounded += byte;
    if (byte != ' ') ++wordBytes;
  }
  return bounded;
}
