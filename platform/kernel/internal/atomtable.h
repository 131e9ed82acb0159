/* Atom tables: the desktop's global table and one local table per task. */
#pragma once

#include <windows.h>

namespace lv {

/* Drops the task's local atom table. */
void FreeTaskAtoms(HTASK task);

} // namespace lv
