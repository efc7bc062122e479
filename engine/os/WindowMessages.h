// Window messages in the classic desktop numbering, with their parameter states and packing helpers.
#pragma once

#include <cstdint>

// The window, as the host layer hands it out; opaque to everyone else.
struct HostWindow;
using WindowHandle = HostWindow*;

// One message for a window procedure: the word parameter carries codes and flags, the long one positions and states.
struct WindowMessage {
  WindowHandle window = nullptr;
  uint32_t message = 0;
  uintptr_t wordParam = 0;
  intptr_t longParam = 0;
};

// The procedure a window hands its messages to; context is the pointer given when the window was made.
using WindowProcedure = intptr_t (*)(void* context, WindowHandle window, uint32_t message, uintptr_t wordParam,
                                     intptr_t longParam);

// Message codes.
constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_CREATE = 0x0001;
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_MOVE = 0x0003;
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_ACTIVATE = 0x0006;
constexpr uint32_t WM_SETFOCUS = 0x0007;
constexpr uint32_t WM_KILLFOCUS = 0x0008;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_ERASEBKGND = 0x0014;
constexpr uint32_t WM_SHOWWINDOW = 0x0018;
constexpr uint32_t WM_SETICON = 0x0080;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t WM_SYSKEYUP = 0x0105;
constexpr uint32_t WM_SYSCHAR = 0x0106;
constexpr uint32_t WM_SYSCOMMAND = 0x0112;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_RBUTTONDBLCLK = 0x0206;
constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr uint32_t WM_MBUTTONUP = 0x0208;
constexpr uint32_t WM_MBUTTONDBLCLK = 0x0209;
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
constexpr uint32_t WM_USER = 0x0400;

// Word parameter of WM_SIZE.
constexpr uintptr_t SIZE_RESTORED = 0;
constexpr uintptr_t SIZE_MINIMIZED = 1;
constexpr uintptr_t SIZE_MAXIMIZED = 2;
constexpr uintptr_t SIZE_MAXSHOW = 3;
constexpr uintptr_t SIZE_MAXHIDE = 4;

// Low word of WM_ACTIVATE's word parameter.
constexpr uintptr_t WA_INACTIVE = 0;
constexpr uintptr_t WA_ACTIVE = 1;
constexpr uintptr_t WA_CLICKACTIVE = 2;

// Word parameter of WM_SYSCOMMAND (the low four bits are the system's own).
constexpr uintptr_t SC_SIZE = 0xF000;
constexpr uintptr_t SC_MOVE = 0xF010;
constexpr uintptr_t SC_MINIMIZE = 0xF020;
constexpr uintptr_t SC_MAXIMIZE = 0xF030;
constexpr uintptr_t SC_CLOSE = 0xF060;
constexpr uintptr_t SC_KEYMENU = 0xF100;
constexpr uintptr_t SC_RESTORE = 0xF120;
constexpr uintptr_t SC_MONITORPOWER = 0xF170;

// Button and modifier bits in the word parameter of mouse messages (and the low word of WM_MOUSEWHEEL's).
constexpr uintptr_t MK_LBUTTON = 0x0001;
constexpr uintptr_t MK_RBUTTON = 0x0002;
constexpr uintptr_t MK_SHIFT = 0x0004;
constexpr uintptr_t MK_CONTROL = 0x0008;
constexpr uintptr_t MK_MBUTTON = 0x0010;

// One notch of the mouse wheel.
constexpr int32_t WHEEL_DELTA = 120;

// Bits of the key messages' long parameter: repeat count in bits 0-15, scan code in 16-23, then these.
constexpr uint32_t kKeyFlagExtended = 1u << 24;
constexpr uint32_t kKeyFlagAltDown = 1u << 29;
constexpr uint32_t kKeyFlagWasDown = 1u << 30;
constexpr uint32_t kKeyFlagReleased = 1u << 31;

// Packs two signed 16-bit values (x low, y high) the way positions travel in the long parameter.
constexpr intptr_t PackPosition(int32_t x, int32_t y) {
  return static_cast<intptr_t>((static_cast<uint32_t>(x) & 0xFFFFu) | ((static_cast<uint32_t>(y) & 0xFFFFu) << 16));
}

// The signed 16-bit x of a packed position.
constexpr int32_t PositionX(intptr_t longParam) {
  return static_cast<int16_t>(static_cast<uint32_t>(longParam) & 0xFFFFu);
}

// The signed 16-bit y of a packed position.
constexpr int32_t PositionY(intptr_t longParam) {
  return static_cast<int16_t>((static_cast<uint32_t>(longParam) >> 16) & 0xFFFFu);
}

// The low and high 16-bit words of a parameter.
constexpr uint32_t LowWord(uintptr_t value) { return static_cast<uint32_t>(value & 0xFFFFu); }
constexpr uint32_t HighWord(uintptr_t value) { return static_cast<uint32_t>((value >> 16) & 0xFFFFu); }
