// MessageList: the timed player notices of a game, drawn forward (scrolling) or backward (history).
#pragma once

#include <cstdarg>
#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/String.h"

class Bitmap;
class Font;

// Whom a notice is for: an opaque tag the game chooses (the address of its player), only ever compared, so the
// widget knows nothing of the game's types. Null means every player.
using MessageOwner = const void*;

// One notice and the list's clock when it was added; player null means every player.
struct Message {
  String text;
  float time = 0.0f;
  MessageOwner player = nullptr;
};

// Notices shown for a fixed lifetime. The owner sets the box and the line step, advances the clock every
// frame and draws the list for its local player.
class MessageList {
 public:
  // Longest text a message can hold; a longer formatted text is refused.
  static constexpr int kMaxText = 1023;

  MessageList();
  ~MessageList();
  MessageList(const MessageList&) = delete;
  MessageList& operator=(const MessageList&) = delete;

  void Clear();
  // Formats a notice (the format always comes from code) and appends it. Returns the new count, 0 for a null
  // format or when memory ran out, and a negative number when formatting failed or the text would pass
  // kMaxText characters; nothing is added then.
  int AddMessage(MessageOwner player, const char* format, ...) __attribute__((format(printf, 3, 4)));
  int AddMessageV(MessageOwner player, const char* format, va_list arguments);
  // Appends a text as it is (texts from the language file are never formats); same results as AddMessage.
  int AddText(MessageOwner player, const char* text);
  void Advance(float seconds) { now += seconds; }
  // Draws the messages for `player` into the box and returns the y below the last drawn line (forward) or
  // the box's bottom (backward).
  int Draw(Bitmap* target, Font* font, MessageOwner player, bool showAll);
  // Expires the live messages whose text contains `text`.
  void ExpireMatching(const char* text);

  bool IsLive(const Message& message) const { return now - lifetime <= message.time; }
  int Count() const { return messages.Count(); }
  const Message* Get(int index) const { return index >= 0 && index < messages.Count() ? messages[index] : nullptr; }
  float GetNow() const { return now; }
  int GetFirstLive() const { return firstLive; }
  void SetLifetime(float seconds) { lifetime = seconds; }
  float GetLifetime() const { return lifetime; }
  void SetBox(int boxX, int boxY, int boxWidth, int boxHeight) {
    x = boxX;
    y = boxY;
    width = boxWidth;
    height = boxHeight;
  }
  // The box the list is drawn into.
  int GetBoxX() const { return x; }
  int GetBoxY() const { return y; }
  int GetBoxWidth() const { return width; }
  int GetBoxHeight() const { return height; }
  // Line advance multiplier of the forward drawing; a negative value selects the backward drawing.
  void SetLineStep(int step) { lineStep = step; }

 private:
  bool IsShownTo(const Message& message, MessageOwner player) const {
    return message.player == nullptr || message.player == player;
  }

  Array<Message*> messages;
  float now = 0.0f;
  float lifetime = 10.0f;
  // First message the forward drawing still visits.
  int firstLive = 0;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int lineStep = 1;
};
