#!/usr/bin/env bash
# Drives the window build of vantorel in a virtual X server: what its window shows
# (compared pixel for pixel with the headless screenshots of the same moments), keys
# typed into the window, the simulation loop staying responsive, the classroom's
# function keys (the strip, pause and step, screenshots, recording, the overlays, the
# projector palette), a resized window, the exit statuses, the refusal to start without
# a display, and the size of the first window on 1920 x 1080 and 1280 x 720 displays.
# Every run but the last ones passes --window-scale 1, whatever the display's size.
#
# The window's title starts with "Vantorel"; it shows the 640 x 480 screen with the
# status strip under it, and the screen's region alone is compared with the headless
# pictures (the strip and the overlays are the window's own, and the cursor blinks, so
# a picture is waited for until it matches).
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
    if [[ -n ${fit_xvfb_pid:-} ]] && kill -0 "$fit_xvfb_pid" 2>/dev/null; then kill "$fit_xvfb_pid" 2>/dev/null || true; fi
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
    timeout 15 xdotool search --sync --all --pid "$app_pid" --name '^Vantorel' >/dev/null ||
        fail "$name: no window named Vantorel appeared within 15 s ($(cat "$work/$name.err"))"
}

# SDL may replace its first window when it sets up the renderer, so the window is
# looked up again until the expected picture is seen in it.
find_window() {
    win=$(xdotool search --all --pid "$app_pid" --name '^Vantorel' 2>/dev/null | tail -n1) || win=""
}

# The screen's region of the window as the display shows it: the top 640 x 480 pixels,
# times the window's scale (the strip lies under it). The root window is read, not the
# window itself: SDL may pick a visual whose colour map xwd does not record usefully.
# `screenshot OUT strip` takes the strip's region instead, `screenshot OUT all` the
# whole window.
screenshot() {
    local out=$1 part=${2:-screen} geometry
    [[ -n $win ]] && geometry=$(xdotool getwindowgeometry --shell "$win" 2>/dev/null) || return 1
    field() { sed -n "s/^$1=//p" <<<"$geometry"; }
    local x y width height scale top=0
    x=$(field X) y=$(field Y) width=$(field WIDTH) height=$(field HEIGHT)
    scale=$((width / 640))
    [[ $scale -ge 1 ]] || return 1
    case $part in
        screen) height=$((480 * scale)) ;;
        strip) top=$((480 * scale)); height=$((height - top)); [[ $height -gt 0 ]] || return 1 ;;
    esac
    xwd -root -silent | xwdtopnm 2>/dev/null |
        pnmcut -left "$x" -top "$((y + top))" -width "$width" -height "$height" | pamdepth 255 >"$out"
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
start_app menu --window-scale 1 --transcript "$work/menu.txt"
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
    env "$@" "$bin" --window-scale 1 --transcript "$work/$name.txt" >"$work/$name.out" 2>"$work/$name.err" &
    app_pid=$!
    timeout 15 xdotool search --sync --all --pid "$app_pid" --name '^Vantorel' >/dev/null ||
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

# --- The simulation runs flat out (--tps max: the window starts at 60 ticks a second)
# and still takes keys: the space bar opens the run-time menu, which stands the loop
# still; a quit request (SDL turns SIGTERM into the same quit event a closed window
# gives) ends the running loop with status 0.
start_app sim --window-scale 1 --seed 1 --tps max --transcript "$work/sim.txt"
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
# The strip's tick count stands still once the loop does (the screen has the menu's
# blinking cursor).
moved=1
for _ in $(seq 50); do
    screenshot "$work/sim-c.ppm" strip || fail "sim: no window to take a picture of"
    sleep 0.3
    screenshot "$work/sim-d.ppm" strip || fail "sim: no window to take a picture of"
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

# --- The classroom: a system named on the command line is loaded at start-up; the
# function keys are caught before the key queue. F3 pauses (no tick passes: the picture
# and a recording stand still), F4 runs exactly one tick, F2 saves the screen as the
# window shows it, F1's help pages, F9's mark and F10's body numbers are drawn over the
# screen but never into it, F12's palette changes the window's colours and not the
# screen's indices, F7 hides and shows the strip, F11 goes full screen and back, a
# resized window keeps whole pixels, F8 records, and the colour question shows the palette.
window_size() { xdotool getwindowgeometry --shell "$win" | sed -n 's/^\(WIDTH\|HEIGHT\)=//p' | paste -sd x; }
rows_of() { [[ -f $1 ]] && wc -l <"$1" || echo 0; }
# The colour of one pixel of a picture, as "R G B".
pixel_at() { pnmcut -left "$2" -top "$3" -width 1 -height 1 "$1" | pnmtoplainpnm | tail -n1 | xargs; }

# Runs the command again and again until it succeeds; a condition that must be looked
# at afresh each time is given as one quoted string to eval.
wait_for() {
    local what=$1
    shift
    for _ in $(seq 50); do
        "$@" && return 0
        sleep 0.2
    done
    fail "$what did not happen within 10 s"
}
title_is() { [[ $(xdotool getwindowname "$win" 2>/dev/null) == $1 ]]; }
mkdir "$work/shots"
printf '2 1\r\n320 240 0 90 8 1.6442E+12\r\n420 240 1.0472 180 3 1E+06\r\n' >"$work/orbit.sys"
printf 'screenshot %s\n' "$work/loaded.png" >"$work/loaded.script"
"$bin" --headless --script "$work/loaded.script" "$work/orbit.sys" >/dev/null || fail "headless start-up load failed"
pngtopnm "$work/loaded.png" | pamdepth 255 >"$work/loaded.ppm"
start_app classroom --window-scale 1 --shots "$work/shots" --transcript "$work/classroom.txt" "$work/orbit.sys"
wait_for_picture loaded "the system loaded at start-up"
[[ $(window_size) == 640x528 ]] || fail "the window is $(window_size), not 640 x 480 with a strip of 48 rows"
screenshot "$work/strip-menu.ppm" strip
[[ $(ppmhist -noheader "$work/strip-menu.ppm" | wc -l) -ge 2 ]] || fail "the strip shows nothing"
press Return
keys e
press Return
keys n
press Return Return Return
wait_for "the title saying the simulation runs" title_is 'Vantorel - running*'

press F3
wait_for "the title saying paused" title_is 'Vantorel - paused - tick *'
press F8
recording=""
find_recording() { recording=$(ls "$work/shots"/vantorel-*.csv 2>/dev/null | head -n1); [[ -n $recording && $(rows_of "$recording") -eq 3 ]]; }
wait_for "a recording with the paused state" find_recording
screenshot "$work/paused-a.ppm"
sleep 1
screenshot "$work/paused-b.ppm"
cmp -s "$work/paused-a.ppm" "$work/paused-b.ppm" || fail "the picture changed while paused"
[[ $(rows_of "$recording") -eq 3 ]] || fail "ticks were recorded while paused"
tick_before=$(sed -n '2s/,.*//p' "$recording")
screenshot "$work/paused-strip.ppm" strip
press F4
wait_for "one tick recorded after F4" eval '[[ $(rows_of "$recording") -eq 5 ]]'
sleep 1
[[ $(rows_of "$recording") -eq 5 ]] || fail "F4 ran more than one tick"
[[ $(sed -n '4s/,.*//p' "$recording") -eq $((tick_before + 1)) ]] || fail "F4's tick is not the next one"
screenshot "$work/stepped.ppm"
# A tick may move no body by a whole pixel, leaving the screen as it was; the strip's
# tick count shows the step then.
strip_stepped() {
    screenshot "$work/stepped-strip.ppm" strip && ! cmp -s "$work/paused-strip.ppm" "$work/stepped-strip.ppm"
}
if cmp -s "$work/paused-b.ppm" "$work/stepped.ppm"; then
    wait_for "the window showing F4's tick" strip_stepped
fi

press F2
shot=""
find_shot() { shot=$(ls "$work/shots"/vantorel-*.png 2>/dev/null | head -n1); [[ -n $shot ]]; }
wait_for "the screenshot file" find_shot
pngtopnm "$shot" | pamdepth 255 >"$work/shot.ppm"
# A notice too long for the strip (a recording's or a screenshot's whole path) is shown
# over the bottom of the screen for four seconds: the window shows F2's picture once
# it has gone. From here on that picture is the screen as it stands.
cp "$work/shot.ppm" "$work/stepped.ppm"
wait_for_picture stepped "the screen F2 saved"

press F1 F9
sleep 0.5
screenshot "$work/overlaid.ppm"
cmp -s "$work/overlaid.ppm" "$work/stepped.ppm" && fail "F1 and F9 drew nothing over the screen"
press F2
wait_for "a second screenshot" eval '[[ $(ls "$work/shots"/vantorel-*.png | wc -l) -eq 2 ]]'
second=$(ls "$work/shots"/vantorel-*.png | tail -n1)
cmp -s "$shot" "$second" || fail "the overlays went into the screen: the second screenshot differs"
# F1 steps through its three help pages, each its own picture, and closes after the last.
press F1
sleep 0.5
screenshot "$work/help2.ppm"
cmp -s "$work/help2.ppm" "$work/overlaid.ppm" && fail "F1 did not turn to the second help page"
press F1
sleep 0.5
screenshot "$work/help3.ppm"
cmp -s "$work/help3.ppm" "$work/help2.ppm" && fail "F1 did not turn to the third help page"
press F1 F9
wait_for_picture stepped "the screen without the overlays"

# F10 writes each body's number beside it, over the screen only.
press F10
sleep 0.5
screenshot "$work/numbered.ppm"
cmp -s "$work/numbered.ppm" "$work/stepped.ppm" && fail "F10 drew no body numbers"
press F2
wait_for "a third screenshot" eval '[[ $(ls "$work/shots"/vantorel-*.png | wc -l) -eq 3 ]]'
cmp -s "$shot" "$(ls "$work/shots"/vantorel-*.png | tail -n1)" || fail "the body numbers went into the screen"
press F10
wait_for_picture stepped "the screen without the body numbers"

# F12: the window shows the screen in the projector's colours, and F2 then saves the
# same indices with that palette under a name that says so; the screen stays as drawn.
press F12
sleep 0.3
press F2
projector_shot=""
find_projector_shot() { projector_shot=$(ls "$work/shots"/vantorel-*-projector.png 2>/dev/null | head -n1); [[ -n $projector_shot ]]; }
wait_for "the projector's screenshot" find_projector_shot
pngtopnm "$projector_shot" | pamdepth 255 >"$work/projector.ppm"
cmp -s "$work/projector.ppm" "$work/stepped.ppm" && fail "the projector's screenshot has the program's colours"
wait_for_picture projector "the screen in the projector's colours, as its screenshot has them"
press F12
wait_for_picture stepped "the screen in the program's colours again"

press F7
wait_for "the strip hidden" eval '[[ $(window_size) == 640x480 ]]'
press F7
wait_for "the strip shown again" eval '[[ $(window_size) == 640x528 ]]'
press F11
sleep 1
press F11
wait_for "the window back from full screen" eval '[[ $(window_size) == 640x528 ]]'
wait_for_picture stepped "the screen after full screen and back"

# A window made larger by hand shows the screen at the largest whole factor that fits,
# centred, with black bars: at 1400 x 1100 the screen at 2x (1280 x 960) and the strip
# at 2x under it, 60 pixels in and 22 down.
pamenlarge 2 "$work/stepped.ppm" >"$work/stepped2.ppm"
xdotool windowmove "$win" 0 0 windowsize "$win" 1400 1100
resized() {
    [[ $(window_size) == 1400x1100 ]] && screenshot "$work/resized.ppm" all || return 1
    pnmcut -left 60 -top 22 -width 1280 -height 960 "$work/resized.ppm" >"$work/resized-screen.ppm"
    cmp -s "$work/resized-screen.ppm" "$work/stepped2.ppm" && [[ $(pixel_at "$work/resized.ppm" 5 5) == "0 0 0" ]]
}
wait_for "the resized window showing the screen at 2x with black bars" resized
xdotool windowsize "$win" 640 528
wait_for_picture stepped "the screen at its own size again"

press F3
wait_for "the title saying it runs again" title_is 'Vantorel - running*'
wait_for "ticks recorded again" eval '[[ $(rows_of "$recording") -gt 7 ]]'
press F8
sleep 0.5
rows=$(rows_of "$recording")
sleep 0.5
[[ $(rows_of "$recording") -eq $rows ]] || fail "F8 did not stop the recording"
head -n1 "$recording" | grep -qx 'tick,time_s,body,x_m,y_m,vx_m_s,vy_m_s,mass_kg' || fail "the recording has no SI header"
press space
wait_for "the title saying the run-time menu waits" title_is 'Vantorel - menu - tick *'
# The colour questions of "t" show the 16 colours with their numbers beside them: each
# swatch, down the right of the screen, is the colour of its number.
keys t
press Return
palette="0 0 0|0 0 170|0 170 0|0 170 170|170 0 0|170 0 170|170 85 0|170 170 170|85 85 85|85 85 255|85 255 85|85 255 255|255 85 85|255 85 255|255 255 85|255 255 255"
palette_shown() {
    screenshot "$work/palette.ppm" || return 1
    local i colour
    IFS='|' read -ra colours <<<"$palette"
    for i in $(seq 0 15); do
        colour=$(pixel_at "$work/palette.ppm" 607 $((32 + 16 * i)))
        [[ $colour == "${colours[$i]}" ]] || return 1
    done
}
wait_for "the palette beside the tracer colour question" palette_shown
keys 1
press Return
keys 7
press Return
wait_for "the title saying it runs again after the colours" title_is 'Vantorel - running*'
kill -TERM "$app_pid"
wait_for_exit classroom 0
expect_text "$work/classroom.txt" "Please include path and extension? $work/orbit.sys"
expect_text "$work/classroom.txt" "LOADED."
note "classroom: start-up load, strip, F3 held, F4 one tick, F2 the screen, F1's pages, F9 and F10 over it only, F12 presented and saved, F7, F11, resized, F8 $rows rows, the palette at t"

# --- The first window takes the largest whole factor that leaves its strip and a title
# bar on the display: on 1920 x 1080 the screen at 2x (960 rows) with the strip at 1x
# (48), since a 2x strip would make 1056 rows and leave no room for a title bar; on
# 1280 x 720 everything at 1x. Each on a virtual display of that size.
fit_xvfb_pid=""
fit_check() {
    local size=$1 expected=$2 factor=$3 display
    rm -f "$work/fit-display"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/fit-display" 2>"$work/fit-xvfb.log" &
    fit_xvfb_pid=$!
    for _ in $(seq 100); do
        [[ -s $work/fit-display ]] && break
        sleep 0.1
    done
    [[ -s $work/fit-display ]] || fail "Xvfb at $size did not start: $(cat "$work/fit-xvfb.log")"
    display=":$(head -n1 "$work/fit-display")"
    DISPLAY=$display start_app "fit-$size"
    DISPLAY=$display wait_for_picture "menu$factor" "the main menu at ${factor}x on $size"
    DISPLAY=$display wait_for "the first window on $size" eval '[[ $(DISPLAY='"$display"' window_size) == '"$expected"' ]]'
    local height=${expected#*x}
    [[ $((height + 40)) -le ${size#*x} ]] || fail "the first window on $size leaves no room for a title bar"
    kill -TERM "$app_pid"
    wait_for_exit "fit-$size" 0
    kill "$fit_xvfb_pid" 2>/dev/null || true
    wait "$fit_xvfb_pid" 2>/dev/null || true
    fit_xvfb_pid=""
    note "first window on a $size display: $expected, the screen at ${factor}x, matched"
}
reference menu1 1 ""
fit_check 1920x1080 1280x1008 2
fit_check 1280x720 640x528 1

echo "window check: 7 passed, 0 failed"
