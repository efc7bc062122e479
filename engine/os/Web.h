// The maker's web host and downloads from it: address checks, text downloads in the foreground and background.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The maker's host is a setting, "https://www.example.com" or "http://127.0.0.1:8080"; its default is empty,
// and with no host nothing is sent, fetched or opened. Only addresses on that host (same scheme, host name and
// port) are used, and those on the host of the custom order link when one was found.
void SetWebHost(const char* base);
std::string WebHost();
void SetOrderLinkAddress(const char* address);
// Whether a usable host is set, and whether a usable order link was found.
bool HasWebHost();
bool HasOrderLink();
// Whether the order page can open: on the maker's host, or through the order link the installer left. Items and
// buttons that only open it are not shown otherwise.
inline bool CanOpenOrderPage() { return HasWebHost() || HasOrderLink(); }
// Whether the share pages can open: only on the maker's host.
inline bool CanOpenSharePages() { return HasWebHost(); }

// An address split into its parts; the port is the scheme's default when none is written.
struct WebAddressParts {
  std::string scheme;  // "http" or "https", lowercase
  std::string host;    // lowercase
  uint32_t port = 0;
  std::string rest;  // path, query and fragment, "" or starting with '/', '?' or '#'
};

// Splits an http or https address. Refused: other schemes, control characters, blanks, backslashes and bytes
// above 126 anywhere, user names or passwords before the host, host names of other characters than letters,
// digits, '-' and '.', and ports outside 1 to 65535.
bool ParseWebAddress(const char* address, WebAddressParts& parts);

// True when the address passes ParseWebAddress and lies on the maker's host or on the order link's host.
bool IsAllowedWebAddress(const char* address);

// The address of a path ("/list.html") on the maker's host; false when no host is set.
bool MakeWebAddress(const char* path, std::string& address);

// Longest text a download may bring; a longer answer is dropped whole.
constexpr size_t kMaxWebTextBytes = 256 * 1024;

// Time limit of each download, connection included (20 s unless set).
void SetWebTimeLimit(uint32_t milliseconds);

// Downloads the address's text on the calling thread into a private temporary folder and reads it back;
// false (text untouched) when the address is not allowed, the server fails or answers with an error, the
// time limit passes or the text is too long. Every failure is logged.
bool DownloadWebText(const char* address, std::string& text);

// Starts DownloadWebText on a worker thread with its own copy of the address and returns at once; false when
// the address is not allowed. A successful worker replaces any text still waiting.
bool StartWebTextFetch(const char* address);
// Moves a waiting text into text and leaves none waiting; false (text untouched) when none waits.
bool TakeWebText(std::string& text);
// How many fetch workers are still running.
int32_t RunningWebFetches();
// Cuts running fetches short and waits up to the time for their workers to end; true when none runs. Runs by
// itself when the program exits.
bool FinishWebFetches(uint32_t milliseconds);
