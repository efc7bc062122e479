// Fuzz target: the player's "settings.xml". Any bytes in its place are read or refused (logged, set aside); what
// is read stays within every key's range and length, and writes back into a file that reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/EngineLog.h"
#include "engine/core/Result.h"
#include "engine/os/FileIO.h"
#include "fuzz/FuzzFiles.h"
#include "game/services/GameSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetEngineLogSink([](const char*) {});
  const char* path = ScratchPath(".xml");
  WriteScratch(path, data, size);
  GameSettings settings;
  // A refused file is set aside under a few names of its own, which the reader itself keeps from piling up.
  const int32_t read = ExchangeSettings(settings, path, true);
  if (settings.SendReports != 0 && settings.SendReports != 1) __builtin_trap();
  if (settings.WebHost.length > kMaxWebHostLength || settings.MutatorName.length > kMaxNameTextLength) __builtin_trap();
  if (settings.SoundVolume < 0 || settings.SoundVolume > 100 || !(settings.UpdateScale >= 0.04f)) __builtin_trap();
  for (const String& item : settings.AutoHelpDone)
    if (item.length > kMaxNameTextLength) __builtin_trap();

  // Settings that were read write out and read back the same.
  if (read != S_OK) return 0;
  if (ExchangeSettings(settings, path, false) != S_OK) __builtin_trap();
  GameSettings again;
  if (ExchangeSettings(again, path, true) != S_OK) __builtin_trap();
  if (again.SoundVolume != settings.SoundVolume || again.SendReports != settings.SendReports ||
      !(again.WebHost == settings.WebHost) || again.AutoHelpDone.Count() != settings.AutoHelpDone.Count()) {
    __builtin_trap();
  }
  return 0;
}
