#!/bin/bash
# Whole-process times and peak memory of two builds of the command, side by side, on the
# crossing cases of make_selection and the generated mixture, each run on a fresh copy of the
# file (the command writes its answer over it). Prints one line per case: the best of RUNS runs
# of each, and whether both answers are the same bytes.
#   bench/compare_cases.sh BEFORE_EXE AFTER_EXE MAKE_SELECTION [RUNS] [CPUS]
# CPUS, when given, pins both to those cores (taskset -c CPUS).
set -euo pipefail
before=$1 after=$2 make=$3 runs=${4:-3} cpus=${5:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pin=()
[[ -n $cpus ]] && pin=(taskset -c "$cpus")

cases=$("$make" --cases | awk '{print $1}')
"$make" --entities 1000000 --points 0 "$work/mixture-0.txt"
"$make" --entities 1000000 --points 99 "$work/mixture-99.txt"
"$make" --entities 1000000 --points 99 --points-on-curves "$work/mixture-99-curves.txt"
for c in $cases; do "$make" --case "$c" "$work/$c.txt"; done

# One run: prints "seconds peak-kB"; the answer stays in $dir/JWC_TEMP.TXT.
run() {
  local exe=$1 input=$2 dir=$3
  mkdir -p "$dir"
  # Renamed into place: an executable that has just ended can still be busy for writing.
  cp "$exe" "$dir/tomarigi.new"
  mv -f "$dir/tomarigi.new" "$dir/tomarigi"
  cp "$input" "$dir/JWC_TEMP.TXT"
  local start end
  start=$(date +%s.%N)
  "${pin[@]}" /usr/bin/time -f '%M' -o "$dir/peak" "$dir/tomarigi" >/dev/null 2>&1
  end=$(date +%s.%N)
  echo "$(echo "$end - $start" | bc) $(cat "$dir/peak")"
}

best() {  # best time and largest peak of RUNS runs
  local exe=$1 input=$2 dir=$3 t m bt=999999 bm=0
  for ((r = 0; r < runs; r++)); do
    read -r t m < <(run "$exe" "$input" "$dir")
    bt=$(echo "if ($t < $bt) $t else $bt" | bc)
    ((m > bm)) && bm=$m
  done
  echo "$bt $bm"
}

printf '%-22s %9s %10s %9s %10s %9s  %s\n' case MB before_s before_MB after_s after_MB same
for c in mixture-0 mixture-99 mixture-99-curves $cases; do
  input="$work/$c.txt"
  size=$(stat -c %s "$input")
  read -r tb mb < <(best "$before" "$input" "$work/b")
  read -r ta ma < <(best "$after" "$input" "$work/a")
  same=no
  cmp -s "$work/b/JWC_TEMP.TXT" "$work/a/JWC_TEMP.TXT" && same=yes
  printf '%-22s %9.2f %10.3f %9.1f %10.3f %9.1f  %s\n' "$c" "$(echo "$size / 1000000" | bc -l)" \
    "$tb" "$(echo "$mb / 1024" | bc -l)" "$ta" "$(echo "$ma / 1024" | bc -l)" "$same"
done
