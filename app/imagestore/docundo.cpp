/* The undo record: one level of undo for the whole program. */
#include "undo.h"

UNDORECORD UndoRec = {0, UNDO_EMPTY, 0, UNDO_KIND_NONE, 0, 0, 0, 0, 0, 0, nullptr};
