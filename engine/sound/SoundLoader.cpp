// The SoundLoader: samples and module songs for the sound caches, made from the bytes of LoadFile.
#include "engine/files/SoundLoader.h"

#include <new>

#include "engine/core/Result.h"
#include "engine/files/LoadFile.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"

int32_t SoundLoader::Load(const String& name, void** object, const char* packageName) {
  if (!object) return E_POINTER;
  *object = nullptr;
  const uint8_t* bytes = nullptr;
  int32_t size = 0;
  const int32_t loaded = LoadFile(name.Text(), packageName, &bytes, &size);
  if (Failed(loaded)) return loaded;
  Sound* sound = new (std::nothrow) Sound;
  if (!sound) return E_OUTOFMEMORY;
  if (name.length < 3) {
    delete sound;
    return E_FAIL;
  }
  // The library copies the bytes during the load, so LoadFile's shared buffer may be reused after it.
  const SoundFormat format = SoundFormatFromName(name.Text());
  const bool made = format == SoundFormat::Unknown ? sound->LoadModule(bytes, static_cast<size_t>(size))
                                                   : sound->LoadSample(bytes, static_cast<size_t>(size), format);
  if (!made) {
    delete sound;
    return E_FAIL;
  }
  *object = sound;
  return S_OK;
}

int32_t SoundLoader::Free(const String&, void* object) {
  delete static_cast<Sound*>(object);
  return S_OK;
}

SoundLoader& TheSoundLoader() {
  static SoundLoader loader;
  return loader;
}
