// The SoundLoader: makes Sounds (samples or module songs) for the sound caches from the bytes of LoadFile.
#pragma once

#include "engine/files/Loader.h"

// A name ending in "wav", "ogg" or "mp3" (any case) becomes a sample, any other a module song; a name
// shorter than 3 characters fails. The sound caches share one instance. Defined with the Sound class.
class SoundLoader final : public Loader {
 public:
  int32_t Load(const String& name, void** object, const char* packageName) override;
  int32_t Free(const String& name, void* object) override;
};
