#!/usr/bin/env bash
# Times trevisk-cli and the peers on the same tasks, alternating them, and prints the median wall
# time and peak memory of each with the ratio peer / ours.
#   bench/cli_vs_peers.sh [WORKLOADS] [RUNS]
# WORKLOADS is made with ../shared/bench/make_workloads.py when missing. The peers (R's ape) are
# taken when installed (Debian: r-cran-ape) and skipped otherwise.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
peers=${PEERS:-$top/../shared/bench}
W=${1:-/tmp/trevisk-workloads}
runs=${2:-3}
cli=$top/build/app/trevisk-cli
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

[ -x "$cli" ] || { cmake -S "$top" -B "$top/build" -G Ninja >/dev/null; cmake --build "$top/build" --target trevisk-cli >/dev/null; }
[ -f "$W/yule100x16384.nex" ] || python3 "$peers/make_workloads.py" "$W" >/dev/null

# median of "seconds kib" lines
median() { sort -n | awk '{a[NR]=$0} END {print a[int((NR+1)/2)]}'; }
measure() {  # name command...
  local name=$1; shift
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f "%M" -o "$out/t" "$@" >/dev/null 2>"$out/err" || { echo "$name failed:" >&2; cat "$out/err" >&2; return 1; }
  end=$(date +%s%N)
  echo "$(echo "($end - $start) / 1000000000" | bc -l) $(cat "$out/t")" >>"$out/$name"
}

declare -A tasks=(
  [read_ours]="$cli -e 'open $W/yule100x16384.nex'"
  [read_ape]="Rscript $peers/peer_ape_read.R $W/yule100x16384.nex"
  [random_ours]="$cli -e 'generate random trees=10000 leaves=100 seed=1'"
  [random_ape]="Rscript $peers/peer_ape_random.R 10000 100"
  [save_ours]="$cli -e 'open $W/yule100x16384.nex; save $out/saved.nex'"
  [export_nexus]="$cli -e 'open $W/yule100x16384.nex; export $out/e.nex format=nexus'"
  [export_trees]="$cli -e 'open $W/yule100x16384.nex; export $out/e2.nex format=trees'"
  [export_hennig86]="$cli -e 'open $W/yule100x16384.nex; export $out/e.tre format=hennig86'"
  [export_phylip]="$cli -e 'open $W/yule100x16384.nex; export $out/e.phy format=phylip'"
  [export_freqpars]="$cli -e 'open $W/yule100x16384.nex; export $out/e.fp format=freqpars'"
  [scan_wc]="wc -l $W/yule100x16384.nex"
)
order=(read_ours read_ape random_ours random_ape save_ours export_nexus export_trees export_hennig86 export_phylip export_freqpars scan_wc)
have_r=0
command -v Rscript >/dev/null && Rscript -e 'suppressPackageStartupMessages(library(ape))' 2>/dev/null && have_r=1

for ((r = 0; r < runs; r++)); do
  for t in "${order[@]}"; do
    [[ $t == *_ape && $have_r == 0 ]] && continue
    eval "measure $t ${tasks[$t]}"
  done
done

printf '%-16s %10s %10s\n' task "wall s" "peak MiB"
for t in "${order[@]}"; do
  [ -f "$out/$t" ] || continue
  read -r s k < <(median <"$out/$t")
  printf '%-16s %10.3f %10.1f\n' "$t" "$s" "$(echo "$k / 1024" | bc -l)"
  echo "$s $k" >"$out/$t.median"
done
ratio() { [ -f "$out/$2.median" ] && [ -f "$out/$1.median" ] || return 0
  read -r a am <"$out/$1.median"; read -r b bm <"$out/$2.median"
  printf '%s: ape / ours = %.1f x time, %.1f x memory\n' "$3" "$(echo "$b / $a" | bc -l)" "$(echo "$bm / $am" | bc -l)"; }
ratio read_ours read_ape "read 16384 trees"
ratio random_ours random_ape "10000 random trees"
# Saving and exporting run after opening the file: their own time is the difference.
read -r base _ <"$out/read_ours.median"
for t in save_ours export_nexus export_trees export_hennig86 export_phylip export_freqpars; do
  read -r s _ <"$out/$t.median"
  printf '%s alone: %.3f s (reading: %.3f s)\n' "$t" "$(echo "$s - $base" | bc -l)" "$base"
done
size=$(stat -c %s "$W/yule100x16384.nex")
printf 'reading throughput: %.0f MB/s (wc -l: %.0f MB/s)\n' "$(echo "$size / $base / 1000000" | bc -l)" \
  "$(echo "$size / $(cut -d' ' -f1 "$out/scan_wc.median") / 1000000" | bc -l)"
