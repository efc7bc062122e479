// The piece of the data start-up that reads the schema's music playlist.
#pragma once

#include <cstdint>

class SoundManager;
class TiXmlNode;

// With music enabled, adds the "Name" of every "track" of the schema's top-level "music" to the playlist as
// a loose file that loops; WMA tracks are not decoded, so each is left out with a log line and the others
// play. When the volume is above 0 and a track was added, starts one chosen with RandomRange and stores its
// number in trackPlaying. Returns the number of tracks added.
int32_t SetUpMusicPlaylist(const TiXmlNode* schema, SoundManager& sound, bool musicEnabled, int32_t musicVolume,
                           int32_t* trackPlaying);
