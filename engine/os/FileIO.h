// Whole-file reads, crash-safe whole-file replacement and read-only memory mapping of files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Paths are host paths (already translated by the caller). Results use the whole-file codes of
// engine/core/Result.h: S_OK, E_FILE_OPEN (-11), E_FILE_IO (-12), E_FILE_MAP (-13).

// Every reader here takes regular files only: a folder, a FIFO or a device (named directly or
// through a link) is refused at once with E_FILE_OPEN, and the open never waits.

// Largest file ReadWholeFile takes into memory.
constexpr size_t kMaxWholeFileSize = size_t{1} << 30;

// Reads the whole file into bytes, replacing what they held. E_FILE_OPEN when the file is missing,
// unreadable or not a regular file; E_FILE_IO when a read fails, the file passes limit (at most
// kMaxWholeFileSize; LastFileError then says the file is too large) or no memory can be had for the
// contents. The block is sized once from the file's size, so a file at the limit takes its size, not twice.
int32_t ReadWholeFile(const char* path, std::vector<uint8_t>& bytes, size_t limit = kMaxWholeFileSize);

// For host-layer code that hands a file to a library: opens an existing regular file for reading as
// the readers here do. The descriptor, which the caller closes, or -1 (LastFileError says why).
int OpenFileForReading(const char* path);

// The same open as a C stream for reading (binary), for code outside the host layer that reads a large file
// piece by piece (the package); null when refused (LastFileError says why).
std::FILE* OpenFileStreamForReading(const char* path);

// Replaces the file by exactly these bytes. They go to a new file in the same folder, which is
// flushed to disk and only then renamed over the old one, so a reader sees the old file or the new
// one and never a part. A path that is a link to a regular file writes that file (the link stays); a link
// to anything else is replaced. E_FILE_OPEN when the new file cannot be created; E_FILE_IO when a write,
// the flush, the close or the rename fails. On failure the old file is untouched and no new file is
// left behind. A replaced file keeps its permission bits. A write past the process's file size limit
// fails with E_FILE_IO instead of ending the program.
int32_t WriteFileAtomic(const char* path, const void* bytes, size_t size);

// Moves a damaged file aside to "<path>.damaged" (or ".damaged.N"; the five newest copies are kept), so a
// reader that refused it starts afresh and the player still has the old contents. False when it could not be
// moved; aside names the copy.
bool SetDamagedFileAside(const char* path, std::string& aside);

// Removes the new files that writers of WriteFileAtomic left in the folder when they were killed before the
// rename ("<name>.tmp.<pid>.<n>" of a process that no longer runs); a running writer's files stay. The count.
int32_t RemoveDeadWritersFiles(const char* folder);

// Describes the last failure of the calls in this header on the calling thread ("" when none yet),
// for the caller's log line; valid until the next such call on the same thread.
const char* LastFileError();
// Whether that failure was a file that does not exist (rather than one refused or unreadable).
bool LastFileErrorWasMissing();
// The system's error number of that failure (0 when none yet), for log lines that print it as a number.
uint32_t LastFileErrorNumber();

// A read-only view of a whole file, held until Close or destruction. Writers of the files that are
// mapped replace them with WriteFileAtomic, so a mapped file never shrinks under its reader.
class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;

  // Maps the whole file, closing any earlier view first. E_FILE_OPEN when the file is missing,
  // unreadable or not a regular file; E_FILE_MAP when the system will not map it (an empty file among them).
  int32_t Open(const char* path);
  // Releases the view; does nothing when none is held.
  void Close();

  bool IsOpen() const { return data != nullptr; }
  const uint8_t* Data() const { return data; }
  size_t Size() const { return size; }

 private:
  const uint8_t* data = nullptr;
  size_t size = 0;
};
