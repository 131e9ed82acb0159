/* What the display files share among themselves: the blocks of the
 * display state, made and freed by one pair so that a failed set-up can
 * let go of everything it made. */
#pragma once

#include <windows.h>

/* A zeroed fixed local block of bytes, or 0. */
LPBYTE DispNewBlock(UINT bytes);
/* Frees a block of DispNewBlock and clears the pointer; 0 is left alone. */
void DispFreeBlock(LPBYTE FAR *block);
