// WorldMessage: building a message's arguments and filling its text in a language.
#include "game/world/WorldMessage.h"

#include <cstdio>

#include "game/services/GameTexts.h"
#include "game/services/TextFormat.h"
#include "game/world/World.h"

namespace {

// Takes the next free slot and hands the same message back, so calls chain: Name(unit).Number(5)
// fills slots 0 and 1. The count is tested before the write, which keeps it within the array.
WorldMessage& Append(WorldMessage& message, const MessageArgument& argument) {
  if (message.argumentCount < WorldMessage::kMaxArguments) message.arguments[message.argumentCount++] = argument;
  return message;
}

}  // namespace

// Only the pointer is kept, so the characters must last until the message is filled.
WorldMessage& WorldMessage::Text(const char* value) {
  MessageArgument argument;
  argument.kind = MessageArgument::Text;
  argument.text = value;
  return Append(*this, argument);
}

// The name is looked up when the message is filled, not here, so the object must still exist then.
WorldMessage& WorldMessage::Name(const Unit* object) {
  MessageArgument argument;
  argument.kind = MessageArgument::ObjectName;
  argument.object = object;
  return Append(*this, argument);
}

WorldMessage& WorldMessage::Number(int32_t value) {
  MessageArgument argument;
  argument.kind = MessageArgument::Number;
  argument.number = value;
  return Append(*this, argument);
}

WorldMessage& WorldMessage::Amount(float value) {
  MessageArgument argument;
  argument.kind = MessageArgument::Amount;
  argument.amount = value;
  return Append(*this, argument);
}

String FillWorldMessage(const WorldMessage& message, const GameTexts* texts) {
  // A null default becomes an empty text, because it is the text itself when texts is null and
  // goes on to FillTextArguments in either case.
  const char* english = message.english ? message.english : "";
  const char* text = texts ? texts->GetText(message.text, english) : english;
  // One letter per argument, with a spare zero byte that ends the string even when every slot is
  // used; a name and a number give "sd".
  char conversions[WorldMessage::kMaxArguments + 1] = {};
  // The digits are stored here because filled holds only pointers; they must last until
  // FillTextArguments has run.
  char numbers[WorldMessage::kMaxArguments][16] = {};
  const char* filled[WorldMessage::kMaxArguments] = {};
  for (int32_t i = 0; i < message.argumentCount; ++i) {
    const MessageArgument& argument = message.arguments[i];
    switch (argument.kind) {
      case MessageArgument::Number:
        std::snprintf(numbers[i], sizeof(numbers[i]), "%d", argument.number);
        filled[i] = numbers[i];
        conversions[i] = 'd';
        break;
      case MessageArgument::Amount:
        std::snprintf(numbers[i], sizeof(numbers[i]), "%.0f", static_cast<double>(argument.amount));
        filled[i] = numbers[i];
        conversions[i] = 'f';
        break;
      case MessageArgument::ObjectName:
        filled[i] = World::GetUnitDisplayName(argument.object, texts);
        conversions[i] = 's';
        break;
      case MessageArgument::Text:
        filled[i] = argument.text ? argument.text : "";
        conversions[i] = 's';
        break;
    }
  }
  return FillTextArguments(text, english, conversions, filled);
}
