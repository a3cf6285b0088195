#include "shell/localisation_rules.h"

namespace {

struct DefaultText {
  int key;
  const char16_t* text;
};

const DefaultText kDefaults[] = {
    {1, u"Press Ctrl+O to open an image"},
    {2,
     u"The application crashed last time. It's probably caused by low memory. Please try to "
     u"crop the image a deblur the image again."},
    {3, u"Warning"},
    {4, u"File"},
    {5, u"Deblur"},
    {6, u"Help"},
    {7, u"Open..."},
    {8, u"Save As..."},
    {9, u"Close"},
    {10, u"Options..."},
    {11, u"Exit"},
    {12, u"Out of Focus Correction..."},
    {13, u"Fast Out of Focus Correction..."},
    {14, u"Motion Correction..."},
    {15, u"Fast Motion Correction..."},
    {16, u"Help Contents"},
    {17, u"A correction is running. Stop it and close Tarnwick? The correction will be lost."},
    {18,
     u"The picture's layout is not supported: palette colours, CMYK, fewer than 8 bits per "
     u"sample or floating-point samples. Save it as grey or RGB with 8 or 16 bits per sample and "
     u"open it again."},
    {20, u"About..."},
    {21, u"Opened image was signed but not saved, do you want to continue without saving?"},
    {22,
     u"Click and drag to move image, Double click to zoom to best fit, Use mouse wheel to "
     u"zoom"},
    {23, u"Open Image (Ctrl+O)"},
    {24, u"Save Image As (Ctrl+S)"},
    {25, u"Zoom In (+)"},
    {26, u"Zoom Out (-)"},
    {27, u"Zoom Image to Fit the Window"},
    {28, u"Set Zoom 100%"},
    {29, u"Set Zoom"},
    {30, u"Out of Focus Correction"},
    {31, u"Fast Out of Focus Correction"},
    {32, u"Motion Correction"},
    {33, u"Fast Motion Correction"},
    {38, u"Report"},
    {41, u"Image format not supported!"},
    {42, u"About"},
    {43, u"Select Language:"},
    {44, u"Options"},
    {45, u"OK"},
    {46, u"Cancel"},
    {47, u"You have to restart application to affect the language change"},
    {48, u"Jpeg Quality:"},
    {49, u"Open"},
    {53, u"Enhance Detail Level:"},
    {54, u"Low"},
    {55, u"Medium"},
    {56, u"High"},
    {57, u"Noise Level:"},
    {58, u"Insert points to mark one movement line with Ctrl key and mouse left button"},
    {59, u"Motion correction"},
    {60, u"Duplicate"},
    {61, u"Delete"},
    {62, u"Motion Correction"},
    {63, u"Out of Focus Correction"},
    {64, u"Set the number of iterations"},
    {65, u"More iterations causes more sharp image"},
    {66, u"<< Back"},
    {67, u"Deblur >>"},
    {68, u"Abort"},
    {69, u"Set energy level:"},
    {70, u"Cannot generate deconvolution kernel!"},
    {71, u"Set deblurring power:"},
    {73, u"Preview"},
    {75, u"Set level of details:"},
    {76, u"Clear"},
    {77, u"Noisy"},
    {78, u"Basic"},
    {79, u"Progressive"},
    {80, u"Smoothing"},
    {81, u"Global"},
    {82, u"Cannot use this kind of deconvolution on such a large image! Try 64 bits application."},
    {83, u"Cannot use this kind of deconvolution on such a large image! Try to crop the image."},
    {84, u"Deblurring method:"},
    {85, u"Deblurring power:"},
    {86, u"Noise Level:"},
    {87, u"Import my own PSF"},
    // Messages of the file operations, on keys the texts above leave free.
    {88,
     u"The file cannot be opened. It may have been moved or deleted, or it may not be "
     u"readable."},
    {89, u"The picture is too large for the memory of this computer."},
    {90, u"The file is damaged or incomplete."},
    {91, u"The picture cannot be saved in this file format."},
    {92,
     u"The picture could not be saved: the file could not be written. Check that the "
     u"folder exists, is writable and has free space."},
    {93,
     u"The picture was saved, but the metadata and colour profile of the opened file could "
     u"not be copied into it."},
    {94, u"The picture cannot be saved: it has no samples or an unsupported layout."},
    {96, u"Suggest"},
};

}  // namespace

const char16_t* EnglishDefault(int n) {
  for (const DefaultText& entry : kDefaults)
    if (entry.key == n)
      return entry.text;
  return u"";
}
