// Virtual-key codes in the classic desktop numbering; the key-binding file stores these numbers.
#pragma once

#include <cstdint>

// Mouse buttons as key codes.
constexpr int32_t VK_LBUTTON = 0x01;
constexpr int32_t VK_RBUTTON = 0x02;
constexpr int32_t VK_CANCEL = 0x03;
constexpr int32_t VK_MBUTTON = 0x04;
constexpr int32_t VK_XBUTTON1 = 0x05;
constexpr int32_t VK_XBUTTON2 = 0x06;

// Editing and control keys.
constexpr int32_t VK_BACK = 0x08;
constexpr int32_t VK_TAB = 0x09;
constexpr int32_t VK_CLEAR = 0x0C;
constexpr int32_t VK_RETURN = 0x0D;
constexpr int32_t VK_SHIFT = 0x10;
constexpr int32_t VK_CONTROL = 0x11;
constexpr int32_t VK_MENU = 0x12;
constexpr int32_t VK_PAUSE = 0x13;
constexpr int32_t VK_CAPITAL = 0x14;
constexpr int32_t VK_ESCAPE = 0x1B;
constexpr int32_t VK_SPACE = 0x20;
constexpr int32_t VK_PRIOR = 0x21;
constexpr int32_t VK_NEXT = 0x22;
constexpr int32_t VK_END = 0x23;
constexpr int32_t VK_HOME = 0x24;
constexpr int32_t VK_LEFT = 0x25;
constexpr int32_t VK_UP = 0x26;
constexpr int32_t VK_RIGHT = 0x27;
constexpr int32_t VK_DOWN = 0x28;
constexpr int32_t VK_SELECT = 0x29;
constexpr int32_t VK_PRINT = 0x2A;
constexpr int32_t VK_EXECUTE = 0x2B;
constexpr int32_t VK_SNAPSHOT = 0x2C;
constexpr int32_t VK_INSERT = 0x2D;
constexpr int32_t VK_DELETE = 0x2E;
constexpr int32_t VK_HELP = 0x2F;

// Digits '0' to '9' are their characters, 48 to 57; letters 'A' to 'Z' are theirs, 65 to 90.
constexpr int32_t VK_0 = 0x30;
constexpr int32_t VK_9 = 0x39;
constexpr int32_t VK_A = 0x41;
constexpr int32_t VK_Z = 0x5A;

constexpr int32_t VK_LWIN = 0x5B;
constexpr int32_t VK_RWIN = 0x5C;
constexpr int32_t VK_APPS = 0x5D;
constexpr int32_t VK_SLEEP = 0x5F;

// Numeric keypad.
constexpr int32_t VK_NUMPAD0 = 0x60;
constexpr int32_t VK_NUMPAD1 = 0x61;
constexpr int32_t VK_NUMPAD2 = 0x62;
constexpr int32_t VK_NUMPAD3 = 0x63;
constexpr int32_t VK_NUMPAD4 = 0x64;
constexpr int32_t VK_NUMPAD5 = 0x65;
constexpr int32_t VK_NUMPAD6 = 0x66;
constexpr int32_t VK_NUMPAD7 = 0x67;
constexpr int32_t VK_NUMPAD8 = 0x68;
constexpr int32_t VK_NUMPAD9 = 0x69;
constexpr int32_t VK_MULTIPLY = 0x6A;
constexpr int32_t VK_ADD = 0x6B;
constexpr int32_t VK_SEPARATOR = 0x6C;
constexpr int32_t VK_SUBTRACT = 0x6D;
constexpr int32_t VK_DECIMAL = 0x6E;
constexpr int32_t VK_DIVIDE = 0x6F;

// Function keys F1 to F24 are 112 to 135.
constexpr int32_t VK_F1 = 0x70;
constexpr int32_t VK_F2 = 0x71;
constexpr int32_t VK_F3 = 0x72;
constexpr int32_t VK_F4 = 0x73;
constexpr int32_t VK_F5 = 0x74;
constexpr int32_t VK_F6 = 0x75;
constexpr int32_t VK_F7 = 0x76;
constexpr int32_t VK_F8 = 0x77;
constexpr int32_t VK_F9 = 0x78;
constexpr int32_t VK_F10 = 0x79;
constexpr int32_t VK_F11 = 0x7A;
constexpr int32_t VK_F12 = 0x7B;
constexpr int32_t VK_F13 = 0x7C;
constexpr int32_t VK_F14 = 0x7D;
constexpr int32_t VK_F15 = 0x7E;
constexpr int32_t VK_F16 = 0x7F;
constexpr int32_t VK_F17 = 0x80;
constexpr int32_t VK_F18 = 0x81;
constexpr int32_t VK_F19 = 0x82;
constexpr int32_t VK_F20 = 0x83;
constexpr int32_t VK_F21 = 0x84;
constexpr int32_t VK_F22 = 0x85;
constexpr int32_t VK_F23 = 0x86;
constexpr int32_t VK_F24 = 0x87;

constexpr int32_t VK_NUMLOCK = 0x90;
constexpr int32_t VK_SCROLL = 0x91;

// Left and right modifiers; key messages carry the generic VK_SHIFT, VK_CONTROL and VK_MENU instead.
constexpr int32_t VK_LSHIFT = 0xA0;
constexpr int32_t VK_RSHIFT = 0xA1;
constexpr int32_t VK_LCONTROL = 0xA2;
constexpr int32_t VK_RCONTROL = 0xA3;
constexpr int32_t VK_LMENU = 0xA4;
constexpr int32_t VK_RMENU = 0xA5;

// Browser, volume and media keys.
constexpr int32_t VK_BROWSER_BACK = 0xA6;
constexpr int32_t VK_BROWSER_FORWARD = 0xA7;
constexpr int32_t VK_BROWSER_REFRESH = 0xA8;
constexpr int32_t VK_BROWSER_STOP = 0xA9;
constexpr int32_t VK_BROWSER_SEARCH = 0xAA;
constexpr int32_t VK_BROWSER_FAVORITES = 0xAB;
constexpr int32_t VK_BROWSER_HOME = 0xAC;
constexpr int32_t VK_VOLUME_MUTE = 0xAD;
constexpr int32_t VK_VOLUME_DOWN = 0xAE;
constexpr int32_t VK_VOLUME_UP = 0xAF;
constexpr int32_t VK_MEDIA_NEXT_TRACK = 0xB0;
constexpr int32_t VK_MEDIA_PREV_TRACK = 0xB1;
constexpr int32_t VK_MEDIA_STOP = 0xB2;
constexpr int32_t VK_MEDIA_PLAY_PAUSE = 0xB3;
constexpr int32_t VK_LAUNCH_MAIL = 0xB4;
constexpr int32_t VK_LAUNCH_MEDIA_SELECT = 0xB5;
constexpr int32_t VK_LAUNCH_APP1 = 0xB6;
constexpr int32_t VK_LAUNCH_APP2 = 0xB7;

// Punctuation keys, named by their place on a US keyboard.
constexpr int32_t VK_OEM_1 = 0xBA;       // ; :
constexpr int32_t VK_OEM_PLUS = 0xBB;    // = +
constexpr int32_t VK_OEM_COMMA = 0xBC;   // , <
constexpr int32_t VK_OEM_MINUS = 0xBD;   // - _
constexpr int32_t VK_OEM_PERIOD = 0xBE;  // . >
constexpr int32_t VK_OEM_2 = 0xBF;       // / ?
constexpr int32_t VK_OEM_3 = 0xC0;       // ` ~
constexpr int32_t VK_OEM_4 = 0xDB;       // [ {
constexpr int32_t VK_OEM_5 = 0xDC;       // \ |
constexpr int32_t VK_OEM_6 = 0xDD;       // ] }
constexpr int32_t VK_OEM_7 = 0xDE;       // ' "
constexpr int32_t VK_OEM_8 = 0xDF;
constexpr int32_t VK_OEM_102 = 0xE2;  // the extra key beside left Shift on European keyboards

// True when some key of the keyboard arrives in key messages with this code.
bool IsHostKeyCode(int32_t code);
