// Private window messages and command identifiers of the program. Numbers are fixed.
// Portable header (plain integers), so the native tests and the resources can use it.
#pragma once

// Private window messages.
constexpr unsigned MSG_REDRAW_RESULT = 4247;
constexpr unsigned MSG_REDRAW_OVERLAY = 4260;
constexpr unsigned MSG_DEBLUR_DONE = 4266;
constexpr unsigned MSG_DEBLUR_ABORTED = 4267;
constexpr unsigned MSG_START_DEBLUR = 4270;
constexpr unsigned MSG_APPLY_ZOOM_TEXT = 4271;
constexpr unsigned MSG_UPDATE_PATH_SCREEN = 4275;
constexpr unsigned MSG_REFRESH_PREVIEW = 4277;

// Point menu commands of the deblur panel.
constexpr unsigned CMD_DUPLICATE_POINT = 4261;
constexpr unsigned CMD_DELETE_POINT = 4262;
