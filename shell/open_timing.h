// Timing of opening a picture, for the open-to-first-paint benchmark
// (bench/open_to_paint.sh). Off unless the environment variable TARNWICK_OPEN_TIMING
// names a file (a Windows path); then every opened picture appends one line to it:
//   read_ms=R shown_ms=S painted_ms=P painted_unix_ms=U
// R, S and P count from the moment the open dialog returned (or the drop arrived) to
// the end of the read, of the view's set-up and of the first paint that shows the
// picture; U is the wall-clock time of that paint in milliseconds since 1970, so
// that a driver outside can measure from the key press that closed the dialog.
// Front-end header (Win32).
#pragma once

// The open dialog returned with a file: starts a measurement.
void OpenTimingStart();
// The file has been read / the new picture is rendered and waits to be painted.
void OpenTimingRead();
void OpenTimingShown();
// A paint of the image area has been copied to the screen: ends the measurement.
void OpenTimingPainted();
