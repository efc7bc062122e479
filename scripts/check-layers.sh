#!/usr/bin/env bash
# Fails when a source file includes a layer its folder may not use, or an outside library's header that belongs
# to another folder. Tests, benchmarks and fuzz targets may include anything and are not checked.
#   scripts/check-layers.sh [root]   (default: the repository this script is in)
#
# A folder may include itself and the folders on its row, nothing else (the libraries in engine/CMakeLists.txt and
# game/CMakeLists.txt link along the same table):
#   engine/core        nothing of ours
#   engine/os          core
#   engine/graphics    core, os
#   engine/text        core, graphics, os
#   engine/files       core, os, graphics
#   engine/sound       core, os, files
#   engine/platform    core, os, graphics, text, files
#   engine/gui         core, graphics, text
#   game/services      the engine
#   game/world         services, the engine
#   game/terrain       world, services, the engine
#   game/view          world, terrain, services, the engine
#   game/interface, game/ai, game/campaign   world, terrain, view, services, the engine (never each other)
#   game/frontend      services, the engine
#   game/shell         all of the above
#   tools/<program>    the engine, and tools/common (headers the tools share)
#   tellwick           core, os
# An include in angle brackets of a path in the tree (<engine/...>, <game/...>, <tools/...>) is checked like a quoted one.
# The world is deterministic: game/world may not include anything that reads time, though its row allows the
# folder: engine/platform's Stopwatch.h and Profiler.h, engine/os/Clock.h, game/services/WallClock.h, nor the
# standard <chrono>, <ctime> and <time.h>.
# Outside headers: SDL, curl, sockets and the other POSIX headers, and the audio decoders only in engine/os; libjpeg
# only in engine/graphics; minizip only in engine/files; TinyXML only in game/ and tellwick; FreeType only in tools/;
# FLTK (<FL/...>) only in tellwick.
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$root"

folders=()
for folder in engine game tools tellwick; do
  [[ -d "$folder" ]] && folders+=("$folder")
done
((${#folders[@]})) || exit 0
files=()
while IFS= read -r -d '' file; do files+=("$file"); done < <(
  find "${folders[@]}" -type f \( -name '*.cpp' -o -name '*.cc' -o -name '*.h' -o -name '*.hpp' -o -name '*.inl' \) \
    -print0 | sort -z)
((${#files[@]})) || exit 0

program='
# The layer a path lies in ("" when it lies in none).
function layer_of(path,   count, part, layer) {
  count = split(path, part, "/")
  if (count >= 2 && part[1] == "tellwick") return "tellwick"
  if (count < 3) return ""
  if (part[1] == "tools") return "tools/" part[2]
  if (part[1] != "engine" && part[1] != "game") return ""
  layer = part[1] "/" part[2]
  return (layer in allow) ? layer : ""
}

# Resolves "." and ".." in a relative path.
function normalise(path,   count, part, kept, i, out) {
  count = split(path, part, "/")
  kept = 0
  for (i = 1; i <= count; ++i) {
    if (part[i] == "" || part[i] == ".") continue
    if (part[i] == ".." && kept > 0) { --kept; continue }
    stack[++kept] = part[i]
  }
  out = ""
  for (i = 1; i <= kept; ++i) out = out (i > 1 ? "/" : "") stack[i]
  return out
}

function may_use(own, target) {
  if (own == target) return 1
  if (own ~ /^tools\//) return target ~ /^engine\// || target == "tools/common"
  return index(" " allow[own] " ", " " target " ") > 0
}

function exists(path,   line, status) {
  status = (getline line < path)
  close(path)
  return status >= 0
}

function fail(message) {
  printf "%s:%d: %s\n", FILENAME, FNR, message
  ++failures
}

# The folder whose files alone may include an outside header, or "" when anyone may.
function owner_of_outside(name) {
  if (name ~ /^SDL/ || name ~ /^curl\// || name ~ /^(vorbis|ogg|libopenmpt)\// || name ~ /^(mpg123|out123)\.h$/)
    return "engine/os"
  if (name ~ /^sys\// || name ~ /^(netinet|arpa|net)\// ||
      name ~ /^(unistd|fcntl|netdb|poll|dirent|dlfcn|spawn|pthread|pwd|termios|ifaddrs)\.h$/)
    return "engine/os"
  if (name ~ /^(jpeglib|jerror|jconfig|jmorecfg)\.h$/) return "engine/graphics"
  if (name ~ /^minizip\// || name ~ /^(unzip|zip|ioapi|mztools)\.h$/) return "engine/files"
  if (name ~ /^tinyxml\.h$/) return "game/"
  if (name ~ /^ft2build\.h$/ || name ~ /^freetype\//) return "tools/"
  if (name ~ /^FL\//) return "tellwick"
  return ""
}

function check_outside(name,   owner) {
  if (own in clockless && name ~ /^(chrono|ctime|time\.h)$/) { fail("<" name ">: " own " reads no clock"); return }
  owner = owner_of_outside(name)
  # Tellwick reads the settings file of the game as the game does, with TinyXML.
  if (own == "tellwick" && name ~ /^tinyxml\.h$/) return
  if (owner == "" || own == owner || (owner ~ /\/$/ && index(own, owner) == 1)) return
  fail("<" name "> is for " owner " alone, not " own)
}

# Checks an include of a path inside the tree (shown as written) against the layer table.
function check_layer(shown, path,   target) {
  target = layer_of(path)
  if (target == "") fail(shown " lies in no layer " own " may use")
  else if (!may_use(own, target)) fail(shown ": " own " may not use " target)
  else if (own in clockless && index(" " clockless[own] " ", " " path " ") > 0) fail(shown ": " own " reads no clock")
}

BEGIN {
  engine = "engine/core engine/os engine/graphics engine/text engine/files engine/sound engine/platform engine/gui"
  allow["engine/core"] = ""
  allow["engine/os"] = "engine/core"
  allow["engine/graphics"] = "engine/core engine/os"
  allow["engine/text"] = "engine/core engine/graphics engine/os"
  allow["engine/files"] = "engine/core engine/os engine/graphics"
  allow["engine/sound"] = "engine/core engine/os engine/files"
  allow["engine/platform"] = "engine/core engine/os engine/graphics engine/text engine/files"
  allow["engine/gui"] = "engine/core engine/graphics engine/text"
  allow["game/services"] = engine
  allow["game/world"] = engine " game/services"
  allow["game/terrain"] = allow["game/world"] " game/world"
  allow["game/view"] = allow["game/terrain"] " game/terrain"
  allow["game/interface"] = allow["game/view"] " game/view"
  allow["game/ai"] = allow["game/interface"]
  allow["game/campaign"] = allow["game/interface"]
  allow["game/frontend"] = engine " game/services"
  allow["game/shell"] = allow["game/interface"] " game/interface game/ai game/campaign game/frontend"
  allow["tellwick"] = "engine/core engine/os"
  # Headers a folder may not include although its row allows their folder: what reads or measures time.
  clockless["game/world"] = "engine/platform/Stopwatch.h engine/platform/Profiler.h engine/os/Clock.h " \
                            "game/services/WallClock.h"
  # Paths inside the tree start with one of these folders; any other quoted name is relative to its includer.
  top["engine"] = top["game"] = top["tools"] = top["tellwick"] = top["tests"] = top["bench"] = top["fuzz"] = 1
  failures = 0
}

FNR == 1 {
  own = layer_of(FILENAME)
  if (own == "") fail("lies in no layer; add its folder to the layer table")
  folder = FILENAME
  sub(/\/[^\/]*$/, "", folder)
}

own == "" { next }

# The compiler finds <engine/...>, <game/...>, <tools/...> in the tree as well: they are ours, not outside headers.
/^[ \t]*#[ \t]*include[ \t]*</ {
  name = $0
  sub(/^[^<]*</, "", name)
  sub(/>.*$/, "", name)
  first = name
  sub(/\/.*$/, "", first)
  if (index(name, "/") > 0 && (first in top)) check_layer("<" name ">", normalise(name))
  else check_outside(name)
  next
}

/^[ \t]*#[ \t]*include[ \t]*"/ {
  name = $0
  sub(/^[^"]*"/, "", name)
  sub(/".*$/, "", name)
  first = name
  sub(/\/.*$/, "", first)
  if (index(name, "/") > 0 && (first in top)) {
    path = normalise(name)
  } else {
    path = normalise(folder "/" name)
    # A quoted name that is no file beside its includer, nor climbs to one, is an outside header.
    if (name !~ /^\.\.?\// && !exists(path)) { check_outside(name); next }
  }
  check_layer("\"" name "\"", path)
}

END {
  if (failures > 0) {
    printf "%d layer fault(s); the table is atop scripts/check-layers.sh\n", failures
    exit 1
  }
}
'
awk "$program" "${files[@]}"
