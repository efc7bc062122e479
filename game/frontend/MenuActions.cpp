// What choosing or stepping an item of the option menu does: starting a game, the pages that lead elsewhere,
// display, sound and language changes, quitting, and the in-game menu's save, load, resign and leave.
#include <cstdio>

#include "game/frontend/FrontEndInput.h"
#include "game/frontend/FrontEndScreens.h"
#include "game/frontend/FrontEndTexts.h"
#include "game/frontend/GameMenus.h"
#include "game/services/TextFormat.h"

namespace {

constexpr int32_t kOrderCommand = 118;
constexpr int32_t kLanguageItem = 5;
constexpr int32_t kSlotCount = 5;
// The options page that holds the "Music Track" item.
constexpr int32_t kMusicPage = PageInGameSettings;

// What choosing an item does; the items are known by page and position, whatever language their captions are in.
enum class MenuAction {
  Start,
  LoadSlot,
  SaveSlot,
  CancelSlots,
  UnitIndex,
  FullScreen,
  Resolution,
  CustomizeControls,
  Language,
  Credits,
  Order,
  RestartSound,
  MusicTrack,
  Quit,
  SaveGame,
  LoadGame,
  Minimize,
  Continue,
  EnableTutorial,
  Resign,
  LeaveGame,
};

struct MenuActionRow {
  int32_t page;
  int32_t item;  // the item's position on its page, as the page tables in GameMenus.cpp lay them out
  MenuAction action;
};

constexpr MenuActionRow kMenuActions[] = {
    {PageMainMenu, 2, MenuAction::Order},
    {PageMainMenu, 4, MenuAction::UnitIndex},
    {PageMainMenu, 5, MenuAction::Credits},
    {PageMainMenu, 6, MenuAction::Quit},
    {PageGraphicsOptions, 1, MenuAction::Resolution},
    {PageGraphicsOptions, 2, MenuAction::FullScreen},
    {PageControls, 1, MenuAction::CustomizeControls},
    {PageInGameMenu, 0, MenuAction::Continue},
    {PageInGameMenu, 1, MenuAction::EnableTutorial},
    {PageInGameMenu, 2, MenuAction::SaveGame},
    {PageInGameMenu, 3, MenuAction::LoadGame},
    {PageInGameMenu, 4, MenuAction::Minimize},
    {PageInGameQuit, 0, MenuAction::LeaveGame},
    {PageResignConfirm, 0, MenuAction::Resign},
    {PageRandomMapSettings, 0, MenuAction::Start},
    {PageGameSettings, kLanguageItem, MenuAction::Language},
    {PageLoadGame, 0, MenuAction::LoadSlot},
    {PageLoadGame, 1, MenuAction::LoadSlot},
    {PageLoadGame, 2, MenuAction::LoadSlot},
    {PageLoadGame, 3, MenuAction::LoadSlot},
    {PageLoadGame, 4, MenuAction::LoadSlot},
    {PageLoadGame, kSlotCount, MenuAction::CancelSlots},
    {PageSaveGame, 0, MenuAction::SaveSlot},
    {PageSaveGame, 1, MenuAction::SaveSlot},
    {PageSaveGame, 2, MenuAction::SaveSlot},
    {PageSaveGame, 3, MenuAction::SaveSlot},
    {PageSaveGame, 4, MenuAction::SaveSlot},
    {PageSaveGame, kSlotCount, MenuAction::CancelSlots},
    {PageInGameSettings, 0, MenuAction::CustomizeControls},
    {PageInGameSettings, 1, MenuAction::RestartSound},
    {PageInGameSettings, 2, MenuAction::RestartSound},
    {PageInGameSettings, 3, MenuAction::MusicTrack},
};

// The action of the item at that place, or null for an item that only steps its value or opens its page.
const MenuActionRow* FindMenuAction(int32_t page, int32_t item) {
  for (const MenuActionRow& row : kMenuActions)
    if (row.page == page && row.item == item) return &row;
  return nullptr;
}

}  // namespace

void GameMenus::ResumeGame() {
  menu.SelectPage(PageMainMenu);
  roles.session.SetPaused(false);
}

void GameMenus::UpdateMusicTrackOption() {
  if (menu.GetPageCount() <= kMusicPage) return;
  const int32_t index = menu.FindItem(kMusicPage, "Music Track");
  OptionItem* item = menu.GetItem(kMusicPage, index);
  if (index < 0 || item == nullptr) return;
  item->max = static_cast<float>(host.GetMusicTrackCount() - 1);
  menu.RefreshItemText(kMusicPage, index);
}

void GameMenus::OnMenuSelect(OptionMenu*, void*, int, int, const char*, int) {
  // Everything the actions read is copied first: several actions rebuild the menu, which frees the item.
  const int32_t page = menu.GetCurrentPage();
  const int32_t index = menu.GetCurrentItem();
  const OptionItem* item = menu.GetItem(page, index);
  if (!item) return;
  const String shownValue = item->shownValue;
  item = nullptr;
  // The actions know the items by their places in the page tables, which a left-out order item shifts.
  const bool shifted = page == PageMainMenu && leftOutOrderPlace >= 0 && index >= leftOutOrderPlace;
  const MenuActionRow* row = FindMenuAction(page, shifted ? index + 1 : index);
  if (!row) return;

  switch (row->action) {
    case MenuAction::Start: {
      // A language other than the first reads its text table again, which frees every text looked up so far:
      // the name tables and the menus are built anew so that nothing points into the old table.
      roles.languageSwitch.SetLanguage();
      if (roles.settings.Language != 0) BuildMenus();
      const String& code = roles.languages.GetLanguageCode();
      char tutorial[128];
      std::snprintf(tutorial, sizeof(tutorial), "languages\\%s tutorial.txt", code.IsEmpty() ? "en" : code.Text());
      host.ShowHelpWindow(tutorial);
      host.ClearCampaignMission();
      roles.states.ChangeState(GameScreen::InitGame);
      break;
    }
    case MenuAction::LoadSlot:
      roles.session.LoadSlot(index + 1);
      break;
    case MenuAction::SaveSlot:
      roles.session.SaveSlot(index + 1);
      break;
    case MenuAction::CancelSlots:
      menu.SelectPage(page == PageSaveGame || roles.states.State() != GameScreen::Title ? PageInGameMenu
                                                                                        : PageMainMenu);
      break;
    case MenuAction::UnitIndex:
      host.OpenUnitIndex();
      break;
    case MenuAction::FullScreen:
      host.SetFullScreen(bindings.Fullscreen && *static_cast<const uint8_t*>(bindings.Fullscreen) != 0);
      break;
    case MenuAction::Resolution:
      if (bindings.ResolutionString) *bindings.ResolutionString = shownValue;
      break;
    case MenuAction::CustomizeControls:
      host.OpenKeyDefinition();
      break;
    case MenuAction::Language:
      // SetLanguage empties and rebuilds this very menu: nothing of the old item may be touched after it, and
      // the player stays on the Language item of the rebuilt page.
      roles.languageSwitch.SetLanguage();
      menu.SelectPage(PageGameSettings);
      menu.SelectItem(kLanguageItem);
      break;
    case MenuAction::Credits:
      // The state switch drops the title's pictures on entering the credits.
      roles.states.ChangeState(GameScreen::Credits);
      break;
    case MenuAction::Order:
      if (input) input->ExecuteCommand(kOrderCommand);
      break;
    case MenuAction::RestartSound:
      host.RestartSound();
      break;
    case MenuAction::MusicTrack:
      host.SelectMusicTrack(MusicTrack);
      UpdateMusicTrackOption();
      break;
    case MenuAction::Quit:
      if (input) input->Quit();
      break;
    case MenuAction::SaveGame:
      if (host.IsCampaignMission()) {
        host.SaveCampaign();
        ResumeGame();
      } else {
        menu.SelectPage(PageSaveGame);
      }
      break;
    case MenuAction::LoadGame:
      if (host.IsCampaignMission()) {
        host.LoadCampaignSave();
        ResumeGame();
      } else {
        menu.SelectPage(PageLoadGame);
      }
      break;
    case MenuAction::Minimize:
      host.RequestMinimize();
      break;
    case MenuAction::Continue:
      ResumeGame();
      break;
    case MenuAction::EnableTutorial:
      if (!bindings.ShowTutorial) break;
      *bindings.ShowTutorial = *bindings.ShowTutorial != 0 ? 0 : 1;
      if (*bindings.ShowTutorial == 1) {
        menu.SelectPage(PageMainMenu);
        if (bindings.AskTutorial) *bindings.AskTutorial = 1;
        if (screens) screens->RestartTutorial();
      }
      break;
    case MenuAction::Resign: {
      const String player = roles.session.ResignLocalPlayer();
      if (player.IsEmpty()) break;
      // The player's name is filled in here: a translated text is never handed to printf.
      const String message =
          FillTextArgument(roles.texts.GetText(90, "%s has resigned. (4)"), "%s has resigned. (4)", player.Text());
      roles.session.AddMessageForAll(message.Text());
      menu.SelectPage(PageMainMenu);
      roles.session.SetPaused(false);
      break;
    }
    case MenuAction::LeaveGame:
      roles.session.LeaveGame();
      menu.SelectPage(PageMainMenu);
      roles.states.ChangeState(GameScreen::Title);
      break;
  }
}
