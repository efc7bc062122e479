// ZipPackage over minizip: the archive's directory read once and searched by binary search.
#include "engine/files/ZipPackage.h"

#include <unzip.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "engine/core/Result.h"
#include "engine/files/PackageNames.h"
#include "engine/os/FileIO.h"
#include "engine/os/Paths.h"
#include "engine/core/EngineLog.h"

namespace {

// Names this long or longer are refused, as the archive's names are read into buffers of this size.
constexpr size_t kMaxZipName = 260;

// The package order, so both kinds of package are searched alike.
int CompareNames(const char* a, int32_t aLength, const char* b, int32_t bLength) {
  return ComparePackageNames(a, static_cast<size_t>(aLength), b, static_cast<size_t>(bLength));
}

// The archive as minizip reads it: a read-only view of the whole file. Every read is a copy from memory,
// so a damaged directory that sends minizip through tens of thousands of tiny reads (an extra field that
// claims to run far past the end, say) costs microseconds instead of as many system calls; and the view
// takes regular files only, so a FIFO in the archive's place is refused instead of waited on.
struct ZipView {
  MappedFile file;
  uint64_t position = 0;
};

voidpf OpenZipView(voidpf, const void* path, int mode) {
  if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
  auto* view = new (std::nothrow) ZipView;
  if (view != nullptr && view->file.Open(static_cast<const char*>(path)) != S_OK) {
    delete view;
    view = nullptr;
  }
  return view;
}

uLong ReadZipView(voidpf, voidpf stream, void* buffer, uLong size) {
  auto* view = static_cast<ZipView*>(stream);
  const uint64_t left = view->position < view->file.Size() ? view->file.Size() - view->position : 0;
  const uint64_t count = std::min<uint64_t>(size, left);
  if (count > 0) std::memcpy(buffer, view->file.Data() + view->position, static_cast<size_t>(count));
  view->position += count;
  return static_cast<uLong>(count);
}

uLong WriteZipView(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T TellZipView(voidpf, voidpf stream) { return static_cast<ZipView*>(stream)->position; }

// As a file allows, a seek may go past the end; reads there give nothing.
long SeekZipView(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* view = static_cast<ZipView*>(stream);
  uint64_t base = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) {
    base = view->position;
  } else if (origin == ZLIB_FILEFUNC_SEEK_END) {
    base = view->file.Size();
  } else if (origin != ZLIB_FILEFUNC_SEEK_SET) {
    return -1;
  }
  if (offset > UINT64_MAX - base) return -1;
  view->position = base + offset;
  return 0;
}

int CloseZipView(voidpf, voidpf stream) {
  delete static_cast<ZipView*>(stream);
  return 0;
}

int ZipViewError(voidpf, voidpf) { return 0; }

// Opens the archive through the path routine; null when it cannot be opened.
unzFile OpenArchive(const char* archivePath) {
  std::string diskPath;
  if (!ResolvePath(archivePath, PathSource::Program, diskPath)) return nullptr;
  zlib_filefunc64_def functions{OpenZipView, ReadZipView,  WriteZipView, TellZipView,
                                SeekZipView, CloseZipView, ZipViewError, nullptr};
  return unzOpen2_64(diskPath.c_str(), &functions);
}

// The name with forward slashes, or false when it is too long.
bool SlashedName(const char* name, char (&slashed)[kMaxZipName]) {
  const size_t length = std::strlen(name);
  if (length >= kMaxZipName) return false;
  for (size_t i = 0; i <= length; ++i) slashed[i] = name[i] == '\\' ? '/' : name[i];
  return true;
}

// Reads the current file whole into the buffer; the size must already be known to fit.
int32_t ReadCurrentFile(unzFile archive, uint64_t size, uint8_t* buffer) {
  if (unzOpenCurrentFile(archive) != UNZ_OK) return E_FAIL;
  const int read = size > 0 ? unzReadCurrentFile(archive, buffer, static_cast<unsigned>(size)) : 0;
  // Closing checks the CRC once everything was read; a damaged file fails there.
  const int closed = unzCloseCurrentFile(archive);
  return read == static_cast<int>(size) && closed == UNZ_OK ? S_OK : E_FAIL;
}

// Locates the name as given, then with backslashes turned into slashes.
bool LocateFile(unzFile archive, const char* name) {
  if (unzLocateFile(archive, name, 0) == UNZ_OK) return true;
  char slashed[kMaxZipName];
  return SlashedName(name, slashed) && unzLocateFile(archive, slashed, 0) == UNZ_OK;
}

// Opens the archive positioned at name; null unless the file is there and its size fits an int32.
unzFile OpenArchiveAt(const char* archivePath, const char* name, unz_file_info64& info) {
  unzFile archive = OpenArchive(archivePath);
  if (archive == nullptr) return nullptr;
  if (LocateFile(archive, name) &&
      unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK &&
      info.uncompressed_size <= 0x7FFFFFFF) {
    return archive;
  }
  unzClose(archive);
  return nullptr;
}

}  // namespace

ZipPackage::~ZipPackage() {
  if (loaded && archive != nullptr) unzClose(static_cast<unzFile>(archive));
}

int32_t ZipPackage::LoadDirectory(const char* archivePath) {
  unzFile opened = OpenArchive(archivePath);
  if (opened == nullptr) return E_FAIL;
  directory.SetGrowBy(64);
  unz_global_info64 global{};
  if (unzGetGlobalInfo64(opened, &global) == UNZ_OK) {
    // The stated count only sizes the first block; the walk below decides how many there are.
    directory.Resize(static_cast<int32_t>(std::min<uint64_t>(global.number_entry, 65536)), false);
  }
  for (int status = unzGoToFirstFile(opened); status == UNZ_OK; status = unzGoToNextFile(opened)) {
    unz_file_info64 info{};
    char name[kMaxZipName];
    unz64_file_pos position{};
    if (unzGetCurrentFileInfo64(opened, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK ||
        unzGetFilePos64(opened, &position) != UNZ_OK) {
      break;
    }
    // minizip leaves a name that fills the buffer unterminated; such names cannot be asked for anyway.
    if (info.size_filename >= kMaxZipName) continue;
    ZipEntry entry;
    entry.name = String(name);
    entry.uncompressedSize = info.uncompressed_size;
    entry.directoryPosition = position.pos_in_zip_directory;
    entry.fileNumber = position.num_of_file;
    if (!directory.Add(entry)) {
      unzClose(opened);
      directory.Free();
      return E_OUTOFMEMORY;
    }
  }
  std::sort(directory.begin(), directory.end(), [](const ZipEntry& a, const ZipEntry& b) {
    return CompareNames(a.name.Text(), a.name.length, b.name.Text(), b.name.length) < 0;
  });
  archive = opened;
  path = String(archivePath);
  loaded = 1;
  return S_OK;
}

int32_t ZipPackage::ReadFile(const char* archivePath, const char* name, uint8_t* buffer, int32_t* size) {
  // A negative buffer size would pass every size test as a huge unsigned one.
  if (archivePath == nullptr || name == nullptr || buffer == nullptr || size == nullptr || *size < 0) {
    return E_INVALIDARG;
  }
  if (!loaded) {
    const int32_t result = LoadDirectory(archivePath);
    if (Failed(result)) return result;
  }
  char slashed[kMaxZipName];
  if (!SlashedName(name, slashed)) return E_FAIL;
  const int32_t length = static_cast<int32_t>(std::strlen(slashed));
  int32_t low = 0;
  int32_t high = directory.Count() - 1;
  const ZipEntry* found = nullptr;
  while (low <= high && found == nullptr) {
    const int32_t middle = low + (high - low) / 2;
    const ZipEntry& entry = directory[middle];
    const int order = CompareNames(entry.name.Text(), entry.name.length, slashed, length);
    if (order == 0) {
      found = &entry;
    } else if (order < 0) {
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  if (found == nullptr) return MK_E_CANTOPENFILE;
  if (found->uncompressedSize > 0x7FFFFFFF) {
    EngineLog("ERROR: %s in %s is too large to read\n", slashed, path.Text());
    return E_FAIL;
  }
  if (found->uncompressedSize > static_cast<uint64_t>(*size)) {
    *size = static_cast<int32_t>(found->uncompressedSize);
    return E_OUTOFMEMORY;
  }
  unz64_file_pos position{found->directoryPosition, found->fileNumber};
  unzFile opened = static_cast<unzFile>(archive);
  if (unzGoToFilePos64(opened, &position) != UNZ_OK ||
      Failed(ReadCurrentFile(opened, found->uncompressedSize, buffer))) {
    EngineLog("ERROR: cannot read %s from %s\n", slashed, path.Text());
    return E_FAIL;
  }
  *size = static_cast<int32_t>(found->uncompressedSize);
  return S_OK;
}

int32_t ZipGetFileSize(const char* archivePath, const char* name, int32_t* size) {
  if (archivePath == nullptr || name == nullptr || size == nullptr) return E_INVALIDARG;
  unz_file_info64 info{};
  unzFile archive = OpenArchiveAt(archivePath, name, info);
  if (archive == nullptr) return E_FAIL;
  *size = static_cast<int32_t>(info.uncompressed_size);
  unzClose(archive);
  return S_OK;
}

int32_t ZipReadFile(const char* archivePath, const char* name, uint8_t* buffer, int32_t* size) {
  if (archivePath == nullptr || name == nullptr || buffer == nullptr || size == nullptr || *size < 0) {
    return E_INVALIDARG;
  }
  char slashed[kMaxZipName];
  if (!SlashedName(name, slashed)) return E_FAIL;
  unz_file_info64 info{};
  unzFile archive = OpenArchiveAt(archivePath, slashed, info);
  if (archive == nullptr) return E_FAIL;
  int32_t result = E_OUTOFMEMORY;
  if (info.uncompressed_size > static_cast<uint64_t>(*size)) {
    *size = static_cast<int32_t>(info.uncompressed_size);
  } else {
    result = ReadCurrentFile(archive, info.uncompressed_size, buffer);
    if (Succeeded(result)) *size = static_cast<int32_t>(info.uncompressed_size);
  }
  unzClose(archive);
  return result;
}
