// ResourceCache: loaded objects kept by name, so that each file is loaded once and shared, with a memory of names that
// failed.
#pragma once

#include <cstdint>
#include <mutex>

#include "engine/core/Array.h"
#include "engine/core/Result.h"
#include "engine/core/String.h"
#include "engine/files/Loader.h"

// Caches objects of type T made by a Loader. Every operation holds the cache's lock, and Get holds it
// across the look-up, the load and the insertion, so one name is never loaded twice. The cache lock is
// always taken before LoadFile's loader lock.
template <typename T>
class ResourceCache {
 public:
  explicit ResourceCache(Loader* cacheLoader = nullptr, int32_t growth = 256) : loader(cacheLoader) {
    objects.SetGrowBy(growth >= 1 ? growth : 1);
    names.SetGrowBy(growth >= 1 ? growth : 1);
    failedNames.SetGrowBy(1);
  }
  ~ResourceCache() {
    std::lock_guard<std::recursive_mutex> guard(lock);
    FreeAll();
  }
  ResourceCache(const ResourceCache&) = delete;
  ResourceCache& operator=(const ResourceCache&) = delete;

  void SetLoader(Loader* cacheLoader) { loader = cacheLoader; }

  // 1 when the name was cached, 0 after a new load (the object is added); either way the object goes
  // to *object when that is given. E_FAIL when the name failed before or the loader gave no object; the
  // loader's failure; E_OUTOFMEMORY when the lists cannot grow; E_POINTER without a loader or a name.
  virtual int32_t Get(const String& name, T** object, const char* packageName) {
    if (object != nullptr) *object = nullptr;
    if (loader == nullptr || name.IsEmpty()) return E_POINTER;
    std::lock_guard<std::recursive_mutex> guard(lock);
    const int32_t cached = names.Find(name);
    if (cached >= 0) {
      if (object != nullptr) *object = objects[cached];
      return S_FALSE;
    }
    if (rememberFailures && failedNames.Find(name) >= 0) return E_FAIL;
    void* made = nullptr;
    const int32_t result = loader->Load(name, &made, packageName);
    if (Failed(result)) {
      if (rememberFailures) failedNames.Add(name);
      return result;
    }
    if (made == nullptr) return E_FAIL;
    // Both lists must grow together; a half-made entry would break their pairing.
    if (!names.Add(name)) {
      loader->Free(name, made);
      return E_OUTOFMEMORY;
    }
    if (!objects.Add(static_cast<T*>(made))) {
      names.SetCount(names.Count() - 1);
      loader->Free(name, made);
      return E_OUTOFMEMORY;
    }
    if (object != nullptr) *object = static_cast<T*>(made);
    return S_OK;
  }

  // Frees and removes the entry of that object (or, without one, of that name), keeping the order of
  // the others: 0 when one was found, 1 when there was none, E_POINTER without a loader.
  int32_t Release(const String& name, T* object) {
    if (loader == nullptr) return E_POINTER;
    std::lock_guard<std::recursive_mutex> guard(lock);
    const int32_t found = object != nullptr ? objects.Find(object) : names.Find(name);
    if (found < 0) return S_FALSE;
    loader->Free(names[found], objects[found]);
    names.RemoveRange(found, 1);
    objects.RemoveRange(found, 1);
    return S_OK;
  }

  // Frees every cached object and empties the lists; the failed names stay. E_POINTER without a loader.
  int32_t Clear() {
    if (loader == nullptr) return E_POINTER;
    std::lock_guard<std::recursive_mutex> guard(lock);
    FreeAll();
    return S_OK;
  }

  // Adds an entry without loading; the caller keeps ownership and takes it out with DetachFirst.
  bool Insert(const String& name, T* object) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!names.Add(name)) return false;
    if (!objects.Add(object)) {
      names.SetCount(names.Count() - 1);
      return false;
    }
    return true;
  }

  // Removes the first n entries without freeing them, shifting the rest down.
  void DetachFirst(int32_t n) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (n <= 0) return;
    if (n > names.Count()) n = names.Count();
    names.RemoveRange(0, n);
    objects.RemoveRange(0, n);
  }

  int32_t Count() const { return names.Count(); }
  const String& Name(int32_t index) const { return names[index]; }
  T* Object(int32_t index) const { return objects[index]; }

 private:
  void FreeAll() {
    if (loader != nullptr) {
      for (int32_t i = 0; i < objects.Count(); ++i) loader->Free(names[i], objects[i]);
    }
    objects.Free();
    names.Free();
  }

  Loader* loader;     // makes and frees the objects; not owned
  Array<T*> objects;  // owned; objects[i] is the object named names[i]
  Array<String> names;
  Array<String> failedNames;  // names whose load failed; never forgotten
  uint8_t rememberFailures = 1;
  std::recursive_mutex lock;  // guards the three lists
};
