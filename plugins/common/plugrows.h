/* Handing rows to the host's call-backs, one row per call.
 *
 * A read call-back's 0 means the host failed: the plug-in reports that
 * itself (PLUG_DETAIL_HOSTROWS), so that the host never shows a stale
 * ErrInfo. A write call-back's failure gets the same report and 0, its
 * cancel -1 without a report. */
#pragma once

#include "kfio.h"

/* Flags of row i of n: first 5, last 3, others 1; a single row gets 5, or
 * 7 with lastOnSingle. */
WORD PlugRowFlags(DWORD i, DWORD n, BOOL lastOnSingle);

/* Hands one row over; answers the call-back's result. */
short PlugPutRow(LPFNREADLINE callback, LPFILEREQUEST request, WORD row, WORD width, LPBYTE pixels,
                 WORD flags, short channel, DWORD channelMask, WORD module, WORD place);

/* Asks for one row: its pixels, or null with *result 0 (reported) or -1. */
LPBYTE PlugGetRow(LPFNWRITELINE callback, LPFILEREQUEST request, WORD row, WORD width, WORD flags,
                  short channel, DWORD channelMask, WORD module, WORD place, short *result);
