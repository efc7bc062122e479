// Web text helpers: query parameters with percent-encoding, values picked out of answers, whole text files.
#pragma once

#include <cstdint>

#include "engine/core/String.h"

// Percent-encodes text into out (room bytes, always terminated). Letters and digits stay; a blank becomes "+"
// when bit 0 of flags is set; every other byte becomes "%XX". 1 when the whole text fitted; otherwise the
// count of bytes written when the room ran out; 0 for a null text or out or a room below 1.
int32_t PercentEncode(const char* text, char* out, int32_t room, int32_t flags);

// Appends "?name=value", or "&name=value" when the address already has a "?", the value percent-encoded; a
// null name or value appends nothing.
void AppendUrlParam(String& url, const char* name, const char* value);
void AppendUrlParamInt(String& url, const char* name, int32_t value);
void AppendUrlParamUnsigned(String& url, const char* name, uint32_t value);

// The value of the key's line after the first occurrence of section: the key is looked for from one character
// past the section, the "=" from one character past the key; the value skips blanks and tabs after the "="
// and ends at the first "\r" after it (else the first "\n", else the text's end). Its length; 0 when a part
// is missing (out emptied), or for a null argument (out untouched).
int32_t FindTextValue(const char* text, const char* section, const char* key, String& out);

// The whole file as a new 0-terminated buffer (freed with delete[]); its size, or -1 (out untouched) when
// it cannot be opened or read completely.
int32_t LoadFileText(const char* path, char** out);
