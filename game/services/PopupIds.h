// The dialog ids of the pop-ups whose answers the mouse collects and the front end and the interface act on.
#pragma once

#include <cstdint>

// The pop-ups whose answers a release collects, by dialog id.
enum PopupId : int32_t {
  kPopupTutorialOffer = 1,
  kPopupMissileLaunch = 2,
  kPopupSalvage = 3,
  kPopupQuit = 4,
  kPopupNewsNotice = 5,
  kPopupLastId = 5,
};
