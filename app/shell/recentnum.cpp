/* Numbered file lists inside menus ("1. name" to "8. name", the newest
 * at the bottom), kept in an INI file section named by a string, under the
 * keys of the section's name and the numbers 1 to 8 (the colour palette
 * window keeps its palette files this way). */
#include "uihelpers.h"

#include "appinstance.h"
#include "msgbox.h"
#include "recent.h"

namespace {

// The menu items themselves hold the list: an item's text is its number, a space and the name.
// RecentSetNumbered writes an item; RecentGetItemFile reads one and leaves the name in the shared
// RecentItemName, which holds it until the next read. Loading and saving copy the entries between
// the menu and the INI keys in slot order and stop at the first empty one.
const int kEntries = 8;
const int kSectionChars = 32;
const int kNameChars = 120;
const int kTextChars = 8 + 2 * 259 + 1; /* "%d. " and a name with "&" doubled */
const UINT kNotFound = 423;

BOOL FileExists(LPCSTR path) {
  OFSTRUCT of;
  return OpenFile(path, &of, OF_EXIST) != HFILE_ERROR;
}

/* The section's name, FALSE when the string is empty. */
BOOL Section(UINT sectionId, LPSTR section) {
  return LoadString(AppInstance, sectionId, section, kSectionChars + 1) > 0;
}

} // namespace

char RecentItemName[260];

// Returns -1 for an item without a name, 0 when the file is missing, else the length of the name
// as the menu holds it: "a&&b" gives 4 although RecentItemName gets "a&b". With 0 the name is
// still filled in.
short RecentGetItemFile(HMENU menu, UINT id, BOOL report) {
  char text[kTextChars] = "";
  RecentItemName[0] = 0;
  LPCSTR p = text;
  if (GetMenuString(menu, id, text, sizeof text, MF_BYCOMMAND) > 0) {
    while (*p && *p != ' ')
      p++;
    while (*p == ' ')
      p++;
  }
  if (!*p) {
    if (report)
      MessageBeep(0);
    return -1;
  }
  int n = 0;
  for (LPCSTR q = p; *q && n < (int)sizeof RecentItemName - 1; q++) {
    if (*q == '&' && q[1] == '&')
      q++;
    RecentItemName[n++] = *q;
  }
  RecentItemName[n] = 0;
  if (!FileExists(RecentItemName)) {
    if (report)
      MsgBoxById(0, kNotFound, (LPARAM)(LPSTR)RecentItemName, 0);
    return 0;
  }
  return (short)lstrlen(p);
}

short RecentSetNumbered(HMENU menu, UINT id, LPCSTR name, short number) {
  char text[kTextChars];
  int k;
  if (GetMenuString(menu, id, text, sizeof text, MF_BYCOMMAND) <= 0)
    text[0] = 0;
  if (GetMenuState(menu, id, MF_BYCOMMAND) == (UINT)-1) {
    wsprintf(text, "%d. ", number);
    AppendMenu(menu, MF_STRING, id, text);
  }
  for (k = 0; text[k] && text[k] != ' '; k++)
    ;
  if (text[k] == ' ')
    k++;
  // Stopping two short leaves room for a doubled "&" and the ending 0: from k = 524 they fill 524,
  // 525 and 526, the last byte.
  for (LPCSTR p = name; *p && k < kTextChars - 2; p++) {
    if (*p == '&')
      text[k++] = '&';
    text[k++] = *p;
  }
  text[k] = 0;
  AnsiLower(text);
  ModifyMenu(menu, id, MF_BYCOMMAND | MF_STRING, id, text);
  return 1;
}

short RecentAddNumbered(HMENU menu, LPCSTR path, WORD, UINT firstId) {
  if (!menu)
    return 0;
  char copy[260];
  // path may point to RecentItemName itself, which the loops below overwrite, so they work from a
  // copy.
  lstrcpyn(copy, path, sizeof copy);
  for (int i = 0; i < kEntries; i++) {
    if (RecentGetItemFile(menu, firstId + i, FALSE) < 0) {
      RecentSetNumbered(menu, firstId + i, copy, (short)(i + 1));
      return 1;
    }
    // Case is ignored because RecentSetNumbered stores names in lower case. A name already listed
    // keeps its place.
    if (lstrcmpi(RecentItemName, copy) == 0)
      return 1;
  }
  for (int i = 1; i < kEntries; i++) {
    // Entry 2 moves into slot 1 and so on, which drops the oldest. RecentSetNumbered keeps the
    // number an item already shows, so just the names move.
    RecentGetItemFile(menu, firstId + i, FALSE);
    RecentSetNumbered(menu, firstId + i - 1, RecentItemName, (short)i);
  }
  RecentSetNumbered(menu, firstId + kEntries - 1, copy, kEntries);
  return 1;
}

void RecentLoadNumbered(HMENU menu, WORD, UINT firstId, UINT sectionId, LPCSTR path) {
  char section[kSectionChars + 1], key[kSectionChars + 8], name[kNameChars + 1];
  if (!Section(sectionId, section))
    return;
  for (int n = 1; n <= kEntries; n++) {
    wsprintf(key, "%s%d", (LPSTR)section, n);
    GetPrivateProfileString(section, key, "", name, sizeof name, path);
    LPCSTR p = name;
    while (*p == ' ')
      p++;
    if (!*p)
      break;
    RecentSetNumbered(menu, firstId + n - 1, p, (short)n);
  }
}

void RecentSaveNumbered(HMENU menu, WORD, UINT firstId, UINT sectionId, LPCSTR path) {
  char section[kSectionChars + 1], key[kSectionChars + 8];
  if (!Section(sectionId, section))
    return;
  for (int n = 1; n <= kEntries; n++) {
    // An entry whose file is missing gives 0, not -1, so it is saved as well.
    if (RecentGetItemFile(menu, firstId + n - 1, FALSE) < 0)
      break;
    wsprintf(key, "%s%d", (LPSTR)section, n);
    WritePrivateProfileString(section, key, RecentItemName, path);
  }
}
