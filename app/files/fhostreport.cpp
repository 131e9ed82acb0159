/* The host's reports in ErrInfo: module 250, a place, a detail and one of
 * the host's messages from the program's string table, formatted with the
 * path where the message holds "%s"; and the rewrite of a plug-in's
 * message with the host's own text. */
#include "fhostint.h"

#include "kmisc.h"

namespace {

/* The message text with the path put in; FALSE when the string is not
 * in the table. */
BOOL FormatMessage(WORD id, LPCSTR path, LPSTR text) {
  char format[ERRINFO_TEXT_MAX + 1];
  if (LoadString(FioHost.instance, id, format, sizeof format) <= 0)
    return FALSE;
  char shown[FIO_PATH_MAX + 1];
  lstrcpyn(shown, path ? path : "", sizeof shown);
  /* The text holds at most 127 characters, the path cut to fit. */
  char full[ERRINFO_TEXT_MAX + 1 + FIO_PATH_MAX + 1];
  wsprintf(full, format, (LPCSTR)shown);
  lstrcpyn(text, full, ERRINFO_TEXT_MAX + 1);
  return TRUE;
}

} // namespace

void FioReport(WORD place, WORD detail, WORD id, LPCSTR path) {
  char text[ERRINFO_TEXT_MAX + 1] = "";
  if (!FormatMessage(id, path, text))
    id = FIO_MSG_STRING;
  KXERRSETERRSTRING(FIO_MODULE, place, detail, id, text);
}

void FioRewriteMessage(LPCSTR path) {
  ERRINFO e;
  KXERRGETERRINFO(&e);
  if (e.MessageId != FIO_MSG_BADIMAGE && e.MessageId != FIO_MSG_READ)
    return;
  char lower[FIO_PATH_MAX + 1] = "";
  FioLowerPath(path, lower);
  char text[ERRINFO_TEXT_MAX + 1] = "";
  FormatMessage(e.MessageId, lower, text);
  KXERRSETERRSTRING(e.Module, e.Place, e.Detail, e.MessageId, text);
}

BOOL FioLowerPath(LPCSTR path, LPSTR out) {
  out[0] = 0;
  if (!path || lstrlen(path) > FIO_PATH_MAX)
    return FALSE;
  lstrcpy(out, path);
  AnsiLower(out);
  return TRUE;
}

void FioClearError(void) { KXERRSETERRSTRING(0, 0, 0, 0, ""); }
