// The front end as one object: its widgets, screens, menus and input.
#include "game/frontend/FrontEnd.h"

#include "game/services/ControlSettings.h"

// Joins input, menus and screens over one shared option menu, then passes each command to the
// input first and to the game's interface only if that returns 0.
FrontEnd::FrontEnd(ControlSettings& controls, FrontEndHost& inputHost, ScreenHost& screenHost, MenuHost& menuHost,
                   const GameRoles& roles, const MenuBindings& bindings)
    : input(controls, inputHost, roles, optionMenu, *this),
      menus(optionMenu, menuHost, roles, bindings),
      screens(screenHost, roles, optionMenu, buttons, dialog, &input),
      controls(controls),
      inputHost(inputHost),
      screenHost(screenHost) {
  // Members are constructed in declaration order, input, menus, then screens, so these cross links
  // wait until all three exist.
  screens.menus = &menus;
  menus.input = &input;
  menus.screens = &screens;
}

bool FrontEnd::IsControlsPageOpen() const { return controls.open; }

OptionMenu* FrontEnd::GetOptionMenu() { return optionMenu.GetPageCount() > 0 ? &optionMenu : nullptr; }

void FrontEnd::ShowInGameMenu() {
  // Before the menus are made there is no page to select, so the call does nothing.
  if (GetOptionMenu() == nullptr) return;
  optionMenu.SelectPage(PageInGameMenu);
  menus.UpdateMusicTrackOption();
}

int32_t FrontEnd::ExecuteCommand(int32_t id) {
  if (id < 0) {
    const Point mouse = screenHost.GetFrame().mouse;
    id = buttons.HitTest(mouse.x, mouse.y, false);
    // No button lies under the mouse: 0 reports that nothing ran.
    if (id < 0) return 0;
  }
  const int32_t done = input.ExecuteCommand(id);
  // For example, 119 is handled by the input and returned; 122 gives 0 there and goes on to the
  // interface.
  return done != 0 ? done : inputHost.RunInterfaceCommand(id);
}
