// The clipboard, holding UTF-8 text, and the conversions from and to the game's 8-bit (Windows-1252) texts.
#pragma once

#include <cstdint>
#include <string>

// Puts the 8-bit text on the clipboard as UTF-8. S_OK; E_FAIL when there is no clipboard (the window system
// is not started) or it refuses the text.
int32_t PutClipboardText(const char* text);

// The clipboard's text in 8 bits; characters the code page lacks become '?'. S_OK; S_FALSE when the clipboard
// holds no text; E_FAIL when there is no clipboard.
int32_t ReadClipboardText(std::string& text);

// Windows-1252 bytes to UTF-8; the five codes the page leaves empty become U+FFFD.
std::string Windows1252ToUtf8(const char* text);
// UTF-8 to Windows-1252; characters outside the page and malformed bytes become '?'.
std::string Utf8ToWindows1252(const char* text);
