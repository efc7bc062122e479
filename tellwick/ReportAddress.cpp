// The install report's address, built so that no piece is ever cut in two.
#include "tellwick/ReportAddress.h"

#include <cstring>

#include "engine/core/EngineLog.h"
#include "engine/os/Web.h"

namespace {

// Spelled out in ASCII ranges, so the locale plays no part. Bytes from 0x80 up are neither, so
// UTF-8 text is escaped byte by byte in UrlEncode and refused in keys and domain labels.
bool IsLetterOrDigit(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool IsKeyCharacter(unsigned char c) { return IsLetterOrDigit(c) || c == '_'; }

// Folds only a, and only its ASCII letters, so b must be given in lower case, as kOwnKeys is.
bool SameIgnoringCase(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

// The keys the report itself writes; a starter may not add a second of any, which a server could take instead.
const char* const kOwnKeys[] = {"install", "a", "name", "email"};

// Checks the half-open range from start to end. Refusing an empty one is what rejects a doubled,
// leading or trailing dot in a domain.
bool IsDomainLabel(const char* start, const char* end) {
  if (start == end) return false;
  for (const char* at = start; at < end; ++at) {
    const unsigned char c = static_cast<unsigned char>(*at);
    if (!IsLetterOrDigit(c) && c != '-') return false;
  }
  return true;
}

// The text cut to at most the bytes, backed up so no UTF-8 sequence is left half.
std::string CutOnCharacter(const std::string& text, size_t bytes) {
  if (text.size() <= bytes) return text;
  // text[end] is the first byte dropped. While it is a continuation byte the cut moves back to the
  // lead byte, so a letter and a two-byte character cut to 2 bytes leave just the letter.
  size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

// Encodes byte by byte and keeps the output terminated after each one, so on false it holds the
// part that fitted. With flags 0, "a b" becomes "a%20b"; with kUrlEncodeBlankAsPlus it becomes
// "a+b".
bool UrlEncode(const char* text, char* output, int32_t capacity, uint32_t flags) {
  if (!text || !output || capacity < 1) return false;
  static const char kHex[] = "0123456789ABCDEF";
  int32_t written = 0;
  output[0] = '\0';
  for (const char* at = text; *at; ++at) {
    // Room for a whole three-character escape and the terminator is required before any byte, even
    // one that is copied as it is.
    if (written >= capacity - 4) return false;
    const unsigned char c = static_cast<unsigned char>(*at);
    if (IsLetterOrDigit(c)) {
      output[written++] = static_cast<char>(c);
    } else if (c == ' ' && (flags & kUrlEncodeBlankAsPlus)) {
      output[written++] = '+';
    } else {
      output[written++] = '%';
      output[written++] = kHex[c >> 4];
      output[written++] = kHex[c & 0x0F];
    }
    output[written] = '\0';
  }
  return true;
}

std::string UrlEncode(const std::string& text) {
  // Three characters for each byte at worst, plus the 4 the capacity test holds back, so the call
  // below cannot run out of room.
  std::vector<char> output(text.size() * 3 + 4);
  UrlEncode(text.c_str(), output.data(), static_cast<int32_t>(output.size()), 0);
  return output.data();
}

bool IsValidEmail(const char* text) {
  if (!text) return false;
  const size_t length = std::strlen(text);
  if (length > kMaxBoxBytes) return false;
  const char* at = std::strchr(text, '@');
  if (!at || std::strchr(at + 1, '@')) return false;
  const size_t localLength = static_cast<size_t>(at - text);
  if (localLength < 1 || localLength > 64) return false;
  for (const char* c = text; c < at; ++c) {
    // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
    // unsigned they fail the second.
    if (*c <= ' ' || *c >= 0x7F) return false;
  }
  const char* end = text + length;
  int32_t labels = 0;
  const char* labelStart = at + 1;
  // Runs up to and including end, so that the last label, which no dot closes, is checked and
  // counted too.
  for (const char* c = labelStart;; ++c) {
    if (c == end || *c == '.') {
      if (!IsDomainLabel(labelStart, c)) return false;
      ++labels;
      if (c == end) break;
      labelStart = c + 1;
    }
  }
  return labels >= 2;
}

std::vector<ReportKey> ReadReportKeys(const std::string& commandLine) {
  std::vector<ReportKey> keys;
  int32_t wordNumber = 0;
  size_t at = 0;
  while (at < commandLine.size()) {
    const size_t start = commandLine.find_first_not_of(" \t", at);
    if (start == std::string::npos) break;
    size_t end = commandLine.find_first_of(" \t", start);
    if (end == std::string::npos) end = commandLine.size();
    // Moved on before any test, so a dropped word cannot be read again.
    at = end;
    ++wordNumber;
    const std::string word = commandLine.substr(start, end - start);
    // Splits at the first '=', so "ref=x=1" gives key "ref" and value "x=1". Without one, the key
    // is the whole word and the test below refuses it.
    const size_t equals = word.find('=');
    const std::string key = word.substr(0, equals);
    bool wellFormed = equals != std::string::npos && !key.empty() && key.size() <= kMaxReportKeyLength;
    for (char c : key) wellFormed = wellFormed && IsKeyCharacter(static_cast<unsigned char>(c));
    if (!wellFormed) {
      // The word may be anything the starter passed, so only its place is told.
      EngineLog("Tellwick: argument %d is no key=value of letters, digits and '_'; dropped\n", wordNumber);
      continue;
    }
    bool own = false;
    for (const char* ownKey : kOwnKeys) own = own || SameIgnoringCase(key, ownKey);
    if (own) {
      EngineLog("Tellwick: the key \"%s\" is the report's own and may not be added; dropped\n", key.c_str());
      continue;
    }
    keys.push_back(ReportKey{key, word.substr(equals + 1)});
  }
  return keys;
}

bool MakeReportAddress(const SignUpDetails* signUp, const std::vector<ReportKey>& keys, ReportAddress& report) {
  std::string address;
  if (!MakeWebAddress("/install.html?install=true", address)) return false;
  report.keys.assign({"install"});
  if (address.size() > kMaxReportAddressLength) {
    EngineLog("Tellwick: the web host is too long for a report address\n");
    return false;
  }
  if (signUp && IsValidEmail(signUp->email.c_str())) {
    // The e-mail address goes whole or not at all: a cut one would sign up someone else.
    const std::string emailPart = "&email=" + UrlEncode(signUp->email);
    // The 4 is the length of "&a=s". The e-mail part is reserved before the name, so the name gets
    // only what is left, and the subtraction below cannot wrap.
    if (address.size() + 4 + emailPart.size() <= kMaxReportAddressLength) {
      std::string namePart;
      const size_t room = kMaxReportAddressLength - address.size() - 4 - emailPart.size();
      std::string name = CutOnCharacter(signUp->name, kMaxBoxBytes);
      while (!name.empty()) {
        namePart = "&name=" + UrlEncode(name);
        if (namePart.size() <= room) break;
        // An escape takes three characters, so a third of the overshoot always leaves.
        const size_t over = namePart.size() - room;
        // Rounds up, so at least one byte goes each round and the loop ends. With 7 too many, 3
        // bytes go; if those were plain letters, 4 are still too many and another round follows.
        name = CutOnCharacter(name, name.size() > (over + 2) / 3 ? name.size() - (over + 2) / 3 : 0);
        // Without this, a name cut down to nothing would leave its last, too long part behind to
        // be added.
        namePart.clear();
      }
      address += "&a=s";
      report.keys.push_back("a");
      if (!namePart.empty()) {
        address += namePart;
        report.keys.push_back("name");
      }
      address += emailPart;
      report.keys.push_back("email");
    } else {
      EngineLog("Tellwick: the e-mail address does not fit into the report; no sign-up is sent\n");
    }
  }
  for (const ReportKey& key : keys) {
    const std::string part = "&" + key.key + "=" + UrlEncode(key.value);
    if (address.size() + part.size() > kMaxReportAddressLength) {
      EngineLog("Tellwick: the key \"%s\" does not fit into the report; dropped\n", key.key.c_str());
      // Goes on instead of stopping, since a shorter key further on may still fit.
      continue;
    }
    address += part;
    report.keys.push_back(key.key);
  }
  report.address = std::move(address);
  return true;
}
