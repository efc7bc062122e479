// Modal message boxes with the classic style bits and answers; headless runs answer by themselves.
#pragma once

#include <cstdint>

#include "engine/os/WindowMessages.h"

// Buttons.
constexpr uint32_t MB_OK = 0x0;
constexpr uint32_t MB_OKCANCEL = 0x1;
constexpr uint32_t MB_YESNOCANCEL = 0x3;
constexpr uint32_t MB_YESNO = 0x4;
// Icons.
constexpr uint32_t MB_ICONERROR = 0x10;
constexpr uint32_t MB_ICONQUESTION = 0x20;
constexpr uint32_t MB_ICONWARNING = 0x30;
constexpr uint32_t MB_ICONINFORMATION = 0x40;
// Default button (the first one unless one of these is given).
constexpr uint32_t MB_DEFBUTTON2 = 0x100;
constexpr uint32_t MB_DEFBUTTON3 = 0x200;
// Placement.
constexpr uint32_t MB_SETFOREGROUND = 0x10000;
constexpr uint32_t MB_TOPMOST = 0x40000;

// Answers.
constexpr int32_t IDOK = 1;
constexpr int32_t IDCANCEL = 2;
constexpr int32_t IDYES = 6;
constexpr int32_t IDNO = 7;

// Shows the text with the caption and waits for an answer. Without a screen (SDL's dummy driver, or when no box
// can be shown) the caption and text go to standard error and the headless answer is returned.
int32_t ShowMessageBox(WindowHandle owner, const char* text, const char* caption, uint32_t style);

// The answer headless boxes give; 0 (the start value) means each box's default button.
void SetHeadlessMessageBoxAnswer(int32_t answer);
