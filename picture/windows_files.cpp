/*
 * Turns both UTF-8 paths into UTF-16, then moves one file over the other through Win32.
 */
#include "picture/windows_files.h"

#ifdef _WIN32
// The portable core's Win32 adapter: compiled only by the Windows build.
#include <windows.h>

namespace {

std::wstring Widen(const std::string& text) {
  // With the length passed in, the count includes no terminator: the two bytes of "é" give 1.
  const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.c_str(),
                                       int(text.size()), nullptr, 0);
  if (size <= 0)
    return std::wstring();
  std::wstring wide(size_t(size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.c_str(), int(text.size()), &wide[0],
                      size);
  return wide;
}

}  // namespace

bool ReplaceWithFile(const std::string& from, const std::string& to) {
  const std::wstring wideFrom = Widen(from), wideTo = Widen(to);
  // Empty here means an empty path or invalid UTF-8.
  if (wideFrom.empty() || wideTo.empty())
    return false;
  // Without MOVEFILE_COPY_ALLOWED, a move to another volume fails instead of becoming a copy.
  return MoveFileExW(wideFrom.c_str(), wideTo.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
#endif
