// Languages: the language list of the schema and the text table of the chosen language.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "game/services/TextTable.h"

class TiXmlNode;

// What the chosen language asks of the fonts: Unicode fonts or not, and the two Unicode fonts' spacing and
// leading; translated is true for a language other than the first, whose text table was read.
struct LanguageLooks {
  bool unicode = false;
  int32_t kerning1 = 2;
  int32_t kerning2 = 2;
  int32_t leading1 = 1;
  int32_t leading2 = -2;
  bool translated = false;
};

// The language the first run picks from the user's interface language; the Game copies it into its settings.
struct FirstRunLanguage {
  bool matched = false;
  int32_t language = 0;
  bool hasTeam = false;
  int32_t playerTeam = 0;
  bool englishVoicesOff = false;  // the voices are English: PercChanceVoice and EnableNotifyVoices become 0
};

// Owns the language names, the chosen language's text table and the flag that selects the Unicode fonts.
class Languages {
 public:
  Languages();

  // Appends the "Name" of every "language" child of the top-level "languages" in schema order. On a first run
  // the last language whose "Code" begins with the interface code (de matches de and de-ch, not ade) is chosen.
  FirstRunLanguage BuildLanguageList(const TiXmlNode* schema, bool firstRun, const char* interfaceCode);

  // Chooses the language of the setting (clamped into the list; 0 without languages): its code, the Unicode
  // flag and its text table, read from the package for any language but the first. Returns what the fonts need.
  LanguageLooks ChooseLanguage(const TiXmlNode* schema, int32_t& language, const char* packageName);

  // Sets the language names and the applied code ("en" when empty) as they stand, without a schema or a package:
  // how a test or a tool that has no data fills the list.
  void Fill(const Array<String>& names, const char* languageCode);

  // The text of the chosen language, or the English text (see TextTable::GetText).
  const char* GetText(int32_t number, const char* englishText) const { return table.GetText(number, englishText); }
  const TextTable& GetTextTable() const { return table; }
  TextTable& GetTextTable() { return table; }
  const Array<String>& GetLanguageNames() const { return LanguageNames; }
  bool IsUnicodeLanguage() const { return UnicodeLanguage; }
  // The code of the applied language ("en" by default).
  const String& GetLanguageCode() const { return code; }

 private:
  // Reads the English lines once, from the first language's file, so translations can be checked as they load.
  const TextTable* EnglishReference(const TiXmlNode* schema, const char* packageName);

  Array<String> LanguageNames;
  bool UnicodeLanguage = false;
  TextTable table;
  TextTable englishTexts;
  bool englishTried = false;
  String code;
};
