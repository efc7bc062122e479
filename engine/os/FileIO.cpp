// Whole-file reads, crash-safe replacement and read-only mapping over POSIX file calls.
#include "engine/os/FileIO.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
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
int OpenFileForReading(const char* path) {
  struct stat info;
  int32_t result;
  return OpenForReading(path, info, result);
}

int32_t ReadWholeFile(const char* path, std::vector<uint8_t>& bytes) {
  bytes.clear();
  struct stat info;
  int32_t result;
  int fd = OpenForReading(path, info, result);
  if (fd < 0) return result;

  // The size is only a first guess: the file is read until its end, so a file that grew while
  // being read is still taken whole, up to the limit.
  if (static_cast<uint64_t>(info.st_size) > kMaxWholeFileSize) {
    close(fd);
    return Fail(E_FILE_IO, "read", path, EFBIG);
  }
  size_t filled = 0;
  try {
    bytes.resize(info.st_size > 0 ? static_cast<size_t>(info.st_size) : 0);
    for (;;) {
      if (filled == bytes.size()) {
        // One byte past the limit is room enough to tell a file at the limit from a longer one.
        if (bytes.size() > kMaxWholeFileSize) {
          close(fd);
          bytes.clear();
          return Fail(E_FILE_IO, "read", path, EFBIG);
        }
        bytes.resize(std::min(bytes.size() + 65536, kMaxWholeFileSize + 1));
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
  const std::string target(path);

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
