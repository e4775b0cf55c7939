// Workplace Shell objects on Linux: object ids and paths resolved to host paths, opened with
// xdg-open.
#pragma once

namespace vosku {

// Handle of a Workplace Shell object; 0 is none.
using HOBJECT = unsigned long;

// The handle of the object named `name`: an existing OS/2 path, "<WP_DESKTOP>" (the XDG desktop
// directory, else ~/Desktop) or "<WP_DRIVE>" (the root of the current drive). 0 for anything else.
HOBJECT WinQueryObject(const char* name);

// Applies a setup string to an object. "OPEN=view" runs xdg-open on the object's host path,
// detached, when xdg-open is on the host PATH and a display (DISPLAY or WAYLAND_DISPLAY) is set;
// the view cannot be chosen. Returns true when the setup string was acted on.
bool WinSetObjectData(HOBJECT object, const char* setup);

} // namespace vosku
