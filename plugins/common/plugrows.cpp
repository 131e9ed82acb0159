/* Row hand-over with the host's failures reported by the plug-in. */
#include "plugrows.h"

#include "plugskel.h"

WORD PlugRowFlags(DWORD i, DWORD n, BOOL lastOnSingle) {
  WORD flags = FIO_ROW_MAIN;
  if (i == 0)
    flags |= FIO_ROW_FIRST;
  if (i + 1 == n && (n > 1 || lastOnSingle))
    flags |= FIO_ROW_LAST;
  return flags;
}

short PlugPutRow(LPFNREADLINE callback, LPFILEREQUEST request, WORD row, WORD width, LPBYTE pixels,
                 WORD flags, short channel, DWORD channelMask, WORD module, WORD place) {
  LPBYTE rows[1] = {pixels};
  short r = callback(request, 0, row, width, 1, rows, flags, channel, channelMask);
  if (r == 0)
    PlugReportError(module, place, PLUG_DETAIL_HOSTROWS, PLUG_MSG_NOGLOBALMEM);
  return r > 0 ? 1 : r;
}

LPBYTE PlugGetRow(LPFNWRITELINE callback, LPFILEREQUEST request, WORD row, WORD width, WORD flags,
                  short channel, DWORD channelMask, WORD module, WORD place, short *result) {
  LPBYTE FAR *rows = callback(request, 0, row, width, 1, flags, channel, channelMask);
  if (rows == FIO_WRITE_CANCELLED) {
    *result = -1;
    return nullptr;
  }
  if (rows == FIO_WRITE_FAILED || !rows[0]) {
    *result = PlugReportError(module, place, PLUG_DETAIL_HOSTROWS, PLUG_MSG_NOGLOBALMEM);
    return nullptr;
  }
  *result = 1;
  return rows[0];
}
