// Languages: the language list of the schema and the text table of the chosen language.
#include "game/services/Languages.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/files/Loader.h"
#include "engine/core/EngineLog.h"
#include "engine/core/ShownPath.h"
#include "game/services/XmlValues.h"

namespace {

// A null schema or one without "languages" gives null, so the loops over the languages run zero
// times and callers need no check of their own.
const TiXmlElement* FirstLanguage(const TiXmlNode* schema) {
  const TiXmlElement* languages = schema != nullptr ? schema->FirstChildElement("languages") : nullptr;
  return languages != nullptr ? languages->FirstChildElement("language") : nullptr;
}

// The language file name of a code: "languages\qrd <code>.txt".
void TextFileName(const char* code, char* name, size_t size) {
  std::snprintf(name, size, "languages\\qrd %s.txt", code);
}

// A code from the schema, "en" when it is missing or empty.
const char* CodeOrEnglish(const char* code) { return code != nullptr && code[0] != '\0' ? code : "en"; }

}  // namespace

Languages::Languages() {
  LanguageNames.SetGrowBy(4);
  code = "en";
}

// Replaces only the names and the code; the text table and the Unicode flag keep what the last
// ChooseLanguage gave them.
void Languages::Fill(const Array<String>& names, const char* languageCode) {
  LanguageNames.Free();
  for (int32_t i = 0; i < names.Count(); ++i) LanguageNames.Add(names[i]);
  code = CodeOrEnglish(languageCode);
}

FirstRunLanguage Languages::BuildLanguageList(const TiXmlNode* schema, bool firstRun, const char* interfaceCode) {
  FirstRunLanguage choice;
  LanguageNames.Free();
  // The length limits the comparison below to a prefix, so "de" also matches "de-ch". A null
  // interface code counts as length 0 and matches nothing.
  const size_t codeLength = interfaceCode != nullptr ? std::strlen(interfaceCode) : 0;
  int32_t index = 0;
  for (const TiXmlElement* element = FirstLanguage(schema); element != nullptr;
       element = element->NextSiblingElement("language"), ++index) {
    LanguageNames.Add(String(GetXmlProperty(element, "Name")));
    const char* elementCode = GetXmlProperty(element, "Code");
    // An empty interface code would match every language; the system always knows at least "en".
    if (!firstRun || codeLength == 0 || elementCode == nullptr ||
        std::strncmp(elementCode, interfaceCode, codeLength) != 0) {
      continue;
    }
    // The loop goes on after a match because the names of the remaining languages must still be
    // added. The index equals the name's position in LanguageNames, which is how ChooseLanguage
    // reads the setting.
    choice.matched = true;
    choice.language = index;
    int32_t team = 0;
    if (ScanInt(GetXmlProperty(element, "DefaultTeam"), team)) {
      choice.hasTeam = true;
      choice.playerTeam = team;
    }
    if (index != 0) choice.englishVoicesOff = true;
  }
  return choice;
}

const TextTable* Languages::EnglishReference(const TiXmlNode* schema, const char* packageName) {
  if (!englishTried) {
    // Set before the load, so a missing file is tried and logged once and not again at each change
    // of language.
    englishTried = true;
    const TiXmlElement* first = FirstLanguage(schema);
    char name[256];
    TextFileName(CodeOrEnglish(first != nullptr ? GetXmlProperty(first, "Code") : nullptr), name, sizeof(name));
    if (!englishTexts.LoadTextTable(name, packageName)) {
      EngineLog("No English text table %s: translations are checked against the English texts as they are used\n",
                name);
    }
  }
  // An empty table is handed out as null, which tells the loader that there are no English lines
  // to check against.
  return englishTexts.Count() > 0 ? &englishTexts : nullptr;
}

LanguageLooks Languages::ChooseLanguage(const TiXmlNode* schema, int32_t& language, const char* packageName) {
  const int32_t count = LanguageNames.Count();
  // Without any language in the schema there is only the built-in one.
  if (count == 0 || language < 0) language = 0;
  // The language is a reference, so the caller's setting is corrected too: with three languages a
  // setting of 7 becomes 2.
  if (count > 0 && language > count - 1) language = count - 1;

  LanguageLooks looks;
  code = "en";
  const char* unicode = nullptr;
  if (count > 0) {
    for (const TiXmlElement* element = FirstLanguage(schema); element != nullptr;
         element = element->NextSiblingElement("language")) {
      // The element is found by name, not by position, and the first one with that name wins.
      // Without a match the code stays "en" and the looks keep their defaults.
      if (!(LanguageNames[language] == GetXmlProperty(element, "Name"))) continue;
      code = CodeOrEnglish(GetXmlProperty(element, "Code"));
      unicode = GetXmlProperty(element, "Unicode");
      ScanInt(GetXmlProperty(element, "Leading1"), looks.leading1);
      ScanInt(GetXmlProperty(element, "Leading2"), looks.leading2);
      ScanInt(GetXmlProperty(element, "Kerning1"), looks.kerning1);
      ScanInt(GetXmlProperty(element, "Kerning2"), looks.kerning2);
      break;
    }
  }
  // Just the exact value "1" selects the Unicode fonts; a missing attribute or other text leaves
  // them off.
  UnicodeLanguage = unicode != nullptr && std::strcmp(unicode, "1") == 0;
  looks.unicode = UnicodeLanguage;

  table.SetTranslating(language != 0);
  // Language 0 reads no file, as its texts are the English ones that callers pass to GetText. An
  // empty list also ends up here with language 0.
  if (language > 0 && language < count) {
    looks.translated = true;
    const TextTable* reference = EnglishReference(schema, packageName);
    char name[256];
    TextFileName(code.Text(), name, sizeof(name));
    if (!table.LoadTextTable(name, packageName, reference)) {
      EngineLog("Language file %s not found: the texts stay English\n", ShownPath(name).Text());
    }
  }
  return looks;
}
