// The key bindings, the display names of key codes and the archive form of the bindings.
#include "engine/platform/ControlMap.h"

#include <cstdio>

#include "engine/core/EngineLog.h"

namespace {

// Lists of actions and key names grow in steps of this many entries.
constexpr int kListGrowth = 32;

}  // namespace

ControlMap::ControlMap() {
  actionNames.SetGrowBy(kListGrowth);
  boundKeys.SetGrowBy(kListGrowth);
  secondValues.SetGrowBy(kListGrowth);
  keyCodes.SetGrowBy(kListGrowth);
  keyNames.SetGrowBy(kListGrowth);
}

bool ControlMap::AddAction(const String& name, int32_t key, int32_t secondValue) {
  bool added = actionNames.Add(name);
  added = boundKeys.Add(key) && added;
  added = secondValues.Add(secondValue) && added;
  return added;
}

void ControlMap::ClearActions() {
  actionNames.Clear();
  boundKeys.Clear();
  secondValues.Clear();
}

const String* ControlMap::GetActionName(int32_t index) const {
  if (index < 0 || index >= actionNames.Count()) return nullptr;
  return actionNames.Get(index);
}

int32_t& ControlMap::GetBoundKey(int32_t index) {
  if (index < 0 || index >= boundKeys.Count()) return spareKey;
  return *boundKeys.Get(index);
}

int32_t ControlMap::FindActionForKey(int32_t key) const {
  for (int32_t i = 0; i < boundKeys.Count(); ++i) {
    if (*boundKeys.Get(i) == key) return i;
  }
  return -1;
}

const char* ControlMap::GetActionNameForKey(int32_t key) const {
  const String* name = GetActionName(FindActionForKey(key));
  return name ? name->Text() : nullptr;
}

void ControlMap::SetKeyName(int32_t code, const String& name) {
  for (int32_t j = 0; j < keyCodes.Count(); ++j) {
    if (*keyCodes.Get(j) == code && j < keyNames.Count()) {
      *keyNames.Get(j) = name;
      return;
    }
  }
  if (keyCodes.Add(code)) keyNames.Add(name);
}

void ControlMap::ClearKeyNames() {
  keyCodes.Free();
  keyNames.Free();
}

String ControlMap::GetKeyName(int32_t code) const {
  for (int32_t j = 0; j < keyCodes.Count(); ++j) {
    if (*keyCodes.Get(j) == code) {
      if (j < keyNames.Count()) return *keyNames.Get(j);
      break;
    }
  }
  char text[16];
  if (code < 33 || code > 126) {
    std::snprintf(text, sizeof(text), "0x%02x", static_cast<unsigned>(code));
  } else {
    std::snprintf(text, sizeof(text), "%c", static_cast<char>(code));
  }
  return String(text);
}

int32_t ControlMap::TransferWords(Archive& archive, Array<int32_t>& words) {
  int32_t count = 0;
  if (!archive.IsLoading() || archive.IsCounting()) {
    count = words.Count();
    int32_t total = archive.TransferInt32(count);
    for (int32_t i = 0; i < count && total >= 0; ++i) {
      int32_t result = archive.TransferInt32(*words.Get(i));
      total = result < 0 ? result : total + result;
    }
    return total;
  }

  words.Free();
  int32_t total = archive.TransferInt32(count);
  if (total < 0) return total;
  if (count < 0) {
    EngineLog("Key bindings: the archive holds a negative count (%d)\n", count);
    return E_ARCHIVE_END;
  }
  // Only the words that are really there are read, so a damaged count never sizes the list.
  int32_t present = count;
  if (static_cast<size_t>(present) > archive.Remaining() / sizeof(int32_t)) {
    present = static_cast<int32_t>(archive.Remaining() / sizeof(int32_t));
  }
  if (present > 0 && !words.SetSize(present, false)) return E_OUTOFMEMORY;
  for (int32_t i = 0; i < present; ++i) total += archive.TransferInt32(*words.Get(i));
  if (present < count) {
    EngineLog("Key bindings: the archive ends after %d of %d words\n", present, count);
    return E_ARCHIVE_END;
  }
  return total;
}

int32_t ControlMap::Serialize(Archive& archive) {
  const size_t start = archive.Done();
  const bool loading = archive.IsLoading() && !archive.IsCounting();

  int32_t version = kArchiveVersion;
  int32_t result = archive.TransferInt32(version);
  if (result < 0) return result;
  if (loading && version != kArchiveVersion) {
    EngineLog("Key bindings: archive version %d is not known; the bindings are kept\n", version);
    return E_FAIL;
  }

  // A damaged list keeps what was read and the other list is still tried, so the map stays usable;
  // the first failure is what the caller hears.
  int32_t failure = TransferWords(archive, boundKeys);
  result = TransferWords(archive, secondValues);
  if (failure >= 0) failure = result;

  // Actions the archive did not cover get no key.
  while (boundKeys.Count() < actionNames.Count()) {
    if (!boundKeys.Add(kNoKey)) break;
  }
  while (secondValues.Count() < boundKeys.Count()) {
    if (!secondValues.Add(0)) break;
  }

  if (failure < 0) return failure;
  return static_cast<int32_t>(archive.Done() - start);
}
