// The registry's stand-in: a line-based file of keys and typed values, read whole and replaced atomically.
#include "engine/os/KeyValueStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/Result.h"
#include "engine/os/FileIO.h"
#include "engine/core/EngineLog.h"

namespace {

// First line of every store file; a file without it is not ours.
constexpr const char* kHeader = "TidefrontStore 1";

enum class EntryType { Key, Text, Word, Bytes };

// One line of the file: a bare key, or a value under its key.
struct StoreEntry {
  EntryType type = EntryType::Key;
  std::string key;
  std::string name;
  std::string text;
  uint32_t word = 0;
};

// Reads and rewrites of the file are serialised; a writer re-reads under the same hold.
std::recursive_mutex& StoreLock() {
  static std::recursive_mutex lock;
  return lock;
}

bool SameText(const std::string& a, const char* b) {
  const size_t length = std::strlen(b);
  if (a.size() != length) return false;
  for (size_t i = 0; i < length; ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Tabs, line breaks, backslashes and other control bytes are written as escapes so each entry stays one line.
void AppendEscaped(std::string& out, const std::string& text) {
  static const char* hex = "0123456789abcdef";
  for (unsigned char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Unescape(const std::string& field, std::string& out) {
  out.clear();
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      out += field[i];
      continue;
    }
    if (i + 1 < field.size() && field[i + 1] == '\\') {
      out += '\\';
      ++i;
      continue;
    }
    if (i + 3 >= field.size() || field[i + 1] != 'x') return false;
    const int high = HexDigit(field[i + 2]);
    const int low = HexDigit(field[i + 3]);
    if (high < 0 || low < 0) return false;
    out += static_cast<char>(high * 16 + low);
    i += 3;
  }
  return true;
}

bool ParseLine(const std::string& line, StoreEntry& entry) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  if (fields[0] == "K" && fields.size() == 2) {
    entry.type = EntryType::Key;
    return Unescape(fields[1], entry.key) && !entry.key.empty();
  }
  if (fields.size() != 4 || !Unescape(fields[1], entry.key) || !Unescape(fields[2], entry.name) || entry.key.empty()) {
    return false;
  }
  if (fields[0] == "T") {
    entry.type = EntryType::Text;
    return Unescape(fields[3], entry.text);
  }
  if (fields[0] == "B") {
    // Bytes are written as pairs of hex digits.
    entry.type = EntryType::Bytes;
    const std::string& digits = fields[3];
    if (digits.size() % 2 != 0) return false;
    entry.text.clear();
    for (size_t i = 0; i < digits.size(); i += 2) {
      const int high = HexDigit(digits[i]);
      const int low = HexDigit(digits[i + 1]);
      if (high < 0 || low < 0) return false;
      entry.text += static_cast<char>(high * 16 + low);
    }
    return true;
  }
  if (fields[0] == "D") {
    entry.type = EntryType::Word;
    const std::string& digits = fields[3];
    if (digits.empty() || digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos)
      return false;
    const unsigned long long value = std::strtoull(digits.c_str(), nullptr, 10);
    if (value > UINT32_MAX) return false;
    entry.word = static_cast<uint32_t>(value);
    return true;
  }
  return false;
}

// An advisory lock on a file beside the store, held around each read-modify-write so that two
// processes writing at once (two copies of the game, or the game and the install helper) never lose
// each other's values. Readers do without it, as the store is only ever replaced whole.
class StoreFileLock {
 public:
  explicit StoreFileLock(const std::string& storePath) {
    const std::string lockPath = storePath + ".lock";
    fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
      EngineLog("Stored values: cannot open the lock file \"%s\" (%s).\n", lockPath.c_str(), std::strerror(errno));
      return;
    }
    // A holder is in the middle of one short rewrite; one that stays longer is stuck, and the caller
    // gets a failure instead of waiting for ever.
    constexpr int kWaitSteps = 2500;
    for (int step = 0; step < kWaitSteps; ++step) {
      if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        held = true;
        return;
      }
      if (errno != EWOULDBLOCK && errno != EINTR) break;
      usleep(2000);
    }
    EngineLog("Stored values: \"%s\" stays locked by another program; the change is not made.\n", lockPath.c_str());
  }
  ~StoreFileLock() {
    if (fd >= 0) close(fd);
  }
  StoreFileLock(const StoreFileLock&) = delete;
  StoreFileLock& operator=(const StoreFileLock&) = delete;
  bool Held() const { return held; }

 private:
  int fd = -1;
  bool held = false;
};

// Largest store file read: far above what its values make (a few kilobytes, a profile of a few hundred).
constexpr size_t kMaxStoreFileBytes = size_t{8} << 20;

// How reading the store's file went.
enum class StoreFileState { Missing, Read, Unreadable, Damaged, TooLarge };

// Reads and parses the file into entries; on damage, lineNumber is the first bad line.
StoreFileState ReadStoreFile(const std::string& path, std::vector<StoreEntry>& entries, size_t& lineNumber) {
  entries.clear();
  lineNumber = 0;
  std::vector<uint8_t> bytes;
  if (ReadWholeFile(path.c_str(), bytes, kMaxStoreFileBytes) != S_OK) {
    // A store far larger than its few values ever make is damage, set aside like any other.
    if (LastFileErrorNumber() == EFBIG) return StoreFileState::TooLarge;
    struct stat info {};
    // A file that exists but cannot be read (or is no regular file) must not be written over.
    return lstat(path.c_str(), &info) == 0 ? StoreFileState::Unreadable : StoreFileState::Missing;
  }
  const std::string text(bytes.begin(), bytes.end());
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (lineNumber == 1) {
      if (line != kHeader) return StoreFileState::Damaged;
      continue;
    }
    if (line.empty()) continue;
    StoreEntry entry;
    if (!ParseLine(line, entry)) return StoreFileState::Damaged;
    entries.push_back(std::move(entry));
  }
  return StoreFileState::Read;
}

// Reads the store; a missing file is an empty store, a damaged one is logged, moved aside and taken as
// empty. `writable` turns false when a file is there that cannot be read or moved aside: rewriting it
// would lose its values. `locked` tells whether the caller holds the store's lock; a reader that meets
// damage takes the lock before it moves the file, and looks again under it.
std::vector<StoreEntry> LoadEntries(bool* writable = nullptr, bool locked = false) {
  const std::string path = KeyValueStorePath();
  std::vector<StoreEntry> entries;
  size_t lineNumber = 0;
  StoreFileState state = ReadStoreFile(path, entries, lineNumber);
  if (writable) *writable = state != StoreFileState::Unreadable;
  const auto refused = [](StoreFileState read) {
    return read == StoreFileState::Damaged || read == StoreFileState::TooLarge;
  };
  if (!refused(state)) return entries;
  std::unique_ptr<StoreFileLock> lock;
  if (!locked) {
    lock = std::make_unique<StoreFileLock>(path);
    if (!lock->Held()) return {};
    state = ReadStoreFile(path, entries, lineNumber);
    if (!refused(state)) return entries;
  }
  std::string aside;
  const bool kept = SetDamagedFileAside(path.c_str(), aside);
  if (!kept && writable) *writable = false;
  char reason[64];
  if (state == StoreFileState::TooLarge)
    std::snprintf(reason, sizeof(reason), "too large (over %zu MB)", kMaxStoreFileBytes >> 20);
  else
    std::snprintf(reason, sizeof(reason), "damaged (line %zu)", lineNumber);
  EngineLog("Stored values in \"%s\" are %s and were not used; %s \"%s\".\n", path.c_str(), reason,
            kept ? "the file was kept as" : "the file could not be moved aside to", aside.c_str());
  return {};
}

bool MakeFolders(const std::string& filePath) {
  for (size_t slash = filePath.find('/', 1); slash != std::string::npos; slash = filePath.find('/', slash + 1)) {
    const std::string folder = filePath.substr(0, slash);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

int32_t SaveEntries(const std::vector<StoreEntry>& entries) {
  std::string text = kHeader;
  text += '\n';
  for (const StoreEntry& entry : entries) {
    static const char* const kTypeTags[] = {"K", "T", "D", "B"};
    text += kTypeTags[static_cast<int>(entry.type)];
    text += '\t';
    AppendEscaped(text, entry.key);
    if (entry.type != EntryType::Key) {
      text += '\t';
      AppendEscaped(text, entry.name);
      text += '\t';
      if (entry.type == EntryType::Text) {
        AppendEscaped(text, entry.text);
      } else if (entry.type == EntryType::Bytes) {
        static const char* hex = "0123456789abcdef";
        for (unsigned char c : entry.text) {
          text += hex[c >> 4];
          text += hex[c & 15];
        }
      } else {
        text += std::to_string(entry.word);
      }
    }
    text += '\n';
  }
  const std::string path = KeyValueStorePath();
  if (!MakeFolders(path)) {
    EngineLog("Stored values: cannot create the folder of \"%s\".\n", path.c_str());
    return E_FILE_OPEN;
  }
  const int32_t result = WriteFileAtomic(path.c_str(), text.data(), text.size());
  if (result != S_OK) EngineLog("Stored values: cannot write \"%s\" (%s).\n", path.c_str(), LastFileError());
  return result;
}

bool IsUsable(const char* text) { return text && text[0] != '\0'; }

StoreEntry* FindValue(std::vector<StoreEntry>& entries, const char* keyPath, const char* valueName) {
  for (StoreEntry& entry : entries) {
    if (entry.type != EntryType::Key && SameText(entry.key, keyPath) && SameText(entry.name, valueName)) return &entry;
  }
  return nullptr;
}

// Loads the entries for a change under the store's lock; edit saves them, or returns why it did not.
template <typename Edit>
int32_t EditEntries(Edit edit) {
  std::lock_guard<std::recursive_mutex> hold(StoreLock());
  const std::string path = KeyValueStorePath();
  if (!MakeFolders(path)) {
    EngineLog("Stored values: cannot create the folder of \"%s\".\n", path.c_str());
    return E_FILE_OPEN;
  }
  StoreFileLock lock(path);
  if (!lock.Held()) return E_FILE_IO;
  bool writable = true;
  std::vector<StoreEntry> entries = LoadEntries(&writable, true);
  if (!writable) {
    EngineLog("Stored values: \"%s\" can be neither read nor set aside, so it is left as it is and not changed.\n",
              path.c_str());
    return E_FILE_IO;
  }
  return edit(entries);
}

// Sets a value of the given type, adding it when the key has no value of that name yet.
int32_t WriteValue(const char* keyPath, const char* valueName, EntryType type, std::string text, uint32_t word) {
  if (!IsUsable(keyPath) || !valueName) return E_INVALIDARG;
  return EditEntries([&](std::vector<StoreEntry>& entries) {
    if (StoreEntry* found = FindValue(entries, keyPath, valueName)) {
      found->type = type;
      found->text = std::move(text);
      found->word = word;
    } else {
      StoreEntry value;
      value.type = type;
      value.key = keyPath;
      value.name = valueName;
      value.text = std::move(text);
      value.word = word;
      entries.push_back(std::move(value));
    }
    return SaveEntries(entries);
  });
}

// Copies out a value of the given type; false when there is none of that name and type.
bool ReadValue(const char* keyPath, const char* valueName, EntryType type, StoreEntry& out) {
  if (!IsUsable(keyPath) || !valueName) return false;
  std::lock_guard<std::recursive_mutex> hold(StoreLock());
  std::vector<StoreEntry> entries = LoadEntries();
  StoreEntry* found = FindValue(entries, keyPath, valueName);
  if (!found || found->type != type) return false;
  out = std::move(*found);
  return true;
}

}  // namespace

std::string KeyValueStorePath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string folder;
  if (config && config[0] == '/') {
    folder = config;
  } else {
    const char* home = std::getenv("HOME");
    folder = std::string(home && home[0] ? home : ".") + "/.config";
  }
  return folder + "/Velmarn/registry.txt";
}

bool StoreKeyExists(const char* keyPath) {
  if (!IsUsable(keyPath)) return false;
  std::lock_guard<std::recursive_mutex> hold(StoreLock());
  for (const StoreEntry& entry : LoadEntries()) {
    if (SameText(entry.key, keyPath)) return true;
  }
  return false;
}

int32_t CreateStoreKey(const char* keyPath) {
  if (!IsUsable(keyPath)) return E_INVALIDARG;
  return EditEntries([&](std::vector<StoreEntry>& entries) {
    for (const StoreEntry& entry : entries) {
      if (SameText(entry.key, keyPath)) return S_OK;
    }
    StoreEntry entry;
    entry.key = keyPath;
    entries.push_back(entry);
    return SaveEntries(entries);
  });
}

bool ReadStoreText(const char* keyPath, const char* valueName, std::string& text) {
  StoreEntry found;
  if (!ReadValue(keyPath, valueName, EntryType::Text, found)) return false;
  text = found.text;
  return true;
}

bool ReadStoreWord(const char* keyPath, const char* valueName, uint32_t& value) {
  StoreEntry found;
  if (!ReadValue(keyPath, valueName, EntryType::Word, found)) return false;
  value = found.word;
  return true;
}

bool ReadStoreBytes(const char* keyPath, const char* valueName, std::vector<uint8_t>& bytes) {
  StoreEntry found;
  if (!ReadValue(keyPath, valueName, EntryType::Bytes, found)) return false;
  bytes.assign(found.text.begin(), found.text.end());
  return true;
}

int32_t WriteStoreBytes(const char* keyPath, const char* valueName, const std::vector<uint8_t>& bytes) {
  return WriteValue(keyPath, valueName, EntryType::Bytes, std::string(bytes.begin(), bytes.end()), 0);
}

int32_t WriteStoreText(const char* keyPath, const char* valueName, const std::string& text) {
  return WriteValue(keyPath, valueName, EntryType::Text, text, 0);
}

int32_t EditStoreText(const char* keyPath, const char* valueName, const std::function<bool(std::string& text)>& edit) {
  if (!IsUsable(keyPath) || !valueName || !edit) return E_INVALIDARG;
  return EditEntries([&](std::vector<StoreEntry>& entries) {
    StoreEntry* found = FindValue(entries, keyPath, valueName);
    std::string text = found && found->type == EntryType::Text ? found->text : std::string();
    if (!edit(text)) return S_FALSE;
    if (found) {
      found->type = EntryType::Text;
      found->text = std::move(text);
      found->word = 0;
    } else {
      StoreEntry value;
      value.type = EntryType::Text;
      value.key = keyPath;
      value.name = valueName;
      value.text = std::move(text);
      entries.push_back(std::move(value));
    }
    return SaveEntries(entries);
  });
}

int32_t WriteStoreWord(const char* keyPath, const char* valueName, uint32_t word) {
  return WriteValue(keyPath, valueName, EntryType::Word, std::string(), word);
}

int32_t DeleteStoreValue(const char* keyPath, const char* valueName) {
  if (!IsUsable(keyPath) || !valueName) return E_INVALIDARG;
  return EditEntries([&](std::vector<StoreEntry>& entries) {
    StoreEntry* found = FindValue(entries, keyPath, valueName);
    if (!found) return S_FALSE;
    // The key itself stays, as deleting a registry value leaves its key.
    found->type = EntryType::Key;
    found->name.clear();
    found->text.clear();
    return SaveEntries(entries);
  });
}

int32_t DeleteStoreKey(const char* keyPath) {
  if (!IsUsable(keyPath)) return E_INVALIDARG;
  return EditEntries([&](std::vector<StoreEntry>& entries) {
    const std::string prefix = std::string(keyPath) + "\\";
    size_t kept = 0;
    for (StoreEntry& entry : entries) {
      const bool below =
          entry.key.size() > prefix.size() && SameText(entry.key.substr(0, prefix.size()), prefix.c_str());
      if (SameText(entry.key, keyPath) || below) continue;
      entries[kept++] = std::move(entry);
    }
    if (kept == entries.size()) return S_FALSE;
    entries.resize(kept);
    return SaveEntries(entries);
  });
}
