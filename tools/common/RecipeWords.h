// The line reader and word splitter that the data tools' recipe tables share (header only: this folder is no
// program).
#pragma once

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

namespace art {

// Splits one entry into words; a word may be quoted, and a quote may also open after "name=".
inline bool SplitWords(const std::string& text, std::vector<std::string>& words, std::string& error) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= text.size()) break;
    std::string word;
    bool quoted = false;
    while (i < text.size() && (quoted || !std::isspace(static_cast<unsigned char>(text[i])))) {
      if (text[i] == '"') {
        quoted = !quoted;
      } else {
        word += text[i];
      }
      ++i;
    }
    if (quoted) {
      error = "a quote is not closed";
      return false;
    }
    words.push_back(word);
  }
  return true;
}

// Calls entry(number, line, indent) for every line of the table that is neither blank nor a '#' comment: numbered
// from 1, a trailing '\r' dropped, indent the column of its first word. Stops at the first entry that answers false
// and answers the same.
template <typename Entry>
bool ForEachRecipeLine(const std::string& text, Entry&& entry) {
  std::stringstream lines(text);
  std::string lineText;
  int number = 0;
  while (std::getline(lines, lineText)) {
    ++number;
    if (!lineText.empty() && lineText.back() == '\r') lineText.pop_back();
    const size_t first = lineText.find_first_not_of(" \t");
    if (first == std::string::npos || lineText[first] == '#') continue;
    if (!entry(number, lineText, first)) return false;
  }
  return true;
}

}  // namespace art
