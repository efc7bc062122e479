// A holder of one open key of the per-user key/value store, as the registry's key handle was held.
#pragma once

#include <cstdint>
#include <string>

// Holds at most one key; Close runs when the holder ends.
class RegistryHelper {
 public:
  RegistryHelper() = default;
  ~RegistryHelper() { Close(); }
  RegistryHelper(const RegistryHelper&) = delete;
  RegistryHelper& operator=(const RegistryHelper&) = delete;

  // Creates the key when missing and holds it in place of any held before; S_OK or the store's file error, which
  // keeps what was held.
  int32_t Create(const char* keyPath);
  // Reads a 32-bit value of the held key; E_FAIL (the value untouched) when there is none or no key is held.
  int32_t QueryValue(uint32_t& value, const char* valueName) const;
  // Writes a 32-bit value to the held key; E_FAIL when no key is held, else S_OK or the store's file error.
  int32_t SetValue(uint32_t value, const char* valueName);
  // Lets the key go; S_OK, also when none was held.
  int32_t Close();

  bool IsOpen() const { return !keyPath.empty(); }

 private:
  std::string keyPath;
};
