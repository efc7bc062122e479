// TransportJob: transports carrying waiting ground units to a destination.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Vector2D.h"

class Unit;

// A job of the world's transport list; it holds its units without owning them.
class TransportJob {
 public:
  TransportJob() {
    transports.SetGrowBy(1);
    units.SetGrowBy(1);
  }

  Array<Unit*> transports;  // the carriers; the first one's owner owns the job
  Array<Unit*> units;       // units waiting to be carried, in request order
  Vector2D destination{0, 0};
};
