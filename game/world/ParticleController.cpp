// ParticleController: reading an effect's description from its schema element.
#include "game/world/ParticleController.h"

#include <tinyxml.h>

#include "engine/core/Result.h"

namespace {

// Three floats; a text with fewer leaves the point as it is, as do the ones that do not parse.
void ReadPoint(const TiXmlNode* element, const char* name, ControllerPoint& point) {
  // The reader fills a copy that starts with the present values, so a failed read cannot leave the
  // point half changed.
  float values[3] = {point.x, point.y, point.z};
  if (ObjBase::GetFloat3Property(element, name, values) != 0) return;
  point = {values[0], values[1], values[2]};
}

}  // namespace

ParticleController::ParticleController() { Animations.SetGrowBy(1); }

// Fails only on a null element. The results of the single reads are not looked at, so S_OK does
// not tell whether an attribute was present. Only the animation's name is stored; the Animations
// list is not filled here.
int32_t ParticleController::LoadXml(FrameContext*, TiXmlElement* element) {
  if (!element) return E_POINTER;
  GetStringProperty(element, "Name", Name);
  GetStringProperty(element, "Animation", AnimationName);
  GetFloatProperty(element, "Chance", Chance);
  // Pairs an attribute's name with the member it sets, so one loop reads every flag; a new flag
  // needs its member and a row in the table.
  struct Flag {
    const char* name;
    bool ParticleController::*field;
  };
  static constexpr Flag kFlags[] = {
      {"OnlyGenWhenVisible", &ParticleController::OnlyGenWhenVisible},
      {"TrackUnit", &ParticleController::TrackUnit},
      {"OnlyWhenMoving", &ParticleController::OnlyWhenMoving},
      {"MapParticleToUnit", &ParticleController::MapParticleToUnit},
      {"UnderUnits", &ParticleController::UnderUnits},
      {"NumGenBasedOnUnitSize", &ParticleController::NumGenBasedOnUnitSize},
      {"PosBasedOnUnitSize", &ParticleController::PosBasedOnUnitSize},
      {"NumGenBasedOnUnitRange", &ParticleController::NumGenBasedOnUnitRange},
      {"PosBasedOnUnitRange", &ParticleController::PosBasedOnUnitRange},
  };
  for (const Flag& flag : kFlags) GetBoolProperty(element, flag.name, this->*flag.field);
  // The corners are read one by one, so an element that gives only PosMax keeps the default
  // PosMin.
  ReadPoint(element, "PosMin", PosMin);
  ReadPoint(element, "PosMax", PosMax);
  ReadPoint(element, "DirMin", DirMin);
  ReadPoint(element, "DirMax", DirMax);
  struct Number {
    const char* name;
    float ParticleController::*field;
  };
  // Minimum and maximum are read independently and neither compared nor swapped: a LifeMin of 5
  // with a LifeMax of 2 is kept as written.
  static constexpr Number kNumbers[] = {
      {"LifeMin", &ParticleController::LifeMin},         {"LifeMax", &ParticleController::LifeMax},
      {"SpeedMin", &ParticleController::SpeedMin},       {"SpeedMax", &ParticleController::SpeedMax},
      {"FPSMin", &ParticleController::FPSMin},           {"FPSMax", &ParticleController::FPSMax},
      {"DelayMin", &ParticleController::DelayMin},       {"DelayMax", &ParticleController::DelayMax},
      {"IntervalMin", &ParticleController::IntervalMin}, {"IntervalMax", &ParticleController::IntervalMax},
  };
  for (const Number& number : kNumbers) GetFloatProperty(element, number.name, this->*number.field);
  GetIntProperty(element, "StartFrameMin", StartFrameMin);
  GetIntProperty(element, "StartFrameMax", StartFrameMax);
  // Without these two attributes the defaults of 1 and 2 stay, and a lone SpawnMin of 4 would
  // stand beside a SpawnMax of 2.
  GetIntProperty(element, "SpawnMin", SpawnMin);
  GetIntProperty(element, "SpawnMax", SpawnMax);
  GetIntProperty(element, "TerrainSpecificAnimations", TerrainSpecificAnimations);
  return S_OK;
}
