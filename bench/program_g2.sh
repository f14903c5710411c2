#!/usr/bin/env bash
# Times the rare-row worst case in the real program, in a real terminal under
# tmux: 1008 rows, odds 5/90/5 % on every match, targets 13/0/0, tolerances 0,
# 25000 tries. For each instruction-set cap (RADLOT_SIMD) it draws all rows
# three times and prints the quickest, from the key F2 to the last byte the
# program writes to the terminal for the run (the terminal's output is
# time-stamped as it arrives, so nothing polls the screen while it runs).
# Usage: bench/program_g2.sh path/to/radlot [cap ...]   (default: none avx2 sse2)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../tests/e2e/lib.sh
source "$root/tests/e2e/lib.sh"
shift
caps=("$@")
[ ${#caps[@]} -gt 0 ] || caps=(none avx2 sse2)

odds="$WORK/g2.csv"
for _ in $(seq 13); do echo "5;90;5"; done >"$odds"

now_ms() { date +%s%3N; }
# Writes the time in milliseconds at which each piece of output arrived.
cat >"$WORK/stamp.py" <<'PY'
import os, sys, time
out = open(sys.argv[1], "w", buffering=1)
while True:
    data = os.read(0, 65536)
    if not data:
        break
    out.write("%d\n" % (time.time() * 1000))
PY

for cap in "${caps[@]}"; do
    best=""
    for run in 1 2 3; do
        rm -rf "$WORK/run"; mkdir -p "$WORK/run"
        (cd "$WORK/run" && "$BIN" odds "$odds" >/dev/null)
        env=""
        [ "$cap" = none ] || env="RADLOT_SIMD=$cap"
        KEEP_DIR=1 RUN_ENV="$env" start_radlot xterm-256color
        wait_for "STRYKTIPSET"
        keys F3 F1; wait_for "Ange antal rader"; type_text "1008"; keys Enter
        keys F2 F1; wait_for "Ange antal '1:or'"; type_text "13"; keys Enter
        wait_for "Ange antal 'X'"; type_text "0"; keys Enter
        wait_for "Ange antal '2:or'"; type_text "0"; keys Enter
        keys F2 F3; wait_for "Ange toleransen för '1:a'"; type_text "0"; keys Enter
        wait_for "Ange toleransen för 'X'"; type_text "0"; keys Enter
        wait_for "Ange toleransen för '2:a'"; type_text "0"; keys Enter
        sleep 0.3
        keys F1
        wait_for "F2:Alla rader"
        : >"$WORK/stamps"
        "${TMUX_CMD[@]}" pipe-pane -o -t radlot "python3 -u $WORK/stamp.py $WORK/stamps"
        sleep 0.3
        start=$(now_ms)
        keys F2
        # The run is over when the terminal has had nothing new for a second.
        last=0
        while :; do
            sleep 1
            n=$(wc -l <"$WORK/stamps")
            [ "$n" -gt 0 ] && [ "$n" = "$last" ] && break
            last=$n
        done
        "${TMUX_CMD[@]}" pipe-pane -t radlot
        took=$(($(tail -n 1 "$WORK/stamps") - start))
        draws=$(screen_text | grep -o 'Dragningar = [0-9]*' || true)
        stop_radlot
        if [ -z "$best" ] || [ "$took" -lt "$best" ]; then best=$took; fi
    done
    echo "cap $cap: $best ms ($draws)"
done
