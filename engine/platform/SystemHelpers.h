// Helpers between the game and the host: the user folder, web pages and the news fetch, the order link, the
// clipboard, processor and memory facts, GUIDs, the user's language and file tests.
#pragma once

#include <cstdint>

#include "engine/core/String.h"
#include "engine/os/WindowMessages.h"

// The user's data folder ($XDG_DATA_HOME, else ~/.local/share), a slash, the sub path (its parts separated by
// backslashes or slashes) and a final slash, with every missing folder created. Null when the folder cannot be
// made, the sub path holds ".." or the text would be too long. The text lives until the next call; main thread only.
const char* GetAppDataPath(WindowHandle window, const char* subPath);

// True when a file or folder matches the path; its last part may hold the wildcards * and ?.
bool FileExists(const char* path);

// Results of OpenUrl; as with the shell it stands in for, values above 32 mean the page was opened.
constexpr int32_t kOpenUrlStarted = 42;
constexpr int32_t kOpenUrlFailed = 2;
constexpr int32_t kOpenUrlRefused = 5;

// Opens an http or https page on the maker's host (or the order link's host) in the user's browser. It never
// waits: not for the browser, and not for a pause, whatever the wait flag and show command say.
int32_t OpenUrl(WindowHandle owner, const char* target, int32_t showCommand, bool wait);

// Starts the background download of a text from the maker's host and returns at once.
void FetchUrlText(const char* url);
// Moves a waiting fetched text into out and leaves none waiting; false (out untouched) when none waits.
bool TakeFetchedText(String& out);

// Looks for a custom order link: the store's text value "OrderURL" under the key path, else the key named by its
// "OrderURLRegKey" and that key's value "URL", else the fallback file when its text begins with "http://". Sets
// found and url when one is found (found is never cleared), and allows web pages on that link's host.
void GetOrderUrl(const char* keyPath, const char* fallbackFile, bool& found, String& url);

// Puts the text on the clipboard: 0; E_FAIL when there is no clipboard or it refuses the text.
int32_t SetClipboardText(const char* text);
// Copies the clipboard's text (at most size - 1 characters, terminated): 0; 1 when it holds no text; E_FAIL
// when there is no clipboard or no buffer.
int32_t GetClipboardText(char* buffer, int32_t size);

// The processor's identifier, vendor, name and speed in whole megahertz; each output is set only when known.
void GetCpuInfo(String& identifier, String& vendor, String& name, String& megahertz);
// The machine's name for its processor architecture ("x86_64"), or "Unknown".
const char* GetCpuName();
// Physical memory in use now minus the amount in use at the first call (which records it and gives 0).
int64_t GetMemoryUsedSinceStart();
// Physical memory in KB: total and available; returns the available amount (0 when unknown).
uint64_t GetMemoryKB(uint64_t& total, uint64_t& available);

// A new random (version 4) GUID as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
void FormatGuid(String& out);
// The two-letter code of the user's language ("fr"); "en" when it cannot be had.
void GetUiLanguageCode(String& out);

// Reads a whole file into a new buffer of size + 1 bytes ending in 0, freed by the caller with delete[]:
// S_OK; E_INVALIDARG for a null path or output; E_FAIL when the file cannot be opened or read (text null,
// size 0); E_OUTOFMEMORY when no buffer can be had.
int32_t ReadFileText(const char* path, char** text, int32_t* size);
// The same read: the size, or -1.
int32_t ReadTextFileAlloc(const char* path, char** text);

// The system's name ("Linux"), its version (the kernel release) and the user's login name.
const char* GetOsName();
void GetOsVersionString(String& out);
void GetUserNameString(String& out);
// The folder of the program file with a trailing slash, and its name without folder and extension; empty
// when unknown.
void GetExeFolder(String& out);
void GetExeBaseName(String& out);
// True when the program runs as the administrator (root).
bool IsAdminUser();

// A message box captioned "Error" with the printf-style text (at most 1,024 characters).
void ErrorBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The system's text for the last error (errno) in a box captioned "Error"; "0x%08x\r\n%u" of the code in a box
// captioned "Generic Error" when the system has no text for it.
void ShowLastErrorBox();
