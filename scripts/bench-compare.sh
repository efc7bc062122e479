#!/usr/bin/env bash
# Runs benchmark programs in turn, several rounds, pinned to one processor, and prints each headline figure
# (the "<name>: <value> <unit>" lines) as its lowest and highest value per program, so an old and a new build can
# be compared on a machine whose speed drifts.
#   scripts/bench-compare.sh [-c CORE] [-n ROUNDS] [-f FILTER] PROGRAM...
# CORE defaults to 2, ROUNDS to 5; FILTER goes to --benchmark_filter. Alternating the programs each round spreads
# the machine's drift over all of them; judge times by their lowest value.
set -euo pipefail
core=2
rounds=5
filter=""
while getopts "c:n:f:" option; do
  case "$option" in
    c) core="$OPTARG" ;;
    n) rounds="$OPTARG" ;;
    f) filter="$OPTARG" ;;
    *) sed -n '2,8p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if (($# == 0)); then
  sed -n '2,8p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
figures="$(mktemp)"
trap 'rm -f "$figures"' EXIT
for ((round = 0; round < rounds; ++round)); do
  for program in "$@"; do
    args=()
    [[ -n "$filter" ]] && args+=("--benchmark_filter=$filter")
    taskset -c "$core" "$program" "${args[@]}" 2>/dev/null |
      sed 's/\x1b\[[0-9;]*m//g' |
      awk -v program="$program" '/^[^:]+: -?[0-9.]+ [^ ]+$/ { n = split($0, part, ": "); print program "\t" part[1] "\t" part[2] }' \
        >>"$figures"
  done
done
awk -F'\t' '
  {
    split($3, valueUnit, " ")
    key = $1 "\t" $2
    if (!(key in low)) { order[++count] = key; low[key] = high[key] = valueUnit[1]; unit[key] = valueUnit[2] }
    if (valueUnit[1] + 0 < low[key] + 0) low[key] = valueUnit[1]
    if (valueUnit[1] + 0 > high[key] + 0) high[key] = valueUnit[1]
  }
  END {
    for (i = 1; i <= count; ++i) {
      split(order[i], name, "\t")
      printf "%s  %s: %s .. %s %s\n", name[1], name[2], low[order[i]], high[order[i]], unit[order[i]]
    }
  }' "$figures"
