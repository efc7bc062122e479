// What choosing or stepping an item of the option menu does: starting a game, the pages that lead elsewhere,
// display, sound and language changes, quitting, and the in-game menu's save, load, resign and leave.
#include <cstdio>

#include "game/frontend/FrontEndTexts.h"
#include "game/shell/Offers.h"
#include "game/frontend/GameMenus.h"
#include "game/shell/TextFormat.h"

namespace {

constexpr int32_t kOrderCommand = 118;
constexpr int32_t kLanguageItem = 5;
constexpr int32_t kSlotCount = 5;

}  // namespace

bool GameMenus::Is(const String& name, int32_t number, const char* englishDefault) {
  return name == host.GetText(number, englishDefault);
}

void GameMenus::ResumeGame() {
  menu.SelectPage(PageMainMenu);
  host.SetPaused(false);
}

void GameMenus::OnMenuSelect(OptionMenu*, void*, int, int, const char*, int) {
  // Everything the checks read is copied first: several actions rebuild the menu, which frees the item.
  const int32_t page = menu.GetCurrentPage();
  const int32_t index = menu.GetCurrentItem();
  const OptionItem* item = menu.GetItem(page, index);
  if (!item) return;
  const String name = item->name;
  const String shownValue = item->shownValue;
  item = nullptr;

  if (page == PageRandomMapSettings && Is(name, 333, "START")) {
    // A language other than the first reads its text table again, which frees every text looked up so far:
    // the name tables and the menus are built anew so that nothing points into the old table.
    if (host.ApplyLanguageForGame()) BuildMenus();
    char tutorial[128];
    std::snprintf(tutorial, sizeof(tutorial), "languages\\%s tutorial.txt", host.GetLanguageCode());
    host.ShowHelpWindow(tutorial);
    host.ClearCampaignMission();
    host.SetScreen(GameScreen::InitGame);
    return;
  }
  if (page == PageLoadGame || page == PageSaveGame) {
    if (Is(name, 403, "Cancel")) {
      menu.SelectPage(page == PageSaveGame || host.GetScreen() != GameScreen::Title ? PageInGameMenu : PageMainMenu);
    } else if (index >= 0 && index < kSlotCount) {
      if (page == PageLoadGame)
        host.LoadSlot(index + 1);
      else
        host.SaveSlot(index + 1);
    }
    return;
  }

  if (page == PageMainMenu && Is(name, 158, "Unit Index")) {
    host.OpenUnitIndex();
    return;
  }
  if (Is(name, 247, "Full Screen")) {
    host.SetFullScreen(bindings.Fullscreen && *static_cast<const uint8_t*>(bindings.Fullscreen) != 0);
    return;
  }
  if (Is(name, 245, "Resolution")) {
    if (bindings.ResolutionString) *bindings.ResolutionString = shownValue;
    return;
  }
  if (Is(name, 279, "Customize Controls")) {
    host.OpenKeyDefinition();
    return;
  }
  if (page == PageGameSettings && index == kLanguageItem) {
    // SetLanguage empties and rebuilds this very menu: nothing of the old item may be touched after it, and
    // the player stays on the Language item of the rebuilt page.
    host.SetLanguage();
    menu.SelectPage(PageGameSettings);
    menu.SelectItem(kLanguageItem);
    return;
  }
  if (page == PageMainMenu && Is(name, 224, "Credits")) {
    host.ReleaseTitlePictures();
    host.SetScreen(GameScreen::Credits);
    return;
  }
  if (page == PageMainMenu && Is(name, 605, OrderCaptionDefault())) {
    host.ExecuteCommand(kOrderCommand);
    return;
  }
  if (page == PageInGameSettings) {
    if (Is(name, 295, "Effects Volume") || Is(name, 297, "Music Volume")) {
      host.RestartSound();
    } else if (Is(name, 425, "Music Track")) {
      host.SelectMusicTrack(MusicTrack);
      host.UpdateMusicTrackOption();
    }
    return;
  }
  if (page == PageMainMenu && Is(name, 225, "Quit")) {
    host.Quit();
    return;
  }
  if (page == PageInGameMenu) {
    if (Is(name, 315, "Save")) {
      if (host.IsCampaignMission()) {
        host.SaveCampaign();
        ResumeGame();
      } else {
        menu.SelectPage(PageSaveGame);
      }
    } else if (Is(name, 222, "Load")) {
      if (host.IsCampaignMission()) {
        host.LoadCampaignSave();
        ResumeGame();
      } else {
        menu.SelectPage(PageLoadGame);
      }
    } else if (Is(name, 317, "Minimize")) {
      host.RequestMinimize();
    } else if (Is(name, 311, "Continue")) {
      ResumeGame();
    } else if (Is(name, 417, "Enable Tutorial") && bindings.ShowTutorial) {
      *bindings.ShowTutorial = *bindings.ShowTutorial != 0 ? 0 : 1;
      if (*bindings.ShowTutorial == 1) {
        menu.SelectPage(PageMainMenu);
        if (bindings.AskTutorial) *bindings.AskTutorial = 1;
        host.RestartTutorial();
      }
    }
    return;
  }
  if (page == PageResignConfirm && Is(name, 227, "YES")) {
    const String player = host.ResignLocalPlayer();
    if (player.IsEmpty()) return;
    // The player's name is filled in here: a translated text is never handed to printf.
    const String message =
        FillTextArgument(host.GetText(90, "%s has resigned. (4)"), "%s has resigned. (4)", player.Text());
    host.AddMessageForAll(message.Text());
    menu.SelectPage(PageMainMenu);
    host.SetPaused(false);
    return;
  }
  if (page == PageInGameQuit && Is(name, 227, "YES")) {
    host.LeaveGame();
    menu.SelectPage(PageMainMenu);
    host.SetScreen(GameScreen::Title);
  }
}
