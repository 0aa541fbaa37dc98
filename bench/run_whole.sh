#!/usr/bin/env bash
# Whole-run figures of a generated deck through the command-line program:
# wall time (median of RUNS runs, default 3), peak RSS (/usr/bin/time -v) and, unless
# NO_INSTRUCTIONS=1, the instructions executed (valgrind --tool=callgrind;
# perf counters are used instead when PERF=1 and the kernel offers them).
#
#   bench/run_whole.sh BUILD_DIR KIND N [OUTDIR]     KIND 3d or 2d
#   e.g. bench/run_whole.sh build 3d 64
#        NO_INSTRUCTIONS=1 bench/run_whole.sh build 3d 2000
#
# KESTRA_LIB=DIR takes libkestra.so from DIR instead of BUILD_DIR (to time a
# saved copy of an older build).
set -euo pipefail
BUILD=$(cd "$1" && pwd); KIND=$2; N=$3
OUT=${4:-$(mktemp -d /tmp/kestra-whole-XXXXXX)}
mkdir -p "$OUT"
K="$BUILD/kestra"
export LD_LIBRARY_PATH="${KESTRA_LIB:-$BUILD}${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
DECK="$OUT/deck_${KIND}_${N}.dat"
"$BUILD/kestra_whole_bench" --write-deck "$KIND" "$N" "$DECK"

walls=()
rss=0
RUNS=${RUNS:-3}
for i in $(seq 1 "$RUNS"); do
  rm -rf "$OUT/run$i"
  /usr/bin/time -v -o "$OUT/time$i.txt" "$K" run "$DECK" --out "$OUT/run$i" --no-plots >"$OUT/stdout$i.txt" 2>&1
  w=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$OUT/time$i.txt" | awk -F: '{ if (NF==3) print $1*3600+$2*60+$3; else print $1*60+$2 }')
  r=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$OUT/time$i.txt")
  u=$(awk -F': ' '/User time/ {print $2}' "$OUT/time$i.txt")
  echo "run $i: wall ${w} s, user ${u} s, peak RSS ${r} KB"
  walls+=("$w")
  [ "$r" -gt "$rss" ] && rss=$r
done
median=$(printf '%s\n' "${walls[@]}" | sort -g | sed -n "$(( (RUNS + 1) / 2 ))p")
echo "deck $KIND $N: wall median ${median} s, peak RSS ${rss} KB, output $(du -sh "$OUT/run1" | cut -f1)"

if [ "${NO_INSTRUCTIONS:-0}" != 1 ]; then
  rm -rf "$OUT/vg"
  if [ "${PERF:-0}" = 1 ]; then
    perf stat -x, -e instructions -o "$OUT/perf.txt" "$K" run "$DECK" --out "$OUT/vg" --no-plots >/dev/null 2>&1
    echo "deck $KIND $N: instructions $(awk -F, '/instructions/ {print $1}' "$OUT/perf.txt")"
  else
    valgrind --tool=callgrind --callgrind-out-file="$OUT/callgrind.out" "$K" run "$DECK" --out "$OUT/vg" --no-plots \
      >/dev/null 2>"$OUT/callgrind.log"
    echo "deck $KIND $N: instructions $(awk '/Collected/ {print $4}' "$OUT/callgrind.log")"
  fi
fi
