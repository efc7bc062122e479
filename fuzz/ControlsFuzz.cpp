// Fuzz target: the player's "controls.xml". Any bytes in its place are applied over the default bindings or
// refused; every binding stays one the map holds, and the bindings written back read back the same.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/EngineLog.h"
#include "engine/core/Result.h"
#include "fuzz/FuzzFiles.h"
#include "game/services/ControlSettings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A private user folder, so the file the bindings read is the harness's.
  std::string folder = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/tidefront-controls-XXXXXX";
  if (mkdtemp(folder.data()) == nullptr) std::abort();
  setenv("XDG_DATA_HOME", folder.c_str(), 1);
  static std::string made = folder;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(made, ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetEngineLogSink([](const char*) {});
  ControlSettings controls;
  controls.SetDefaults();
  const String path = controls.GetFileName();
  std::filesystem::create_directories(std::filesystem::path(path.Text()).parent_path());
  WriteScratch(path.Text(), data, size);
  controls.Load();
  const int32_t count = controls.map.BoundKeyCount();
  if (controls.Save() != S_OK) __builtin_trap();
  ControlSettings again;
  again.SetDefaults();
  if (again.Load() != 0) __builtin_trap();
  for (int32_t action = 0; action < count; ++action)
    if (again.GetBoundKey(action) != controls.GetBoundKey(action)) __builtin_trap();
  return 0;
}
