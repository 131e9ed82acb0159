/* The sample documents of the Sample area: the Source cut of the image
 * with its selection structure, the Test documents sharing its mask and
 * surroundings, and the canvas procedure of the three views. */
#include "tune.h"

TUNESAMPLESTATE TuneSample;

short TuneSampleDocCallback(HWND, short FAR *, WNDPROC FAR *) { return 0; }

short TuneCreateSampleDoc(HWND, short FAR *, WNDPROC FAR *) { return 0; }

LRESULT CALLBACK TuneSampleViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}

void TuneSwapFloating(short) {}

void TuneSwapPreviewImage(void) {}

void TuneDetachTestDocs(void) {}

void TuneFreeSampleDocs(void) {}

short TuneExtractChannel(short) { return TUNE_ERR_INVALID; }
