/* Inside the message boxes: what each id takes and shows, and the
 * bounded formatter. */
#pragma once

#include <windows.h>

#include "kvui.h"

/* The kind of one printf argument of a message. */
enum MsgArgKind : BYTE {
  MA_NONE,  /* not used */
  MA_TEXT,  /* a pointer to a text */
  MA_SHORT, /* the low half, signed (%d) */
  MA_WORD,  /* the low half, unsigned (%u) */
  MA_LONG,  /* all 32 bits, signed (%ld) */
  MA_DWORD, /* all 32 bits, unsigned (%lu) */
};

struct MsgArgKinds {
  MsgArgKind first, second;
};

/* The arguments an id's text takes; MA_NONE twice for ids that take none
 * or are not listed. */
MsgArgKinds MsgArgKindsOf(UINT id);
/* Buttons and icon of an id. */
UINT MsgStyleOf(UINT id);
/* The memory, disk and resource messages that raise MsgResourceFlag. */
BOOL MsgIsResourceMessage(UINT id);

/* Prints format into out (cap bytes with the terminating zero) with the
 * two arguments read as kinds says. Conversions whose argument is missing
 * or of another kind print nothing; a text argument is cut so that the
 * format's own text behind it still fits. Answers the length. */
int MsgFormat(LPSTR out, int cap, LPCSTR format, MsgArgKinds kinds, LPARAM arg1, LPARAM arg2);

/* Puts a finished text into the custom-control library's box: what does
 * not fit its message field goes on in the detail field, from a blank. */
void MsgSplitForBox(LPCSTR text, KVMSGBLOCK *block);
