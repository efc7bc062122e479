// The stream maker: streamfile <folder> <out.dat> writes every picture below the folder into one bitmap stream.
#include <cstdio>

#include "tools/streamfile/StreamWriter.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: streamfile <folder> <out.dat>\n");
    return 2;
  }
  std::vector<streamfile::StreamPicture> pictures;
  std::string error;
  if (!streamfile::CollectStreamPictures(argv[1], argv[2], pictures, error) ||
      !streamfile::WriteStream(std::move(pictures), argv[2], error)) {
    std::fprintf(stderr, "streamfile: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
