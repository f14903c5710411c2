#!/usr/bin/env bash
# One real user session through every menu, in a real terminal: a new row
# count, sign counts, tolerances and one match's odds, a draw, paging, the
# correction of the own rows and of an R-system, printing to a printer file
# and to radlot.res, the help, quitting with save, and a new start that finds
# the system again.
#
#   user_session.sh /path/to/radlot     (the build's or an installed one)
set -euo pipefail
source "$(dirname "$0")/lib.sh"

PRINTER_OUT="$WORK/printer.out"
RUN_ENV="RADLOT_PRINTER=$(printf %q "$PRINTER_OUT")"

step "start in a fresh directory"
start_radlot xterm-256color
wait_for "STRYKTIPSET"
expect_at 24 1 "'1' = 7±0  'X' = 3±0  '2' = 3±0"

step "F3 F1: 24 rows"
keys F3
expect_at 3 42 "F1:Antal rader"
keys F1
expect_at 24 1 "Ange antal rader (2-1008):"
type_text "24"; keys Enter
expect_at 24 40 "'1' = 53.8%"

step "F2 F1: expected sign counts 6, 3.5 and 3.5"
keys F2 F1
expect_at 24 1 "Ange antal '1:or' (0-13):"
type_text "6"; keys Enter
expect_at 24 1 "Ange antal 'X' (0-13):"
type_text "3.5"; keys Enter
expect_at 24 1 "Ange antal '2:or' (0-13):"
type_text "3.5"; keys Enter
expect_at 24 1 "'1' = 6±0  'X' = 3.5±1  '2' = 3.5±1"
expect_at 24 40 "'1' = 46.2% 'X' = 26.9% '2' = 26.9%"

step "F2 F3: tolerances 1, 1 and 2"
keys F2 F3
expect_at 24 1 "Ange toleransen för '1:a' (0-9):"
type_text "1"; keys Enter
expect_at 24 1 "Ange toleransen för 'X' (1-9):"
type_text "1"; keys Enter
type_text "2"; keys Enter
expect_at 24 1 "'1' = 6±1  'X' = 3.5±1  '2' = 3.5±2"

step "F2 F2: odds of match 2 by hand, 50 % and 30 %"
keys Down F2 F2
expect_at 24 1 "Ange sannolikhet för '1:a' (0-100):"
type_text "50"; keys Enter
expect_at 24 1 "Ange sannolikhet för 'X' (0-50):"
type_text "30"; keys Enter
expect_at 24 40 "'1' = 50.0% 'X' = 30.0% '2' = 20.0%"
keys Up
expect_at 24 40 "'1' = 46.2% 'X' = 26.9% '2' = 26.9%"

step "F1 F2: draw all rows"
keys F1 F2
wait_for "Dragningar = "
expect_at 5 6 "│"
page1=$(screen_text | sed -n '4,21p')
grep -qE '[1X2]' <<<"$page1" || fail "no signs drawn on page 1"

step "PgDn shows page 2, PgUp page 1 again"
keys NPage
expect_at 3 78 "2"
keys PPage
expect_at 3 78 "1"

step "F3 F2 E: correct the own rows"
keys F3 F2
expect_at 24 1 "Rätta eget system eller R-system (E/R)?"
keys e
expect_at 5 40 "Antal rätt:"
expect_at 7 40 "Antal rader:"
expect_at 9 40 "Genomsnittsodds: "
expect_at 5 7 " X "
keys 1
expect_at 5 7 "1  "
keys F1
expect_at 12 21 "Radnummer:"
expect_at 14 21 "Antal rätt:"
keys Escape
expect_at 24 1 "Flytta markören"
keys Escape
expect_at 3 78 "1"

step "F3 F2 R: correct an R-11 system"
keys F3 F2 r
expect_at 24 1 "Ange R-system (7-11):"
type_text "11"; keys Enter
expect_at 3 12 "R-11"
keys Right
for _ in $(seq 11); do keys 6 Down; done
keys 1 Down 2
expect_at 20 13 "  2"
expect_at 5 13 "1X2"
expect_at 5 40 "Antal rätt:"
expect_at 7 40 "Antal rader:"
keys F1
expect_at 12 21 "Radnummer:"
keys Escape Escape
expect_at 3 78 "1"

step "F4 F3 D: print the coupons to the printer file"
keys F4 F3
expect_at 24 1 "Namn:"
type_text "Åsa Öberg"; keys Enter
expect_at 24 1 "Adress:"
type_text "Storgatan 1"; keys Enter
type_text "123 45"; keys Enter
expect_at 24 1 "Ortnamn:"
type_text "Växjö"; keys Enter
expect_at 24 1 "Deltager i Joker (J/N):"
type_text "J"; keys Enter
expect_at 24 1 "Utskrift på datakuponger eller på fil? (D/F):"
keys d
expect_at 24 1 "Vilken kupong skall utskrift starta med (1-2):"
type_text "1"; keys Enter
expect_at 24 1 "Efter hur mång kuponger skall uppehåll göras (1-2):"
type_text "1"; keys Enter
wait_for "Kontrollera att utskriften är korrekt"
keys Space
wait_for "Kontrollera att utskriften är korrekt"
keys Space
expect_at 24 40 "'1' = 46.2%"
[ -s "$PRINTER_OUT" ] || fail "nothing reached the printer file"
# Two coupons, each starting with ESC @; the name as code page 437 bytes.
[ "$(grep -c $'\x1b@' "$PRINTER_OUT")" -ge 1 ] || fail "no printer initialisation"
LC_ALL=C grep -q $' \x8fsa \x99berg' "$PRINTER_OUT" || fail "the name is not in code page 437"
LC_ALL=C grep -q $'12345\x1b \x07V\x84xj\x94' "$PRINTER_OUT" || fail "postcode and town not as typed"

step "F4 F3 F: the coupons into radlot.res"
print_with_details_kept f
expect_at 24 40 "'1' = 46.2%"
res="$(run_dir)/radlot.res"
[ -s "$res" ] || fail "radlot.res was not written"
first=$(head -n 1 "$res")
[ "${#first}" -eq 37 ] || fail "first line of radlot.res: expected 36 characters and CR, got ${#first}"
[ "$(grep -c $'\r$' "$res")" -eq "$(wc -l <"$res")" ] || fail "radlot.res lines do not end in CR LF"

step "F4 F1: the help, two pages"
keys F4 F1
expect_at 2 63 "1"
keys NPage
expect_at 2 63 "2"
keys Escape
expect_at 24 1 "'1' = 6±1"

step "F4 F2: quit, save with J"
keys F4 F2
expect_at 24 1 "Skall data sparas (J/N)?"
# ESC and a letter sent at once are one Alt key: the J comes on its own.
keys x Escape
sleep 0.2
keys j
expect_exit_status 0
expect_at 14 27 "Glöm inte att göra backup."
size=$(stat -c %s "$(run_dir)/play1.pl1")
[ "$size" -eq $((172 + 24 * 26)) ] || fail "play1.pl1 has $size bytes, expected $((172 + 24 * 26))"

step "start again: the system is back"
KEEP_DIR=1 start_radlot xterm-256color
wait_for "STRYKTIPSET"
expect_at 24 1 "'1' = 6±1  'X' = 3.5±1  '2' = 3.5±2"
again=$(screen_text | sed -n '4,21p')
[ "$again" = "$page1" ] || fail "page 1 differs after the restart"
keys F4 F2
expect_exit_status 0
expect_at 13 33 "RADLOT Ver 1.0"
stop_radlot

echo "PASS: user session"
