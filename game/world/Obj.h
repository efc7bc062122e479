// Obj: the plain schema object, base of every world object and part, made in the "Obj" pool.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Vector2D.h"
#include "game/world/ClassFlags.h"
#include "game/world/ObjBase.h"
#include "game/world/ObjectHandle.h"

class Archive;
struct FrameContext;

// A node of a schema object tree: its name, flags, position and parts. Objects live in their class's pool:
// `new` takes a slot and gives null when the pool is full, `delete` gives the slot back. Deleting an object
// never deletes its parts; whoever removes a tree removes the parts first. An object is entered in the current
// pools' registry under its ObjectId from construction to destruction, which is what handles to it read.
class Obj : public ObjBase {
 public:
  Obj();
  ~Obj() override;
  Obj(const Obj&) = delete;
  Obj& operator=(const Obj&) = delete;

  static void* operator new(size_t size) noexcept;
  static void operator delete(void* object) noexcept;

  // Copies Name, both flag words, Link, Pos, Rot, the draw byte, StateGroup and Element; not the parts or
  // the saved identity.
  virtual void Assign(const Obj& other);
  virtual int32_t GetTypeId() const;
  virtual int32_t Update(FrameContext* frameContext);
  virtual int32_t Draw(FrameContext* frameContext);
  // Reads "Name", "Pos", "Rot", "Type", "Draw" and "StateGroup"; flags are only ever added. Always 0.
  virtual int32_t LoadXml(FrameContext* frameContext, TiXmlElement* element);
  // Saves, loads or measures the object and then its parts (whose count is not stored: a loaded object is
  // re-created from its definition first): the bytes moved, -1 for an unknown version, or the archive's or
  // a part's negative result.
  virtual int32_t Serialize(Archive& archive);

  bool HasClassFlags(uint32_t mask) const { return (ClassFlags & mask) == mask; }
  bool HasClassFlags2(uint32_t mask) const { return (ClassFlags2 & mask) == mask; }

  // The first part with Animation in ClassFlags among the parts of the children whose StateGroup is state,
  // searched in order; null when none. A unit resolves state 0 to its own State before asking.
  Obj* FindStateAnimation(int32_t state) const;

  // Reads the "Name", "Pos", "Rot", "Type", "Draw" and "StateGroup" attributes (the first steps of LoadXml,
  // shared with classes that read their own attributes in between).
  void ReadObjAttributes(FrameContext* frameContext, TiXmlElement* element);
  // What Assign copies except Name: both flag words, Link, Pos, Rot, the draw byte, StateGroup and Element.
  void AssignPlacement(const Obj& other);

  Array<Obj*> Children;  // the parts in load order; not owned
  String Name;
  // The identity written to saved games: the object's ObjectId when it is saved; after a load, the id it had
  // in the saving program, through which the loader relinks references to it.
  uint32_t SavedAddress = 0;
  uint32_t ClassFlags = 0;
  uint32_t ClassFlags2 = 0;
  ObjectHandle<Obj> Link;  // the related object (the unit that fired a projectile, a passenger's transport)
  // The schema's "Draw" byte: for a part, non-zero shows it; for a world object, its draw layer.
  uint8_t DrawLayer = 1;
  uint8_t StateGroup = 0;           // state number of the group this part belongs to; 0 none
  TiXmlElement* Element = nullptr;  // the schema element it was loaded from (the schema stays loaded)
  Vector2D Pos{0, 0};               // world pixels; for a part, relative to its parent
  float Rot = 0;                    // degrees
  // Stable for the object's life and unique among live objects, never 0: the identity handles and saved games use
  // in place of addresses.
  uint32_t ObjectId = 0;
  // The Link's saved identity after a load, for the loader to relink; 0 for none.
  uint32_t SavedLink = 0;
};
