// The bitmap stream writer: turns a folder of pictures into a stream file in the format the game maps at start.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/Result.h"
#include "engine/files/StreamLayout.h"
#include "engine/graphics/PictureFiles.h"
#include "engine/os/FileIO.h"

namespace streamfile {

// The stream file's layout, which the game's reader checks.
using namespace streamlayout;

// One picture of the stream: the name the game asks for and its decoded pixels, 0x00RRGGBB, top row first.
struct StreamPicture {
  std::string name;  // folders separated by backslashes, in the case of the data folder
  uint16_t width = 0;
  uint16_t height = 0;
  std::vector<uint32_t> pixels;
};

// Decodes a picture file by the game loader's rule on the picture's game name (set beforehand): a name
// containing ".jpg" is JPEG, one containing ".tga" TGA, anything else BMP.
inline bool DecodePicture(const std::filesystem::path& file, StreamPicture& picture, std::string& error) {
  std::vector<uint8_t> bytes;
  if (ReadWholeFile(file.c_str(), bytes) != S_OK) {
    error = "cannot read " + file.string() + ": " + LastFileError();
    return false;
  }
  const std::string& name = picture.name;
  uint32_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t result;
  if (name.find(".jpg") != std::string::npos) {
    result = LoadJpeg(bytes.data(), bytes.size(), &pixels, &width, &height);
  } else if (name.find(".tga") != std::string::npos) {
    result = LoadTga(bytes.data(), bytes.size(), &pixels, &width, &height);
  } else {
    result = LoadBmp(bytes.data(), bytes.size(), &pixels, &width, &height);
  }
  if (Failed(result) || !pixels || width < 0 || height < 0 || width > 0xFFFF || height > 0xFFFF) {
    FreePixels(pixels);
    error = "not a picture the game can read: " + file.string();
    return false;
  }
  picture.width = static_cast<uint16_t>(width);
  picture.height = static_cast<uint16_t>(height);
  picture.pixels.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
  FreePixels(pixels);
  return true;
}

// Decodes every regular file below the folder (the output file itself excepted) under its game name.
inline bool CollectStreamPictures(const std::filesystem::path& folder, const std::filesystem::path& output,
                                  std::vector<StreamPicture>& pictures, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code failure;
  if (!fs::is_directory(folder, failure)) {
    error = "not a folder: " + folder.string();
    return false;
  }
  const fs::path outputPath = fs::weakly_canonical(output, failure);
  std::vector<fs::path> files;
  for (fs::recursive_directory_iterator walk(folder, fs::directory_options::follow_directory_symlink, failure), end;
       !failure && walk != end; walk.increment(failure)) {
    if (!walk->is_regular_file(failure)) continue;
    if (!outputPath.empty() && fs::weakly_canonical(walk->path(), failure) == outputPath) continue;
    files.push_back(walk->path());
  }
  if (failure) {
    error = "cannot read the folder " + folder.string() + ": " + failure.message();
    return false;
  }
  for (const fs::path& file : files) {
    StreamPicture picture;
    for (const fs::path& part : fs::relative(file, folder, failure)) {
      if (!picture.name.empty()) picture.name += '\\';
      picture.name += part.string();
    }
    if (!DecodePicture(file, picture, error)) return false;
    pictures.push_back(std::move(picture));
  }
  return true;
}

inline void Append16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void Append32(std::vector<uint8_t>& out, uint32_t value) {
  Append16(out, value & 0xFFFF);
  Append16(out, value >> 16);
}

// Builds the whole stream file in memory: the header, one entry per picture (sorted by name, so the same
// folder always gives the same bytes) and one aligned pixel block per picture. Refuses names the reader
// cannot take, duplicates, sizes that disagree with the pixels and a file past 4 GB.
inline bool EncodeStream(std::vector<StreamPicture> pictures, std::vector<uint8_t>& bytes, std::string& error) {
  std::sort(pictures.begin(), pictures.end(),
            [](const StreamPicture& a, const StreamPicture& b) { return a.name < b.name; });
  if (pictures.empty()) {
    error = "no pictures: a stream holds at least one";
    return false;
  }
  uint64_t total = kHeaderBytes;
  for (size_t i = 0; i < pictures.size(); ++i) {
    const StreamPicture& picture = pictures[i];
    if (picture.name.empty() || picture.name.size() + 1 > kMaxNameBytes ||
        picture.name.find('\0') != std::string::npos) {
      error = "a name the stream cannot hold: \"" + picture.name + "\"";
      return false;
    }
    if (i > 0 && pictures[i - 1].name == picture.name) {
      error = "two pictures have the name " + picture.name;
      return false;
    }
    if (picture.pixels.size() != size_t{picture.width} * picture.height) {
      error = "the pixels of " + picture.name + " do not match its size";
      return false;
    }
    total += 4 + picture.name.size() + 1 + kRecordBytes + 8 + kPixelAlignment + picture.pixels.size() * 4;
  }
  if (total > UINT32_MAX) {
    error = "the stream would pass 4 GB";
    return false;
  }

  bytes.clear();
  bytes.reserve(static_cast<size_t>(total));
  for (uint32_t word : {kStreamVersion, kBytesPerPixel, kIntegerBytes, kCharacterBytes, kRecordBytes, 0u,
                        static_cast<uint32_t>(pictures.size())})
    Append32(bytes, word);
  for (const StreamPicture& picture : pictures) {
    Append32(bytes, static_cast<uint32_t>(picture.name.size() + 1));
    bytes.insert(bytes.end(), picture.name.begin(), picture.name.end());
    bytes.push_back(0);
    // The record: size, no pixel reference, no run list, the whole picture as clip, no run-list shape, row 0.
    Append16(bytes, picture.width);
    Append16(bytes, picture.height);
    Append32(bytes, 0);
    Append32(bytes, 0);
    Append16(bytes, 0);
    Append16(bytes, 0);
    Append16(bytes, picture.width);
    Append16(bytes, picture.height);
    bytes.push_back(0);
    bytes.push_back(0);
    Append16(bytes, 0);
  }
  for (const StreamPicture& picture : pictures) {
    const uint32_t pixelBytes = static_cast<uint32_t>(picture.pixels.size() * 4);
    const size_t pixelStart = bytes.size() + 8;
    const uint32_t padding = static_cast<uint32_t>((kPixelAlignment - pixelStart % kPixelAlignment) % kPixelAlignment);
    Append32(bytes, pixelBytes);
    Append32(bytes, padding);
    bytes.insert(bytes.end(), padding, 0);
    for (uint32_t pixel : picture.pixels) Append32(bytes, pixel);
  }
  // The byte count of the header is the file's own size, which the reader only logs.
  const uint32_t size = static_cast<uint32_t>(bytes.size());
  for (int i = 0; i < 4; ++i) bytes[20 + i] = static_cast<uint8_t>(size >> (8 * i));
  return true;
}

// Writes the stream file whole or not at all, so a failed run leaves any older stream intact.
inline bool WriteStream(std::vector<StreamPicture> pictures, const std::filesystem::path& output, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!EncodeStream(std::move(pictures), bytes, error)) return false;
  if (WriteFileAtomic(output.c_str(), bytes.data(), bytes.size()) != S_OK) {
    error = "cannot write " + output.string() + ": " + LastFileError();
    return false;
  }
  return true;
}

}  // namespace streamfile
