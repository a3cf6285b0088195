/*
 * Times one opening at a time with a small state machine. The read, shown and painted steps each
 * act only when the step before them has just been made, so later repaints return at once. A new
 * start discards a measurement still under way. With timing off the stage stays idle, so only the
 * start has to look at the setting.
 */
#include "shell/open_timing.h"

#include <windows.h>

namespace {

enum class Stage { kIdle, kReading, kRead, kShown };

Stage stage = Stage::kIdle;
LARGE_INTEGER started, frequency;
double readMs = 0, shownMs = 0;
int enabled = -1;  // -1: not looked at yet
WCHAR logFile[1024];

bool Enabled() {
  // With too small a buffer the call returns the length needed, 1024 or more, so such a path
  // counts as off. The answer is kept for the process.
  if (enabled < 0)
    enabled = GetEnvironmentVariableW(L"TARNWICK_OPEN_TIMING", logFile, 1024) > 0 &&
              GetEnvironmentVariableW(L"TARNWICK_OPEN_TIMING", logFile, 1024) < 1024;
  return enabled == 1;
}

double ElapsedMs() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return double(now.QuadPart - started.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

}  // namespace

void OpenTimingStart() {
  if (!Enabled())
    return;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&started);
  stage = Stage::kReading;
}

void OpenTimingRead() {
  if (stage != Stage::kReading)
    return;
  readMs = ElapsedMs();
  stage = Stage::kRead;
}

void OpenTimingShown() {
  if (stage != Stage::kRead)
    return;
  shownMs = ElapsedMs();
  stage = Stage::kShown;
}

void OpenTimingPainted() {
  if (stage != Stage::kShown)
    return;
  stage = Stage::kIdle;
  const double paintedMs = ElapsedMs();
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const ULONGLONG ticks = (ULONGLONG(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  // FILETIME counts 100 ns ticks from 1601; the constant is the distance to 1970, and 10000 ticks
  // make a millisecond.
  const ULONGLONG unixMs = (ticks - 116444736000000000ull) / 10000;
  char line[160];
  wsprintfA(line, "read_ms=%d shown_ms=%d painted_ms=%d painted_unix_ms=%I64u\r\n", int(readMs),
            int(shownMs), int(paintedMs), unixMs);
  HANDLE file = CreateFileW(logFile, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return;
  DWORD written;
  WriteFile(file, line, lstrlenA(line), &written, nullptr);
  CloseHandle(file);
}
