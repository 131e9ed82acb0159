/* The desktop session's end and the low-memory notice. */
#pragma once

#include "internal/meminfo.h"

namespace lv {

/* Asks every top-level window whether the session may end; when all
 * agree, tells them it ends and ends every task's loop. */
bool SessionEnd();
/* Sends WM_COMPACTING to the top-level windows when available memory is
 * low; reads the figures at most every few seconds. */
void SessionCheckMemory();
/* The notice for given figures: WM_COMPACTING, with the share of time to
 * spend compacting in wParam, when less than a sixteenth is available. */
void SessionTellLowMemory(const MemInfo &mi);

} // namespace lv
