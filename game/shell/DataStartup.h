// The pieces of the data start-up that read the schema: sound files per event and the music playlist.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"

class SoundManager;
class TiXmlNode;

// Sizes counts to eventCount entries of 1, then, for every "group" of the schema's top-level "sounds", sets
// the entry of each event whose name equals its "Name" exactly to its "Num" (0 when missing). Groups with
// other names change nothing; without "sounds" every entry stays 1. 0, or E_OUTOFMEMORY.
int32_t LoadSoundVariantCounts(const TiXmlNode* schema, const char* const* eventNames, int32_t eventCount,
                               Array<int32_t>& counts);

// With music enabled, adds the "Name" of every "track" of the schema's top-level "music" to the playlist as
// a loose file that loops; WMA tracks are not decoded, so each is left out with a log line and the others
// play. When the volume is above 0 and a track was added, starts one chosen with RandomRange and stores its
// number in trackPlaying. Returns the number of tracks added.
int32_t SetUpMusicPlaylist(const TiXmlNode* schema, SoundManager& sound, bool musicEnabled, int32_t musicVolume,
                           int32_t* trackPlaying);
