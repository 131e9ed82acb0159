/* What KMISC's own files share: its instance handle and its error records. */
#pragma once

#include <windows.h>

/* KMISC's module numbers in its error records. */
enum {
  KM_MOD_DOS = 102,
  KM_MOD_PALETTE = 103,
  KM_MOD_MEMORY = 105,
  KM_MOD_HANDLES = 106,
  KM_MOD_ROWS = 107
};

/* KMISC's string ids. */
enum {
  KM_MSG_BADPARAM = 1,
  KM_MSG_BADDRIVE = 2,
  KM_MSG_BADDIR = 3,
  KM_MSG_NOMEMORY = 4,
  KM_MSG_NOOPEN = 6,
  KM_MSG_NOACCESS = 7,
  KM_MSG_NOPALETTE = 14,
  KM_MSG_DISCARDED = 15
};

/* The handle LibMain received. */
HINSTANCE KmInstance(void);
/* The screen's size as it was when the library was loaded. */
void KmScreenSize(int *w, int *h);
/* Writes the last-error record as KMISC and returns 0, the failure value
 * most exports answer with. */
short KmFail(WORD module, WORD place, WORD detail, WORD messageId);
