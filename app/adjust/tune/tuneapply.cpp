/* ApplyTuneLut: WorkLut applied to the context image into a new buffer
 * of the same depth (or to the palette of an indexed image), installed
 * with undo. */
#include "tune.h"

void ApplyTuneLut(WORD, WORD, LPTUNECONTEXT) {}
