// Opening and saving pictures through the system file dialogs. Front-end header.
#pragma once

#include <windows.h>

#include "picture/picbuf.h"

enum class ImageReadResult : int;  // picture/image_io.h

// Tells the user, in a message box owned by `owner`, why a picture file could not be
// read (kOk: the picture was read but its layout cannot be shown).
void ShowReadFailure(HWND owner, ImageReadResult result);

// Opens a picture into shellState.openedPicture and alphaPlane. When `path` (1024
// characters) holds an empty string, asks for a file first and copies the chosen
// name into it. Returns true when the picture was opened, false when cancelled or
// failed; a failure after the dialog has been reported to the user and the document
// is unchanged.
bool OpenImageFile(WCHAR path[1024]);

// Lets the user pick a picture file (same dialog as OpenImageFile, owned by the
// active window) and reads it into `picture` and its transparency `mask` (emptied
// when the file has none). Returns true when it was read, false otherwise; a file that
// cannot be read is reported to the user with the reason, as the open command does.
bool ImportPsfFile(SBxPicBuf& picture, SBxPicBuf& mask, WCHAR path[1024]);

// Save As: proposes a name derived from the opened file, shows the save dialog with
// the JPEG quality slider and writes resultPicture (with alphaPlane). Returns true
// when the picture was written (`path` then holds its name), false when there was
// nothing to save, the dialog was cancelled, or writing failed (the user has been
// told why).
bool SaveResultAs(WCHAR path[1024]);
