// LoadFile: every game file read through the package "data.pak" first and loose files second, into one shared buffer.
#pragma once

#include <cstdint>

class PackFile;

// Outcome of the last package read: 0 read, -1 no package name, -2 the package cannot be opened,
// -3 the name is not in it, -4 the caller's buffer is too small, -5 the seek to the entry failed,
// -6 fewer bytes arrived than the entry holds. Loose-file reads leave it alone.
extern int32_t LoaderStatus;

// Reads the named file (backslashed, relative to the current folder) into the shared load buffer:
// 0 with data and size set; the bytes are not 0-terminated and stay valid only until the next
// LoadFile or FreeLoadBuffer, so only the main thread may call it (checked in debug builds).
// E_INVALIDARG for null arguments, E_OUTOFMEMORY when the buffer cannot grow, E_FAIL when neither
// the package nor a loose file supplies the name. The package name opens the package the first time.
int32_t LoadFile(const char* name, const char* packageName, const uint8_t** data, int32_t* size);

// Size given to the load buffer when it is empty at the start of a LoadFile.
void SetLoadBufferSize(int32_t bytes);
// The load buffer's current size.
int32_t GetLoadBufferSize();
// Frees the load buffer; the next LoadFile allocates it again at the first size.
void FreeLoadBuffer();
// Switch the package and the loose-file fallback on or off; each returns the previous setting.
bool SetUsePackFile(bool on);
bool SetUseLooseFiles(bool on);

// The package-then-loose read into a caller's buffer. On entry *size is the buffer size; on return
// the byte count, or with E_OUTOFMEMORY the size needed.
int32_t ReadFileAny(const char* name, const char* packageName, uint8_t* buffer, int32_t* size);
// The package half of ReadFileAny; sets LoaderStatus.
int32_t ReadFromPack(const char* name, const char* packageName, uint8_t* buffer, int32_t* size);
// The loose half: the name goes through the path routine as a name from data (no "..", not absolute).
int32_t ReadLooseFileToBuffer(const char* name, uint8_t* buffer, int32_t* size);
// Size of a loose file in bytes, or -1 when it cannot be opened (or is refused or too large).
int32_t GetLooseFileSize(const char* path);
// Reads the whole loose file into the buffer: E_INVALIDARG, E_FAIL (cannot open or read), E_OUTOFMEMORY when it
// is larger than the buffer.
int32_t ReadLooseFile(const char* path, uint8_t* buffer, int32_t bufferSize);

// Why the last loose read on this thread found a file and could not read it (a folder, a FIFO, a device, too
// large), for messages that must not call such a file missing; "" when it read, was missing or was not tried.
const char* LastLooseFileRefusal();

// The single package object behind LoadFile.
PackFile& ThePackFile();
// Closes the package, so that the next package read opens it again with its package name.
void ClosePackFile();
