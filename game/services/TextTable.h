// TextTable: the numbered texts of the chosen language, read from its text file, and the check of their printf forms.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "game/services/GameTexts.h"

// The translations of one language file: up to kLines numbered lines "NNNN text", pointers into one owned copy
// of the file. While no language other than the first is chosen every text is the caller's English one.
class TextTable final : public GameTexts {
 public:
  static constexpr int32_t kLines = 2200;

  TextTable();
  ~TextTable();
  TextTable(const TextTable&) = delete;
  TextTable& operator=(const TextTable&) = delete;

  // The translation of text `number` while translating, when the table has one whose printf conversions match
  // englishText's; otherwise englishText. Valid until the table is freed or read again.
  const char* GetText(int32_t number, const char* englishText) const override;

  // Forgets every text and frees the copy of the file.
  void FreeTextTable();
  // Frees the table and reads the file (package first): false when it cannot be loaded. Lines whose printf
  // conversions differ from the reference table's line of the same number are refused (logged).
  bool LoadTextTable(const char* fileName, const char* packageName, const TextTable* reference = nullptr);
  // Frees the table and reads the text of a language file from memory; bad lines are skipped with a log line.
  // False only when memory runs out.
  bool ReadText(const char* bytes, int32_t size, const TextTable* reference = nullptr);

  // Whether GetText hands out translations: on while a language other than the first is chosen.
  void SetTranslating(bool on) { translating = on; }
  bool IsTranslating() const { return translating; }
  // kLines while a table is loaded, 0 otherwise.
  int32_t Count() const { return count; }
  // The stored line itself, unchecked; null when there is none.
  const char* GetEntry(int32_t number) const { return number >= 0 && number < count ? entries[number] : nullptr; }

 private:
  // Stores the line that starts at `line` (its end already replaced by 0); false when it is not a text line.
  bool StoreLine(char* line, int32_t length, int32_t lineNumber, int32_t& logged);
  // Drops the lines whose conversions the reference's English lines do not allow.
  void CheckAgainst(const TextTable* reference);

  char* text = nullptr;  // the whole file, 0-terminated, owned
  Array<const char*> entries;
  int32_t count = 0;
  bool translating = false;
};

// True when a translation may stand in for the English text: both hold the same printf conversions in the same
// order (flags, widths and precisions may differ; "%%" is plain text), and the translation holds none that is
// malformed, positional or writing ("%n"). A text with no conversions matches an English text with none or
// with malformed ones.
bool SameConversions(const char* translation, const char* englishText);
