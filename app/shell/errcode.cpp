/* ErrShowCode: an error code as the user's message, string 4000 + code. */
#include "msgbox.h"

#include "../res/resource.h"

short ErrShowCode(HWND hwnd, short code, LPARAM arg1, LPARAM arg2) {
  switch (code) {
  case -10: /* cancelled: the user knows */
    return 0;
  case -1:
    return MsgBoxById(hwnd, IDS_NOMEMORY, 0, 0);
  case -53: {
    char number[8];
    wsprintf(number, "%d", MsgLastInternalError);
    return MsgBoxById(hwnd, IDS_INTERNALERROR, (LPARAM)number, 0);
  }
  default:
    return MsgBoxById(hwnd, (UINT)(4000 + code), arg1, arg2);
  }
}
