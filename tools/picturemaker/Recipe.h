// Picture recipes: one entry per picture the game loads, read from a text table.
//   "<name as the game asks for it>" <kind> <width>x<height> [key=RRGGBB] [stream] [param=value ...]
// Lines starting with '#' are comments; an indented line continues the entry above it; values holding
// blanks are written in double quotes; a parameter given twice is one comma-separated list.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tools/common/RecipeWords.h"

namespace art {

// One picture: its name, how it is drawn, its size, its key colour and the kind's own parameters.
struct PictureRecipe {
  std::string name;  // backslashed, in the game's case
  std::string kind;  // the painter that draws it
  int width = 0;
  int height = 0;
  std::optional<uint32_t> key;  // the transparent colour its reader expects, or none
  bool stream = false;          // also goes into the picture stream (the game never changes it)
  std::map<std::string, std::string> params;
  int line = 0;  // line of the recipe file, for messages

  bool Has(const std::string& param) const { return params.count(param) != 0; }
  std::string Text(const std::string& param, const std::string& fallback = "") const {
    auto found = params.find(param);
    return found == params.end() ? fallback : found->second;
  }
  int Int(const std::string& param, int fallback) const {
    auto found = params.find(param);
    return found == params.end() ? fallback : std::atoi(found->second.c_str());
  }
  float Float(const std::string& param, float fallback) const {
    auto found = params.find(param);
    return found == params.end() ? fallback : float(std::atof(found->second.c_str()));
  }
  uint32_t Colour(const std::string& param, uint32_t fallback) const {
    auto found = params.find(param);
    return found == params.end() ? fallback : uint32_t(std::strtoul(found->second.c_str(), nullptr, 16));
  }
  // A comma-separated list.
  std::vector<std::string> List(const std::string& param) const {
    std::vector<std::string> items;
    std::stringstream all(Text(param));
    std::string item;
    while (std::getline(all, item, ','))
      if (!item.empty()) items.push_back(item);
    return items;
  }
};

inline bool ParseHex(const std::string& text, uint32_t& value) {
  if (text.size() != 6) return false;
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  value = uint32_t(std::strtoul(text.c_str(), nullptr, 16));
  return true;
}

// Reads one entry's words into a recipe.
inline bool ParseRecipe(const std::string& text, int line, PictureRecipe& recipe, std::string& error) {
  std::vector<std::string> words;
  if (!SplitWords(text, words, error)) return false;
  if (words.size() < 3) {
    error = "an entry needs a name, a kind and a size";
    return false;
  }
  recipe = PictureRecipe{};
  recipe.line = line;
  recipe.name = words[0];
  recipe.kind = words[1];
  const size_t cross = words[2].find('x');
  if (cross == std::string::npos) {
    error = "the size must read WIDTHxHEIGHT";
    return false;
  }
  recipe.width = std::atoi(words[2].substr(0, cross).c_str());
  recipe.height = std::atoi(words[2].substr(cross + 1).c_str());
  if (recipe.width < 1 || recipe.height < 1 || recipe.width > 4096 || recipe.height > 4096) {
    error = "the size must lie between 1x1 and 4096x4096";
    return false;
  }
  for (size_t i = 3; i < words.size(); ++i) {
    const std::string& word = words[i];
    const size_t equals = word.find('=');
    if (equals == std::string::npos) {
      if (word != "stream") {
        error = "unknown flag " + word;
        return false;
      }
      recipe.stream = true;
      continue;
    }
    const std::string name = word.substr(0, equals);
    const std::string value = word.substr(equals + 1);
    if (name == "key") {
      uint32_t key = 0;
      if (!ParseHex(value, key)) {
        error = "the key must be six hex digits";
        return false;
      }
      recipe.key = key;
    } else {
      // A parameter given again continues its list, so long lists can run over several lines.
      std::string& stored = recipe.params[name];
      stored = stored.empty() ? value : stored + "," + value;
    }
  }
  if (recipe.name.empty() || recipe.name.find('/') != std::string::npos ||
      recipe.name.find("..") != std::string::npos) {
    error = "a name is backslashed and stays inside the data folder";
    return false;
  }
  return true;
}

// "like=<earlier name>": the recipe takes the earlier one's shapes ("part", before its own) and, unless it sets
// them itself, its "scale", "shadow" and "team", so a wreck or a variant restates only what differs.
// "like" given twice takes both, the first one's shapes drawn first (a hull, then its turret).
inline bool TakeLikeness(const std::vector<PictureRecipe>& earlier, PictureRecipe& recipe, std::string& error) {
  const std::vector<std::string> models = recipe.List("like");
  recipe.params.erase("like");
  std::string taken;  // the models' shapes, in order
  for (const std::string& model : models) {
    const PictureRecipe* found = nullptr;
    for (const PictureRecipe& candidate : earlier)
      if (candidate.name == model) found = &candidate;
    if (!found) {
      error = "like names no earlier recipe: " + model;
      return false;
    }
    for (const auto& [name, value] : found->params) {
      if (name == "part") {
        taken = taken.empty() ? value : taken + "," + value;
      } else if ((name == "scale" || name == "shadow" || name == "team") && !recipe.Has(name)) {
        recipe.params[name] = value;
      }
    }
  }
  if (!taken.empty()) {
    auto own = recipe.params.find("part");
    recipe.params["part"] = own == recipe.params.end() ? taken : taken + "," + own->second;
  }
  return true;
}

// Reads a whole recipe table; names must be unique.
inline bool ParseRecipes(const std::string& text, std::vector<PictureRecipe>& recipes, std::string& error) {
  std::vector<std::pair<int, std::string>> entries;
  const bool read = ForEachRecipeLine(text, [&](int number, const std::string& lineText, size_t first) {
    if (first == 0) {
      entries.emplace_back(number, lineText);
    } else if (entries.empty()) {
      error = "line " + std::to_string(number) + ": a continuation line without an entry";
      return false;
    } else {
      entries.back().second += " " + lineText.substr(first);
    }
    return true;
  });
  if (!read) return false;
  for (const auto& [line, entry] : entries) {
    PictureRecipe recipe;
    std::string problem;
    if (!ParseRecipe(entry, line, recipe, problem)) {
      error = "line " + std::to_string(line) + ": " + problem;
      return false;
    }
    for (const PictureRecipe& earlier : recipes)
      if (earlier.name == recipe.name) {
        error = "line " + std::to_string(line) + ": " + recipe.name + " is made twice";
        return false;
      }
    if (recipe.Has("like") && !TakeLikeness(recipes, recipe, error)) {
      error = "line " + std::to_string(line) + ": " + error;
      return false;
    }
    recipes.push_back(std::move(recipe));
  }
  return true;
}

}  // namespace art
