// Readers for plain key/value texts with named blocks, and small whole-file helpers.
#pragma once

#include <cstdint>

#include "engine/core/String.h"

// A key/value text holds lines "key value"; the key is a whole word (it starts the text or follows a blank
// or a line break) and is followed by blanks, and the value runs to the end of its line. Blocks are
// "name { ... }". A blank is a space or a tab. All texts are NUL-terminated; paths go through the path routine.

// Copies the line at source (up to NUL, CR or LF) into buffer, which holds max + 1 bytes; the number of
// characters, or -1 when the line is longer than max (the buffer then holds its first max characters).
int32_t ReadLine(const char* source, char* buffer, int32_t max);

// The position just after the first occurrence of key, or null.
const char* FindKey(const char* text, const char* key);

bool IsBlank(char character);
// Moves the cursor over blanks.
void SkipBlanks(const char*& cursor);
// Overwrites the trailing blanks of the text with 0.
void TrimTrailingBlanks(char* text);
// Moves the cursor over CR and LF characters; the character it then stands on.
char SkipLineBreaks(const char*& cursor);
// Moves the cursor to the first CR, LF or NUL, then over the line breaks; the character it then stands on.
char SkipToNextLine(const char*& cursor);
// Replaces every from by to; how many were replaced (0 for a null text).
int32_t ReplaceCharInText(char* text, char from, char to);

// Size of the file in bytes, or -1 when it cannot be opened.
int64_t GetFileSizeByName(const char* path);
// Reads the whole file into buffer; its size, or -1 when it is missing, unreadable or larger than size.
int64_t ReadFileIntoBuffer(const char* path, void* buffer, int64_t size);
// Reads the whole file into a new buffer of size + 1 bytes ending in 0, freed by the caller with delete[];
// the size, or -1 (buffer set to null).
int64_t ReadWholeFile(const char* path, char** buffer);
// Replaces the file by the bytes (written whole, then renamed over the old one): 0, -1 when the file cannot
// be created, -2 when the bytes could not all be written and kept. A failure leaves the old file as it was.
int32_t WriteWholeFile(const void* bytes, int64_t count, const char* path);

// Finds the first whole key followed by a blank, skips the blanks and copies the rest of the line without its
// trailing blanks into buffer; the value's length, -1 when the key is not there, -2 when the value needs
// size bytes or more (buffer then untouched).
int32_t ReadKeyValue(const char* text, const char* key, char* buffer, int32_t size);
// The key's value as a number: 1, the ReadKeyValue error, or -3 when the value is not a number.
int32_t ReadKeyInt(const char* text, const char* key, int32_t& out);
int32_t ReadKeyFloat(const char* text, const char* key, float& out);
// The key's value as text (empty when the key is missing or its value is longer than 255 characters);
// the ReadKeyValue result.
int32_t ReadKeyString(const char* text, const char* key, String& out);
// Reads a number at the start of the text (after blanks); 1 when one was read, else 0 (out untouched).
int32_t ParseInt(const char* text, int32_t& out);
int32_t ParseFloat(const char* text, float& out);

// Finds name, the first "{" after it and the first "}" after that; writes 0 over the "}" and gives the
// body's start (just after "{") and end (the former "}"). 0, -1 when the name or the "{" is missing, -2 when
// the "}" is missing.
int32_t FindBlock(char* text, const char* name, char** start, char** end);
// The character that closes a block; 0.
int32_t BlockEndChar(char& out);

// Writes the first character of the source and of every word after a blank, then 0, into a buffer of size
// bytes (at most size - 1 initials). An empty or null source writes nothing.
void MakeInitials(const char* source, char* buffer, int32_t size);
