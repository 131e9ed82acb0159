/* LVSTR's lookups: fold generated ids onto their shared text, load the
 * string and hand out the part asked for. */
#include "lvstr.h"

#include <cstring>

namespace {

HINSTANCE gInstance;
char gWork[256]; /* the last string loaded; a call's parts live here */

struct Fold {
  short first, last, to;
};

/* Generated command ranges; compared as signed 16-bit ids, so ids from
 * 32768 up fold nowhere. */
const Fold kMenuFolds[] = {
    {4336, 4345, 4336},   /* private scanner driver commands */
    {4224, 4255, 4224},   /* import modules */
    {4256, 4287, 4256},   /* export modules */
    {32512, 32767, 32512}, /* plug-in filters */
    {4113, 4127, 4113},   /* recent files */
    {28736, 28746, 28736}, /* window list */
    {24673, 24704, 24673}, /* fit-in-window levels */
};

WORD FoldMenu(WORD id) {
  short s = (short)id;
  for (const Fold &f : kMenuFolds)
    if (s >= f.first && s <= f.last)
      return (WORD)f.to;
  return id;
}

WORD FoldPopup(WORD id) {
  if (id >= 0xE000 && id <= 0xE020)
    return 0xE000; /* user-defined dodge and burn effects */
  if (id >= 483 && id <= 486)
    return 483; /* palette layouts */
  return id;
}

void Empty(LPSTR buf, short size) {
  if (buf && size > 0)
    buf[0] = 0;
}

} // namespace

int PASCAL LibMain(HINSTANCE hInstance, WORD, WORD, LPSTR) {
  gInstance = hInstance;
  return 1;
}

int WEP(int) { return 1; }

short GETMENUHINTMSG(WORD id, LPSTR buf, short size, short part) {
  Empty(buf, size);
  if (id == 0)
    return 0;
  int len = LoadString(gInstance, FoldMenu(id), gWork, sizeof gWork);
  if (len <= 0)
    return 0;
  /* hint@title@short: without a second "@" the short name is the title,
   * without any each part is the whole string. */
  const char *begin = gWork, *end = gWork + len;
  const char *at1 = strchr(gWork, '@');
  if (at1) {
    const char *at2 = strchr(at1 + 1, '@');
    if (part == LVSTR_HINT) {
      end = at1;
    } else if (part == LVSTR_TITLE) {
      begin = at1 + 1;
      end = at2 ? at2 : end;
    } else {
      begin = at2 ? at2 + 1 : at1 + 1;
    }
  }
  if (buf && size > 0) {
    int n = (int)(end - begin);
    if (n > size - 1)
      n = size - 1;
    memcpy(buf, begin, (size_t)n);
    buf[n] = 0;
  }
  return (short)len;
}

short GETPOPUPMENUHINTMSG(WORD id, LPSTR buf, short size) {
  Empty(buf, size);
  if (id == 0 || !buf || size <= 0)
    return 0;
  return (short)LoadString(gInstance, FoldPopup(id), buf, size);
}
