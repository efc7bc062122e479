// System helpers over the host layer.
#include "engine/platform/SystemHelpers.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/core/EngineLog.h"
#include "engine/core/Result.h"
#include "engine/os/Clipboard.h"
#include "engine/os/FileIO.h"
#include "engine/os/HostFacts.h"
#include "engine/os/KeyValueStore.h"
#include "engine/os/Paths.h"
#include "engine/os/Shell.h"
#include "engine/os/SystemInfo.h"
#include "engine/os/UserFolders.h"
#include "engine/os/Web.h"
#include "engine/os/WindowMessageBox.h"

namespace {

// Room for any path the system can open, and the terminator.
constexpr size_t kPathBufferSize = 4096;

// GetAppDataPath fills this only after the folder has been made, so a call that returns null
// leaves the previous text in place.
char appDataPath[kPathBufferSize];

// The flag is separate from the amount because 0 is a possible base: MemoryInUse also gives 0 when
// the figures cannot be read.
struct MemoryBase {
  int64_t inUse = 0;
  bool taken = false;
} memoryBase;

// The game's own names use backslashes; host paths slashes.
bool HostPathOf(const char* name, std::string& path) {
  // The tests run left to right, so a null or empty name is refused before ResolvePath sees it.
  return name && *name && ResolvePath(name, PathSource::Program, path);
}

// Gives 0 when the figures cannot be read or contradict each other; with more available than total
// the unsigned subtraction would wrap.
int64_t MemoryInUse() {
  uint64_t total = 0;
  uint64_t available = 0;
  if (!ReadMemoryFigures(total, available) || available > total) return 0;
  return static_cast<int64_t>(total - available);
}

// A path without a slash is returned whole; "/opt/game/run" gives "run".
std::string ProgramFileName() {
  const std::string path = ProgramFilePath();
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Rebuilds the sub path part by part with single slashes. Empty and "." parts drop out, so
// "saves\\.\\\\slot1" becomes "/saves/slot1/" below the data folder, and a null sub path gives the
// data folder itself with a final slash.
const char* GetAppDataPath(WindowHandle, const char* subPath) {
  const std::string home = UserDataHome();
  if (home.empty()) {
    EngineLog("No user data folder: neither XDG_DATA_HOME nor HOME is set\n");
    return nullptr;
  }
  std::string folder = home;
  std::string part;
  const std::string sub = subPath ? subPath : "";
  // The loop runs one step past the last character so that a final part with no separator behind
  // it is still added.
  for (size_t i = 0; i <= sub.size(); ++i) {
    if (i < sub.size() && sub[i] != '\\' && sub[i] != '/') {
      part += sub[i];
      continue;
    }
    // Refusing the whole part ".." keeps the result below the data folder; a name that merely
    // contains dots, such as "..a", passes.
    if (part == "..") return nullptr;
    if (!part.empty() && part != ".") folder += "/" + part;
    part.clear();
  }
  // The 2 stands for the final slash and the terminator, so a folder of 4094 characters is the
  // longest that fits.
  if (folder.size() + 2 > kPathBufferSize) return nullptr;
  if (!MakeFolders(folder)) {
    EngineLog("Cannot make the user folder %s (%s)\n", folder.c_str(), std::strerror(errno));
    return nullptr;
  }
  folder += '/';
  // The extra byte copies the terminator along with the text.
  std::memcpy(appDataPath, folder.c_str(), folder.size() + 1);
  return appDataPath;
}

// A null, empty or unresolvable path counts as not existing.
bool FileExists(const char* path) {
  std::string hostPath;
  return HostPathOf(path, hostPath) && PathMatchExists(hostPath);
}

int32_t OpenUrl(WindowHandle, const char* target, int32_t, bool) {
  // The address is checked before any browser is started, and a null target takes the same
  // refusal.
  if (!target || !IsAllowedWebAddress(target)) {
    EngineLog("OpenUrl: refused a target that is not an http or https page on the maker's host\n");
    return kOpenUrlRefused;
  }
  return OpenWebPage(target) ? kOpenUrlStarted : kOpenUrlFailed;
}

void FetchUrlText(const char* url) { StartWebTextFetch(url); }

bool TakeFetchedText(String& out) {
  std::string text;
  if (!TakeWebText(text)) return false;
  out = String(text.data(), static_cast<int32_t>(text.size()));
  return true;
}

// The store is read even when found comes in true, and a link there replaces url. The fallback
// file is read only when found came in false and the store gave nothing. When no source has a
// link, url keeps the caller's value.
void GetOrderUrl(const char* keyPath, const char* fallbackFile, bool& found, String& url) {
  std::string link;
  bool foundHere = false;
  if (keyPath && StoreKeyExists(keyPath)) {
    std::string value;
    if (ReadStoreText(keyPath, "OrderURL", value) && !value.empty()) {
      link = value;
      foundHere = true;
    } else if (ReadStoreText(keyPath, "OrderURLRegKey", value) && !value.empty()) {
      // Here value is not a link but the path of a second key, whose "URL" value holds the link.
      std::string linked;
      if (ReadStoreText(value.c_str(), "URL", linked) && !linked.empty()) {
        link = linked;
        foundHere = true;
      }
    }
  }
  if (!found && !foundHere && fallbackFile && FileExists(fallbackFile)) {
    char* text = nullptr;
    // A result of 0 or more means that text is a buffer owned here, to be freed whether or not its
    // prefix matches; on -1 nothing was allocated.
    if (ReadTextFileAlloc(fallbackFile, &text) >= 0) {
      if (std::strncmp(text, "http://", 7) == 0) {
        // A hand-edited file ends its line; the break is no part of the address.
        link = text;
        while (!link.empty() &&
               (link.back() == '\n' || link.back() == '\r' || link.back() == ' ' || link.back() == '\t')) {
          link.pop_back();
        }
        foundHere = true;
      }
      delete[] text;
    }
  }
  if (!foundHere) return;
  found = true;
  url = String(link.data(), static_cast<int32_t>(link.size()));
  // OpenUrl accepts pages on the link's host only once the link has been registered here.
  SetOrderLinkAddress(link.c_str());
}

// A null text is put on the clipboard as an empty one.
int32_t SetClipboardText(const char* text) { return PutClipboardText(text ? text : ""); }

int32_t GetClipboardText(char* buffer, int32_t size) {
  if (!buffer || size <= 0) return E_FAIL;
  std::string text;
  const int32_t result = ReadClipboardText(text);
  // Any result but success goes to the caller unchanged, and the buffer is not written.
  if (result != S_OK) return result;
  CopyBounded(buffer, text.c_str(), size);
  return S_OK;
}

// Every fact is tested on its own, so defaults the caller put in the outputs survive wherever a
// fact is missing.
void GetCpuInfo(String& identifier, String& vendor, String& name, String& megahertz) {
  ProcessorFacts facts;
  if (!ReadProcessorFacts(facts)) return;
  if (!facts.identifier.empty()) identifier = facts.identifier.c_str();
  if (!facts.vendor.empty()) vendor = facts.vendor.c_str();
  if (!facts.name.empty()) name = facts.name.c_str();
  if (!facts.megahertz.empty()) megahertz = facts.megahertz.c_str();
}

// The answer is worked out once and kept. "Unknown" is kept too, so a failed kernel query is not
// tried again. Names over 64 characters are cut.
const char* GetCpuName() {
  static char machine[65] = "";
  if (machine[0] == '\0') {
    KernelInfo info;
    CopyBounded(machine, GetKernelInfo(&info) && !info.machine.empty() ? info.machine.c_str() : "Unknown",
                static_cast<int32_t>(sizeof(machine)));
  }
  return machine;
}

// The figure covers the whole machine, not just this program, and is negative when less is in use
// than at the first call: a base of 500 and 450 now give -50.
int64_t GetMemoryUsedSinceStart() {
  const int64_t inUse = MemoryInUse();
  if (!memoryBase.taken) {
    memoryBase.inUse = inUse;
    memoryBase.taken = true;
    return 0;
  }
  return inUse - memoryBase.inUse;
}

uint64_t GetMemoryKB(uint64_t& total, uint64_t& available) {
  uint64_t totalBytes = 0;
  uint64_t availableBytes = 0;
  if (!ReadMemoryFigures(totalBytes, availableBytes)) {
    total = 0;
    available = 0;
    return 0;
  }
  // Division rounds down, so 2047 bytes count as 1 KB.
  total = totalBytes / 1024;
  available = availableBytes / 1024;
  return available;
}

void FormatGuid(String& out) {
  uint8_t bytes[16] = {};
  if (!FillRandomBytes(bytes, sizeof(bytes))) EngineLog("FormatGuid: no random source, the GUID is not unique\n");
  // Version 4 (random) in the third part, and the RFC 4122 variant in the fourth.
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
  // The top two bits become 10, so 0xFF turns into 0xBF and 0x00 into 0x80; the fourth group of
  // the text therefore starts with 8, 9, A or B.
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
  // The groups are put together high byte first, so the text shows the bytes in array order
  // whatever the machine's byte order: 12 34 56 78 prints as 12345678.
  const uint32_t first = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
  const unsigned second = (unsigned{bytes[4]} << 8) | bytes[5];
  const unsigned third = (unsigned{bytes[6]} << 8) | bytes[7];
  // 32 digits, 4 hyphens and 2 braces make 38 characters, plus the terminator.
  char text[39];
  std::snprintf(text, sizeof(text), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", first, second, third,
                bytes[8], bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
  out = text;
}

void GetUiLanguageCode(String& out) { out = UserLanguageCode().c_str(); }

int32_t ReadFileText(const char* path, char** text, int32_t* size) {
  // This is the one failure that leaves the outputs alone; later ones find them already cleared.
  if (!path || !text || !size) return E_INVALIDARG;
  *text = nullptr;
  *size = 0;
  std::string hostPath;
  std::vector<uint8_t> bytes;
  if (!HostPathOf(path, hostPath) || Failed(ReadWholeFile(hostPath.c_str(), bytes))) return E_FAIL;
  // The size is reported as int32_t, so a file of INT32_MAX bytes or more is refused before the
  // cast below could overflow.
  if (bytes.size() >= static_cast<size_t>(INT32_MAX)) return E_FAIL;
  char* buffer = new (std::nothrow) char[bytes.size() + 1];
  if (!buffer) return E_OUTOFMEMORY;
  // An empty vector may hand out a null pointer, which memcpy must not be given even for zero
  // bytes.
  if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
  buffer[bytes.size()] = '\0';
  *text = buffer;
  *size = static_cast<int32_t>(bytes.size());
  return S_OK;
}

// An empty file gives 0 and a buffer to free; only -1 means there is none.
int32_t ReadTextFileAlloc(const char* path, char** text) {
  int32_t size = 0;
  return ReadFileText(path, text, &size) == S_OK ? size : -1;
}

const char* GetOsName() { return "Linux"; }

void GetOsVersionString(String& out) {
  KernelInfo info;
  out = GetKernelInfo(&info) ? info.release.c_str() : "";
}

void GetUserNameString(String& out) { out = CurrentUserName().c_str(); }

void GetExeFolder(String& out) {
  const std::string path = ProgramFilePath();
  const size_t slash = path.rfind('/');
  // The temporary string from substr lives until the assignment ends, so its c_str is still valid
  // when out takes it.
  out = slash == std::string::npos ? "" : path.substr(0, slash + 1).c_str();
}

void GetExeBaseName(String& out) {
  std::string name = ProgramFileName();
  const size_t dot = name.rfind('.');
  // Only the last extension goes, so "a.b.c" gives "a.b"; a name whose only dot comes first, such
  // as ".run", stays whole.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  out = name.c_str();
}

bool IsAdminUser() { return RunsAsAdministrator(); }

void ErrorBox(const char* format, ...) {
  char text[1025];
  va_list arguments;
  va_start(arguments, format);
  // vsnprintf cuts text that is too long and still terminates it.
  std::vsnprintf(text, sizeof(text), format, arguments);
  va_end(arguments);
  ShowMessageBox(nullptr, text, "Error", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

void ShowLastErrorBox() {
  // Taken first, because later calls may change errno.
  const int code = errno;
  if (code != 0) {
    ShowMessageBox(nullptr, std::strerror(code), "Error", MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
    return;
  }
  // Reached only when no error is recorded, so the box shows 0x00000000 and, on the next line, 0.
  char text[32];
  std::snprintf(text, sizeof(text), "0x%08x\r\n%u", static_cast<unsigned>(code), static_cast<unsigned>(code));
  ShowMessageBox(nullptr, text, "Generic Error", MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
}
