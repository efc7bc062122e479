#!/usr/bin/env bash
# Sets up, builds and runs Tidefront on Debian.
#   ./build.sh play [args]   install what is missing, build the release, start the game
#   ./build.sh test          install what is missing, check the layers' includes, build the test, release and
#                            clang builds, replay the fuzz corpora, run every test
#   ./build.sh bench         build the release and run every benchmark program
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$root"

install_missing() {
  local missing=()
  while read -r package; do
    [[ -z "$package" || "$package" == \#* ]] && continue
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' || missing+=("$package")
  done < scripts/packages.txt
  ((${#missing[@]})) || return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  ((EUID == 0)) || sudo=(sudo)
  "${sudo[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

# Worktrees at different paths share compiler-cache hits.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
jobs="$(nproc)"

case "${1:-}" in
  play)
    shift
    install_missing
    cmake --preset release >/dev/null
    cmake --build --preset release -j "$jobs"
    cd build/release
    exec ./tidefront "$@"
    ;;
  test)
    install_missing
    # A forbidden include fails at once, before any build time is spent.
    scripts/check-layers.sh
    cmake --preset test >/dev/null
    cmake --build --preset test -j "$jobs"
    # The release build has its own optimiser warnings, and play must never meet one first.
    cmake --preset release >/dev/null
    cmake --build --preset release -j "$jobs"
    # Everything also compiles with clang, whose warnings differ from g++'s; only the g++ builds run.
    cmake --preset clang >/dev/null
    cmake --build --preset clang -j "$jobs"
    fuzz/run.sh
    # The tests run last, so their summary closes the output.
    ctest --preset test -j "$jobs"
    ;;
  bench)
    install_missing
    cmake --preset release >/dev/null
    cmake --build --preset release -j "$jobs"
    cd build/release
    # The benchmark programs lie in bench/; finding none is a failure, not an empty success.
    ran=0
    for program in bench/bench_*; do
      [[ -f "$program" && -x "$program" ]] || continue
      "$program"
      ran=$((ran + 1))
    done
    if ((ran == 0)); then
      echo "No benchmark program found in build/release/bench" >&2
      exit 1
    fi
    ;;
  *)
    echo "usage: $0 play [game arguments] | test | bench" >&2
    exit 2
    ;;
esac
