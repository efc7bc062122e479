// Clipboard text through SDL, converted between Windows-1252 and UTF-8.
#include "engine/os/Clipboard.h"

#include <SDL.h>

#include "engine/core/EngineLog.h"
#include "engine/core/Result.h"

namespace {

// Code points of the bytes 0x80 to 0x9F; the rest of the page equals Latin-1.
constexpr uint16_t kHighControls[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                        0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Bytes outside 0x80 to 0x9F are their own code points. The five bytes the page leaves undefined,
// such as 0x81, come out as 0xFFFD.
uint32_t CodePointOf(unsigned char byte) { return byte >= 0x80 && byte <= 0x9F ? kHighControls[byte - 0x80] : byte; }

// Stops at three-byte forms, which is enough because no value from CodePointOf exceeds 0xFFFD. For
// example 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

char ByteOf(uint32_t codePoint) {
  // Code points 0x80 to 0x9F must not pass straight through, since those bytes stand for other
  // characters in this page. They miss the table too and end as '?'.
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<char>(codePoint);
  for (int i = 0; i < 32; ++i) {
    // Without the 0xFFFD test, an unknown character would match the first undefined slot and
    // return 0x81 instead of '?'.
    if (kHighControls[i] == codePoint && codePoint != 0xFFFD) return static_cast<char>(0x80 + i);
  }
  return '?';
}

// One character at text[at]; a malformed sequence counts as one unknown character of one byte.
uint32_t NextCodePoint(const unsigned char* text, size_t& at) {
  const unsigned char lead = text[at];
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  // Lead-byte patterns: trailing bytes, the lead's payload bits and the smallest code point the length may carry.
  struct Form {
    unsigned char mask;
    unsigned char pattern;
    int trailing;
    uint32_t smallest;
  };
  static constexpr Form kForms[] = {{0xE0, 0xC0, 1, 0x80}, {0xF0, 0xE0, 2, 0x800}, {0xF8, 0xF0, 3, 0x10000}};
  const Form* form = nullptr;
  for (const Form& candidate : kForms) {
    // The patterns exclude one another, so at most one form matches. A stray trailing byte (0x80
    // to 0xBF) or a lead from 0xF8 up matches none.
    if ((lead & candidate.mask) == candidate.pattern) form = &candidate;
  }
  if (!form) {
    ++at;
    return 0xFFFD;
  }
  const int trailing = form->trailing;
  const uint32_t smallest = form->smallest;
  uint32_t codePoint = lead & static_cast<unsigned char>(~form->mask & 0xFF);
  for (int i = 1; i <= trailing; ++i) {
    // The terminating zero fails this test as well, so a sequence cut off by the end of the text
    // is never read past it. Advancing by one byte lets the next call look at the following bytes
    // afresh.
    if ((text[at + i] & 0xC0) != 0x80) {
      ++at;
      return 0xFFFD;
    }
    codePoint = (codePoint << 6) | (text[at + i] & 0x3F);
  }
  at += static_cast<size_t>(trailing) + 1;
  // Rejects overlong forms: C0 AF decodes to 0x2F, below the 0x80 a two-byte form must reach. The
  // whole sequence has been consumed by then, so it gives a single '?'.
  return codePoint < smallest || codePoint > 0x10FFFF ? 0xFFFD : codePoint;
}

bool ClipboardReady() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

}  // namespace

std::string Windows1252ToUtf8(const char* text) {
  std::string out;
  if (!text) return out;
  for (const char* at = text; *at; ++at) AppendUtf8(out, CodePointOf(static_cast<unsigned char>(*at)));
  return out;
}

std::string Utf8ToWindows1252(const char* text) {
  std::string out;
  if (!text) return out;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  size_t at = 0;
  while (bytes[at] != 0) out += ByteOf(NextCodePoint(bytes, at));
  return out;
}

int32_t PutClipboardText(const char* text) {
  if (!ClipboardReady()) {
    EngineLog("Clipboard: no window system to hold the text\n");
    return E_FAIL;
  }
  if (SDL_SetClipboardText(Windows1252ToUtf8(text).c_str()) != 0) {
    EngineLog("Clipboard: text refused (%s)\n", SDL_GetError());
    return E_FAIL;
  }
  return S_OK;
}

// The caller's text changes only when S_OK is returned; S_FALSE means the clipboard holds no text.
int32_t ReadClipboardText(std::string& text) {
  if (!ClipboardReady()) return E_FAIL;
  if (!SDL_HasClipboardText()) return S_FALSE;
  char* held = SDL_GetClipboardText();
  if (!held) return E_FAIL;
  text = Utf8ToWindows1252(held);
  // SDL hands over an allocated copy that the caller must release, so the conversion has to come
  // first.
  SDL_free(held);
  return S_OK;
}
