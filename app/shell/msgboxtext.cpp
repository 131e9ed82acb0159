/* The ids' tables: the arguments each text takes, its buttons, the
 * resource messages; and the formatter, which never writes past its
 * buffer and never reads an argument as anything but its declared kind. */
#include "msgboxint.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

struct ArgEntry {
  UINT id;
  MsgArgKinds kinds;
};

/* Every text of the string table with printf conversions. A new text with
 * conversions joins this table, or its arguments are not printed. */
const ArgEntry kArgs[] = {
    {129, {MA_TEXT, MA_NONE}},     /* "Replace existing %s ?" */
    {254, {MA_TEXT, MA_NONE}},     /* "File [%s] already open." */
    {406, {MA_TEXT, MA_NONE}},     /* "Invalid full path name - %s. [E004]" */
    {421, {MA_TEXT, MA_NONE}},     /* "Invalid private INI path name - %s. [E005]" */
    {422, {MA_TEXT, MA_NONE}},     /* "Invalid macro file path name - %s. [E006]" */
    {423, {MA_TEXT, MA_NONE}},     /* "File [%s] not found. [F010]" */
    {436, {MA_TEXT, MA_NONE}},     /* "File [%s] access denied ... [F051]" */
    {437, {MA_TEXT, MA_NONE}},     /* "File [%s] create error. [F052]" */
    {450, {MA_TEXT, MA_NONE}},     /* "File [%s] read fault. [F064]" */
    {451, {MA_TEXT, MA_NONE}},     /* "File [%s] general failure. [F065]" */
    {452, {MA_TEXT, MA_NONE}},     /* "File [%s] sharing violation. [F066]" */
    {453, {MA_TEXT, MA_NONE}},     /* "File [%s] lock violation. [F067]" */
    {730, {MA_TEXT, MA_NONE}},     /* "%s" */
    {2002, {MA_TEXT, MA_NONE}},    /* "Save current editing [%s]?" */
    {2004, {MA_SHORT, MA_SHORT}},  /* "... (%d..%d). [M004]" */
    {2006, {MA_SHORT, MA_SHORT}},  /* "... %d x %d pixels ... [S008]" */
    {2011, {MA_TEXT, MA_TEXT}},    /* "... (%s..%s). [F013]" */
    {2013, {MA_WORD, MA_WORD}},    /* "... (%u..%u). [M006]" */
    {2014, {MA_LONG, MA_LONG}},    /* "... (%ld..%ld). [M005]" */
    {2017, {MA_TEXT, MA_NONE}},    /* "Save current channel editing [%s] as grayscale image?" */
    {2018, {MA_TEXT, MA_TEXT}},    /* "Update current editing [%s] to %s?" */
    {3922, {MA_DWORD, MA_NONE}},   /* "... limit (%lu MB) ..." */
    {3926, {MA_TEXT, MA_NONE}},    /* "... %s not found. [N005]" */
    {3947, {MA_TEXT, MA_NONE}},    /* "Internal error. (Error code=%s) [I009]" */
    {5685, {MA_TEXT, MA_TEXT}},    /* "... between this open embedded image and %s-%s. ..." */
    {5837, {MA_TEXT, MA_NONE}},    /* "File [%s] can't open." */
    {5842, {MA_LONG, MA_NONE}},    /* "... Only %ld K is allocated. [M204]" */
    {6057, {MA_TEXT, MA_NONE}},    /* "The image file [%s] has no main image data." */
    {6076, {MA_TEXT, MA_NONE}},    /* "File [%s] is a DOS/WINDOWS reserved filename. ..." */
    {6058, {MA_TEXT, MA_NONE}},    /* "File [%s] already open, you can't save to it." */
    {7009, {MA_TEXT, MA_NONE}},    /* "Illegal filename '%s'. [Y004]" */
    {9990, {MA_TEXT, MA_NONE}},    /* "%s is not available yet." */
};

const UINT kYesNo[] = {129, 491, 492, 493, 556, 557, 558, 559, 632,
                       640, 668, 670, 674, 3996, 5908, 5921, 5928};
const UINT kYesNoCancel[] = {508, 550, 551, 643, 2002, 2017, 2018, 5685, 5827, 5828, 5909, 5955, 6045};
const UINT kResource[] = {403, 3906, 3907, 3918, 3922, 3923, 3935, 3936, 3941, 3998};

template <size_t N> bool In(const UINT (&ids)[N], UINT id) {
  return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

struct Arg {
  MsgArgKind kind;
  LPARAM value;
};

bool IsNumber(MsgArgKind k) { return k == MA_SHORT || k == MA_WORD || k == MA_LONG || k == MA_DWORD; }

long long NumberOf(const Arg &a) {
  switch (a.kind) {
  case MA_SHORT:
    return (short)LOWORD(a.value);
  case MA_WORD:
    return LOWORD(a.value);
  case MA_LONG:
    return (LONG)(DWORD)a.value;
  default:
    return (DWORD)a.value;
  }
}

} // namespace

MsgArgKinds MsgArgKindsOf(UINT id) {
  for (const ArgEntry &e : kArgs)
    if (e.id == id)
      return e.kinds;
  return MsgArgKinds{MA_NONE, MA_NONE};
}

UINT MsgStyleOf(UINT id) {
  if (In(kYesNo, id))
    return MB_YESNO | MB_ICONQUESTION;
  if (In(kYesNoCancel, id))
    return MB_YESNOCANCEL | MB_ICONQUESTION;
  return MB_OK | MB_ICONEXCLAMATION;
}

BOOL MsgIsResourceMessage(UINT id) { return In(kResource, id); }

int MsgFormat(LPSTR out, int cap, LPCSTR format, MsgArgKinds kinds, LPARAM arg1, LPARAM arg2) {
  if (!out || cap <= 0)
    return 0;
  const Arg args[2] = {{kinds.first, arg1}, {kinds.second, arg2}};
  int used = 0, next = 0;
  auto put = [&](const char *s, int n) {
    n = std::min(n, cap - 1 - used);
    if (n > 0) {
      memcpy(out + used, s, (size_t)n);
      used += n;
    }
  };
  const char *p = format ? format : "";
  while (*p) {
    if (*p != '%') {
      put(p++, 1);
      continue;
    }
    if (p[1] == '%') {
      put(p, 1);
      p += 2;
      continue;
    }
    /* One conversion: %[flags][width][.precision][l|h]type. Only flags
     * and width go on to snprintf; the length comes from the kind. */
    char conv[40] = "%";
    int convLen = 1;
    for (++p; *p && strchr("-+ #0", *p) && convLen < 8; ++p)
      conv[convLen++] = *p;
    int width = 0, precision = -1;
    for (; *p >= '0' && *p <= '9'; ++p)
      width = std::min(width * 10 + (*p - '0'), 999);
    if (*p == '.')
      for (++p, precision = 0; *p >= '0' && *p <= '9'; ++p)
        precision = std::min(precision * 10 + (*p - '0'), 999);
    while (*p == 'l' || *p == 'h')
      ++p;
    char type = *p;
    if (!type)
      break;
    ++p;
    const Arg *a = next < 2 ? &args[next] : nullptr;
    ++next;
    char piece[400];
    int n = -1;
    if (type == 's' && a && a->kind == MA_TEXT) {
      /* Leave room for the rest of the format, which holds the bracketed
       * code: the argument is what gets cut. */
      int room = std::max(0, cap - 1 - used - (int)strlen(p));
      if (precision >= 0)
        room = std::min(room, precision);
      convLen += width ? snprintf(conv + convLen, 8, "%d", std::min(width, room)) : 0;
      snprintf(conv + convLen, sizeof conv - (size_t)convLen, ".%ds", room);
      n = snprintf(piece, sizeof piece, conv, a->value ? (const char *)a->value : "");
    } else if (strchr("diuxX", type) && a && IsNumber(a->kind)) {
      convLen += width ? snprintf(conv + convLen, 8, "%d", width) : 0;
      if (precision >= 0)
        convLen += snprintf(conv + convLen, 8, ".%d", precision);
      snprintf(conv + convLen, sizeof conv - (size_t)convLen, "ll%c", type);
      long long v = NumberOf(*a);
      n = strchr("di", type) ? snprintf(piece, sizeof piece, conv, v)
                             : snprintf(piece, sizeof piece, conv, (unsigned long long)(DWORD)v);
    }
    if (n > 0)
      put(piece, std::min(n, (int)sizeof piece - 1));
  }
  out[used] = 0;
  return used;
}
