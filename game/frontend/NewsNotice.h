// The weekly news notice: the downloaded answer read into its message and link, and the message bounded once.
#pragma once

#include <cstdint>

#include "engine/core/String.h"

// The first line of every notice answer.
constexpr const char* kNoticeHeader = "NOTIFY 1.0";
// What a notice's message may hold once it is made ready: bytes, lines and the bytes of one word.
constexpr int32_t kMaxNoticeBytes = 2048;
constexpr int32_t kMaxNoticeLines = 16;
constexpr int32_t kMaxNoticeWordBytes = 40;

// A notice: its message as sent and the page it links to.
struct NewsNotice {
  String message;
  String link;
};

// Reads a downloaded answer. True for the exact form "NOTIFY 1.0", message, link (three lines, the header first);
// false otherwise, lineCount then telling how many lines the answer had (0 without the header).
bool ReadNewsNotice(const String& answer, NewsNotice& notice, int32_t& lineCount);

// The message made ready for the pop-up, once: the escapes "\r" and "\n" become the line break, and the text is
// held to kMaxNoticeBytes, kMaxNoticeLines lines and words of at most kMaxNoticeWordBytes (longer words are
// broken), so laying it out and drawing it each frame costs little whatever the server sent.
String BoundNoticeMessage(const String& message);
