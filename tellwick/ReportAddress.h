// The install report's address: the percent encoder, the e-mail test, the starter's query keys and the address.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Longest report address in characters.
constexpr size_t kMaxReportAddressLength = 1023;
// Most bytes a box of the form takes, and so the longest name and e-mail address sent.
constexpr size_t kMaxBoxBytes = 254;
// Longest key the starter may add to the report.
constexpr size_t kMaxReportKeyLength = 32;

// Flag bit 0 of UrlEncode: a blank becomes "+" instead of "%20".
constexpr uint32_t kUrlEncodeBlankAsPlus = 1;

// Writes the text into output with every byte but A-Z, a-z and 0-9 as "%" and two upper-case hex digits.
// Stops once the output holds capacity - 4 characters or more, so an escape is never cut and the output always
// ends with a zero byte inside its capacity. Nothing is written for a null text or output or a capacity below
// 1. True when the whole text went in.
bool UrlEncode(const char* text, char* output, int32_t capacity, uint32_t flags);
// The whole text encoded with no flags.
std::string UrlEncode(const std::string& text);

// True for one at sign between a local part of 1 to 64 printable characters without blanks and a domain of
// two or more non-empty labels of letters, digits and hyphens, 254 characters at most in all.
bool IsValidEmail(const char* text);

// One query key the starter asked to be reported.
struct ReportKey {
  std::string key;
  std::string value;
};

// The "key=value" words of the command line, in order. A key is 1 to 32 letters, digits and '_', and not one of
// the report's own ("install", "a", "name", "email"); every other word is dropped with a log line that names at
// most its key, never a value.
std::vector<ReportKey> ReadReportKeys(const std::string& commandLine);

// What the person typed into the form.
struct SignUpDetails {
  std::string name;
  std::string email;
};

// A report address with the names of the keys it carries, for the log.
struct ReportAddress {
  std::string address;
  std::vector<std::string> keys;
};

// Builds "<WebHost>/install.html?install=true", then with a sign-up "&a=s", "&name=" (when a name was typed)
// and "&email=", then each key as "&key=<encoded value>". The address never passes 1023 characters and no
// piece is cut: a sign-up whose e-mail does not fit goes whole, the name is shortened on a UTF-8 boundary to
// the room left, and a key that does not fit is dropped. False when no web host is set.
bool MakeReportAddress(const SignUpDetails* signUp, const std::vector<ReportKey>& keys, ReportAddress& report);
