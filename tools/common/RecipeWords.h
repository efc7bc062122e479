// The word splitter that the data tools' recipe tables share (header only: this folder is no program).
#pragma once

#include <cctype>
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

}  // namespace art
