/* What the Sample views show: a picked region or the whole image reduced,
 * handed on to the Test documents, and the Test views recomputed. */
#include "tune.h"

void TuneRecomputeTests(HWND) {}

short TuneUseWholeImage(HWND) { return 0; }

short TunePickRegion(HWND) { return 0; }

void TunePropagateSample(void) {}

short TuneReduceImage(short, short, short) { return TUNE_ERR_INVALID; }

void TuneFitBox(short, short, short FAR *, short FAR *) {}
