/* KINSAUX's path, text and file services: slashes added and removed, a
 * path split into name and directory, texts compared, the DOS find
 * services, and whether a file on the target is older than the source. */
#include "kaxint.h"

#include <dos.h>

#include <cstring>

namespace {

DOSFINDDATA gFind; /* the search KAXFINDNEXT goes on with */

void TrimRight(char *text) {
  int n = lstrlen(text);
  while (n > 0 && text[n - 1] == ' ')
    text[--n] = 0;
}

void Trim(char *text) {
  TrimRight(text);
  int lead = 0;
  while (text[lead] == ' ')
    ++lead;
  if (lead)
    memmove(text, text + lead, (size_t)lstrlen(text + lead) + 1);
}

/* The DOS date and time of a file, from its directory entry, so that a
 * file another program holds open exclusively still has one. */
BOOL FileStamp(const char *path, DWORD *stamp) {
  DOSFINDDATA find;
  if (DosFindFirst(path, DOSATTR_READONLY | DOSATTR_HIDDEN | DOSATTR_SYSTEM | DOSATTR_ARCHIVE, &find) != 0)
    return FALSE;
  *stamp = (DWORD)find.date << 16 | find.time;
  return TRUE;
}

} // namespace

extern "C" {

void KAXADDSLASH(LPSTR path) {
  if (!path)
    return;
  TrimRight(path);
  int n = lstrlen(path);
  if (n == 0 || path[n - 1] == '\\' || path[n - 1] == ':' || n + 2 > KAX_VALUE_SIZE)
    return;
  path[n] = '\\';
  path[n + 1] = 0;
}

void KAXDELSLASH(LPSTR path) {
  if (!path)
    return;
  TrimRight(path);
  int n = lstrlen(path);
  if (n == 0 || path[n - 1] != '\\' || n == 1 || (n >= 2 && path[n - 2] == ':'))
    return;
  path[n - 1] = 0;
}

void KAXSPLITPATHNAME(LPCSTR path, LPSTR name, LPSTR dir) {
  if (!path)
    return;
  const char *file = path;
  for (const char *p = path; *p; ++p)
    if (*p == '\\' || *p == ':')
      file = p + 1;
  if (name)
    lstrcpyn(name, file, 13);
  if (dir) {
    int n = (int)(file - path);
    lstrcpyn(dir, path, (n < KAX_VALUE_SIZE ? n : KAX_VALUE_SIZE - 1) + 1);
  }
}

void KAXLSTRCMPI00(LPSTR text1, LPSTR text2, LPSTR result) {
  if (!text1 || !text2)
    return;
  Trim(text1);
  Trim(text2);
  int c = lstrcmpi(text1, text2);
  KaxSetValue(result, c < 0 ? "<" : c > 0 ? ">" : "0");
}

void KAXFINDFIRST(LPCSTR pattern, LPSTR name) {
  KaxSetValue(name, "");
  if (pattern && DosFindFirst(pattern, 0, &gFind) == 0)
    KaxSetValue(name, gFind.name);
}

void KAXFINDNEXT(LPSTR name) {
  KaxSetValue(name, "");
  if (DosFindNext(&gFind) == 0)
    KaxSetValue(name, gFind.name);
}

void KAXISFILETOOOLD(LPCSTR source, LPCSTR targetDir, LPSTR result) {
  char target[260];
  if (!source || !targetDir || !KaxJoinPath(target, sizeof target, targetDir, KaxFilePart(source))) {
    KaxSetValue(result, "N");
    return;
  }
  OFSTRUCT of;
  HFILE held = OpenFile(target, &of, OF_READ | OF_SHARE_EXCLUSIVE);
  UINT err = held == HFILE_ERROR ? of.nErrCode : 0;
  if (held != HFILE_ERROR)
    _lclose(held);
  if (err == DOSERR_FILE_NOT_FOUND || err == DOSERR_PATH_NOT_FOUND) {
    KaxSetValue(result, "Y");
    return;
  }
  DWORD src, dst;
  if (!FileStamp(source, &src) || !FileStamp(target, &dst) || dst >= src) {
    KaxSetValue(result, "N");
    return;
  }
  KaxSetValue(result, err == DOSERR_SHARING_VIOLATION ? "S" : "Y");
}

} // extern "C"
