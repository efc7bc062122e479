#!/usr/bin/env bash
# Builds the fuzz targets with clang and replays each over its seed corpus for a fixed number of runs.
#   fuzz/run.sh [runs]   (default 4000 runs a target; a crash, leak or time-out fails the script)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-4000}"
build="$root/build/fuzz"

cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build"

# The longest input a target is given; the Ogg seeds carry several kilobytes of codebooks.
declare -A max_len=([ogg]=8192 [schema]=65536 [stream]=16384 [language]=65536 [settings]=8192)
# Loading a module song costs the library milliseconds, so its replay is shorter.
declare -A runs_of=([module]=$((runs / 4)))

# New inputs go to a scratch folder first so the corpus in the repository stays as committed.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
# Crashing and slow inputs are kept in the build folder, never in the checkout.
artifacts="$build/artifacts"
mkdir -p "$artifacts"
for name in pack bmp tga jpeg archive unifont wav ogg mp3 module zip store keytext \
            settings controls language schema stream notice; do
  mkdir -p "$scratch/$name"
  echo "fuzz_$name: ${runs_of[$name]:-$runs} runs over fuzz/corpus/$name"
  "$build/fuzz_$name" -runs="${runs_of[$name]:-$runs}" -seed=1 -max_len="${max_len[$name]:-4096}" -timeout=20 -rss_limit_mb=2048 -artifact_prefix="$artifacts/" \
    -print_final_stats=0 "$scratch/$name" "$root/fuzz/corpus/$name" 2>"$scratch/$name.log" \
    || { tail -n 60 "$scratch/$name.log"; echo "fuzz_$name FAILED" >&2; exit 1; }
done
echo "fuzz targets passed"
