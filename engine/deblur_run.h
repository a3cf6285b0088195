// The deblur run: the engine's only entry for the front end and the command-line tool.
//
// Portable header: the Win32 front end includes it under wineg++, so it uses
// fixed-width types only and pulls in no TBB, FFTW or FreeImage header.
#pragma once

#include <cstdint>

#include "engine/deblur_params.h"
#include "picture/picbuf.h"

// Deblurs `source` into `destination` with deblurParams.psf and the method, power and
// noise settings of `deblurParams`. Grey pictures are deblurred as they are; colour
// pictures (three components, blue, green, red) on their luminance only.
//
// The destination must be at least as wide and as high as the source; for a colour
// source it has the source's width, height and bpc and three components. Samples are
// 8 or 16 bits. The destination may be the source itself.
//
// Progress goes to deblurParams.progress (when not null): SetRange(maximum) with the
// budget of DeblurProgressMaximum, SetPosition(1), then single Step() calls. The flag
// deblurParams.abortRequested is polled between steps.
//
// Returns kDeblurDone (0), kDeblurRefused (1: source larger than destination, bad
// format, out of memory, or a tile that could not be processed; refused tiles keep
// their unprocessed samples) or kDeblurAborted (6). After an abort of a colour run the
// destination is untouched; after an abort of a grey run it may hold a mixture of
// processed and unprocessed tiles.
uint8_t RunDeblur(SBxPicBuf& destination, const SBxPicBuf& source);

// The progress maximum that RunDeblur announces for a width x height picture with
// these parameters, already taken modulo 65536; -1 when no range is announced (a
// method value other than 0 or 1).
int DeblurProgressMaximum(int width, int height, const DeblurParams& params);

// Worker threads of the engine (the parallel loops and the transforms). 0 means all
// cores, which is the default. Call it between runs, not during one.
void SetEngineThreads(int count);
// The number of threads that the engine uses now (all cores resolved to a number).
int EngineThreads();

// Transform plans that the engine measured for a run can be remembered in a file
// between processes (FFTW wisdom), so that measuring is paid once per machine, not per
// run: load before the first run, save after runs. Paths are UTF-8. Both return false
// when the file cannot be read or written; the engine works without it.
bool LoadEngineWisdom(const char* path);
bool SaveEngineWisdom(const char* path);

// Bytes that a run on a width x height picture of `comp` components and `bpc` bits
// would allocate at its peak with the current deblurParams (frame arrays, tiles and
// colour temporaries; the source and destination themselves not included).
uint64_t DeblurRunBytes(int width, int height, uint32_t comp, uint32_t bpc);
