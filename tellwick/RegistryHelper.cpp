// The key holder over the per-user key/value store.
#include "tellwick/RegistryHelper.h"

#include "engine/core/Result.h"
#include "engine/os/KeyValueStore.h"

// Asks the store for the key, then keeps only its path: a nonempty path is what counts as open,
// and later reads and writes hand it to the store again.
int32_t RegistryHelper::Create(const char* path) {
  // An empty path would look like no key held to IsOpen.
  if (!path || !*path) return E_INVALIDARG;
  const int32_t result = CreateStoreKey(path);
  if (Failed(result)) return result;
  keyPath = path;
  return S_OK;
}

int32_t RegistryHelper::QueryValue(uint32_t& value, const char* valueName) const {
  if (!IsOpen() || !valueName) return E_FAIL;
  return ReadStoreWord(keyPath.c_str(), valueName, value) ? S_OK : E_FAIL;
}

int32_t RegistryHelper::SetValue(uint32_t value, const char* valueName) {
  if (!IsOpen() || !valueName) return E_FAIL;
  return WriteStoreWord(keyPath.c_str(), valueName, value);
}

int32_t RegistryHelper::Close() {
  keyPath.clear();
  return S_OK;
}
