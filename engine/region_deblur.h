// The region deblur: one rectangle of a picture deblurred in place of the rest, as
// the deblur panel's preview and the command-line tool's --region do it.
//
// Portable header: the Win32 front end includes it under wineg++, so it uses
// fixed-width types only and pulls in no TBB, FFTW or FreeImage header.
#pragma once

#include <cstdint>

#include "picture/picbuf.h"

// Makes `destination` a copy of `source` (reallocated to the source's width, height,
// components and bpc when it differs) and then deblurs the rectangle `rect` of the
// source into the same place of the destination, with the settings of deblurParams
// as RunDeblur uses them (the frame of the run is the rectangle itself). The
// rectangle must lie inside the source and not be empty.
//
// Returns RunDeblur's code: kDeblurDone, kDeblurRefused (also: a bad rectangle, or no
// memory for the copy or the rectangle's pictures) or kDeblurAborted. On any code but
// kDeblurDone the destination shows the source unchanged, when it could be copied.
uint8_t RunRegionDeblur(SBxPicBuf& destination, const SBxPicBuf& source, const CBxRect<int>& rect);
