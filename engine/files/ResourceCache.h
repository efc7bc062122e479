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
    lent.SetGrowBy(growth >= 1 ? growth : 1);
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
    if (!AddEntry(name, static_cast<T*>(made), 0)) {
      loader->Free(name, made);
      return E_OUTOFMEMORY;
    }
    if (object != nullptr) *object = static_cast<T*>(made);
    return S_OK;
  }

  // Removes the entry of that object (or, without one, of that name), keeping the order of the others,
  // and frees it through the loader unless it was lent with Insert (its owner frees it): 0 when one was
  // found, 1 when there was none, E_POINTER without a loader.
  int32_t Release(const String& name, T* object) {
    if (loader == nullptr) return E_POINTER;
    std::lock_guard<std::recursive_mutex> guard(lock);
    const int32_t found = object != nullptr ? objects.Find(object) : names.Find(name);
    if (found < 0) return S_FALSE;
    if (!lent[found]) loader->Free(names[found], objects[found]);
    RemoveEntry(found);
    return S_OK;
  }

  // Frees every cached object and empties the lists; the failed names stay. E_POINTER without a loader.
  int32_t Clear() {
    if (loader == nullptr) return E_POINTER;
    std::lock_guard<std::recursive_mutex> guard(lock);
    FreeAll();
    return S_OK;
  }

  // Lends an entry without loading: the caller keeps ownership, so neither Release, Clear nor the
  // destructor ever frees it; the owner takes it out again with Detach, DetachIf or DetachFirst.
  bool Insert(const String& name, T* object) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    return AddEntry(name, object, 1);
  }

  // Removes the entry holding this object without freeing it, keeping the order of the others: 0 when
  // it was found, 1 when not.
  int32_t Detach(const T* object) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    const int32_t found = objects.Find(const_cast<T*>(object));
    if (found < 0) return S_FALSE;
    RemoveEntry(found);
    return S_OK;
  }

  // Removes, without freeing, every entry whose object the test picks, in one pass that keeps the order
  // of the others; returns how many went.
  template <typename Test>
  int32_t DetachIf(Test picks) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    int32_t kept = 0;
    const int32_t total = objects.Count();
    for (int32_t i = 0; i < total; ++i) {
      if (picks(static_cast<const T*>(objects[i]))) continue;
      if (kept != i) {
        objects[kept] = objects[i];
        names[kept] = static_cast<String&&>(names[i]);
        lent[kept] = lent[i];
      }
      ++kept;
    }
    objects.SetCount(kept);
    names.SetCount(kept);
    lent.SetCount(kept);
    return total - kept;
  }

  // Removes the first n entries without freeing them, shifting the rest down.
  void DetachFirst(int32_t n) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (n <= 0) return;
    if (n > names.Count()) n = names.Count();
    names.RemoveRange(0, n);
    objects.RemoveRange(0, n);
    lent.RemoveRange(0, n);
  }

  int32_t Count() const { return names.Count(); }
  const String& Name(int32_t index) const { return names[index]; }
  T* Object(int32_t index) const { return objects[index]; }
  // Whether entry index was lent with Insert rather than loaded.
  bool IsLent(int32_t index) const { return lent[index] != 0; }

 private:
  // Appends one entry to the three lists; they grow together, so a failure leaves none of them longer.
  bool AddEntry(const String& name, T* object, uint8_t lentEntry) {
    if (!names.Add(name)) return false;
    if (!objects.Add(object)) {
      names.SetCount(names.Count() - 1);
      return false;
    }
    if (!lent.Add(lentEntry)) {
      names.SetCount(names.Count() - 1);
      objects.SetCount(objects.Count() - 1);
      return false;
    }
    return true;
  }

  void RemoveEntry(int32_t index) {
    names.RemoveRange(index, 1);
    objects.RemoveRange(index, 1);
    lent.RemoveRange(index, 1);
  }

  void FreeAll() {
    if (loader != nullptr) {
      for (int32_t i = 0; i < objects.Count(); ++i) {
        if (!lent[i]) loader->Free(names[i], objects[i]);
      }
    }
    objects.Free();
    names.Free();
    lent.Free();
  }

  Loader* loader;     // makes and frees the objects; not owned
  Array<T*> objects;  // owned unless lent; objects[i] is the object named names[i]
  Array<String> names;
  Array<uint8_t> lent;        // lent[i] is 1 when objects[i] was lent with Insert and belongs to its owner
  Array<String> failedNames;  // names whose load failed; never forgotten
  uint8_t rememberFailures = 1;
  std::recursive_mutex lock;  // guards the lists
};
