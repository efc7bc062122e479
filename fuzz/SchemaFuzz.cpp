// Fuzz target: the schema. The input is "schema.xml" and "gui.xml" at once (the other merged files are empty
// lists); the merged document goes through the object readers the game runs over it: every element's properties
// as each type, the animations into a world of their own, and the country list of "players.xml".
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/EngineLog.h"
#include "engine/core/Result.h"
#include "engine/core/Vector2D.h"
#include "engine/files/Loader.h"
#include "engine/files/LoadFile.h"
#include "engine/files/ResourceCache.h"
#include "game/services/TextTable.h"
#include "game/shell/SchemaDocument.h"
#include "game/world/Ani.h"
#include "game/world/FrameContext.h"
#include "game/world/ObjBase.h"
#include "game/services/PictureSource.h"
#include "game/world/PlayerTables.h"
#include "game/world/World.h"

namespace {

// Filled in once by LLVMFuzzerInitialize. It sits at namespace scope because the captureless exit
// handler reads it, and it is constructed before that handler is registered, so it is still alive
// when the handler runs.
std::string folder;

// Truncation matters: a short input after a long one must not keep the old tail.
void WriteFile(const char* name, const uint8_t* data, size_t size) {
  std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) std::abort();
}

// Every property reader over every attribute name of the element, then its children.
void ReadAll(const TiXmlElement* element, int depth) {
  // Top-level elements start at depth 1, so level 80 passes and level 81 traps, which also bounds
  // this recursion.
  if (depth > 80) __builtin_trap();
  // The names come from the element itself, so each look-up hits a present attribute, and a value
  // such as "abc" reaches the number readers too. The results are dropped.
  for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next()) {
    const char* name = attribute->Name();
    String text;
    int32_t number = 0;
    uint8_t byte = 0;
    bool flag = false;
    float real = 0;
    Vector2D point;
    float triple[3] = {};
    ObjBase::GetStringProperty(element, name, text);
    ObjBase::GetIntProperty(element, name, number);
    ObjBase::GetByteProperty(element, name, byte);
    ObjBase::GetBoolProperty(element, name, flag);
    ObjBase::GetFloatProperty(element, name, real);
    ObjBase::GetPointProperty(element, name, point);
    ObjBase::GetFloat3Property(element, name, triple);
  }
  for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
    ReadAll(child, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // mkdtemp replaces the six X characters in place, so folder then holds the real name.
  folder = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/tidefront-schema-XXXXXX";
  if (mkdtemp(folder.data()) == nullptr) std::abort();
  // From here on relative file names resolve inside the scratch folder.
  if (chdir(folder.c_str()) != 0) std::abort();
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  });
  // The size passed below leaves out the literal's closing 0, so 11 bytes are written. No input
  // rewrites these two files.
  const uint8_t empty[] = "<terrains/>";
  WriteFile("terrain.xml", empty, sizeof(empty) - 1);
  WriteFile("terrainobjects.xml", empty, sizeof(empty) - 1);
  SetUseLooseFiles(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetEngineLogSink([](const char*) {});
  // All three files are replaced before any reader runs, so nothing from the previous input is
  // read.
  WriteFile("schema.xml", data, size);
  WriteFile("gui.xml", data, size);
  WriteFile("players.xml", data, size);

  SchemaDocument schema;
  if (schema.Load() == S_OK) {
    for (const TiXmlElement* element = schema.Document().FirstChildElement(); element;
         element = element->NextSiblingElement()) {
      ReadAll(element, 1);
    }
    // A fresh world for each input keeps definitions from carrying over.
    World world;
    if (world.pools.Size(40) != 0) __builtin_trap();
    ResourceCache<Bitmap> cache{&TheImageLoader()};
    CachePictureSource pictures(cache, nullptr);
    FrameContext context;
    context.Pictures = &pictures;
    int32_t loaded = 0;
    // The limit of 64 counts across all the lists: two lists of 40 load 40 and then 24.
    for (TiXmlElement* list = schema.Document().FirstChildElement("animations"); list;
         list = list->NextSiblingElement("animations")) {
      for (TiXmlElement* element = list->FirstChildElement(); element && loaded < 64;
           element = element->NextSiblingElement(), ++loaded) {
        world.definitions.GetAni(&context, element);
      }
    }
    // Locals are destroyed in reverse order, so the world outlives the cache and picture source;
    // the animations are deleted while both still exist.
    world.definitions.animations.DeleteAll();
  }
  // The country list is read even when the schema was refused.
  TextTable english;
  PlayerTables players;
  players.LoadPlayers(english);
  return 0;
}
