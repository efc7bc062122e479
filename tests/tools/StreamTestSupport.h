// Pictures for the stream writer and stream bytes laid out by hand, shared by the stream writer's and the stream
// reader's tests.
#pragma once

#include <cstdint>
#include <string>

#include "tests/engine/files/FileTestSupport.h"
#include "tools/streamfile/StreamWriter.h"

namespace streamtest {

// A picture for the writer whose pixels count up from `first`, so every pixel is told apart.
inline streamfile::StreamPicture Picture(const std::string& name, uint16_t width, uint16_t height, uint32_t first = 1) {
  streamfile::StreamPicture picture;
  picture.name = name;
  picture.width = width;
  picture.height = height;
  for (uint32_t i = 0; i < uint32_t{width} * height; ++i) picture.pixels.push_back(first + i);
  return picture;
}

// The head of a stream of one picture up to its pixel block: the file header (total size 0, to be patched at
// offset 20 when it matters), the name with its terminator and the picture's sizes.
inline void PutOnePictureHead(filetest::Bytes& bytes, const std::string& name, uint16_t width, uint16_t height) {
  for (uint32_t word : {1u, 4u, 4u, 1u, 24u, 0u, 1u}) filetest::Put32(bytes, word);
  filetest::Put32(bytes, static_cast<uint32_t>(name.size() + 1));
  for (char c : name) bytes.push_back(static_cast<uint8_t>(c));
  bytes.push_back(0);
  for (uint32_t half :
       {uint32_t{width}, uint32_t{height}, 0u, 0u, 0u, 0u, 0u, 0u, uint32_t{width}, uint32_t{height}, 0u, 0u})
    filetest::Put16(bytes, half);
}

}  // namespace streamtest
