// The key bindings: bindable actions with their bound keys, display names of key codes, and the
// archive form of the bindings.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/files/Archive.h"

// The actions the player can bind, in index order, and the names under which key codes are shown.
// It knows no actions or names of its own: the game's control settings fill both.
class ControlMap : public Serializable {
 public:
  // The version its archive form carries.
  static constexpr int32_t kArchiveVersion = 1;
  // The bound key of an action that has none.
  static constexpr int32_t kNoKey = -1;

  ControlMap();

  // Appends an action with its name, key code and second value; false when a list could not grow.
  bool AddAction(const String& name, int32_t key, int32_t secondValue);
  // Empties the action lists, keeping their storage.
  void ClearActions();
  int32_t ActionCount() const { return actionNames.Count(); }
  // The number of bound keys; equal to ActionCount unless a list could not grow.
  int32_t BoundKeyCount() const { return boundKeys.Count(); }
  // The name of action index, or null for an index out of range.
  const String* GetActionName(int32_t index) const;

  // The bound key of action index; callers read it and may store a new binding through it. For an
  // index out of range it is the spare key, so a store there changes no binding.
  int32_t& GetBoundKey(int32_t index);
  // The first action bound to key, or -1.
  int32_t FindActionForKey(int32_t key) const;
  // The name of the first action bound to key, or null.
  const char* GetActionNameForKey(int32_t key) const;

  // Renames the code when it has a name already, otherwise adds it to the table.
  void SetKeyName(int32_t code, const String& name);
  // Frees the key-name table.
  void ClearKeyNames();
  // The display name of a key code: its table name, else the character for 33 to 126, else "0x%02x".
  String GetKeyName(int32_t code) const;

  // The bindings as int32 words: version 1, the count and the bound keys, the count and the second
  // values. Loading pads every action the archive did not cover with no key.
  int32_t Serialize(Archive& archive) override;

 private:
  // Moves one list of int32 words with its count; on a damaged load keeps the words read so far and
  // returns the failure.
  static int32_t TransferWords(Archive& archive, Array<int32_t>& words);

  int32_t spareKey = 0;
  Array<String> actionNames;
  Array<int32_t> boundKeys;
  // One further word per action, kept and saved; the game adds 0 and nothing reads it.
  Array<int32_t> secondValues;
  Array<int32_t> keyCodes;
  // keyNames[j] is the display name of keyCodes[j].
  Array<String> keyNames;
};
