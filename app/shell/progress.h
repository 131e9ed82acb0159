/* The progress meter of every long operation, drawn in the status bar;
 * it also tells the operation that the user pressed Esc. Calls nest: only
 * the outermost pair shows. A cancelled operation returns -10. */
#pragma once

#include <windows.h>

/* message: a string id (MAKEINTRESOURCE) or a text. */
void ProgressBegin(LPCSTR message, LONG total, BOOL escAllowed);
/* 1 when the total was changed (only before the first step). */
short ProgressSetTotal(LONG total);
/* 1 once Esc cancelled the meter. */
short ProgressStep(LONG position);
void ProgressEnd(BOOL restoreText);

extern short ProgressActive;       /* a meter shows */
extern short ProgressCountingMode; /* every step counts one */
extern short ProgressSuppressed;   /* the meter does nothing */
extern short ProgressCancelAll;    /* Shift+Esc: stop a list of opens */
extern LONG ProgressPosMirror;     /* the position, for those that restore it */
