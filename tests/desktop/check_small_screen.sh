#!/usr/bin/env bash
# The real program on real screens, under a real window manager (xfwm4): the
# whole window, frame included, is on screen, scaled down where the screen is
# too small for it and never below its size on a plain 96-DPI screen; and the
# sample-sheet window, all of it on the small screens too.
# A window manager draws its frame only after the window is shown, which the
# offscreen platform never does, so this needs X.
# Exits 77 (skipped) where a piece is not installed.
# Usage: check_small_screen.sh PROGRAM
set -uo pipefail
program=$1
for need in Xvfb dbus-run-session gdbus xfwm4 xwininfo xprop xrdb; do
    command -v "$need" >/dev/null || { echo "$need is not installed: not checked"; exit 77; }
done

title="Vantreo Radon in Water Calculator"
arguments=""  # the program's, for the window checked
keys=""       # pressed in the program's window to open the one checked (a dialog)
here=$(cd "$(dirname "$0")" && pwd)
launcher=/usr/libexec/at-spi-bus-launcher
# The client area on a plain 96-DPI screen, and at 150 %, in device pixels.
plain_width=284 plain_height=380
full_width=473 full_height=635

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Prints "x y width height left right top bottom": the client area's place and
# size and the frame's margins, once the window manager has framed the window
# and the program has stopped moving it. A slow program (a sanitizer's build,
# a loaded machine) may take long to show it: up to a minute.
window_geometry() {
    local last="" now="" id info extents same=0
    for _ in $(seq 240); do
        sleep 0.25
        info=$(xwininfo -name "$title" 2>/dev/null) || continue
        id=$(awk '/Window id:/ {print $4}' <<<"$info")
        extents=$(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | grep -o '[0-9].*' | tr -d ',')
        [ -n "$extents" ] || continue
        now="$(awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
                    /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}' <<<"$info") $extents"
        # Unchanged for a second and a half: the program has done with it.
        if [ "$now" = "$last" ]; then
            same=$((same + 1))
            [ "$same" -ge 6 ] && { echo "$now"; return 0; }
        else
            same=0
        fi
        last=$now
    done
    echo "$last"
}

# check SCREEN SCALE EXPECT [DPI]: EXPECT is "design" (the window as designed
# at the design position), "fits" (moved, not scaled), "scaled" (scaled
# down, but larger than on a plain screen) or "top" (too small even for the
# plain screen's size: that size, with the title bar on the top row) or
# "onscreen" (only that all of it, frame included, is on the screen). The
# screen is scaled by SCALE through Qt, or, where DPI is given, by the
# desktop's font density (Xft.dpi), as a desktop's own setting does.
check() {
    local screen=$1 scale=$2 expect=$3 dpi=${4:-}
    local screen_width=${screen%x*} screen_height=${screen#*x}
    local geometry
    local qt_scale=$scale
    [ -n "$dpi" ] && qt_scale=1
    # Each check has a desktop of its own, so that checks running in parallel
    # (this and the AT-SPI tests) never meet: its own session bus, runtime
    # folder, home and settings, and a display number the X server picks
    # itself (-displayfd) instead of one guessed at random. Each piece is
    # waited for by a sign that it is there: the display's number, the window
    # manager's claim on the screen, the accessibility bus and its registry
    # answering; the program starts only then. What went wrong (and what the
    # program said) is in the log, shown when no window is found.
    local run
    run=$(mktemp -d)
    chmod 700 "$run"
    mkdir "$run/runtime" "$run/home"
    chmod 700 "$run/runtime"
    geometry=$(SCREEN=$screen SCALE=$qt_scale DPI=$dpi PROGRAM=$program ARGUMENTS=$arguments \
        KEYS=$keys HERE=$here LAUNCHER=$launcher XDG_RUNTIME_DIR=$run/runtime HOME=$run/home \
        XDG_CONFIG_HOME=$run/config dbus-run-session -- bash -c '
        . "$HERE/desktop_waits.sh"
        exec {displayfd}<> <(:)
        # -noreset: the resources merged below stay, whoever is connected.
        Xvfb -displayfd "$displayfd" -noreset -screen 0 "${SCREEN}x24" -nolisten tcp >/dev/null 2>&1 &
        xvfb=$!
        bus="" wm="" app=""
        # xfwm4 quits on SIGTERM from inside its signal handler, which now
        # and then deadlocks: it is killed outright, or the wait never ends.
        trap "kill -KILL \$wm 2>/dev/null; kill \$app \$bus $xvfb 2>/dev/null; wait 2>/dev/null" EXIT
        read -r -t 30 -u "$displayfd" number || { echo "the X server did not start" >&2; exit 1; }
        export DISPLAY=:$number
        # Keys are typed through the accessibility bus, its registry on this
        # display.
        if [ -n "$KEYS" ]; then
            "$LAUNCHER" --launch-immediately >/dev/null 2>&1 & bus=$!
            wait_for_accessibility || exit 1
        fi
        xfwm4 --compositor=off >/dev/null 2>&1 & wm=$!
        wait_for_window_manager || exit 1
        [ -n "$DPI" ] && echo "Xft.dpi: $DPI" | xrdb -nocpp -merge
        # The accessibility bridge only where keys are typed through it.
        env ${KEYS:+QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1} QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$SCALE \
            "$PROGRAM" $ARGUMENTS >/dev/null & app=$!
        if [ -n "$KEYS" ]; then
            /usr/bin/python3 "$HERE/press_keys.py" $KEYS >&2 || exit 1
        fi
        '"$(declare -f window_geometry); title=\"$title\""'
        window_geometry
    ' 2>"$run/log" | tail -n 1)
    local log
    log=$(grep -v -e "Failed to set fd limit" -e XDG_RUNTIME_DIR -e xfconf -e dbus-daemon "$run/log")
    # xfconfd may still write its settings for a moment after the session ends.
    for _ in 1 2 3 4 5; do rm -rf "$run" 2>/dev/null && break; sleep 1; done
    local x y width height left right top bottom
    read -r x y width height left right top bottom <<<"$geometry"
    local name="$title, $screen at ${scale}x${dpi:+ (Xft.dpi $dpi)}"
    if [ -z "${bottom:-}" ]; then
        fail "$name: no framed window found ($geometry)${log:+: $log}"
        return
    fi
    local frame_left=$((x - left)) frame_top=$((y - top))
    local frame_right=$((x + width + right)) frame_bottom=$((y + height + bottom))
    echo "$name: client ${width}x${height} at $x,$y; frame $frame_left,$frame_top to $frame_right,$frame_bottom"
    if [ "$expect" = top ]; then
        # Taller than the screen even at its smallest: the title bar shown.
        [ "$frame_top" -eq 0 ] && [ "$frame_left" -ge 0 ] ||
            fail "$name: the frame's top left is at $frame_left,$frame_top, not on the screen's top row"
        [ "${width}x${height}" = "${plain_width}x${plain_height}" ] ||
            fail "$name: the window is ${width}x${height}, not ${plain_width}x${plain_height}"
        return
    fi
    if [ "$frame_left" -lt 0 ] || [ "$frame_top" -lt 0 ] ||
        [ "$frame_right" -gt "$screen_width" ] || [ "$frame_bottom" -gt "$screen_height" ]; then
        fail "$name: the frame is not all on the ${screen} screen"
    fi
    case $expect in
    design)
        # The outer top-left corner at the design position, 376, 146.
        local design_x design_y
        design_x=$(awk -v s="$scale" 'BEGIN {printf "%d", 376 * s + 0.5}')
        design_y=$(awk -v s="$scale" 'BEGIN {printf "%d", 146 * s + 0.5}')
        [ "$frame_left,$frame_top" = "$design_x,$design_y" ] ||
            fail "$name: the frame is at $frame_left,$frame_top, not at the design position $design_x,$design_y"
        ;;
    fits)
        [ "$frame_bottom" -eq "$screen_height" ] ||
            fail "$name: the frame ends on row $frame_bottom, not on the screen's last row $screen_height"
        ;;
    scaled)
        if [ "$width" -ge "$full_width" ] || [ "$height" -ge "$full_height" ]; then
            fail "$name: not scaled down (${width}x${height})"
        fi
        # These screens have room for more than the plain screen's size.
        if [ "$width" -le "$plain_width" ] || [ "$height" -le "$plain_height" ]; then
            fail "$name: not larger than on a plain screen (${width}x${height})"
        fi
        ;;
    esac
    case $expect in design | fits)
        [ "$scale" = 1 ] && { local want_width=$plain_width want_height=$plain_height; } ||
            { local want_width=$full_width want_height=$full_height; }
        [ "${width}x${height}" = "${want_width}x${want_height}" ] ||
            fail "$name: the window is ${width}x${height}, not ${want_width}x${want_height}"
        ;;
    esac
}

check 1920x1080 1.5 design
check 1366x768 1.5 fits
check 1024x600 1.5 scaled
check 1024x600 1.5 scaled 144
check 800x480 1 fits
check 800x480 1.5 scaled
check 640x400 1 top

title="Radon in Water Sample Sheets" arguments="--sheets"
check 1024x600 1.5 onscreen
check 1024x600 1.5 onscreen 144
check 800x480 1.5 onscreen

# The sample-sheet window's file dialogs, opened with their keys on a sheet
# given on the command line (nothing is saved: the dialog is checked while
# open), where the accessibility bus can type them.
if [ -x "$launcher" ] && /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
    arguments="--sheets $here/../data/sheets/libreoffice-en.csv"
    for dialog in "Open ctrl+o" "Save As ctrl+s"; do
        title=${dialog% *} keys=${dialog##* }
        check 1024x600 1.5 onscreen
        check 1024x600 1.5 onscreen 144
    done
    keys=""
else
    echo "the accessibility bus or pyatspi is not installed: the sheet window's dialogs not checked"
fi

[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
echo "all windows on screen"
