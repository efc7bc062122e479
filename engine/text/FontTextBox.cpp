// Word-wrapped text boxes, the printf forms of lines and boxes, and splitting texts in place.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/text/Font.h"
#include "engine/text/FontCodes.h"

namespace {

// The printf forms format into this many bytes; longer formats are refused.
constexpr size_t kPrintfBufferSize = 1024;
// A box's formatted text gets this much room beyond its format.
constexpr size_t kBoxExtraRoom = 1024;

bool IsContinuationByte(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// Shortens length so that the text does not end inside a UTF-8 sequence.
size_t BackToCharacterEnd(const uint8_t* text, size_t length) {
  if (length == 0) return 0;
  size_t lead = length - 1;
  int stepped = 0;
  while (lead > 0 && stepped < 3 && IsContinuationByte(text[lead])) {
    --lead;
    ++stepped;
  }
  // Only a lead byte whose trailing bytes are not all there is dropped, with what follows it.
  if (text[lead] >= 0xC0 && size_t(Utf8TrailingBytes(text[lead])) > length - lead - 1) return lead;
  return length;
}

// Formats into buffer (size bytes, at least 1); a result too long is cut at a character end. False
// when the formatting itself fails.
bool FormatBounded(char* buffer, size_t size, const char* format, va_list arguments) {
  const int written = std::vsnprintf(buffer, size, format, arguments);
  if (written < 0) {
    buffer[0] = '\0';
    return false;
  }
  if (size_t(written) >= size) {
    const size_t kept = BackToCharacterEnd(reinterpret_cast<const uint8_t*>(buffer), size - 1);
    buffer[kept] = '\0';
  }
  return true;
}

// The next piece of [start, end) up to the delimiter, after SplitTextInPlace's rules; false when no piece is left.
bool NextPiece(const char* text, size_t& start, size_t end, const char* delimiter, size_t delimiterLength,
               size_t& pieceEnd, bool& last) {
  if (start >= end) return false;
  const char* found = nullptr;
  for (size_t at = start; at + delimiterLength <= end; ++at) {
    if (std::memcmp(text + at, delimiter, delimiterLength) == 0) {
      found = text + at;
      break;
    }
  }
  pieceEnd = found ? size_t(found - text) : end;
  // A delimiter at the very end gives no empty last piece.
  last = !found || pieceEnd + delimiterLength >= end;
  return true;
}

}  // namespace

void SplitTextInPlace(char* text, const char* delimiter, Array<char*>& pieces) {
  if (!text || !delimiter || !*delimiter || !*text) return;
  const size_t delimiterLength = std::strlen(delimiter);
  char* at = text;
  for (;;) {
    if (!pieces.Add(at)) return;
    char* found = std::strstr(at, delimiter);
    if (!found) return;
    std::memset(found, 0, delimiterLength);
    at = found + delimiterLength;
    if (*at == '\0') return;
  }
}

int Font::DrawTextBox(Bitmap* into, int x, int y, int width, int height, int flags, const char* text, const char** end,
                      int* widest, int reveal) {
  if (!IsReady() || !text) return 0;
  if (widest) *widest = 0;
  // The text is read in place and never written: words are drawn as byte ranges.
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
  const size_t total = std::strlen(text);
  const int blank = GetCharAdvance(' ');
  const int lineHeight = GetLineHeight();
  int penY = y;
  int lines = 0;
  // Offset of the first byte not yet laid out; it also drives the reveal count.
  size_t consumed = 0;
  int left = x;
  bool stopped = false;
  size_t paragraphStart = 0;
  size_t paragraphEnd = 0;
  bool lastParagraph = false;
  while (!stopped && NextPiece(text, paragraphStart, total, "\r\n", 2, paragraphEnd, lastParagraph)) {
    const uint8_t* paragraph = bytes + paragraphStart;
    const size_t paragraphLength = paragraphEnd - paragraphStart;
    int penX = left;
    if (flags & TextCentre) {
      const int lineWidth = MeasureRun(paragraph, paragraphLength, nullptr);
      if (width == -1 || lineWidth <= width) {
        penX = left - lineWidth / 2;
      } else {
        // A paragraph wider than the box turns the rest of the text into left-aligned lines.
        left -= width / 2;
        penX = left;
        flags &= ~TextCentre;
      }
    }
    if (flags & TextRight) penX -= MeasureRun(paragraph, paragraphLength, nullptr);
    const int wordFlags = TextPrintf | (flags & TextMeasureOnly) | (flags & TextOutline);
    int wordsOnLine = 0;
    size_t wordStart = paragraphStart;
    size_t wordEnd = 0;
    bool lastWord = false;
    while (NextPiece(text, wordStart, paragraphEnd, " ", 1, wordEnd, lastWord)) {
      size_t pieceStart = wordStart;
      for (;;) {
        consumed = pieceStart;
        size_t pieceEnd = wordEnd;
        int wordWidth = MeasureRun(bytes + pieceStart, pieceEnd - pieceStart, nullptr);
        const int limit = left + width;
        // A word wider than the box is cut at the last character start that still fits on the
        // line, keeping at least one character; the rest becomes the next word.
        const auto cutWord = [&]() {
          pieceEnd = wordEnd;
          wordWidth = MeasureRun(bytes + pieceStart, pieceEnd - pieceStart, nullptr);
          if (width == -1 || penX + wordWidth <= limit || wordWidth <= width || pieceEnd == pieceStart) return false;
          size_t keep = pieceStart;
          size_t firstCharacterEnd = pieceEnd;
          int prefixWidth = 0;
          for (size_t position = pieceStart; position < pieceEnd;) {
            if (penX + prefixWidth > limit) break;
            keep = position;
            size_t next = position + 1;
            while (next < pieceEnd && IsContinuationByte(bytes[next])) ++next;
            if (position == pieceStart) firstCharacterEnd = next;
            prefixWidth += MeasureRun(bytes + position, next - position, nullptr);
            position = next;
          }
          const size_t at = std::max(keep, firstCharacterEnd);
          if (at >= pieceEnd) return false;
          pieceEnd = at;
          wordWidth = MeasureRun(bytes + pieceStart, pieceEnd - pieceStart, nullptr);
          return true;
        };
        bool cut = cutWord();
        if (width != -1 && penX + wordWidth > limit && wordsOnLine > 0) {
          penX = left;
          penY += lineHeight;
          ++lines;
          wordsOnLine = 0;
          if (height != -1 && penY + lineHeight >= y + height) {
            stopped = true;
            break;
          }
          // On the fresh line the word may keep more of itself than at the end of the last one.
          cut = cutWord();
        }
        const size_t pieceLength = pieceEnd - pieceStart;
        if (reveal < 0 || consumed + pieceLength < size_t(reveal)) {
          DrawRun(into, penX, penY, wordFlags, bytes + pieceStart, pieceLength);
        } else if (consumed < size_t(reveal)) {
          // A character shows once all its bytes are revealed.
          const size_t shown = BackToCharacterEnd(bytes + pieceStart, size_t(reveal) - consumed);
          DrawRun(into, penX, penY, wordFlags, bytes + pieceStart, shown);
        }
        penX += wordWidth;
        if (widest) *widest = std::max(*widest, penX - left);
        if (penX > left || flags != 0) penX += blank;
        consumed = pieceEnd;
        ++wordsOnLine;
        if (!cut) break;
        pieceStart = pieceEnd;
      }
      if (stopped) break;
      if (!lastWord) consumed = wordEnd + 1;
      wordStart = wordEnd + 1;
      if (lastWord) break;
    }
    penY += lineHeight;
    ++lines;
    if (stopped) break;
    if (!lastParagraph) consumed = paragraphEnd + 2;
    if (lastParagraph) break;
    if (height != -1 && penY + lineHeight > y + height) break;
    paragraphStart = paragraphEnd + 2;
  }
  if (end) *end = text + consumed;
  return lines;
}

int Font::MeasureTextBox(const char* text, int width, int* widest) {
  const int lines = DrawTextBox(target, 0, 0, width, -1, TextMeasureOnly, text, nullptr, widest, -1);
  return lines * GetLineHeight();
}

int Font::VPrintfTo(Bitmap* into, int x, int y, int flags, const char* format, va_list arguments) {
  if (!format || std::strlen(format) >= kPrintfBufferSize || !IsReady()) return 0;
  char buffer[kPrintfBufferSize];
  FormatBounded(buffer, sizeof buffer, format, arguments);
  return DrawString(into, x, y, flags | TextPrintf, buffer);
}

int Font::Printf(int x, int y, int flags, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int width = VPrintfTo(target, x, y, flags, format, arguments);
  va_end(arguments);
  return width;
}

int Font::PrintfTo(Bitmap* into, int x, int y, int flags, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int width = VPrintfTo(into, x, y, flags, format, arguments);
  va_end(arguments);
  return width;
}

int Font::PrintfBox(int x, int y, int width, int height, const char* format, ...) {
  if (!format || std::strlen(format) >= kPrintfBufferSize || !IsReady()) return 0;
  char buffer[kPrintfBufferSize];
  va_list arguments;
  va_start(arguments, format);
  FormatBounded(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  return DrawTextBox(target, x, y, width, height, TextPrintf, buffer, nullptr, nullptr, -1);
}

int Font::PrintfBoxTo(Bitmap* into, int x, int y, int width, int height, int flags, const char* format, ...) {
  if (!format || !IsReady()) return 0;
  const size_t size = std::strlen(format) + kBoxExtraRoom;
  Array<char> buffer;
  if (!buffer.SetSize(int32_t(std::min<size_t>(size, 0x7FFFFFFF)), false)) return 0;
  va_list arguments;
  va_start(arguments, format);
  const bool formatted = FormatBounded(buffer.Data(), size_t(buffer.Count()), format, arguments);
  va_end(arguments);
  if (!formatted) std::snprintf(buffer.Data(), size_t(buffer.Count()), "ERROR %d", 514);
  return DrawTextBox(into, x, y, width, height, flags | TextPrintf, buffer.Data(), nullptr, nullptr, -1);
}
