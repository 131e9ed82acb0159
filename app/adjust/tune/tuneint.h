/* What the tune core's files share among themselves, and the calls into
 * areas built later whose least versions are in tunestandins.cpp. */
#pragma once

#include "tune.h"

#include <windows.h>

/* A global block freed when it goes out of scope. */
struct TuneBlock {
  HGLOBAL handle = 0;
  void *Lock() { return handle ? GlobalLock(handle) : nullptr; }
  TuneBlock() = default;
  TuneBlock(const TuneBlock &) = delete;
  TuneBlock &operator=(const TuneBlock &) = delete;
  ~TuneBlock() {
    if (handle) {
      GlobalUnlock(handle);
      GlobalFree(handle);
    }
  }
};

/* The running command's selection rectangle (the whole image when it is
 * empty) invalidated in the document's views. */
void TuneInvalidateContext(BOOL erase);

/* Calls into later areas (tunestandins.cpp). */
/* One colour between RGB and CMYK bytes through the colour pair cache. */
void EyedropCmykToRgbCached(const BYTE FAR *cmyk, LPBYTE rgb, BOOL invert);
void EyedropRgbToCmykCached(const BYTE FAR *rgb, LPBYTE cmyk, BOOL invert);
