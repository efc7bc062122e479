// The packer program: packer <folder> <output.pak> writes every file below the folder into one package.
#include <cstdio>

#include "tools/packer/PackWriter.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: packer <folder> <output.pak>\n");
    return 2;
  }
  std::vector<packer::PackItem> items;
  std::string error;
  if (!packer::CollectPackItems(argv[1], argv[2], items, error) ||
      !packer::WritePackage(std::move(items), argv[2], error)) {
    std::fprintf(stderr, "packer: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
