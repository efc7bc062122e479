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
