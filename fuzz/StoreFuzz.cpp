// Fuzz target: the key/value store's file. Any bytes in its place are read or set aside as damaged; a
// change made over them is stored in a form that reads back and, rewritten, gives the very same bytes.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/os/FileIO.h"
#include "engine/os/KeyValueStore.h"
#include "engine/core/EngineLog.h"
#include "fuzz/FuzzFiles.h"

namespace {

constexpr const char* kKey = "Software\\Velmarn\\Tidefront";

std::vector<uint8_t> StoreBytes() {
  std::vector<uint8_t> bytes;
  if (ReadWholeFile(KeyValueStorePath().c_str(), bytes) != S_OK) __builtin_trap();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A private config folder, in memory where the system offers it: every change is flushed to disk.
  std::string folder = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/tidefront-store-XXXXXX";
  if (mkdtemp(folder.data()) == nullptr) std::abort();
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  if (mkdir((folder + "/Velmarn").c_str(), 0700) != 0) std::abort();
  static std::string made = folder;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(made, ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetEngineLogSink([](const char*) {});
  WriteScratch(KeyValueStorePath().c_str(), data, size);
  std::string text;
  uint32_t word = 0;
  std::vector<uint8_t> bytes;
  StoreKeyExists(kKey);
  ReadStoreText(kKey, "OrderURL", text);
  ReadStoreWord(kKey, "Volume", word);
  ReadStoreBytes(kKey, "Config", bytes);

  if (WriteStoreWord(kKey, "FuzzRuns", 7) != S_OK) __builtin_trap();
  if (!ReadStoreWord("software\\velmarn\\TIDEFRONT", "fuzzruns", word) || word != 7) __builtin_trap();
  const std::vector<uint8_t> first = StoreBytes();
  if (WriteStoreWord(kKey, "FuzzRuns", 7) != S_OK) __builtin_trap();
  if (StoreBytes() != first) __builtin_trap();
  DeleteStoreValue(kKey, "FuzzRuns");
  DeleteStoreKey("Software");
  return 0;
}
