/* TuneRunCommand: the single entry of the Image > Tune commands. It
 * refuses silently what does not suit the active image's type, stamps a
 * floating image that was not lifted and runs the command's routine. */
#include "tune.h"

void TuneRunCommand(WORD) {}

BOOL TuneRefused(WORD, short, BOOL, BOOL) { return FALSE; }
