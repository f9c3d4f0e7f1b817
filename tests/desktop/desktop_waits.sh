# The waits the test desktops share, sourced inside each desktop's D-Bus
# session: each polls for a sign that a piece is up instead of sleeping for
# a guessed while, so that a slow machine (or a sanitizer build) only takes
# longer.

# Polls COMMAND... every 0.1 s for up to 30 s; fails when it never succeeds.
wait_until() { for _ in $(seq 300); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done; return 1; }

# The address of this session's accessibility bus, once it answers.
a11y_address() {
    gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
        --method org.a11y.Bus.GetAddress | sed -e "s/^('//" -e "s/',)$//"
}

# Whether the accessibility bus's launcher, started by the runner, has
# claimed its name on the session bus, asked without starting one: a call
# to org.a11y.Bus before then has the session bus start a launcher of its
# own, from its own environment, without the display, whose registry types
# no keys.
a11y_launched() {
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner org.a11y.Bus | grep -q true
}

# Waits until the accessibility bus answers and its registry is on it.
wait_for_accessibility() {
    wait_until a11y_launched || { echo "the accessibility bus launcher did not start" >&2; return 1; }
    wait_until a11y_address || { echo "the accessibility bus did not start" >&2; return 1; }
    local address
    address=$(a11y_address)
    wait_until gdbus call --address "$address" --dest org.a11y.atspi.Registry \
        --object-path /org/a11y/atspi/accessible/root --method org.freedesktop.DBus.Peer.Ping ||
        { echo "the accessibility registry did not start on $address" >&2; return 1; }
}

# Waits until the window manager has claimed the screen, so that it frames
# what is shown and hands it the activation.
wait_for_window_manager() {
    managing() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"; }
    wait_until managing || { echo "the window manager did not start" >&2; return 1; }
}
