#pragma once

namespace radon {

// On a Wayland compositor with no seat at all (no keyboard and no pointer: a
// headless or kiosk compositor), Qt 6.4's Wayland input context reads the
// missing seat when it is asked for the keyboard's writing direction, and
// an empty single-line field asks that to place its cursor: the file
// dialogs' name field ended the program there. Where there is no seat, every
// single-line field is set to left-to-right writing outright, so that
// nothing asks; anywhere else this does nothing. Call it once, after
// the application object exists and before any window is made.
void AvoidAskingAMissingSeat();

}  // namespace radon
