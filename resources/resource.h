// Resource and command identifiers, shared by the resource script and the code.
// Plain #defines, since the resource compiler reads this file too.
#pragma once

// String table entries.
#define IDS_APP_TITLE 103
#define IDC_TARNWICK 109

// Icon, menu, accelerators.
#define IDI_TARNWICK 148
#define IDM_POPUP 110
#define IDA_TARNWICK 109

// Dialog templates.
#define IDD_DEBLUR_PANEL 152
#define IDD_OPTIONS 158
#define IDD_JPEG_QUALITY 159

// Commands.
#define CMD_OPEN 32771
#define CMD_SAVE_AS 32773
#define CMD_CLOSE 32790
#define CMD_OPTIONS 32813
#define CMD_EXIT 105
#define CMD_OUT_OF_FOCUS 32805
#define CMD_MOTION 32806
#define CMD_ABOUT 104
#define CMD_ZOOM_IN 32793
#define CMD_ZOOM_OUT 32794
#define CMD_ZOOM_100 32809
#define CMD_ZOOM_FIT 32795
#define CMD_ZOOM_COMBO 32810
#define CMD_MENU 32811
#define CMD_SPACER 32812
#define CMD_PAN_LEFT 32797
#define CMD_PAN_RIGHT 32798
#define CMD_PAN_UP 32801
#define CMD_PAN_DOWN 32802
#define CMD_HELP 32788
#define CMD_GAP 1

// The toolbar control.
#define IDC_TOOLBAR 109

// Controls of the deblur panel (dialog 152).
#define IDC_MOTION_HINT 1083
#define IDC_DETAIL_LABEL 1076
#define IDC_DETAIL_VALUE 1073
#define IDC_DETAIL_SLIDER 1072
#define IDC_PREVIEW 1088
#define IDC_IMPORT_PSF 1089
#define IDC_DROP_PSF 1090
#define IDC_METHOD 1095
#define IDC_POWER_LABEL 1093
#define IDC_POWER 1084
#define IDC_NOISE_LABEL 1094
#define IDC_NOISE 1082
#define IDC_PROGRESS 1079
#define IDC_ABORT 1080
#define IDC_MEMORY_WARNING 1096
#define IDC_SUGGEST 1097

// Controls of the Options dialog (158).
#define IDC_LANGUAGE_LABEL 1083
#define IDC_LANGUAGE_LIST 1081

// Controls of the JPEG quality template (159).
#define IDC_QUALITY_LABEL 1083
#define IDC_QUALITY_SLIDER 1072
#define IDC_QUALITY_VALUE 1086
#define IDC_QUALITY_PERCENT 1084
