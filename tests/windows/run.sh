#!/usr/bin/env bash
# radlot.exe under Wine (its prefix kept in the build folder, BUILD/wine):
#  - the unit and screen tests, cross-built (radlot_tests.exe);
#  - the program in a Wine console driven by tmux: it starts, draws all rows,
#    saves them with J, starts again and shows the same rows;
#  - `radlot.exe export` gives byte for byte what the Linux build gives for
#    the same play1.pl1 (when a Linux build is named);
#  - the commands give the same status and words as the Linux build for what
#    each system could tell apart (a read-only play1.pl1, a folder named as a
#    file), when a Linux build is named;
#  - `radlot.exe week --fetch` and `correct --fetch` against the local server
#    of the operator's draw data (the Linux build's tests/httpserver.cpp):
#    the files saved as served, play1.pl1 and the messages as on Linux;
#  - the console's Ctrl-C event from outside (Wine turns SIGINT into it; a
#    closed window, a log-off and a shutdown reach the same handler) with
#    unsaved rows leaves them in play1.sav, which the next start offers, and
#    says so below the screen;
#  - a system error (a damaged play1.pl1, or J over a read-only one) leaves
#    its box on the screen when the program has ended;
#  - the release zip's README.txt names the version.
#   run.sh BUILD-WINDOWS [LINUX-RADLOT]   (RADLOT_WINDOWS_UNIT=0: the sessions only)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: run.sh BUILD-WINDOWS [LINUX-RADLOT]}" && pwd)
linux=${2:-}
export WINEPREFIX="$build/wine" WINEDEBUG=-all
# Wine's first start makes its prefix (some seconds); later starts reuse it.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "radlot: making Wine's prefix in $WINEPREFIX" >&2
  wineboot -i >/dev/null 2>&1 || true
fi

echo "== the release zip's README.txt"
zip=$(find "$build" -maxdepth 1 -name 'radlot-*-windows.zip' | head -n 1)
[ -n "$zip" ] || { echo "FAIL: no release zip in $build" >&2; exit 1; }
unpacked="$build/zip-check"
rm -rf "$unpacked" && mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$zip")
readme=$(find "$unpacked" -name README.txt | head -n 1)
version=$(basename "$zip" | sed 's/^radlot-\(.*\)-windows\.zip$/\1/')
if [ -z "$readme" ] || grep -q '@VERSION@' "$readme" ||
  [ "$(head -n 1 "$readme" | tr -d '\r')" != "radlot $version för Windows / for Windows" ]; then
  echo "FAIL: the zip's README.txt does not begin with its version $version: $(head -n 1 "$readme")" >&2
  exit 1
fi
rm -rf "$unpacked"

# The local server of the operator's draw data (the Linux build's, beside
# the Linux radlot) for the HTTP tests and the fetch below; ended at the end.
server_pid=
if [ -n "$linux" ] && [ -x "$(dirname "$linux")/radlot_test_server" ]; then
  server_root=$(mktemp -d)
  cp "$here/../data/operator/stryktipset-4969.json" "$server_root/draw_1_stryktipset_draws_4969"
  cp "$here/../data/operator/stryktipset-4969-result.json" "$server_root/draw_1_stryktipset_draws_4969_result"
  "$(dirname "$linux")/radlot_test_server" "$server_root" >"$server_root.port" &
  server_pid=$!
  trap 'kill "$server_pid" 2>/dev/null; rm -rf "$server_root" "$server_root.port"' EXIT
  for _ in $(seq 50); do [ -s "$server_root.port" ] && break; sleep 0.1; done
  read -r _ server_port _ refused_port <"$server_root.port"
  export RADLOT_TEST_SERVER="$server_port $refused_port $server_root"
  export NO_PROXY=127.0.0.1  # a proxy of the machine's is never asked for it
fi

if [ -x "$build/radlot_tests.exe" ] && [ "${RADLOT_WINDOWS_UNIT:-1}" = 1 ]; then
  echo "== the unit and screen tests under Wine"
  wine "$build/radlot_tests.exe" --gtest_brief=1
fi

echo "== radlot.exe in a Wine console under tmux"
exe="$build/radlot.exe"
# lib.sh runs its program as it is: here Wine with the program.
launcher="$build/radlot-wine"
printf '#!/bin/sh\nWINEPREFIX=%q WINEDEBUG=-all exec wine %q "$@"\n' "$WINEPREFIX" "$exe" >"$launcher"
chmod +x "$launcher"
RADLOT_E2E_TIMEOUT=${RADLOT_E2E_TIMEOUT:-60}
export RADLOT_E2E_TIMEOUT
# shellcheck source=../e2e/lib.sh
source "$here/../e2e/lib.sh" "$launcher"
run=$(run_dir)
SUMMARY="'1' = 7±0  'X' = 3±0  '2' = 3±0"

# F1 F2: every row drawn; the summaries are back when the draw is done.
draw_all_rows() {
  keys F1
  expect_at 3 2 "F1:Markör-match"
  keys F2
  expect_at 24 1 "$SUMMARY"
}
# The rows as the screen shows them (the grid's 13 lines of signs).
rows_shown() { screen_text | sed -n '5,7p;9,11p;13,15p;17,20p'; }
# What standard error said once the console was given back: below the last
# screen (below its frame's bottom line), never over it, and the recovery
# file's path with one kind of separator. The console breaks a long line
# where the window ends: its lines are read as one.
_said_line() { "${TMUX_CMD[@]}" capture-pane -p -t radlot 2>/dev/null | grep -n -F -- "$1" | tail -n 1 | cut -d: -f1; }
_said_below() {
  local frame said
  frame=$(screen_text | grep -n '└' | tail -n 1 | cut -d: -f1)
  said=$(_said_line "$1")
  [ -n "$frame" ] && [ -n "$said" ] && [ "$said" -gt "$frame" ]
}
said_below_the_screen() {
  eventually _said_below "$1" || fail "\"$1\" is not below the last screen"
  local said
  said=$(screen_text | sed -n "$(_said_line "$1"),\$p" | tr -d '\n')
  grep -qF '\run\play1.sav' <<<"$said" || fail "the recovery file is not named: $said"
  grep -q / <<<"$said" && fail "the path mixes separators: $said"
  return 0
}

step "start, draw all rows, save them with J"
start_radlot
expect_main_screen
draw_all_rows
drawn=$(rows_shown)
grep -qE '[1X2]' <<<"$drawn" || fail "no signs drawn"
keys F4 F2
expect_at 24 1 "Skall data sparas (J/N)?"
keys j
expect_exit_status 0
[ -s "$run/play1.pl1" ] || fail "no play1.pl1 after J"
stop_radlot

step "the next start shows the same rows"
KEEP_DIR=1 start_radlot
expect_at 24 1 "$SUMMARY"
_same_rows() { [ "$(rows_shown)" = "$drawn" ]; }
eventually _same_rows || fail "the rows differ after the new start"
keys F4 F2
expect_exit_status 0
stop_radlot

if [ -n "$linux" ]; then
  step "export: the same bytes as the Linux build"
  (cd "$run" && wine "$exe" export >"$WORK/export-windows.txt")
  (cd "$run" && "$linux" export >"$WORK/export-linux.txt")
  [ -s "$WORK/export-linux.txt" ] || fail "the Linux build exported nothing"
  cmp "$WORK/export-windows.txt" "$WORK/export-linux.txt" || fail "the exports differ"
  (cd "$run" && wine "$exe" export -o "$WORK/export-file.txt")
  cmp "$WORK/export-file.txt" "$WORK/export-linux.txt" || fail "the export to a file differs"

  step "the commands: the same status and words as the Linux build"
  for system in windows linux; do
    mkdir -p "$WORK/$system/folder"
    cp "$run/play1.pl1" "$WORK/$system/play1.pl1"
    chmod 0444 "$WORK/$system/play1.pl1"
  done
  # A read-only play1.pl1 is never replaced; a folder is named as one.
  for args in "draw --rows 20" "week folder" "odds folder" "export -o folder"; do
    # shellcheck disable=SC2086
    (cd "$WORK/windows" && { wine "$exe" $args >/dev/null 2>"$WORK/err-windows" && echo 0 || echo $?; } \
      >"$WORK/status-windows")
    # shellcheck disable=SC2086
    (cd "$WORK/linux" && { "$linux" $args >/dev/null 2>"$WORK/err-linux" && echo 0 || echo $?; } >"$WORK/status-linux")
    tr -d '\r' <"$WORK/err-windows" >"$WORK/said-windows"
    [ "$(cat "$WORK/status-windows")" = "$(cat "$WORK/status-linux")" ] ||
      fail "radlot $args: status $(cat "$WORK/status-windows") on Windows, $(cat "$WORK/status-linux") on Linux"
    cmp -s "$WORK/said-windows" "$WORK/err-linux" ||
      fail "radlot $args: Windows said \"$(cat "$WORK/said-windows")\", Linux \"$(cat "$WORK/err-linux")\""
    cmp -s "$WORK/windows/play1.pl1" "$run/play1.pl1" || fail "radlot $args changed the read-only play1.pl1"
  done
  chmod -R u+w "$WORK/windows" "$WORK/linux"
fi

if [ -n "$server_pid" ]; then
  step "week --fetch and correct --fetch: the same files and messages as the Linux build"
  api="http://127.0.0.1:$server_port/ok"
  for side in windows linux; do
    mkdir -p "$WORK/fetch-$side"
    if [ $side = windows ]; then prog=(wine "$exe"); else prog=("$linux"); fi
    (cd "$WORK/fetch-$side" && RADLOT_API=$api "${prog[@]}" week --fetch --draw 4969 >../week-$side.txt) ||
      fail "week --fetch failed on $side"
    (cd "$WORK/fetch-$side" && RADLOT_API=$api "${prog[@]}" correct --fetch >/dev/null 2>&1) || true
    # A draw the server does not have: one line, status 1, nothing changed.
    status=0
    (cd "$WORK/fetch-$side" && RADLOT_API=$api "${prog[@]}" week --fetch --draw 4970 2>../fault-$side.txt) || status=$?
    [ $status = 1 ] || fail "a missing draw gave status $status on $side"
    status=0
    (cd "$WORK/fetch-$side" && RADLOT_API=http://127.0.0.1:$refused_port/ok "${prog[@]}" week --fetch --draw 4969 \
      2>>../fault-$side.txt) || status=$?
    [ $status = 1 ] || fail "a refused connection gave status $status on $side"
  done
  cmp "$WORK/fetch-windows/stryktipset-4969.json" "$here/../data/operator/stryktipset-4969.json" ||
    fail "radlot.exe saved another draw file than the server sent"
  cmp "$WORK/fetch-windows/stryktipset-4969-result.json" "$here/../data/operator/stryktipset-4969-result.json" ||
    fail "radlot.exe saved another result file than the server sent"
  for f in play1.pl1 play1.week; do
    cmp "$WORK/fetch-windows/$f" "$WORK/fetch-linux/$f" || fail "$f differs from the Linux build's"
  done
  cmp "$WORK/week-windows.txt" "$WORK/week-linux.txt" || fail "week --fetch says other things than on Linux"
  cmp "$WORK/fault-windows.txt" "$WORK/fault-linux.txt" || fail "the failures are named otherwise than on Linux"
fi

step "the console's ending event with unsaved rows leaves play1.sav"
cp "$run/play1.pl1" "$WORK/saved"
KEEP_DIR=1 start_radlot
expect_at 24 1 "$SUMMARY"
draw_all_rows
pid=$(pgrep -n -f "^$exe\$") || fail "no running radlot.exe"
kill -INT "$pid"
_kept() { [ -s "$run/play1.sav" ] && [ -s "$WORK/status" ]; }
eventually _kept || fail "no play1.sav after the console's event"
said_below_the_screen "were not saved; it was kept in"
cmp -s "$run/play1.pl1" "$WORK/saved" || fail "play1.pl1 written without the user's word"
ls "$run" | grep -q tmp && fail "a temporary file was left: $(ls "$run")"
stop_radlot
KEEP_DIR=1 start_radlot
wait_for "finns i play1.sav. Ta det (J/N)?"
keys n
expect_at 24 1 "$SUMMARY"
keys F4 F2
expect_exit_status 0
stop_radlot

step "J over a read-only play1.pl1: the system-error box stays, the rows are kept in play1.sav"
rm -f "$run/play1.sav"
cp "$run/play1.pl1" "$WORK/saved"
chmod 0444 "$run/play1.pl1"
KEEP_DIR=1 start_radlot
expect_at 24 1 "$SUMMARY"
draw_all_rows
keys F4 F2
expect_at 24 1 "Skall data sparas (J/N)?"
keys j
expect_exit_status 1
wait_for "Systemfel nummer 12"
wait_for "Sparat i play1.sav"
said_below_the_screen "were not saved; it was kept in"
[ -s "$run/play1.sav" ] || fail "no play1.sav"
cmp -s "$run/play1.pl1" "$WORK/saved" || fail "the read-only play1.pl1 was changed"
stop_radlot
chmod u+w "$run/play1.pl1"

for damage in "a damaged file" "a folder"; do
  step "play1.pl1 is $damage: the system-error box stays on the screen, status 1"
  rm -rf "$run" && mkdir -p "$run"
  if [ "$damage" = "a folder" ]; then mkdir "$run/play1.pl1"; else printf abc >"$run/play1.pl1"; fi
  KEEP_DIR=1 start_radlot
  expect_exit_status 1
  expect_at 12 30 "VIKSUND-DATATJÄNSTER"
  expect_at 14 30 "Systemfel nummer 10"
  expect_cursor 25 1
  stop_radlot
done
echo "radlot.exe: the Wine console sessions passed"
