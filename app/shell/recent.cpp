/* The File menu's recent-files list: loaded from [ROF] of the private INI
 * file at start, grown as files are opened and saved, written back at
 * exit. The entries carry the ids firstId onwards in list order and stand
 * before a separator and the Exit item; entry n reads "&" + digit + blank
 * + the lower-case path ("1" to "9", then "a", "b", ...).
 *
 * Every "&" of a path is doubled in its entry, so the texts are held in
 * buffers for the doubled longest path; a path too long for a path buffer
 * is not listed at all, never cut (a cut path would name another file). */
#include "recent.h"

#include "inipaths.h"

#include <cstdlib>

RecentListRec FAR *RecentList;

namespace {

const char kSection[] = "ROF";
const short kDefaultMaximum = 4;

HGLOBAL gBlock;
WORD gExitId = 4208;
short gMaximum = kDefaultMaximum;
BOOL gChanged;

/* The digit of entry n, counting from 1: '1' to '9', then 'a', 'b', .... */
char DigitOf(int n) { return (char)(n <= 9 ? '0' + n : 'a' + n - 10); }

/* "F" and the digit of entry i + 1. */
void KeyOf(int i, LPSTR key) {
  key[0] = 'F';
  key[1] = DigitOf(i + 1);
  key[2] = 0;
}

BOOL EntryText(WORD id, LPSTR text) {
  return GetMenuString(RecentList->menu, id, text, RECENT_TEXT_MAX, MF_BYCOMMAND) > 0;
}

/* The popup that holds item id and its position there. */
BOOL ItemPlace(HMENU menu, WORD id, HMENU *popup, int *pos) {
  int n = GetMenuItemCount(menu);
  for (int i = 0; i < n; i++) {
    HMENU sub = GetSubMenu(menu, i);
    if (!sub)
      continue;
    int m = GetMenuItemCount(sub);
    for (int k = 0; k < m; k++)
      if (GetMenuItemID(sub, k) == id) {
        *popup = sub;
        *pos = k;
        return TRUE;
      }
  }
  return FALSE;
}

/* The first entry and its separator before the Exit item. */
void InsertFirst(LPCSTR text) {
  InsertMenu(RecentList->menu, gExitId, MF_BYCOMMAND | MF_STRING, RecentList->firstId, text);
  InsertMenu(RecentList->menu, gExitId, MF_BYCOMMAND | MF_SEPARATOR, 0, nullptr);
}

/* A further entry directly after the one with the id before it. */
void InsertAfter(WORD before, WORD id, LPCSTR text) {
  HMENU popup;
  int pos;
  if (ItemPlace(RecentList->menu, before, &popup, &pos))
    InsertMenu(popup, (UINT)(pos + 1), MF_BYPOSITION | MF_STRING, id, text);
}

/* The entry's text with its digit advanced by one. */
void AdvanceDigit(LPSTR text) { text[1] = text[1] == '9' ? 'a' : (char)(text[1] + 1); }

} // namespace

void RecentNumberText(short number, LPSTR text) {
  char copy[RECENT_TEXT_MAX];
  int k = 0;
  copy[k++] = '&';
  copy[k++] = DigitOf(number);
  copy[k++] = ' ';
  for (LPCSTR p = text; *p && k < RECENT_TEXT_MAX - 2; p++) {
    if (*p == '&')
      copy[k++] = '&';
    copy[k++] = *p;
  }
  copy[k] = 0;
  lstrcpy(text, copy);
}

void RecentStripNumber(LPSTR text) {
  if (lstrlen(text) < 3) {
    text[0] = 0;
    return;
  }
  LPSTR out = text;
  for (LPCSTR p = text + 3; *p; p++) {
    if (*p == '&' && p[1] == '&')
      p++;
    *out++ = *p;
  }
  *out = 0;
}

void RecentFree(void) {
  if (gBlock) {
    GlobalUnlock(gBlock);
    GlobalFree(gBlock);
  }
  gBlock = 0;
  RecentList = nullptr;
  gChanged = FALSE;
  gMaximum = kDefaultMaximum;
}

short RecentLoad(HMENU menu, WORD firstId, LPCSTR iniPath, WORD exitId) {
  gExitId = exitId;
  int fms = GetPrivateProfileInt(kSection, "FMS", gMaximum, iniPath);
  gMaximum = (short)(fms < 1 ? 1 : fms > RECENT_MAX_ENTRIES ? RECENT_MAX_ENTRIES : fms);
  short maximum = gMaximum;
  RecentFree();
  gMaximum = maximum;
  gBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(RecentListRec));
  RecentList = gBlock ? (RecentListRec FAR *)GlobalLock(gBlock) : nullptr;
  if (!RecentList) {
    RecentFree();
    return 0;
  }
  RecentList->menu = menu;
  RecentList->firstId = firstId;
  RecentList->maximum = gMaximum;
  lstrcpyn(RecentList->iniPath, iniPath, sizeof RecentList->iniPath);
  int num = GetPrivateProfileInt(kSection, "Num", 0, iniPath);
  num = num < 0 ? 0 : num > gMaximum ? gMaximum : num;
  for (int i = 0; i < num; i++) {
    char key[4], text[RECENT_TEXT_MAX];
    KeyOf(i, key);
    int n = GetPrivateProfileString(kSection, key, "", text, INI_PATH_MAX, iniPath);
    if (n == 0 || n >= INI_PATH_MAX - 1)
      continue;
    AnsiLower(text);
    RecentNumberText((short)(RecentList->count + 1), text);
    WORD id = (WORD)(firstId + RecentList->count);
    if (RecentList->count == 0)
      InsertFirst(text);
    else
      InsertAfter((WORD)(id - 1), id, text);
    RecentList->count++;
  }
  return 1;
}

void RecentSave(void) {
  if (!RecentList || !gChanged)
    return;
  LPCSTR ini = RecentList->iniPath;
  char number[8];
  wsprintf(number, "%d", RecentList->maximum);
  WritePrivateProfileString(kSection, "FMS", number, ini);
  wsprintf(number, "%d", RecentList->count);
  WritePrivateProfileString(kSection, "Num", number, ini);
  for (int i = 0; i < RecentList->count; i++) {
    char key[4], text[RECENT_TEXT_MAX];
    KeyOf(i, key);
    if (!EntryText((WORD)(RecentList->firstId + i), text))
      text[0] = 0;
    RecentStripNumber(text);
    WritePrivateProfileString(kSection, key, text, ini);
  }
}

short RecentFind(LPCSTR path) {
  if (!RecentList)
    return 0;
  for (int i = 0; i < RecentList->count; i++) {
    char text[RECENT_TEXT_MAX];
    if (!EntryText((WORD)(RecentList->firstId + i), text))
      continue;
    RecentStripNumber(text);
    if (lstrcmpi(text, path) == 0)
      return 1;
  }
  return 0;
}

short RecentAddFile(LPCSTR path) {
  if (!RecentList)
    return 0;
  if (!path || !path[0] || lstrlen(path) >= INI_PATH_MAX || RecentFind(path))
    return 1;
  char fresh[RECENT_TEXT_MAX];
  lstrcpy(fresh, path);
  AnsiLower(fresh);
  RecentNumberText(1, fresh);
  RecentListRec &r = *RecentList;
  if (r.count == 0) {
    InsertFirst(fresh);
    r.count = 1;
  } else if (r.count >= r.maximum) {
    for (int i = r.count - 2; i >= 0; i--) {
      char text[RECENT_TEXT_MAX];
      if (!EntryText((WORD)(r.firstId + i), text))
        continue;
      AdvanceDigit(text);
      ModifyMenu(r.menu, (UINT)(r.firstId + i + 1), MF_BYCOMMAND | MF_STRING, (UINT)(r.firstId + i + 1), text);
    }
    ModifyMenu(r.menu, r.firstId, MF_BYCOMMAND | MF_STRING, r.firstId, fresh);
  } else {
    for (int i = r.count - 1; i >= 0; i--) {
      char text[RECENT_TEXT_MAX];
      WORD id = (WORD)(r.firstId + i);
      if (!EntryText(id, text))
        continue;
      AdvanceDigit(text);
      ModifyMenu(r.menu, id, MF_BYCOMMAND | MF_STRING, (UINT)(id + 1), text);
    }
    InsertMenu(r.menu, (UINT)(r.firstId + 1), MF_BYCOMMAND | MF_STRING, r.firstId, fresh);
    r.count++;
  }
  gChanged = TRUE;
  return 1;
}
