// Whole-file reads, crash-safe replacement and read-only mapping over POSIX file calls.
#include "engine/os/FileIO.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "engine/core/Result.h"

namespace {

thread_local std::string lastError;
thread_local int lastErrorNumber = 0;

// Records what failed, with the system's reason, and passes the result code through.
int32_t Fail(int32_t result, const char* step, const char* path, int error) {
  lastError = std::string(step) + " \"" + (path ? path : "") + "\": " + std::strerror(error);
  lastErrorNumber = error;
  return result;
}

// Opens an existing regular file for reading. The open never waits (a FIFO would wait for a writer)
// and anything but a regular file is refused: a folder, a FIFO, a device such as /dev/zero that never
// ends, whether named directly or through a link.
int OpenForReading(const char* path, struct stat& info, int32_t& result) {
  result = S_OK;
  if (!path || !*path) {
    result = Fail(E_FILE_OPEN, "open", path, ENOENT);
    return -1;
  }
  int fd;
  do {
    fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    result = Fail(E_FILE_OPEN, "open", path, errno);
    return -1;
  }
  if (fstat(fd, &info) != 0) {
    result = Fail(E_FILE_OPEN, "stat", path, errno);
    close(fd);
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    result = Fail(E_FILE_OPEN, "open", path, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    lastError += " (not a regular file)";
    close(fd);
    return -1;
  }
  return fd;
}

// The default action of SIGXFSZ ends a process that writes past its file size limit (ulimit -f). With
// a handler that does nothing the write fails with EFBIG instead, and WriteFileAtomic keeps the old
// file. A handler, unlike ignoring the signal, is not passed on to the programs the game starts.
void OnFileSizeSignal(int) {}

void CatchFileSizeSignal() {
  struct sigaction current {};
  if (sigaction(SIGXFSZ, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
  struct sigaction action {};
  action.sa_handler = OnFileSizeSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGXFSZ, &action, nullptr);
}

bool WriteAll(int fd, const uint8_t* bytes, size_t size) {
  while (size > 0) {
    ssize_t written = write(fd, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) {
      errno = EIO;
      return false;
    }
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// The folder that holds path, so the rename itself can be made durable.
std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::atomic<unsigned> temporaryCounter{0};

}  // namespace

const char* LastFileError() { return lastError.c_str(); }

uint32_t LastFileErrorNumber() { return static_cast<uint32_t>(lastErrorNumber); }

bool LastFileErrorWasMissing() { return lastErrorNumber == ENOENT; }
int OpenFileForReading(const char* path) {
  struct stat info;
  int32_t result;
  return OpenForReading(path, info, result);
}

std::FILE* OpenFileStreamForReading(const char* path) {
  struct stat info;
  int32_t result;
  const int fd = OpenForReading(path, info, result);
  if (fd < 0) return nullptr;
  // The open never waited; reads of a regular file never wait either way, so the stream reads as usual.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* stream = fdopen(fd, "rb");
  if (!stream) {
    Fail(E_FILE_OPEN, "open", path, errno);
    close(fd);
  }
  return stream;
}

int32_t ReadWholeFile(const char* path, std::vector<uint8_t>& bytes, size_t limit) {
  bytes.clear();
  if (limit > kMaxWholeFileSize) limit = kMaxWholeFileSize;
  struct stat info;
  int32_t result;
  int fd = OpenForReading(path, info, result);
  if (fd < 0) return result;

  // The size is only a first guess: the file is read until its end, so a file that grew while
  // being read is still taken whole, up to the limit.
  if (static_cast<uint64_t>(info.st_size) > limit) {
    close(fd);
    Fail(E_FILE_IO, "read", path, EFBIG);
    lastError += " (larger than " + std::to_string(limit) + " bytes)";
    return E_FILE_IO;
  }
  size_t filled = 0;
  try {
    // One byte past the size sees the end at the first read that returns nothing; only a file that grows
    // while it is read makes the block grow, and then geometrically.
    const size_t expected = info.st_size > 0 ? static_cast<size_t>(info.st_size) : 0;
    bytes.reserve(expected + 1);
    bytes.resize(expected + 1);
    for (;;) {
      if (filled == bytes.size()) {
        // One byte past the limit is room enough to tell a file at the limit from a longer one.
        if (bytes.size() > limit) {
          close(fd);
          bytes.clear();
          Fail(E_FILE_IO, "read", path, EFBIG);
          lastError += " (larger than " + std::to_string(limit) + " bytes)";
          return E_FILE_IO;
        }
        const size_t grown = bytes.size() + std::max<size_t>(bytes.size() / 2, 65536);
        bytes.resize(std::min(grown, limit + 1));
      }
      ssize_t got = read(fd, bytes.data() + filled, bytes.size() - filled);
      if (got < 0) {
        if (errno == EINTR) continue;
        int error = errno;
        close(fd);
        bytes.clear();
        return Fail(E_FILE_IO, "read", path, error);
      }
      if (got == 0) break;
      filled += static_cast<size_t>(got);
    }
  } catch (const std::bad_alloc&) {
    close(fd);
    bytes.clear();
    return Fail(E_FILE_IO, "read", path, ENOMEM);
  }
  close(fd);
  bytes.resize(filled);
  return S_OK;
}

int32_t WriteFileAtomic(const char* path, const void* bytes, size_t size) {
  if (!path || !*path) return Fail(E_FILE_OPEN, "create", path, ENOENT);
  if (!bytes && size > 0) return Fail(E_FILE_IO, "write", path, EFAULT);
  CatchFileSizeSignal();
  // A link to a regular file is written through: its target gets the new contents and the link stays. A link
  // to anything else (a device, a folder, nothing) is replaced by the file itself, never written into.
  std::string target(path);
  struct stat linkInfo;
  if (lstat(path, &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode)) {
    struct stat targetInfo;
    if (char* resolved = realpath(path, nullptr)) {
      if (stat(resolved, &targetInfo) == 0 && S_ISREG(targetInfo.st_mode)) target = resolved;
      std::free(resolved);
    }
  }
  path = target.c_str();

  // A fresh name in the same folder, so the final rename never crosses file systems; O_EXCL keeps
  // us from ever writing into someone else's file.
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = target + ".tmp." + std::to_string(getpid()) + "." + std::to_string(temporaryCounter++);
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST && errno != EINTR) break;
  }
  if (fd < 0) return Fail(E_FILE_OPEN, "create", temporary.c_str(), errno);

  auto abandon = [&](const char* step, int error) {
    if (fd >= 0) close(fd);
    unlink(temporary.c_str());
    return Fail(E_FILE_IO, step, temporary.c_str(), error);
  };

  struct stat old;
  if (stat(path, &old) == 0 && S_ISREG(old.st_mode) && fchmod(fd, old.st_mode & 07777) != 0) {
    return abandon("chmod", errno);
  }
  if (!WriteAll(fd, static_cast<const uint8_t*>(bytes), size)) return abandon("write", errno);
  if (fsync(fd) != 0) return abandon("flush", errno);
  int closed = close(fd);
  fd = -1;
  if (closed != 0) return abandon("close", errno);
  if (rename(temporary.c_str(), path) != 0) return abandon("rename", errno);

  // The new contents are in place; making the folder entry durable is best effort, since failing
  // now could no longer keep the old file.
  int folder = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return S_OK;
}

namespace {

// Damaged files are set aside under ".damaged" and ".damaged.1" to ".damaged.99" (every name is used
// before one is reused); only the newest few are kept, so damage never fills the folder or, once every
// name is taken, stops the file from being written.
constexpr int kDamagedCopyNames = 100;
constexpr int kKeptDamagedCopies = 5;

std::string DamagedCopyName(const std::string& path, int number) {
  return number == 0 ? path + ".damaged" : path + ".damaged." + std::to_string(number);
}

}  // namespace

bool SetDamagedFileAside(const char* file, std::string& aside) {
  aside.clear();
  if (!file || !*file) return false;
  const std::string path(file);
  struct Copy {
    int number;
    struct timespec setAside;
  };
  std::vector<Copy> copies;
  int freeNumber = -1;
  for (int number = 0; number < kDamagedCopyNames; ++number) {
    struct stat info {};
    if (lstat(DamagedCopyName(path, number).c_str(), &info) == 0) {
      copies.push_back({number, info.st_mtim});
    } else if (freeNumber < 0) {
      freeNumber = number;
    }
  }
  // Oldest first: by the time each copy was set aside, then by name.
  std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) {
    if (a.setAside.tv_sec != b.setAside.tv_sec) return a.setAside.tv_sec < b.setAside.tv_sec;
    if (a.setAside.tv_nsec != b.setAside.tv_nsec) return a.setAside.tv_nsec < b.setAside.tv_nsec;
    return a.number < b.number;
  });
  if (freeNumber < 0) {
    if (std::remove(DamagedCopyName(path, copies.front().number).c_str()) != 0) return false;
    freeNumber = copies.front().number;
    copies.erase(copies.begin());
  }
  aside = DamagedCopyName(path, freeNumber);
  if (std::rename(path.c_str(), aside.c_str()) != 0) return false;
  // The copy's time now tells when it was set aside, which orders the copies.
  utimensat(AT_FDCWD, aside.c_str(), nullptr, 0);
  while (copies.size() + 1 > static_cast<size_t>(kKeptDamagedCopies)) {
    std::remove(DamagedCopyName(path, copies.front().number).c_str());
    copies.erase(copies.begin());
  }
  return true;
}

int32_t RemoveDeadWritersFiles(const char* folder) {
  if (!folder || !*folder) return 0;
  DIR* listing = opendir(folder);
  if (!listing) return 0;
  int32_t removed = 0;
  const std::string base = std::string(folder) + (folder[std::strlen(folder) - 1] == '/' ? "" : "/");
  while (const dirent* entry = readdir(listing)) {
    // "<name>.tmp.<pid>.<n>", as WriteFileAtomic names its new files.
    const char* marker = std::strstr(entry->d_name, ".tmp.");
    if (!marker) continue;
    const char* digits = marker + 5;
    char* end = nullptr;
    errno = 0;
    const long long pid = std::strtoll(digits, &end, 10);
    if (end == digits || *end != '.' || errno != 0 || pid <= 0 || pid > INT32_MAX) continue;
    const char* counter = end + 1;
    if (*counter < '0' || *counter > '9') continue;
    while (*counter >= '0' && *counter <= '9') ++counter;
    if (*counter != '\0') continue;
    // Only files of processes that no longer run: a live writer's file is about to be renamed.
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    const std::string name = base + entry->d_name;
    struct stat info;
    if (lstat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (unlink(name.c_str()) == 0) ++removed;
  }
  closedir(listing);
  return removed;
}

MappedFile::~MappedFile() { Close(); }

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data(std::exchange(other.data, nullptr)), size(std::exchange(other.size, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    Close();
    data = std::exchange(other.data, nullptr);
    size = std::exchange(other.size, 0);
  }
  return *this;
}

int32_t MappedFile::Open(const char* path) {
  Close();
  struct stat info;
  int32_t result;
  int fd = OpenForReading(path, info, result);
  if (fd < 0) return result;
  if (info.st_size <= 0) {
    close(fd);
    return Fail(E_FILE_MAP, "map", path, EINVAL);
  }
  size_t length = static_cast<size_t>(info.st_size);
  void* view = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
  int error = errno;
  // The mapping keeps the file alive on its own.
  close(fd);
  if (view == MAP_FAILED) return Fail(E_FILE_MAP, "map", path, error);
  data = static_cast<const uint8_t*>(view);
  size = length;
  return S_OK;
}

void MappedFile::Close() {
  if (data) munmap(const_cast<uint8_t*>(data), size);
  data = nullptr;
  size = 0;
}
