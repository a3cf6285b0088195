// The one boundary between the Windows paths of the dialogs and the native paths of
// the core's file functions. Front-end header (Win32).
#pragma once

#include <windows.h>

#include <string>

// The native path of a Windows path, UTF-8 encoded: under Wine the Unix path
// (Z:\tmp\a.png gives /tmp/a.png; works for a file that does not exist yet, but not
// when its folder is missing), on Windows the same path in UTF-8. Returns false when
// the path cannot be converted.
bool ToNativePath(const WCHAR* windowsPath, std::string* nativePath);
