// The interface texts: 99 entries keyed "string1" to "string99", loaded from the
// localisation file next to the program in the chosen language, with a built-in
// English default for each. Front-end header (Win32).
#pragma once

#include <windows.h>

// The keys of the interface texts: the number n of "string<n>" in Tarnwick_loc.ini,
// named after the English text (shown after each).
enum UiTextKey : int {
  kTextOpenHint = 1,                // Press Ctrl+O to open an image
  kTextCrashedLastTime = 2,         // The application crashed last time...
  kTextWarning = 3,                 // Warning
  kTextMenuFile = 4,                // File (the menu titles follow: Deblur, Help)
  kTextMenuDeblur = 5,              // Deblur
  kTextMenuHelp = 6,                // Help
  kTextOpenItem = 7,                // Open...
  kTextSaveAsItem = 8,              // Save As...
  kTextCloseItem = 9,               // Close
  kTextOptionsItem = 10,            // Options...
  kTextExitItem = 11,               // Exit
  kTextOutOfFocusItem = 12,         // Out of Focus Correction...
  kTextFastOutOfFocusItem = 13,     // Fast Out of Focus Correction...
  kTextMotionItem = 14,             // Motion Correction...
  kTextFastMotionItem = 15,         // Fast Motion Correction...
  kTextHelpContents = 16,           // Help Contents
  kTextStopRunAndExit = 17,         // A correction is running. Stop it and close Tarnwick?...
  kTextUnsupportedLayout = 18,      // The picture's layout is not supported...
  kTextAboutItem = 20,              // About...
  kTextDiscardUnsaved = 21,         // Opened image was signed but not saved...
  kTextViewHint = 22,               // Click and drag to move image...
  kTextTipOpen = 23,                // Open Image (Ctrl+O)
  kTextTipSaveAs = 24,              // Save Image As (Ctrl+S)
  kTextTipZoomIn = 25,              // Zoom In (+)
  kTextTipZoomOut = 26,             // Zoom Out (-)
  kTextTipZoomFit = 27,             // Zoom Image to Fit the Window
  kTextTipZoom100 = 28,             // Set Zoom 100%
  kTextTipZoomCombo = 29,           // Set Zoom
  kTextTipOutOfFocus = 30,          // Out of Focus Correction
  kTextTipFastOutOfFocus = 31,      // Fast Out of Focus Correction
  kTextTipMotion = 32,              // Motion Correction
  kTextTipFastMotion = 33,          // Fast Motion Correction
  kTextReport = 38,                 // Report
  kTextFormatNotSupported = 41,     // Image format not supported!
  kTextAbout = 42,                  // About
  kTextSelectLanguage = 43,         // Select Language:
  kTextOptions = 44,                // Options
  kTextOk = 45,                     // OK
  kTextCancel = 46,                 // Cancel
  kTextRestartForLanguage = 47,     // You have to restart application to affect the language change
  kTextJpegQuality = 48,            // Jpeg Quality:
  kTextOpen = 49,                   // Open
  kTextEnhanceDetailLevel = 53,     // Enhance Detail Level:
  kTextLow = 54,                    // Low
  kTextMedium = 55,                 // Medium
  kTextOpenDialogTitle = 55,        // the same "Medium": the title of the file-open dialogs
  kTextHigh = 56,                   // High
  kTextSaveDialogTitle = 56,        // the same "High": the title of the Save As dialog
  kTextNoiseLevel = 57,             // Noise Level:
  kTextMotionHint = 58,             // Insert points to mark one movement line...
  kTextMotionCorrectionLower = 59,  // Motion correction
  kTextDuplicate = 60,              // Duplicate
  kTextDelete = 61,                 // Delete
  kTextMotionCorrection = 62,       // Motion Correction
  kTextOutOfFocusCorrection = 63,   // Out of Focus Correction
  kTextSetIterations = 64,          // Set the number of iterations
  kTextIterationsHint = 65,         // More iterations causes more sharp image
  kTextBack = 66,                   // << Back
  kTextDeblurButton = 67,           // Deblur >>
  kTextAbort = 68,                  // Abort
  kTextSetEnergyLevel = 69,         // Set energy level:
  kTextKernelFailed = 70,           // Cannot generate deconvolution kernel!
  kTextSetPower = 71,               // Set deblurring power:
  kTextPreview = 73,                // Preview
  kTextSetDetailLevel = 75,         // Set level of details:
  kTextClear = 76,                  // Clear
  kTextNoisy = 77,                  // Noisy
  kTextBasic = 78,                  // Basic
  kTextProgressive = 79,            // Progressive
  kTextSmoothing = 80,              // Smoothing
  kTextGlobal = 81,                 // Global
  kTextTooLargeTry64Bit =
      82,  // Cannot use this kind of deconvolution on such a large image! Try 64 bits...
  kTextTooLargeTryCrop =
      83,  // Cannot use this kind of deconvolution on such a large image! Try to crop...
  kTextMethodLabel = 84,      // Deblurring method:
  kTextPowerLabel = 85,       // Deblurring power:
  kTextNoiseLabel = 86,       // Noise Level:
  kTextImportPsf = 87,        // Import my own PSF
  kTextCannotOpen = 88,       // The file cannot be opened...
  kTextTooLarge = 89,         // The picture is too large for the memory of this computer.
  kTextCorrupt = 90,          // The file is damaged or incomplete.
  kTextSaveFormat = 91,       // The picture cannot be saved in this file format.
  kTextSaveWriteFailed = 92,  // The picture could not be saved: the file could not be written...
  kTextSavedWithoutMetadata =
      93,  // The picture was saved, but the metadata ... could not be copied
  kTextSaveBadPicture =
      94,             // The picture cannot be saved: it has no samples or an unsupported layout.
  kTextSuggest = 96,  // Suggest
};

// The text keyed "string<n>" (n from 1 to 99, a UiTextKey); an empty text for other n.
const WCHAR* UiText(int n);

// Fills the table from the section of the current language of Tarnwick_loc.ini.
void LoadUiText();

// The Options command: the language dialog (resource 158).
void ShowOptions();
