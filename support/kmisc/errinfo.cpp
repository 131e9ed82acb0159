/* The last-error record. One library image serves every module of the
 * desktop, so this is the one record of the whole system: the last writer
 * wins, and a reader copies it out right after the failing call. Tasks
 * take turns under the desktop lock, so the record needs no lock of its
 * own. */
#include "kmisc.h"
#include "kmiscint.h"

#include <cstring>

static_assert(sizeof(ERRINFO) == 138, "ERRINFO is 138 bytes in every module");

static ERRINFO gErrInfo;

/* A new error set by id clears Text: the host shows Text whenever it is
 * not empty, so an older module's message would otherwise be shown for
 * this failure. */
short KXERRSETERRINFO(HINSTANCE instance, WORD module, WORD place, WORD detail, WORD messageId) {
  gErrInfo.Instance = instance;
  gErrInfo.Module = module;
  gErrInfo.Place = place;
  gErrInfo.Detail = detail;
  gErrInfo.MessageId = messageId;
  memset(gErrInfo.Text, 0, sizeof gErrInfo.Text);
  return (short)messageId;
}

short KXERRSETERRSTRING(WORD module, WORD place, WORD detail, WORD messageId, LPCSTR text) {
  gErrInfo.Instance = 0;
  gErrInfo.Module = module;
  gErrInfo.Place = place;
  gErrInfo.Detail = detail;
  gErrInfo.MessageId = messageId;
  if (!text)
    return 0;
  size_t n = strnlen(text, ERRINFO_TEXT_MAX);
  memcpy(gErrInfo.Text, text, n);
  gErrInfo.Text[n] = '\0';
  return 1;
}

short KXERRGETERRINFO(LPERRINFO dest) {
  if (!dest)
    return 0;
  memcpy(dest, &gErrInfo, sizeof gErrInfo);
  return 1;
}

short KmFail(WORD module, WORD place, WORD detail, WORD messageId) {
  KXERRSETERRINFO(KmInstance(), module, place, detail, messageId);
  return 0;
}
