/* The installer's one error reporter: the message of a string id (or
 * 5015 with the id when the table has none) after the prefix of its kind,
 * in a message box with the installer's caption; a fatal error ends the
 * run by closing the main window. */
#include "insstate.h"

#include <cstdarg>
#include <cstdio>

InsState Ins;

int (*InsMessageBox)(HWND wnd, LPCSTR text, LPCSTR caption, UINT style) = MessageBox;

int InsString(int id, char *buf, int size) {
  buf[0] = 0;
  return LoadString(Ins.instance, (UINT)id, buf, size);
}

int ErrReport(HWND wnd, int kind, BOOL fatal, int id, ...) {
  char format[256], body[512], prefix[64] = "", lineFmt[32];
  if (!InsString(id, format, sizeof format)) {
    char noId[128];
    if (!InsString(INSMSG_NOID, noId, sizeof noId))
      std::snprintf(noId, sizeof noId, "Error id:%%d");
    std::snprintf(body, sizeof body, noId, id);
  } else {
    va_list args;
    va_start(args, id);
    std::vsnprintf(body, sizeof body, format, args);
    va_end(args);
  }
  if (!InsString(INSSTR_LINE, lineFmt, sizeof lineFmt))
    std::snprintf(lineFmt, sizeof lineFmt, "Line(%%d): ");
  switch (kind) {
  case ERRK_INDEX:
    std::snprintf(prefix, sizeof prefix, lineFmt, Ins.lineIdx);
    break;
  case ERRK_SOURCE: {
    int line = -1;
    if (Ins.fromScript && Ins.lineIdx >= 0 && Ins.lineIdx < Ins.lines.count)
      line = INS_AT(Ins.lines, InsLine, Ins.lineIdx)->line;
    std::snprintf(prefix, sizeof prefix, lineFmt, line);
    break;
  }
  case ERRK_FATAL:
    std::snprintf(prefix, sizeof prefix, "%s", Ins.fatalText);
    break;
  default:
    break;
  }
  char text[600];
  std::snprintf(text, sizeof text, "%s%s", prefix, body);
  InsMessageBox(wnd, text, Ins.caption, MB_OK | (fatal ? MB_ICONSTOP : MB_ICONEXCLAMATION));
  if (fatal) {
    Ins.ended = TRUE;
    if (Ins.main && IsWindow(Ins.main))
      PostMessage(Ins.main, WM_CLOSE, 0, 0);
  }
  return 0;
}
