// BitmapStream: the prepared pictures of "stream-48-32.dat", read into memory and lent to the picture cache.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/graphics/Bitmap.h"
#include "engine/os/FileIO.h"

template <typename T>
class ResourceCache;
class Stopwatch;

// Reads the stream file into memory and lends each picture in it to the picture cache under its name; the
// pixels are used where they lie in those bytes, never copied again. A copy of its own, not a mapping, so the
// file changing or shrinking under a running game cannot take pixels away. Pictures the game changes copy their
// pixels first; releasing one from the cache only takes it out. Release (or destruction) takes every stream
// picture out of the cache by identity and frees the bytes. Main thread only.
class BitmapStream {
 public:
  static constexpr const char* kFileName = "stream-48-32.dat";
  // Largest stream file read: far above any real one (a few megabytes).
  static constexpr size_t kMaxFileBytes = size_t{256} << 20;

  BitmapStream() = default;
  ~BitmapStream() { Release(); }
  BitmapStream(const BitmapStream&) = delete;
  BitmapStream& operator=(const BitmapStream&) = delete;

  // Loads the stream, logging each step and each failure. All or nothing: a damaged entry or block stops
  // the load (logged) before any picture reaches the cache, and the game then loads those pictures from
  // their own files. 0, or the failure logged (E_FAIL, E_OUTOFMEMORY). total times "Loaded stream in".
  int32_t Load(ResourceCache<Bitmap>& cache, Stopwatch* total, const char* fileName = kFileName);

  // Takes the stream pictures out of the cache without freeing them, other entries keeping their order,
  // then drops the pictures and unmaps the file. Nothing happens when nothing was lent.
  void Release();

  // Pictures lent by a complete load; 0 otherwise.
  int32_t Count() const { return count; }
  const Bitmap& Picture(int32_t index) const { return pictures[index]; }
  const String& Name(int32_t index) const { return names[index]; }

 private:
  // Reads the entries and blocks into pictures and names; false (logged) at the first damaged one.
  bool DecodeEntries(uint32_t pictureCount);
  void Drop();

  std::vector<uint8_t> bytes;
  Array<Bitmap> pictures;
  Array<String> names;
  int32_t count = 0;
  ResourceCache<Bitmap>* lentTo = nullptr;
};
