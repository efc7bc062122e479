// XmlFile: the whole-file read, the depth and attribute checks and the parse behind every XML file of the game.
#include "game/services/XmlFile.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/Result.h"
#include "engine/core/XmlAttributes.h"
#include "engine/core/XmlDepth.h"
#include "engine/os/FileIO.h"

namespace {

String Reason(const char* format, int32_t value) {
  char text[160];
  std::snprintf(text, sizeof(text), format, static_cast<int>(value));
  return String(text);
}

// The encoding of a text that is not UTF-8 (or plain ASCII), from its byte-order mark or the zero bytes of its
// first "<"; null for a text the parser can read. The parser would take such a text for an empty document.
const char* OtherEncoding(const unsigned char* text, size_t size) {
  struct Mark {
    const char* bytes;
    size_t length;
    const char* name;
  };
  // The four-byte marks first: UTF-32's little-endian mark begins with UTF-16's.
  static const Mark kMarks[] = {
      {"\xFF\xFE\0\0", 4, "UTF-32 (little-endian)"}, {"\0\0\xFE\xFF", 4, "UTF-32 (big-endian)"},
      {"\xFF\xFE", 2, "UTF-16 (little-endian)"},     {"\xFE\xFF", 2, "UTF-16 (big-endian)"},
      {"<\0", 2, "UTF-16 (little-endian)"},          {"\0<", 2, "UTF-16 (big-endian)"},
  };
  for (const Mark& mark : kMarks)
    if (size >= mark.length && std::memcmp(text, mark.bytes, mark.length) == 0) return mark.name;
  return nullptr;
}

// The checks and the parse of text that ends in a 0 byte at text[size].
int32_t ParseCheckedText(const char* text, size_t size, XmlFileKind kind, TiXmlDocument& document,
                         XmlFileFailure& failure, TiXmlEncoding encoding) {
  const size_t limit = kind == XmlFileKind::User ? kMaxUserXmlBytes : kMaxDataXmlBytes;
  if (size > limit) {
    failure.reason = Reason("larger than %d bytes", static_cast<int32_t>(limit));
    failure.damaged = true;
    return E_FAIL;
  }
  if (const char* encoding = OtherEncoding(reinterpret_cast<const unsigned char*>(text), size)) {
    char line[160];
    std::snprintf(line, sizeof(line), "not readable XML: it is encoded as %s, and only UTF-8 is read", encoding);
    failure.reason = line;
    failure.damaged = true;
    return E_FAIL;
  }
  // Both checks run before the parser, which recurses once per level and compares each attribute with the
  // element's others.
  if (MaxXmlNestingDepth(text, size) > kMaxXmlDepth) {
    failure.reason = Reason("nested deeper than %d elements", kMaxXmlDepth);
    failure.damaged = true;
    return E_FAIL;
  }
  if (MaxXmlAttributeCount(text, size) > kMaxXmlAttributes) {
    failure.reason = Reason("an element has more than %d attributes", kMaxXmlAttributes);
    failure.damaged = true;
    return E_FAIL;
  }
  document.Parse(text, nullptr, encoding);
  if (document.Error()) {
    char line[256];
    std::snprintf(line, sizeof(line), "not readable XML (%s, line %d)", document.ErrorDesc(), document.ErrorRow());
    failure.reason = line;
    failure.damaged = true;
    document.Clear();
    return E_FAIL;
  }
  return S_OK;
}

}  // namespace

int32_t ParseXmlBytes(const char* bytes, size_t size, XmlFileKind kind, TiXmlDocument& document,
                      XmlFileFailure& failure, TiXmlEncoding encoding) {
  document.Clear();
  failure = XmlFileFailure();
  if (!bytes) size = 0;
  const size_t limit = kind == XmlFileKind::User ? kMaxUserXmlBytes : kMaxDataXmlBytes;
  if (size > limit) return ParseCheckedText("", size, kind, document, failure, encoding);
  // The parser reads up to a terminating 0, which bytes from a package need not have.
  std::vector<char> text(bytes, bytes + size);
  text.push_back('\0');
  return ParseCheckedText(text.data(), size, kind, document, failure, encoding);
}

int32_t ReadXmlFile(const char* path, XmlFileKind kind, TiXmlDocument& document, XmlFileFailure& failure,
                    TiXmlEncoding encoding) {
  document.Clear();
  failure = XmlFileFailure();
  std::vector<uint8_t> bytes;
  const size_t limit = kind == XmlFileKind::User ? kMaxUserXmlBytes : kMaxDataXmlBytes;
  const int32_t read = ReadWholeFile(path, bytes, limit);
  if (read != S_OK) {
    failure.missing = LastFileErrorWasMissing();
    // A file too large is damage like any other; one that is no file (a folder, a FIFO, a device) is left alone.
    failure.damaged = read == E_FILE_IO;
    failure.reason = LastFileError();
    return E_FAIL;
  }
  const size_t size = bytes.size();
  // The block has room for the terminator already: the read sized it one past the file.
  bytes.push_back(0);
  return ParseCheckedText(reinterpret_cast<const char*>(bytes.data()), size, kind, document, failure, encoding);
}
