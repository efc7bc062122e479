// The timed message list: adding with bounded formatting, expiry by the list's clock, and both drawings.
#include "engine/gui/MessageList.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/graphics/Bitmap.h"
#include "engine/text/Font.h"

MessageList::MessageList() { messages.SetGrowBy(256); }

MessageList::~MessageList() { Clear(); }

void MessageList::Clear() {
  for (Message* message : messages) delete message;
  messages.Clear();
  firstLive = 0;
  now = 0.0f;
}

int MessageList::AddMessage(MessageOwner player, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int result = AddMessageV(player, format, arguments);
  va_end(arguments);
  return result;
}

int MessageList::AddMessageV(MessageOwner player, const char* format, va_list arguments) {
  if (format == nullptr) return 0;
  char buffer[kMaxText + 1];
  const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
  if (length < 0) return length;
  // Callers test only for success, so a text that would be cut is refused rather than shown half.
  if (length > kMaxText) return -1;
  return AddText(player, buffer);
}

int MessageList::AddText(MessageOwner player, const char* text) {
  if (text == nullptr) return 0;
  if (std::strlen(text) > size_t(kMaxText)) return -1;
  Message* message = new (std::nothrow) Message;
  if (message == nullptr) return 0;
  message->text = text;
  message->time = now;
  message->player = player;
  if ((text[0] != '\0' && message->text.IsEmpty()) || !messages.Add(message)) {
    delete message;
    return 0;
  }
  return messages.Count();
}

int MessageList::Draw(Bitmap* target, Font* font, MessageOwner player, bool showAll) {
  if (target == nullptr || font == nullptr) return y;
  const int lineHeight = font->GetLineHeight();
  if (lineHeight <= 0) return y;
  const int bottom = y + lineHeight * (height / lineHeight);
  int clipLeft = 0;
  int clipTop = 0;
  int clipRight = 0;
  int clipBottom = 0;
  target->GetClip(clipLeft, clipTop, clipRight, clipBottom);
  target->SetClip(x, y, x + width, bottom);

  int result = bottom;
  if (showAll || lineStep < 0) {
    int pen = bottom;
    for (int i = messages.Count() - 1; i >= 0; --i) {
      const Message& message = *messages[i];
      if (!IsShownTo(message, player) || (!showAll && !IsLive(message))) continue;
      const int lines =
          font->DrawTextBox(target, x, pen, width, height, TextMeasureOnly, message.text.Text(), nullptr, nullptr, -1);
      pen -= lines * lineHeight;
      font->DrawTextBox(target, x, pen, width, height, 0, message.text.Text(), nullptr, nullptr, -1);
      if (pen <= y) break;
    }
  } else {
    int pen = y;
    // firstLive only moves over expired messages: one expired early by ExpireMatching behind a live message
    // must not take the live one out of the drawing with it.
    bool expiredSoFar = true;
    for (int i = firstLive; i < messages.Count(); ++i) {
      const Message& message = *messages[i];
      const bool live = IsLive(message);
      if (!IsShownTo(message, player)) {
        expiredSoFar = expiredSoFar && !live;
        continue;
      }
      if (!live && !expiredSoFar) continue;
      expiredSoFar = expiredSoFar && !live;
      // An expired message is drawn this once more and never visited again.
      if (!live) firstLive = i + 1;
      const int lines = font->DrawTextBox(target, x, pen, width, height, 0, message.text.Text(), nullptr, nullptr, -1);
      pen += lines * lineStep * lineHeight;
      if (pen > bottom) {
        // The oldest shown message leaves the box next frame, so an overfull list scrolls.
        ++firstLive;
        break;
      }
    }
    result = pen;
  }
  target->SetClip(clipLeft, clipTop, clipRight, clipBottom);
  return result;
}

void MessageList::ExpireMatching(const char* text) {
  if (text == nullptr) return;
  bool expiredSoFar = true;
  for (int i = firstLive; i < messages.Count(); ++i) {
    Message& message = *messages[i];
    const char* body = message.text.Text();
    // A matched message sits exactly on the lifetime edge, so the next advance of the clock hides it.
    const bool matched = IsLive(message) && body != nullptr && std::strstr(body, text) != nullptr;
    if (matched) message.time = now - lifetime;
    // Only a run of expired messages from firstLive on may be passed over; older live ones stay shown.
    expiredSoFar = expiredSoFar && (matched || !IsLive(message));
    if (expiredSoFar) firstLive = i;
  }
}
