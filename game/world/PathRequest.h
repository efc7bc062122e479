// PathRequest: a unit waiting in the world's queue for its path to be computed.
#pragma once

#include "game/world/Order.h"

class Unit;

// One entry of the singly linked request queue, made with new and freed once served or withdrawn.
struct PathRequest {
  Unit* unit = nullptr;         // the unit that waits
  PathRequest* next = nullptr;  // null at the end of the queue
  Order order;                  // a copy of the unit's FindPath order: the goal point and goal object
};
