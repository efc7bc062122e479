// The data start-up's sound variant counts and music playlist.
#include "game/shell/DataStartup.h"

#include <tinyxml.h>

#include <cstring>

#include "engine/core/Random.h"
#include "engine/core/Result.h"
#include "engine/core/String.h"
#include "engine/core/EngineLog.h"
#include "engine/sound/SoundManager.h"
#include "game/world/ObjBase.h"

namespace {

// Whether the name ends in ".wma", in any letter case.
bool IsWmaName(const String& name) {
  if (name.length < 4) return false;
  String ending = name.Mid(name.length - 4, 4);
  ending.MakeLower();
  return ending == ".wma";
}

}  // namespace

int32_t LoadSoundVariantCounts(const TiXmlNode* schema, const char* const* eventNames, int32_t eventCount,
                               Array<int32_t>& counts) {
  if (eventCount < 0) eventCount = 0;
  if (!counts.SetSize(eventCount, false)) return E_OUTOFMEMORY;
  for (int32_t& count : counts) count = 1;
  const TiXmlElement* sounds = ObjBase::FindChild(schema, "sounds");
  if (!sounds || !eventNames) return S_OK;
  for (const TiXmlElement* group = sounds->FirstChildElement("group"); group;
       group = group->NextSiblingElement("group")) {
    const char* name = ObjBase::GetProperty(group, "Name");
    int32_t files = 0;
    ObjBase::GetIntProperty(group, "Num", files);
    if (!name) continue;
    // Events that share a name share their files, so each of them takes the count.
    for (int32_t event = 0; event < eventCount; ++event) {
      if (eventNames[event] && std::strcmp(eventNames[event], name) == 0) counts[event] = files;
    }
  }
  return S_OK;
}

int32_t SetUpMusicPlaylist(const TiXmlNode* schema, SoundManager& sound, bool musicEnabled, int32_t musicVolume,
                           int32_t* trackPlaying) {
  if (!musicEnabled) return 0;
  int32_t added = 0;
  const TiXmlElement* music = ObjBase::FindChild(schema, "music");
  for (const TiXmlElement* track = music ? music->FirstChildElement("track") : nullptr; track;
       track = track->NextSiblingElement("track")) {
    String name;
    if (ObjBase::GetStringProperty(track, "Name", name) != S_OK || name.IsEmpty()) continue;
    if (IsWmaName(name)) {
      EngineLog("Music track %s is WMA, which is not played\n", name.Text());
      continue;
    }
    if (Succeeded(sound.AddTrack(name, nullptr, true))) ++added;
  }
  if (musicVolume > 0 && added > 0) {
    int32_t tracks = 0;
    sound.GetTrackCount(&tracks);
    const int32_t chosen = RandomRange(0, tracks);
    if (trackPlaying) *trackPlaying = chosen;
    sound.SelectTrack(chosen);
  }
  return added;
}
