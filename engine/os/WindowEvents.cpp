// SDL events turned into window messages: keys to virtual-key codes, text to characters, mouse and window states.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>

#include "engine/core/Utf8.h"
#include "engine/os/KeyCodes.h"
#include "engine/os/WindowInternal.h"

namespace {

// Turns SDL events into window messages and appends them to the caller's queue.
// host::TranslateEvent finds the window an event belongs to and passes keys, text and window
// states to their own translators, while mouse events are built in place. Keys run through the
// tables below, from the most specific match to the position on a US keyboard, and IsHostKeyCode
// searches the same tables by result. Modifier and button states that an event does not carry are
// read from SDL at the time of translation.
struct KeyPair {
  int32_t sdl;
  int32_t virtualKey;
};

// Keys whose code does not depend on the keyboard layout.
constexpr KeyPair kKeycodeTable[] = {
    {SDLK_BACKSPACE, VK_BACK},
    {SDLK_TAB, VK_TAB},
    {SDLK_CLEAR, VK_CLEAR},
    {SDLK_RETURN, VK_RETURN},
    {SDLK_RETURN2, VK_RETURN},
    {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_PAUSE, VK_PAUSE},
    {SDLK_CAPSLOCK, VK_CAPITAL},
    {SDLK_ESCAPE, VK_ESCAPE},
    {SDLK_SPACE, VK_SPACE},
    {SDLK_PAGEUP, VK_PRIOR},
    {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_END, VK_END},
    {SDLK_HOME, VK_HOME},
    {SDLK_LEFT, VK_LEFT},
    {SDLK_UP, VK_UP},
    {SDLK_RIGHT, VK_RIGHT},
    {SDLK_DOWN, VK_DOWN},
    {SDLK_SELECT, VK_SELECT},
    {SDLK_EXECUTE, VK_EXECUTE},
    {SDLK_PRINTSCREEN, VK_SNAPSHOT},
    {SDLK_INSERT, VK_INSERT},
    {SDLK_DELETE, VK_DELETE},
    {SDLK_HELP, VK_HELP},
    {SDLK_LGUI, VK_LWIN},
    {SDLK_RGUI, VK_RWIN},
    {SDLK_APPLICATION, VK_APPS},
    {SDLK_SLEEP, VK_SLEEP},
    {SDLK_KP_MULTIPLY, VK_MULTIPLY},
    {SDLK_KP_PLUS, VK_ADD},
    {SDLK_KP_COMMA, VK_SEPARATOR},
    {SDLK_KP_MINUS, VK_SUBTRACT},
    {SDLK_KP_DIVIDE, VK_DIVIDE},
    {SDLK_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDLK_SCROLLLOCK, VK_SCROLL},
    // Key messages name the generic modifier, not its side.
    {SDLK_LSHIFT, VK_SHIFT},
    {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CONTROL},
    {SDLK_RCTRL, VK_CONTROL},
    {SDLK_LALT, VK_MENU},
    {SDLK_RALT, VK_MENU},
    {SDLK_AC_BACK, VK_BROWSER_BACK},
    {SDLK_AC_FORWARD, VK_BROWSER_FORWARD},
    {SDLK_AC_REFRESH, VK_BROWSER_REFRESH},
    {SDLK_AC_STOP, VK_BROWSER_STOP},
    {SDLK_AC_SEARCH, VK_BROWSER_SEARCH},
    {SDLK_AC_BOOKMARKS, VK_BROWSER_FAVORITES},
    {SDLK_AC_HOME, VK_BROWSER_HOME},
    {SDLK_MUTE, VK_VOLUME_MUTE},
    {SDLK_AUDIOMUTE, VK_VOLUME_MUTE},
    {SDLK_VOLUMEDOWN, VK_VOLUME_DOWN},
    {SDLK_VOLUMEUP, VK_VOLUME_UP},
    {SDLK_AUDIONEXT, VK_MEDIA_NEXT_TRACK},
    {SDLK_AUDIOPREV, VK_MEDIA_PREV_TRACK},
    {SDLK_AUDIOSTOP, VK_MEDIA_STOP},
    {SDLK_AUDIOPLAY, VK_MEDIA_PLAY_PAUSE},
    {SDLK_MAIL, VK_LAUNCH_MAIL},
    {SDLK_MEDIASELECT, VK_LAUNCH_MEDIA_SELECT},
    {SDLK_COMPUTER, VK_LAUNCH_APP1},
    {SDLK_CALCULATOR, VK_LAUNCH_APP2},
};

// Punctuation by the character the key gives unshifted in the current layout.
constexpr KeyPair kPunctuationTable[] = {
    {';', VK_OEM_1},      {'=', VK_OEM_PLUS}, {'+', VK_OEM_PLUS}, {',', VK_OEM_COMMA}, {'-', VK_OEM_MINUS},
    {'.', VK_OEM_PERIOD}, {'/', VK_OEM_2},    {'`', VK_OEM_3},    {'[', VK_OEM_4},     {'\\', VK_OEM_5},
    {']', VK_OEM_6},      {'\'', VK_OEM_7},   {'<', VK_OEM_102},
};

// Keys of other layouts fall back to the key's place on a US keyboard.
constexpr KeyPair kScancodeTable[] = {
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD},
    {SDL_SCANCODE_SLASH, VK_OEM_2},
    {SDL_SCANCODE_GRAVE, VK_OEM_3},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5},
    {SDL_SCANCODE_NONUSHASH, VK_OEM_5},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102},
};

// Keypad digits and point: with Num Lock on they are the keypad keys, otherwise the movement keys printed on them.
struct KeypadKey {
  // Matched by position, because SDL's key code for a keypad key stays the same whether Num Lock
  // is on or off.
  SDL_Scancode scancode;
  int32_t withNumLock;
  int32_t withoutNumLock;
};
constexpr KeypadKey kKeypadTable[] = {
    {SDL_SCANCODE_KP_0, VK_NUMPAD0, VK_INSERT},      {SDL_SCANCODE_KP_1, VK_NUMPAD1, VK_END},
    {SDL_SCANCODE_KP_2, VK_NUMPAD2, VK_DOWN},        {SDL_SCANCODE_KP_3, VK_NUMPAD3, VK_NEXT},
    {SDL_SCANCODE_KP_4, VK_NUMPAD4, VK_LEFT},        {SDL_SCANCODE_KP_5, VK_NUMPAD5, VK_CLEAR},
    {SDL_SCANCODE_KP_6, VK_NUMPAD6, VK_RIGHT},       {SDL_SCANCODE_KP_7, VK_NUMPAD7, VK_HOME},
    {SDL_SCANCODE_KP_8, VK_NUMPAD8, VK_UP},          {SDL_SCANCODE_KP_9, VK_NUMPAD9, VK_PRIOR},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, VK_DELETE},
};

// Keys that the classic keyboard reports with the extended bit.
constexpr SDL_Scancode kExtendedScancodes[] = {
    SDL_SCANCODE_INSERT,   SDL_SCANCODE_DELETE,      SDL_SCANCODE_HOME,         SDL_SCANCODE_END,
    SDL_SCANCODE_PAGEUP,   SDL_SCANCODE_PAGEDOWN,    SDL_SCANCODE_LEFT,         SDL_SCANCODE_RIGHT,
    SDL_SCANCODE_UP,       SDL_SCANCODE_DOWN,        SDL_SCANCODE_RCTRL,        SDL_SCANCODE_RALT,
    SDL_SCANCODE_KP_ENTER, SDL_SCANCODE_KP_DIVIDE,   SDL_SCANCODE_NUMLOCKCLEAR, SDL_SCANCODE_LGUI,
    SDL_SCANCODE_RGUI,     SDL_SCANCODE_APPLICATION, SDL_SCANCODE_PRINTSCREEN,
};

// The first match wins. Zero means not found, so no table may map a key to 0. The sdl field holds
// key codes in two tables and scancodes in the third, and the caller must pass the matching kind.
int32_t Lookup(const KeyPair* begin, const KeyPair* end, int32_t sdl) {
  for (const KeyPair* pair = begin; pair != end; ++pair)
    if (pair->sdl == sdl) return pair->virtualKey;
  return 0;
}

// The virtual-key code of an SDL key, or 0 for a key that has none.
int32_t VirtualKeyOf(const SDL_Keysym& key) {
  // The order of the steps below decides the result. The keypad comes first because it alone
  // depends on Num Lock: keypad 7 gives VK_NUMPAD7 with it on and VK_HOME with it off.
  for (const KeypadKey& keypad : kKeypadTable)
    if (keypad.scancode == key.scancode) return (key.mod & KMOD_NUM) ? keypad.withNumLock : keypad.withoutNumLock;
  if (int32_t code = Lookup(std::begin(kKeycodeTable), std::end(kKeycodeTable), key.sym)) return code;
  // F13 to F24 stay unmapped: their codes are the game's joystick codes (134 is the direction pad).
  if (key.sym >= SDLK_F1 && key.sym <= SDLK_F12) return VK_F1 + (key.sym - SDLK_F1);
  // Letters follow the current layout, not the position: on a French keyboard the key that types a
  // gives VK_A, although it sits where a US keyboard has Q.
  if (key.sym >= 'a' && key.sym <= 'z') return VK_A + (key.sym - 'a');
  if (key.sym >= '0' && key.sym <= '9') return VK_0 + (key.sym - '0');
  if (int32_t code = Lookup(std::begin(kPunctuationTable), std::end(kPunctuationTable), key.sym)) return code;
  // Reached when the layout's character matched nothing above, as with a Cyrillic layout. The key
  // in the US position of A then gives VK_A, so key bindings keep working there.
  if (key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z) return VK_A + (key.scancode - SDL_SCANCODE_A);
  // SDL's scancodes run from 1 to 9 with 0 after them, so 0 cannot share this arithmetic and has
  // its own line. The digit row of a French keyboard, which types symbols unshifted, can arrive
  // here.
  if (key.scancode >= SDL_SCANCODE_1 && key.scancode <= SDL_SCANCODE_9)
    return VK_0 + 1 + (key.scancode - SDL_SCANCODE_1);
  if (key.scancode == SDL_SCANCODE_0) return VK_0;
  return Lookup(std::begin(kScancodeTable), std::end(kScancodeTable), key.scancode);
}

// The bit separates keys that share a virtual-key code, such as right Control from left, or the
// arrow keys from the keypad with Num Lock off.
bool IsExtended(SDL_Scancode scancode) {
  return std::find(std::begin(kExtendedScancodes), std::end(kExtendedScancodes), scancode) !=
         std::end(kExtendedScancodes);
}

// Alt without Control makes a key a system key; AltGr typing (Control with Alt) stays ordinary.
bool AltOnly(uint16_t mod) { return (mod & KMOD_ALT) && !(mod & KMOD_CTRL); }

// The bits are translated one by one because the layouts differ: SDL numbers the middle button
// before the right one, so its mask cannot be passed on as it is.
uintptr_t ModifierBits(uint32_t buttons, uint16_t mod) {
  uintptr_t bits = 0;
  if (buttons & SDL_BUTTON_LMASK) bits |= MK_LBUTTON;
  if (buttons & SDL_BUTTON_RMASK) bits |= MK_RBUTTON;
  if (buttons & SDL_BUTTON_MMASK) bits |= MK_MBUTTON;
  if (mod & KMOD_SHIFT) bits |= MK_SHIFT;
  if (mod & KMOD_CTRL) bits |= MK_CONTROL;
  return bits;
}

uint32_t ButtonMask(uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return SDL_BUTTON_LMASK;
    case SDL_BUTTON_MIDDLE:
      return SDL_BUTTON_MMASK;
    case SDL_BUTTON_RIGHT:
      return SDL_BUTTON_RMASK;
    default:
      return 0;
  }
}

// The characters a key gives besides its text: editing keys and Control with a letter.
uint32_t ControlCharacterOf(int32_t virtualKey, uint16_t mod) {
  // These four give their character whatever modifiers are held. SDL sends no text event for them,
  // so without this step a text field would not see Backspace or Return as characters.
  switch (virtualKey) {
    case VK_BACK:
      return 8;
    case VK_TAB:
      return 9;
    case VK_RETURN:
      return 13;
    case VK_ESCAPE:
      return 27;
    default:
      break;
  }
  // Control with a letter gives its place in the alphabet: Control+C is VK_C - VK_A + 1 = 3. Alt
  // is excluded because AltGr reports Control with Alt, and what it types arrives as text.
  if ((mod & KMOD_CTRL) && !(mod & KMOD_ALT) && virtualKey >= VK_A && virtualKey <= VK_Z)
    return static_cast<uint32_t>(virtualKey - VK_A + 1);
  return 0;
}

void TranslateKey(HostWindow* window, const SDL_KeyboardEvent& key, std::deque<WindowMessage>& queue) {
  const int32_t virtualKey = VirtualKeyOf(key.keysym);
  // A key without a code is dropped here, but any text it types still arrives through
  // TranslateText.
  if (!virtualKey) return;
  const bool down = key.type == SDL_KEYDOWN;
  // SDL has already removed Alt from this state when Alt itself is released, so the system test
  // below also has to name VK_MENU, or its release would come out as an ordinary key.
  const uint16_t mod = key.keysym.mod;
  // F10 and Alt itself are system keys on the classic desktop, and so is every key pressed with Alt.
  const bool system = virtualKey == VK_F10 || AltOnly(mod) || (virtualKey == VK_MENU && !(mod & KMOD_CTRL));
  // The low bits hold the repeat count. It is 1 because each SDL event, including an automatic
  // repeat, becomes a message of its own.
  uint32_t flags = 1;
  if (IsExtended(key.keysym.scancode)) flags |= kKeyFlagExtended;
  // This looks at Alt alone, unlike the system test: a key typed with AltGr is an ordinary key
  // message that still carries this flag.
  if (mod & KMOD_ALT) flags |= kKeyFlagAltDown;
  // A release and an automatic repeat both follow an earlier press; only the first press goes
  // without the flag.
  if (!down || key.repeat) flags |= kKeyFlagWasDown;
  if (!down) flags |= kKeyFlagReleased;
  const uint32_t message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  queue.push_back(WindowMessage{window, message, static_cast<uintptr_t>(virtualKey), static_cast<intptr_t>(flags)});
  // Characters come from presses and repeats, not from releases. The character is queued right
  // after its key message and with the same flags.
  if (!down) return;
  if (const uint32_t character = ControlCharacterOf(virtualKey, mod))
    queue.push_back(WindowMessage{window, system ? WM_SYSCHAR : WM_CHAR, character, static_cast<intptr_t>(flags)});
}

// One character message per code point of the UTF-8 text; bytes of broken sequences are skipped.
void TranslateText(HostWindow* window, const char* text, std::deque<WindowMessage>& queue) {
  // A text event carries no modifiers, so the current state decides between the two messages.
  const uint32_t message = AltOnly(SDL_GetModState()) ? WM_SYSCHAR : WM_CHAR;
  const auto* at = reinterpret_cast<const uint8_t*>(text);
  const uint8_t* end = at + std::strlen(text);
  while (at < end) {
    bool wellFormed = false;
    // The loop has no step of its own: it ends only because this call moves at forward, including
    // past broken bytes. A code point above 0xFFFF goes out as one message, not as a surrogate
    // pair.
    const uint32_t codePoint = NextUtf8Character(&at, end, &wellFormed);
    if (wellFormed) queue.push_back(WindowMessage{window, message, codePoint, 1});
  }
}

void TranslateWindowEvent(HostWindow* window, const SDL_WindowEvent& event, std::deque<WindowMessage>& queue) {
  // Read from the window because the events do not say whether it is maximised or minimised. This
  // is the state now, which may already be later than the event.
  const uint32_t flags = SDL_GetWindowFlags(window->sdlWindow);
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      queue.push_back(WindowMessage{window, WM_CLOSE, 0, 0});
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      queue.push_back(WindowMessage{window, WM_ACTIVATE, WA_ACTIVE, 0});
      break;
    case SDL_WINDOWEVENT_SHOWN:
      queue.push_back(WindowMessage{window, WM_SHOWWINDOW, 1, 0});
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      queue.push_back(WindowMessage{window, WM_ACTIVATE, WA_INACTIVE, 0});
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      queue.push_back(WindowMessage{window, WM_SIZE, SIZE_MINIMIZED, 0});
      break;
    case SDL_WINDOWEVENT_HIDDEN:
      // Hidden without being minimised: the game must stop drawing all the same.
      queue.push_back(WindowMessage{window, WM_SIZE, SIZE_MAXHIDE, 0});
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
      // A size message for a minimised window would report it as restored or maximised and
      // contradict the SIZE_MINIMIZED already sent.
      if (flags & SDL_WINDOW_MINIMIZED) break;
      int width = 0;
      int height = 0;
      // The maximised and restored events carry no size, so all three cases ask the window.
      // Maximising can therefore queue WM_SIZE more than once with the same content.
      SDL_GetWindowSize(window->sdlWindow, &width, &height);
      const uintptr_t state = (flags & SDL_WINDOW_MAXIMIZED) ? SIZE_MAXIMIZED : SIZE_RESTORED;
      queue.push_back(WindowMessage{window, WM_SIZE, state, PackPosition(width, height)});
      break;
    }
    case SDL_WINDOWEVENT_MOVED:
      queue.push_back(WindowMessage{window, WM_MOVE, 0, PackPosition(event.data1, event.data2)});
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      queue.push_back(WindowMessage{window, WM_PAINT, 0, 0});
      break;
    default:
      break;
  }
}

// The doubleClick argument counts only for a press; a release gives the same message either way.
// Buttons other than left, right and middle give WM_NULL, which the caller takes as nothing to
// send.
uint32_t ButtonMessage(uint8_t button, bool down, bool doubleClick) {
  struct ButtonMessages {
    uint8_t button;
    uint32_t down;
    uint32_t up;
    uint32_t doubleClick;
  };
  static constexpr ButtonMessages kButtons[] = {
      {SDL_BUTTON_LEFT, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK},
      {SDL_BUTTON_RIGHT, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK},
      {SDL_BUTTON_MIDDLE, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK},
  };
  for (const ButtonMessages& entry : kButtons)
    if (entry.button == button) return !down ? entry.up : (doubleClick ? entry.doubleClick : entry.down);
  return WM_NULL;
}

}  // namespace

// The ranges here repeat those in VirtualKeyOf, so a range added to one must be added to the
// other. Table entries need no such care, as both functions read the same tables.
bool IsHostKeyCode(int32_t code) {
  if ((code >= VK_A && code <= VK_Z) || (code >= VK_0 && code <= VK_9) || (code >= VK_F1 && code <= VK_F12))
    return true;
  // Both columns count, since a keypad key can produce either code. The VK_NUMPAD codes and
  // VK_DECIMAL appear in no other table.
  for (const KeypadKey& keypad : kKeypadTable)
    if (keypad.withNumLock == code || keypad.withoutNumLock == code) return true;
  auto listed = [code](const KeyPair* begin, const KeyPair* end) {
    for (const KeyPair* pair = begin; pair != end; ++pair)
      if (pair->virtualKey == code) return true;
    return false;
  };
  return listed(std::begin(kKeycodeTable), std::end(kKeycodeTable)) ||
         listed(std::begin(kPunctuationTable), std::end(kPunctuationTable)) ||
         listed(std::begin(kScancodeTable), std::end(kScancodeTable));
}

namespace host {

void TranslateEvent(const SDL_Event& event, std::deque<WindowMessage>& queue) {
  // Quitting concerns the whole program, so it is handled before any window lookup and its message
  // has a null window.
  if (event.type == SDL_QUIT) {
    queue.push_back(WindowMessage{nullptr, WM_QUIT, 0, 0});
    return;
  }
  switch (event.type) {
    case SDL_WINDOWEVENT: {
      // FindWindow gives null when there is no window to receive the event, and the event is then
      // dropped. The cases below follow the same rule.
      if (HostWindow* window = FindWindow(event.window.windowID)) TranslateWindowEvent(window, event.window, queue);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (HostWindow* window = FindWindow(event.key.windowID)) TranslateKey(window, event.key, queue);
      break;
    }
    case SDL_TEXTINPUT: {
      if (HostWindow* window = FindWindow(event.text.windowID)) TranslateText(window, event.text.text, queue);
      break;
    }
    case SDL_MOUSEMOTION: {
      HostWindow* window = FindWindow(event.motion.windowID);
      if (!window) break;
      // The event holds the buttons as they were during the move. It has no keyboard modifiers, so
      // those come from SDL's current state.
      queue.push_back(WindowMessage{window, WM_MOUSEMOVE, ModifierBits(event.motion.state, SDL_GetModState()),
                                    PackPosition(event.motion.x, event.motion.y)});
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      HostWindow* window = FindWindow(event.button.windowID);
      if (!window) break;
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      // Every second click of a quick series is the double click, as on the classic desktop.
      const bool doubleClick = down && window->doubleClicks && event.button.clicks >= 2 && event.button.clicks % 2 == 0;
      // Four quick presses come out as down, double click, down, double click. A window with
      // doubleClicks off gets four plain downs.
      const uint32_t message = ButtonMessage(event.button.button, down, doubleClick);
      if (message == WM_NULL) break;
      // SDL's current state can differ from the state at the event, so the event's own button is
      // forced on for a press and off for a release.
      uint32_t buttons = SDL_GetMouseState(nullptr, nullptr);
      buttons = down ? (buttons | ButtonMask(event.button.button)) : (buttons & ~ButtonMask(event.button.button));
      queue.push_back(WindowMessage{window, message, ModifierBits(buttons, SDL_GetModState()),
                                    PackPosition(event.button.x, event.button.y)});
      break;
    }
    case SDL_MOUSEWHEEL: {
      HostWindow* window = FindWindow(event.wheel.windowID);
      if (!window) break;
      // Smooth wheels and touchpads report fractions in preciseY; the whole-number y is used when
      // that is zero.
      float notches = event.wheel.preciseY != 0.0f ? event.wheel.preciseY : static_cast<float>(event.wheel.y);
      // With natural scrolling SDL delivers the values reversed, so they are turned back to one
      // common direction.
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      // The result has to fit the signed 16 bits it gets in the message. With a WHEEL_DELTA of
      // 120, half a notch becomes 60; a huge value is limited here instead of wrapping to the
      // opposite direction.
      const float scaled = std::clamp(notches * static_cast<float>(WHEEL_DELTA), -32768.0f, 32767.0f);
      const auto delta = static_cast<int32_t>(std::lround(scaled));
      // The wheel message carries the cursor's screen position.
      int screenX = 0;
      int screenY = 0;
      SDL_GetGlobalMouseState(&screenX, &screenY);
      // The cast to 16 bits stops a negative delta from spreading its sign into the bits above. A
      // delta of -120 becomes 0xFF88 and lands as 0xFF880000, leaving the low half free for the
      // modifier bits.
      const uintptr_t wordParam = (static_cast<uintptr_t>(static_cast<uint16_t>(delta)) << 16) |
                                  ModifierBits(SDL_GetMouseState(nullptr, nullptr), SDL_GetModState());
      queue.push_back(WindowMessage{window, WM_MOUSEWHEEL, wordParam, PackPosition(screenX, screenY)});
      break;
    }
    default:
      break;
  }
}

}  // namespace host
