/* The user-defined effects of the dodge and burn page and the dialogs
 * that add and delete them. The count is read as 0..256 (a larger count
 * would give menu ids past 0xFFFF), Add is refused at 256, and a name
 * with a comma is refused with 3910 like a blank or duplicate one: it
 * would be cut at the comma when read back and its numbers misread. */
#include "usereffects.h"

#include "appinstance.h"
#include "appstate.h"
#include "dlgutil.h"
#include "inihelpers.h"
#include "inipaths.h"
#include "msgbox.h"
#include "paint.h"
#include "ribbon.h"
#include "toolopts.h"

#include <cstring>

namespace {

constexpr char kCountKey[] = "HMS_UserDef";
constexpr UINT kIdsPopup = 5576;
constexpr short kErrName = -90;
constexpr int kMenuPage = 15;
constexpr int kName = 71, kList = 91;

// Effects are numbered from 0, so effect 3 is stored under HMS_UserDef3, while the bare key holds
// the count.
void Key(short i, LPSTR key) { wsprintf(key, "%s%d", kCountKey, (int)i); }

void WriteCount(short n) { IniWriteInt(IniSectionUi, kCountKey, n); }

void ReadValue(short i, LPSTR value, int size) {
  char key[32];
  Key(i, key);
  GetPrivateProfileString(IniSectionUi, key, "", value, size, IniPaths.privateIni);
}

void WriteValue(short i, LPCSTR value) {
  char key[32];
  Key(i, key);
  WritePrivateProfileString(IniSectionUi, key, value, IniPaths.privateIni);
}

/* A new popup holding the first n effects, appended to the menu. */
HMENU AppendPopup(HMENU menu, short n) {
  HMENU popup = CreatePopupMenu();
  if (!popup)
    return 0;
  char title[64];
  LoadString(AppInstance, kIdsPopup, title, sizeof title);
  for (short i = 0; i < n; i++) {
    char name[USER_EFFECT_NAME];
    UserEffectName(i, name, sizeof name);
    // The id is the base plus the effect's number, so effect 2 gets 0xE002; the numbers must stay
    // gapless for ids and INI keys to agree.
    AppendMenu(popup, MF_STRING, (UINT)(USER_EFFECT_FIRST_ID + i), name);
  }
  AppendMenu(menu, MF_POPUP, (UINT)popup, title);
  return popup;
}

BOOL Blank(LPCSTR s) {
  for (; *s; s++)
    if (*s != ' ' && *s != '\t')
      return FALSE;
  return TRUE;
}

// The comparison ignores case, so "Soft" blocks "soft"; an empty entry never counts as a match.
BOOL Taken(LPCSTR name, short n) {
  for (short i = 0; i < n; i++) {
    char other[USER_EFFECT_NAME];
    if (UserEffectName(i, other, sizeof other) && lstrcmpi(other, name) == 0)
      return TRUE;
  }
  return FALSE;
}

// A FALSE result keeps the dialog open so that a refused name can be corrected; nothing is written
// until both the name and the limit have passed.
BOOL Add(HWND dialog) {
  char name[USER_EFFECT_NAME];
  GetDlgItemText(dialog, kName, name, sizeof name);
  const short n = UserEffectCount();
  if (Blank(name) || strchr(name, ',') || Taken(name, n)) {
    ErrShowCode(dialog, kErrName, 0, 0);
    HWND field = GetDlgItem(dialog, kName);
    SetFocus(field);
    SendMessage(field, EM_SETSEL, 0, MAKELONG(0, -1));
    return FALSE;
  }
  if (n >= USER_EFFECT_MAX) {
    MessageBeep(0);
    return FALSE;
  }
  const ToolOptionRecord *rec = ToolOptionsOf(TOOL_DODGE_BURN);
  // Takes the tool's current values; without a record the effect is saved with four zeros.
  const DodgeOptions d = rec ? rec->dodge : DodgeOptions{};
  WriteCount((short)(n + 1));
  if (HMENU menu = UserEffectsMenu()) {
    HMENU popup = UserEffectsPopup(menu);
    if (!popup)
      popup = AppendPopup(menu, 0);
    if (popup)
      AppendMenu(popup, MF_STRING, (UINT)(USER_EFFECT_FIRST_ID + n), name);
  }
  // The extra 32 bytes cover the numbers: four commas and four shorts of up to six characters make
  // 28, plus the terminator.
  char value[USER_EFFECT_NAME + 32];
  wsprintf(value, "%s,%d,%d,%d,%d", name, (int)d.highlight, (int)d.midtone, (int)d.shadow, (int)d.softEdge);
  WriteValue(n, value);
  return TRUE;
}

// The selected row is taken as the effect number, so the list must keep the stored order. The old
// popup is removed first and the new one built last, because its names are read back from the INI
// file after the entries have moved.
void Delete(HWND dialog) {
  const LRESULT s = SendDlgItemMessage(dialog, kList, LB_GETCURSEL, 0, 0);
  if (s < 0)
    return;
  HMENU menu = UserEffectsMenu();
  const int at = UserEffectsPosition(menu);
  if (at >= 0)
    DeleteMenu(menu, (UINT)at, MF_BYPOSITION);
  const short n = UserEffectCount();
  if (n <= 0)
    return;
  WriteCount((short)(n - 1));
  // Works upwards so that each value is copied before it is overwritten: with four effects and row
  // 1 chosen, 2 moves to 1, 3 moves to 2, and key 3 is then blanked.
  for (short j = (short)s; j < n - 1; j++) {
    char value[USER_EFFECT_NAME + 32];
    ReadValue((short)(j + 1), value, sizeof value);
    WriteValue(j, value);
  }
  WriteValue((short)(n - 1), "");
  if (menu)
    AppendPopup(menu, (short)(n - 1));
}

} // namespace

short UserEffectCount(void) { return (short)IniReadUiInt(kCountKey, 0, 0, USER_EFFECT_MAX); }

int UserEffectName(short i, LPSTR name, int size) {
  // Room for the longest name is enough: a 49-character name fills the buffer, its comma and
  // numbers are cut off, and the whole text is the name.
  char value[USER_EFFECT_NAME];
  ReadValue(i, value, sizeof value);
  if (char *comma = strchr(value, ','))
    *comma = 0;
  lstrcpyn(name, value, size);
  return lstrlen(name);
}

HMENU UserEffectsMenu(void) { return RibbonState.menu ? GetSubMenu(RibbonState.menu, kMenuPage) : (HMENU)0; }

int UserEffectsPosition(HMENU menu) {
  char title[64], text[64];
  LoadString(AppInstance, kIdsPopup, title, sizeof title);
  // Searches from the end, where the popup is appended; a null menu starts at -1 and skips the
  // loop. The submenu test rules out a plain item with the same title.
  for (int i = menu ? GetMenuItemCount(menu) - 1 : -1; i >= 0; i--)
    if (GetSubMenu(menu, i) && GetMenuString(menu, (UINT)i, text, sizeof text, MF_BYPOSITION) && !lstrcmp(text, title))
      return i;
  return -1;
}

HMENU UserEffectsPopup(HMENU menu) {
  const int at = UserEffectsPosition(menu);
  return at < 0 ? (HMENU)0 : GetSubMenu(menu, at);
}

BOOL CALLBACK DodgeBurnAddEffectProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
  case WM_INITDIALOG:
    WndCenterPopup(dialog, 1);
    SendDlgItemMessage(dialog, kName, EM_LIMITTEXT, USER_EFFECT_NAME - 1, 0);
    return TRUE;
  case WM_COMMAND:
    if (wParam == IDOK && Add(dialog))
      EndDialog(dialog, 1);
    else if (wParam == IDCANCEL)
      EndDialog(dialog, 0);
    return TRUE;
  default: return FALSE;
  }
}

BOOL CALLBACK DodgeBurnDeleteEffectProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
  case WM_INITDIALOG: {
    WndCenterPopup(dialog, 1);
    const short n = UserEffectCount();
    for (short i = 0; i < n; i++) {
      char name[USER_EFFECT_NAME];
      UserEffectName(i, name, sizeof name);
      SendDlgItemMessage(dialog, kList, LB_ADDSTRING, 0, (LPARAM)name);
    }
    // In an empty list this selects nothing; LB_GETCURSEL then gives a negative value and Delete
    // returns without writing.
    SendDlgItemMessage(dialog, kList, LB_SETCURSEL, 0, 0);
    return TRUE;
  }
  case WM_COMMAND:
    if (wParam == IDOK) {
      Delete(dialog);
      EndDialog(dialog, 1);
    } else if (wParam == IDCANCEL) {
      EndDialog(dialog, 0);
    }
    return TRUE;
  default: return FALSE;
  }
}
