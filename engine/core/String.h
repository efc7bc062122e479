// String, the engine's 8-bit text type, and the bounded C-text helpers.
#pragma once

#include <cstdint>

// Text of 8-bit characters held in a heap block of at least length + 1 bytes, every byte past the text 0; empty
// means no block at all. Appends grow the block geometrically, so a text built piece by piece costs time in
// proportion to its length. Bytes compare and order as unsigned values. Allocation failure leaves the text as it
// was (never throws).
class String {
 public:
  // The conventional "to the end" count for Erase and Mid.
  static constexpr int32_t kToEnd = 2147483647;

  // Number of characters; read directly by users, changed only through the members.
  int32_t length = 0;

  String() = default;
  String(const String& other);
  String(String&& other) noexcept;
  // A copy of the NUL-terminated text; null gives an empty String.
  String(const char* source);
  // Exactly count bytes from source, 0 bytes included; null gives an empty String.
  String(const char* source, int32_t count);
  // One byte, also for byte 0.
  explicit String(char byte);
  explicit String(short value);
  explicit String(unsigned short value);
  explicit String(int value);
  explicit String(unsigned int value);
  explicit String(long value);
  explicit String(unsigned long value);
  explicit String(long long value);
  explicit String(unsigned long long value);
  explicit String(float value);
  explicit String(double value);
  ~String();

  String& operator=(const String& other);
  String& operator=(String&& other) noexcept;

  // Points at a constant text without owning it; Forget must run before the String is changed or destroyed.
  void AttachLiteral(const char* literal);
  // Drops the text pointer without freeing it.
  void Forget();

  // The text (null when empty).
  const char* Text() const { return text; }
  // Writable text, for callers that fill a block made by Resize; null when empty.
  char* Text() { return text; }
  bool IsEmpty() const { return length == 0; }
  // Characters the text can reach before its block must grow.
  int32_t Capacity() const { return capacity; }

  // Sets the length to count and fills it from source as strncpy does (stops at a 0 byte, pads with 0).
  void Assign(const char* source, int32_t count);
  // Sets the length; growth leaves 0 bytes after the old text.
  void Resize(int32_t newLength);

  String& operator+=(const String& other);
  String& operator+=(char byte);
  String& operator+=(const char* source);
  String operator+(const String& other) const;

  // Removes count characters at pos (both clipped to the text).
  void Erase(int32_t pos, int32_t count);
  // Makes this Mid(0, pos) + inserted + Mid(pos, to the end); nothing on an empty String.
  void Insert(const char* inserted, int32_t pos);
  void Insert(const String& inserted, int32_t pos);
  // Replaces every occurrence of from, left to right, never searching inserted text again; returns how many.
  int32_t Replace(const String& from, const String& to);
  // Every byte a becomes b; returns how many.
  int32_t ReplaceChar(char from, char to);
  void MakeLower();
  void MakeUpper();
  // Remove the leading / trailing run of bytes that occur in set.
  void TrimLeft(const char* set);
  void TrimRight(const char* set);
  void Trim(const char* set);
  void Fill(char byte);
  // Erases each span from an opening text through the next closing text; returns how many spans went.
  int32_t RemoveBetween(const char* opening, const char* closing);
  // Reverses in place and returns a copy of the result.
  String Reversed();
  void Repeat(int32_t times);
  String Repeated(int32_t times) const;
  void PadLeft(int32_t blanks);
  String PaddedLeft(int32_t blanks) const;
  // Removes the first count characters; more than the length empties the String.
  void DropLeft(int32_t count);
  String DroppedLeft(int32_t count) const;

  bool operator==(const String& other) const;
  // Equal as strcmp when both have text; otherwise only an empty String equals a null pointer.
  bool operator==(const char* other) const;
  bool Equals(const char* other) const { return *this == other; }
  bool operator<(const String& other) const { return Compare(other) < 0; }
  bool operator>(const String& other) const { return Compare(other) > 0; }
  bool operator<=(const String& other) const { return Compare(other) <= 0; }
  bool operator>=(const String& other) const { return Compare(other) >= 0; }

  String Mid(int32_t pos, int32_t count) const;
  // Position of the first occurrence at or after offset, else -1.
  int32_t Find(const char* needle, int32_t offset) const;
  int32_t Find(const String& needle, int32_t offset) const;
  // Last position at which needle occurs and ends at or before min(limit, length), else -1.
  int32_t FindLast(const String& needle, int32_t limit) const;
  // Length of the run of bytes inside (SpanOf) or outside (SpanNotOf) set starting at offset; -1 when unusable.
  int32_t SpanOf(const char* set, int32_t offset) const;
  int32_t SpanNotOf(const char* set, int32_t offset) const;
  // Field n (from 0) of the text split at every separator; a negative n counts from the end (-1 is the last).
  String Field(int32_t n, char separator) const;

 private:
  // Byte order of the two texts, an empty String counting as "".
  int Compare(const String& other) const;
  // Appends count bytes; source may point into this String's own text.
  void AppendBytes(const char* source, int32_t count);
  // Replaces the text by a block the caller made (null for empty) of newLength + 1 bytes.
  void Take(char* block, int32_t newLength);

  char* text = nullptr;
  // Characters the block holds besides its terminator; 0 for no block or an attached literal.
  int32_t capacity = 0;
};

// A String of the NUL-terminated text.
String MakeString(const char* source);

// ASCII case mapping; every other byte (128-255 included) is unchanged.
char CharToLower(char byte);
char CharToUpper(char byte);

// Appends src to the text in a buffer of size bytes as BSD strlcat does; returns the length it tried to make.
int32_t AppendBounded(char* dst, const char* src, int32_t size);
// Copies src into a buffer of size bytes as BSD strlcpy does; returns strlen(src).
int32_t CopyBounded(char* dst, const char* src, int32_t size);
