/*
 * Converts a wide Windows path into a narrow native one, through Wine's own function or
 * WideCharToMultiByte.
 */
#include "shell/unix_path.h"

#ifndef __WINE__
namespace {

bool ToUtf8(const WCHAR* text, std::string* out) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0)
    return false;
  out->assign(size_t(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &(*out)[0], size, nullptr, nullptr);
  // The length -1 made size count the null, which is cut off here.
  out->resize(size_t(size - 1));
  return true;
}

}  // namespace
#endif

bool ToNativePath(const WCHAR* windowsPath, std::string* nativePath) {
#ifdef __WINE__
  char* converted = wine_get_unix_file_name(windowsPath);
  if (!converted)
    return false;
  nativePath->assign(converted);
  // Wine allocates the name on the process heap and leaves freeing it to the caller.
  HeapFree(GetProcessHeap(), 0, converted);
  return true;
#else
  return ToUtf8(windowsPath, nativePath);
#endif
}
