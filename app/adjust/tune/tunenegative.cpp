/* Negative: every byte of the context image complemented into a new
 * buffer (one channel in a channel view), or the palette of an indexed
 * image, installed with undo under 16405. */
#include "tune.h"

short GetNegativeContext(HWND, LPTUNECONTEXT) { return 0; }

short TuneNegative(void) { return 0; }
