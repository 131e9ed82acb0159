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
/* The number of 256-byte tables of a table block (its spare bytes left out). */
short LutTableCount(HGLOBAL block);
/* After a dialog: an indexed image's temporary preview palette replaced
 * by the context's palette again and deleted. */
void TuneEndPreviewPalette(void);

/* One row of a pass: dst from src, width pixels. */
typedef void (*TUNEROWFN)(LPBYTE dst, const BYTE *src, short width, void *data);
/* Every row of source through fn into target (write-only), the meter
 * showing text with Esc allowed, rows drawn into view as they are made
 * (none without a view): 0, -3 or -10. */
short TuneRowPass(short source, short target, WORD text, HWND view, short bits, TUNEROWFN fn, void *data);

/* The framework's pieces across its files. */
void TuneEffectsPreview(HWND dialog);
void TuneEndEffectsPreview(void);
void TuneSampleFreshCopy(short doc);
void TuneSampleRepaint(WORD id);
void TuneReadoutCommand(WORD id);
void TuneToggleSampleArea(HWND dialog);
BOOL TuneDrawFoldButton(HWND dialog, WPARAM wParam, LPARAM lParam);
