// ObjectHandle: a checked reference from one world object to another, which reads as none once that object is gone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

class Obj;

// The live object whose ObjectId is objectId, from the registry of the current pools (see ObjectPools), where every
// object enters when it is made and leaves when it is destroyed; null for 0 and for an id whose object is gone or
// never was. Constant time, and it never reads the memory of a destroyed object.
Obj* FindLiveObject(uint32_t objectId);

// A reference to a world object held as its ObjectId. Every read asks the registry of live objects, so a handle to
// an object that has been destroyed reads as null, also once a new object took its pool slot (the new one has
// another id); nobody has to clear it when its object dies, and the object may move in any list meanwhile.
//
// Use it for every reference from one object (or player, group, order) to an object that may die first: a
// unit's target, the unit a projectile came from, the unit a kill is credited to, a factory's production target.
// Declare the field as `ObjectHandle<Unit> Attacker;`, assign a pointer (or nullptr) as to a pointer field, and
// read it with Get(), `->` or `if (handle)`; each read is one look-up, so a loop that reads it often takes Get()
// once into a local. A saved game stores LiveId() and relinks through the Saved* fields as for any reference.
// Lists whose members must leave when one dies (selections, groups, transport jobs, path requests) stay lists
// of pointers that the world's removal cleans.
template <typename T>
class ObjectHandle {
 public:
  constexpr ObjectHandle() = default;
  constexpr ObjectHandle(std::nullptr_t) {}
  // Implicit, so that a handle takes a pointer wherever a pointer field did.
  ObjectHandle(T* object) : id(object ? object->ObjectId : 0) {}
  // A handle to a derived class converts as its pointer would.
  template <typename Derived>
  requires std::is_convertible_v<Derived*, T*> ObjectHandle(const ObjectHandle<Derived>& other) : id(other.Id()) {}

  // The object while it lives, else null.
  T* Get() const { return id != 0 ? static_cast<T*>(FindLiveObject(id)) : nullptr; }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }

  // The ObjectId held, whether its object still lives or not; 0 for none.
  uint32_t Id() const { return id; }
  // The identity a saved game stores: the object's ObjectId while it lives, else 0.
  uint32_t LiveId() const { return Get() ? id : 0; }
  // Whether it named an object that has gone since.
  bool Lost() const { return id != 0 && !Get(); }

  // Compares what the handle reads with a pointer, so a lost handle equals nullptr; the pointer is never read.
  friend bool operator==(const ObjectHandle& handle, const T* object) { return handle.Get() == object; }

 private:
  uint32_t id = 0;
};
