#!/usr/bin/env bash
# Drives the window build of vantorel in a virtual X server: what its window shows
# (compared pixel for pixel with the headless screenshots of the same moments), keys
# typed into the window, the simulation loop staying responsive, the exit statuses,
# and the refusal to start without a display.
#
# Debian packages: xvfb xdotool x11-apps netpbm
#
# Usage: tests/window/run_window_check.sh BUILD_DIR/vantorel
set -euo pipefail

fail() {
    echo "window check: FAIL: $*" >&2
    exit 1
}
note() { echo "window check: $*"; }

[[ $# -eq 1 ]] || { echo "usage: $0 BUILD_DIR/vantorel" >&2; exit 2; }
bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
[[ -x $bin ]] || fail "$1 is not an executable"

for tool in Xvfb xdotool xwd xwdtopnm pnmcut pamdepth pamenlarge pngtopnm pnmtopng timeout; do
    command -v "$tool" >/dev/null || fail "$tool not found (install: xvfb xdotool x11-apps netpbm)"
done

work=$(mktemp -d -t vantorel-window.XXXXXX)
xvfb_pid=""
app_pid=""
cleanup() {
    local status=$?
    if [[ -n $app_pid ]] && kill -0 "$app_pid" 2>/dev/null; then kill -KILL "$app_pid" 2>/dev/null || true; fi
    if [[ -n $xvfb_pid ]] && kill -0 "$xvfb_pid" 2>/dev/null; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    if [[ $status -eq 0 ]]; then
        rm -rf "$work"
    else
        echo "window check: files of the failed run kept in $work" >&2
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# --- Without a display the program refuses in one line that points to --headless.
set +e
env -u DISPLAY -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY timeout 20 "$bin" >"$work/nodisplay.out" 2>"$work/nodisplay.err"
status=$?
set -e
[[ $status -eq 1 ]] || fail "without a display the exit status was $status, not 1"
[[ $(wc -l <"$work/nodisplay.err") -eq 1 ]] || fail "without a display stderr was not one line: $(cat "$work/nodisplay.err")"
grep -q -- "--headless" "$work/nodisplay.err" || fail "without a display stderr does not mention --headless"
[[ ! -s $work/nodisplay.out ]] || fail "without a display something was printed on stdout"
note "no display: exit 1, $(cat "$work/nodisplay.err")"

# --- A virtual X server on a free display number, which it reports once it is ready.
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [[ -s $work/display ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    sleep 0.1
done
[[ -s $work/display ]] || fail "Xvfb did not report a display within 10 s"
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY
export SDL_VIDEODRIVER=x11
note "Xvfb on $DISPLAY"

# Pictures the headless build draws at the same moments, as the reference.
reference() {
    local name=$1 scale=$2 script=$3
    printf '%s\nscreenshot %s\n' "$script" "$work/$name.png" >"$work/$name.script"
    "$bin" --headless --script "$work/$name.script" >/dev/null || fail "headless run for $name failed"
    pngtopnm "$work/$name.png" | pamdepth 255 | pamenlarge "$scale" >"$work/$name.ppm"
}

win=""
start_app() {
    local name=$1
    shift
    "$bin" "$@" >"$work/$name.out" 2>"$work/$name.err" &
    app_pid=$!
    timeout 15 xdotool search --sync --all --pid "$app_pid" --name '^Vantorel$' >/dev/null ||
        fail "$name: no window named Vantorel appeared within 15 s ($(cat "$work/$name.err"))"
}

# SDL may replace its first window when it sets up the renderer, so the window is
# looked up again until the expected picture is seen in it.
find_window() {
    win=$(xdotool search --all --pid "$app_pid" --name '^Vantorel$' 2>/dev/null | tail -n1) || win=""
}

# The window's contents as the screen shows them. The root window is read, not the
# window itself: SDL may pick a visual whose colour map xwd does not record usefully.
screenshot() {
    local out=$1 geometry
    [[ -n $win ]] && geometry=$(xdotool getwindowgeometry --shell "$win" 2>/dev/null) || return 1
    field() { sed -n "s/^$1=//p" <<<"$geometry"; }
    xwd -root -silent | xwdtopnm 2>/dev/null |
        pnmcut -left "$(field X)" -top "$(field Y)" -width "$(field WIDTH)" -height "$(field HEIGHT)" |
        pamdepth 255 >"$out"
}

wait_for_picture() {
    local name=$1 what=$2
    for _ in $(seq 50); do
        find_window
        if screenshot "$work/$name-window.ppm" && cmp -s "$work/$name-window.ppm" "$work/$name.ppm"; then
            return 0
        fi
        sleep 0.2
    done
    pnmtopng "$work/$name-window.ppm" >"$work/$name-window.png" 2>/dev/null || true
    fail "the window did not show $what within 10 s (see $name-window.png and $name.png)"
}

keys() { xdotool type --window "$win" --delay 40 "$1"; }
press() { xdotool key --window "$win" --delay 40 "$@"; }
# The key that ends the program: its window may be gone before the key is released.
press_last() { xdotool key --window "$win" --delay 40 "$@" 2>/dev/null || true; }

wait_for_exit() {
    local name=$1 expected=$2 status=0
    for _ in $(seq 150); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$app_pid" 2>/dev/null && fail "$name: the program was still running 15 s after it was told to end"
    wait "$app_pid" || status=$?
    app_pid=""
    [[ $status -eq $expected ]] || fail "$name: exit status $status, expected $expected ($(cat "$work/$name.err"))"
}

expect_text() {
    local file=$1 text=$2
    grep -qF -- "$text" "$file" || fail "$(basename "$file") lacks: $text"
}

# --- The menu, a typed letter echoed as it is typed, the About screen, and "X".
reference menu 1 ""
reference echo 1 "keys Q"
start_app menu --transcript "$work/menu.txt"
wait_for_picture menu "the main menu"
keys Q
wait_for_picture echo "the typed Q"
press Return
press Return
keys X
press_last Return
wait_for_exit menu 0
expect_text "$work/menu.txt" "E] Enter current environment"
expect_text "$work/menu.txt" "This is all about gravity."
expect_text "$work/menu.txt" "Hit [ENTER] to continue? "
[[ $(grep -c "X] Exit" "$work/menu.txt") -eq 2 ]] || fail "menu.txt: the menu was not shown again after About"
note "menu, echo, About and X: window matched the headless pictures, exit 0"

# --- --window-scale 2 enlarges every pixel, and Ctrl+C at a question ends with 130
# after holding "*Break*" on the screen for half a second (the same pixels as those
# characters typed at the prompt).
reference menu2 2 ""
reference break2 2 "keys *Break*"
start_app scaled --window-scale 2 --transcript "$work/scaled.txt"
wait_for_picture menu2 "the main menu at scale 2"
pressed=$(date +%s%N)
press_last ctrl+c
wait_for_picture break2 "*Break* after Ctrl+C"
wait_for_exit scaled 130
held_ms=$(( ($(date +%s%N) - pressed) / 1000000 ))
[[ $held_ms -ge 450 ]] || fail "the window closed ${held_ms} ms after Ctrl+C, before *Break* was held for 500 ms"
expect_text "$work/scaled.txt" "? *Break*"
note "scale 2 and Ctrl+C: window matched, *Break* shown and held (closed after ${held_ms} ms), exit 130"

# --- The bell at the 256th character of a line. There is no sound device here: the
# bell stays silent and says nothing, with SDL's own choice of driver and with its
# "disk" driver asked for by name, which would write the sound to a file.
bell_run() {
    local name=$1
    shift
    env "$@" "$bin" --transcript "$work/$name.txt" >"$work/$name.out" 2>"$work/$name.err" &
    app_pid=$!
    timeout 15 xdotool search --sync --all --pid "$app_pid" --name '^Vantorel$' >/dev/null ||
        fail "$name: no window named Vantorel appeared within 15 s ($(cat "$work/$name.err"))"
    wait_for_picture menu "the main menu"
    xdotool type --window "$win" --delay 8 "$(printf '%0257d' 0)"
    press BackSpace
    keys 7
    wait_for_picture bell-line "the line of 255 characters"
    press Return
    keys X
    press_last Return
    wait_for_exit "$name" 0
    [[ $(tr -cd '\a' <"$work/$name.txt" | wc -c) -eq 2 ]] || fail "$name: the transcript does not hold two bells"
    [[ ! -s $work/$name.err ]] || fail "$name: the bell said something: $(cat "$work/$name.err")"
}
reference bell-line 1 "keys $(printf '%0254d' 0)7"
bell_run bell-default -u SDL_AUDIODRIVER
bell_run bell-disk SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/bell.raw"
[[ ! -e $work/bell.raw ]] || fail "the bell wrote its sound to a file through SDL's disk driver"
note "bell: two bells in the transcript, nothing on stderr, no sound file"

# --- The simulation runs flat out and still takes keys: the space bar opens the
# run-time menu, which stands the loop still; a quit request (SDL turns SIGTERM into
# the same quit event a closed window gives) ends the running loop with status 0.
start_app sim --seed 1 --transcript "$work/sim.txt"
wait_for_picture menu "the main menu"
for line in N c 5 "" E y "" ""; do
    [[ -n $line ]] && keys "$line"
    press Return
done
sleep 1
screenshot "$work/sim-a.ppm" || fail "sim: no window to take a picture of"
sleep 0.5
screenshot "$work/sim-b.ppm" || fail "sim: no window to take a picture of"
cmp -s "$work/sim-a.ppm" "$work/sim-b.ppm" && fail "the window did not change while the simulation ran"
press space
moved=1
for _ in $(seq 50); do
    screenshot "$work/sim-c.ppm" || fail "sim: no window to take a picture of"
    sleep 0.3
    screenshot "$work/sim-d.ppm" || fail "sim: no window to take a picture of"
    if cmp -s "$work/sim-c.ppm" "$work/sim-d.ppm"; then moved=0; break; fi
done
[[ $moved -eq 0 ]] || fail "the picture kept changing after the space bar: the run-time menu did not open"
press Return
sleep 0.5
kill -0 "$app_pid" 2>/dev/null || fail "sim: the program ended after leaving the run-time menu"
kill -TERM "$app_pid"
wait_for_exit sim 0
expect_text "$work/sim.txt" "OBJECTS CREATED."
expect_text "$work/sim.txt" "(r/c/n/z/v/a/t/f/l/s/i),[ENTER]? "
note "simulation: animated, space opened the run-time menu, quit ended it with exit 0"

echo "window check: 5 passed, 0 failed"
