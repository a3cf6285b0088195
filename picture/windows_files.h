// File operations that the Windows build of the picture I/O does through Win32,
// where the C library has no equivalent. Paths are UTF-8. Compiled only for Windows.
#pragma once

#ifdef _WIN32
#include <string>

// Moves the file `from` over `to`, replacing `to` if it exists (std::rename does not
// replace on Windows), on the same volume as one step. False when it cannot be done.
bool ReplaceWithFile(const std::string& from, const std::string& to);
#endif
