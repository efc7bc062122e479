// Message boxes over SDL2; without a screen the text goes to standard error and the box answers itself.
#include "engine/os/WindowMessageBox.h"

#include <SDL.h>

#include <cstdio>

#include "engine/os/WindowInternal.h"

namespace {

// Shows a message box through SDL or, without a screen, prints the text and answers at once. The
// style selects a button set whose answer codes serve as SDL's button ids, so the id SDL returns
// is already the answer. A headless driver and a failed SDL call both end in AnswerWithoutScreen,
// where a nonzero headlessAnswer takes precedence over the default button.
int32_t headlessAnswer = 0;

struct ButtonSet {
  uint32_t style;
  int32_t count;
  int32_t answers[3];
  const char* labels[3];
  int32_t escapeAnswer;  // what closing the box without a button means
};

constexpr ButtonSet kButtonSets[] = {
    {MB_OK, 1, {IDOK}, {"OK"}, IDOK},
    {MB_OKCANCEL, 2, {IDOK, IDCANCEL}, {"OK", "Cancel"}, IDCANCEL},
    {MB_YESNOCANCEL, 3, {IDYES, IDNO, IDCANCEL}, {"Yes", "No", "Cancel"}, IDCANCEL},
    {MB_YESNO, 2, {IDYES, IDNO}, {"Yes", "No"}, IDNO},
};

const ButtonSet& ButtonsOf(uint32_t style) {
  // The low four bits of the style name the button set. A style not in the table gets the single
  // OK button.
  for (const ButtonSet& set : kButtonSets)
    if (set.style == (style & 0xF)) return set;
  return kButtonSets[0];
}

int32_t DefaultIndex(uint32_t style, const ButtonSet& buttons) {
  int32_t index = 0;
  if (style & MB_DEFBUTTON2) index = 1;
  if (style & MB_DEFBUTTON3) index = 2;
  // A default beyond the last button falls back to the first: MB_YESNO with MB_DEFBUTTON3 selects
  // Yes.
  return index < buttons.count ? index : 0;
}

uint32_t SdlIconFlags(uint32_t style) {
  switch (style & 0xF0) {
    case MB_ICONERROR:
      return SDL_MESSAGEBOX_ERROR;
    case MB_ICONWARNING:
      return SDL_MESSAGEBOX_WARNING;
    default:
      return SDL_MESSAGEBOX_INFORMATION;
  }
}

int32_t AnswerWithoutScreen(const char* text, const char* caption, uint32_t style, const ButtonSet& buttons) {
  std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
  std::fflush(stderr);
  if (headlessAnswer) return headlessAnswer;
  return buttons.answers[DefaultIndex(style, buttons)];
}

}  // namespace

void SetHeadlessMessageBoxAnswer(int32_t answer) { headlessAnswer = answer; }

int32_t ShowMessageBox(WindowHandle owner, const char* text, const char* caption, uint32_t style) {
  const ButtonSet& buttons = ButtonsOf(style);
  if (host::IsHeadless()) return AnswerWithoutScreen(text, caption, style, buttons);

  SDL_MessageBoxButtonData buttonData[3] = {};
  const int32_t defaultIndex = DefaultIndex(style, buttons);
  for (int32_t i = 0; i < buttons.count; ++i) {
    buttonData[i].buttonid = buttons.answers[i];
    buttonData[i].text = buttons.labels[i];
    if (i == defaultIndex) buttonData[i].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    // The flags are added, not assigned, because one button can have both roles, as OK does when
    // it stands alone.
    if (buttons.answers[i] == buttons.escapeAnswer) buttonData[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
  }
  SDL_MessageBoxData box = {};
  box.flags = SdlIconFlags(style);
  // An owner that no longer exists leaves the box without a parent; it is still shown.
  box.window = host::IsLiveWindow(owner) ? owner->sdlWindow : nullptr;
  box.title = caption ? caption : "";
  box.message = text ? text : "";
  box.numbuttons = buttons.count;
  box.buttons = buttonData;
  int answer = 0;
  // No screen to show it on: the player still learns the text from the terminal.
  if (SDL_ShowMessageBox(&box, &answer) != 0) return AnswerWithoutScreen(text, caption, style, buttons);
  // SDL reports -1 when the box is closed without a button.
  return answer < 0 ? buttons.escapeAnswer : answer;
}
