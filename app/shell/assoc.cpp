/* The File Associate dialog and the registration database behind it; see
 * assoc.h. Keys whose value names another program are left alone unless
 * the user moves their format to the associated list. */
#include "assoc.h"

#include "appinstance.h"
#include "dlgutil.h"
#include "fopendlg.h"
#include "strslots.h"

#include <shellapi.h>

namespace {

// The two list ids double as the from and to arguments of Move, and the button ids tell it which
// button to grey afterwards.
enum : int { IDC_UNASSOCIATED = 200, IDC_ASSOCIATED = 201, IDC_ADD = 202, IDC_REMOVE = 203, IDC_ADDALL = 204,
             IDC_REMOVEALL = 205 };
const UINT kIdsClassName = 5670;
// The dot and three letters, without the terminator. Key lists are packed at this stride with no
// separators, so one key of another length would shift all behind it; hence the length tests
// before each lstrcat.
const int kKeyChars = 4;     /* ".TIF" */
const int kMoveAtOnce = 50;  /* Add and Remove move at most this many */
const int kTextBytes = 80;

/* The program's OLE class name. */
LPCSTR ClassName(void) {
  // The slot text wins when it is not empty. Otherwise the resource string is loaded once into the
  // static buffer; a failed load leaves that empty and is tried again at the next call.
  static char name[32];
  LPCSTR slot = SlotText(kIdsClassName);
  if (slot && *slot)
    return slot;
  if (!name[0])
    LoadString(AppInstance, kIdsClassName, name, sizeof name);
  return name;
}

/* Format i's description and its extension key (the pattern without its
 * "*"), walking the pairs from the start. */
void FormatAt(LPCSTR formats, short i, LPCSTR *description, LPCSTR *key) {
  // Each format takes two strings, so format i starts after 2 * i of them. Both results point into
  // formats and live only as long as it does; i must be below the pair count, since no end is
  // looked for. "*.TIF" gives the key ".TIF".
  LPCSTR p = formats;
  for (short k = 0; k < i; k++) {
    p += lstrlen(p) + 1;
    p += lstrlen(p) + 1;
  }
  *description = p;
  LPCSTR pattern = p + lstrlen(p) + 1;
  *key = *pattern == '*' ? pattern + 1 : pattern;
}

// Reads the key's default value. A missing key, or a value that does not fit the 64 bytes, makes
// the query fail and counts as not ours; case is ignored.
BOOL NamesOurClass(HKEY root, LPCSTR key) {
  char value[64];
  LONG size = sizeof value;
  return RegQueryValue(root, key, value, &size) == ERROR_SUCCESS && !lstrcmpi(value, ClassName());
}

/* The formats whose key names the class; their keys appended to keys
 * when it is given. */
short CountOurs(short count, LPCSTR formats, LPSTR keys) {
  HKEY root;
  if (!formats || RegOpenKey(HKEY_CLASSES_ROOT, nullptr, &root) != ERROR_SUCCESS)
    return 0;
  short found = 0;
  for (short i = 0; i < count; i++) {
    LPCSTR description, key;
    FormatAt(formats, i, &description, &key);
    if (lstrlen(key) == kKeyChars && NamesOurClass(root, key)) {
      // lstrcat needs keys to hold a terminated string already, with room for four characters per
      // match and the terminator.
      if (keys)
        lstrcat(keys, key);
      found++;
    }
  }
  RegCloseKey(root);
  return found;
}

/* 1 when key occurs in keys at a key boundary. */
BOOL KeyListed(LPCSTR keys, LPCSTR key) {
  // Steps a whole key at a time, so text straddling two neighbours cannot match: ".TIF.GIF" is
  // compared as ".TIF", then ".GIF". A rest shorter than four characters ends the search.
  for (LPCSTR p = keys; lstrlen(p) >= kKeyChars; p += kKeyChars) {
    char listed[kKeyChars + 1];
    lstrcpyn(listed, p, sizeof listed);
    if (!lstrcmpi(listed, key))
      return TRUE;
  }
  return FALSE;
}

void EnableAll(HWND dialog) {
  EnableWindow(GetDlgItem(dialog, IDC_ADDALL), SendDlgItemMessage(dialog, IDC_UNASSOCIATED, LB_GETCOUNT, 0, 0) > 0);
  EnableWindow(GetDlgItem(dialog, IDC_REMOVEALL), SendDlgItemMessage(dialog, IDC_ASSOCIATED, LB_GETCOUNT, 0, 0) > 0);
}

void InitDialog(HWND dialog) {
  short count = 0;
  LPSTR formats = FileBuildFilterList(&count);
  // The list builder answers -1 as a pointer on failure; the dialog then opens with both lists
  // empty.
  if (formats == (LPSTR)-1)
    formats = nullptr, count = 0;
  // The first pass only counts, to size the block: three associated formats need 3 * 4 + 1 = 13
  // bytes. The zeroed block is also the empty string that the second pass appends to.
  short ours = AppRegIsOurs(count, formats);
  HLOCAL block = ours > 0 ? LocalAlloc(LMEM_ZEROINIT, (UINT)(ours * kKeyChars + 1)) : 0;
  LPSTR keys = block ? (LPSTR)LocalLock(block) : nullptr;
  // The keys are used only when the second pass finds the same number as the first; otherwise each
  // format is listed as unassociated.
  BOOL sorted = keys && AppRegFindExt(count, formats, keys) == ours;
  for (short i = 0; i < count; i++) {
    LPCSTR description, key;
    FormatAt(formats, i, &description, &key);
    int list = sorted && KeyListed(keys, key) ? IDC_ASSOCIATED : IDC_UNASSOCIATED;
    SendDlgItemMessage(dialog, list, LB_ADDSTRING, 0, (LPARAM)description);
  }
  if (block) {
    LocalUnlock(block);
    LocalFree(block);
  }
  // Nothing is selected yet; OnCommand enables these two when a selection is made.
  EnableWindow(GetDlgItem(dialog, IDC_ADD), FALSE);
  EnableWindow(GetDlgItem(dialog, IDC_REMOVE), FALSE);
  EnableAll(dialog);
  WndCenterPopup(dialog, POPUP_CENTRE);
}

void MoveItem(HWND dialog, int from, int to, int index) {
  char text[kTextBytes];
  // The length excludes the terminator, so 79 characters still fit and an item of 80 stays where
  // it is.
  if (SendDlgItemMessage(dialog, from, LB_GETTEXTLEN, (WPARAM)index, 0) >= kTextBytes)
    return;
  SendDlgItemMessage(dialog, from, LB_GETTEXT, (WPARAM)index, (LPARAM)text);
  SendDlgItemMessage(dialog, to, LB_ADDSTRING, 0, (LPARAM)text);
  SendDlgItemMessage(dialog, from, LB_DELETESTRING, (WPARAM)index, 0);
}

/* The selected items (at most 50), or all of them, last first. */
void Move(HWND dialog, int from, int to, BOOL all, int button) {
  if (all) {
    for (int i = (int)SendDlgItemMessage(dialog, from, LB_GETCOUNT, 0, 0) - 1; i >= 0; i--)
      MoveItem(dialog, from, to, i);
  } else {
    int selected[kMoveAtOnce];
    int n = (int)SendDlgItemMessage(dialog, from, LB_GETSELITEMS, kMoveAtOnce, (LPARAM)selected);
    // Deleting an item moves those behind it down by one. With 2 and 5 selected, taking 5 first
    // leaves index 2 valid.
    for (int i = n - 1; i >= 0; i--)
      MoveItem(dialog, from, to, selected[i]);
  }
  // List boxes send no LBN_SELCHANGE for changes made by messages, so the Add or Remove button has
  // to be greyed here.
  EnableWindow(GetDlgItem(dialog, button), FALSE);
  EnableAll(dialog);
}

/* OK: the keys of the formats in the associated list become the
 * associations. */
void Apply(HWND dialog) {
  short n = (short)SendDlgItemMessage(dialog, IDC_ASSOCIATED, LB_GETCOUNT, 0, 0);
  short count = 0;
  LPSTR formats = FileBuildFilterList(&count);
  if (formats == (LPSTR)-1)
    return;
  // An empty list still has to delete the old associations; no key buffer is needed for that.
  if (n <= 0) {
    AppRegSetAssociation(formats, count, "", 0);
    return;
  }
  HLOCAL block = LocalAlloc(LMEM_ZEROINIT, (UINT)(n * kKeyChars + 1));
  LPSTR keys = block ? (LPSTR)LocalLock(block) : nullptr;
  if (!keys) {
    if (block)
      LocalFree(block);
    return;
  }
  short chosen = 0;
  // The lists hold descriptions only, so the formats are walked again to get from description to
  // key. Stopping at n keys keeps the appends within the n * 4 + 1 bytes allocated.
  for (short i = 0; i < count && chosen < n; i++) {
    LPCSTR description, key;
    FormatAt(formats, i, &description, &key);
    // A format whose key is not four characters long, such as ".JPEG", may stand in the associated
    // list but gets no association. The start index -1 searches the whole list.
    if (lstrlen(key) == kKeyChars &&
        SendDlgItemMessage(dialog, IDC_ASSOCIATED, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)description) != LB_ERR) {
      lstrcat(keys, key);
      chosen++;
    }
  }
  AppRegSetAssociation(formats, count, keys, chosen);
  LocalUnlock(block);
  LocalFree(block);
}

void OnCommand(HWND dialog, WORD id, WORD notify) {
  switch (id) {
  case IDC_UNASSOCIATED:
  case IDC_ASSOCIATED:
    if (notify == LBN_SELCHANGE)
      EnableWindow(GetDlgItem(dialog, id == IDC_UNASSOCIATED ? IDC_ADD : IDC_REMOVE),
                   SendDlgItemMessage(dialog, id, LB_GETSELCOUNT, 0, 0) > 0);
    break;
  case IDC_ADD: Move(dialog, IDC_UNASSOCIATED, IDC_ASSOCIATED, FALSE, IDC_ADD); break;
  case IDC_REMOVE: Move(dialog, IDC_ASSOCIATED, IDC_UNASSOCIATED, FALSE, IDC_REMOVE); break;
  case IDC_ADDALL: Move(dialog, IDC_UNASSOCIATED, IDC_ASSOCIATED, TRUE, IDC_ADD); break;
  case IDC_REMOVEALL: Move(dialog, IDC_ASSOCIATED, IDC_UNASSOCIATED, TRUE, IDC_REMOVE); break;
  case IDOK:
    Apply(dialog);
    EndDialog(dialog, 1);
    break;
  case IDCANCEL: EndDialog(dialog, 0); break;
  }
}

} // namespace

short AppRegIsOurs(short count, LPCSTR formats) { return CountOurs(count, formats, nullptr); }

short AppRegFindExt(short count, LPCSTR formats, LPSTR keys) { return CountOurs(count, formats, keys); }

// Deletes first and writes second, so a key that stays chosen is removed and created again. The
// deletion reaches only keys of the given formats that name our class; the writing does not look
// at the old value, so a chosen key is taken over from another program.
void AppRegSetAssociation(LPCSTR formats, short count, LPCSTR newKeys, short newCount) {
  HKEY root;
  if (newCount < 0 || RegOpenKey(HKEY_CLASSES_ROOT, nullptr, &root) != ERROR_SUCCESS)
    return;
  for (short i = 0; formats && i < count; i++) {
    LPCSTR description, key;
    FormatAt(formats, i, &description, &key);
    if (lstrlen(key) == kKeyChars && NamesOurClass(root, key))
      RegDeleteKey(root, key);
  }
  LPCSTR name = ClassName();
  // Also ends when fewer than four characters are left, even if newCount promises more.
  for (short i = 0; i < newCount && lstrlen(newKeys + i * kKeyChars) >= kKeyChars; i++) {
    char key[kKeyChars + 1];
    lstrcpyn(key, newKeys + i * kKeyChars, sizeof key);
    RegSetValue(root, key, REG_SZ, name, (DWORD)lstrlen(name));
  }
  RegCloseKey(root);
}

BOOL CALLBACK DlgProcAssociate(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG:
    InitDialog(dialog);
    return TRUE;
  case WM_COMMAND:
    // The 16-bit packing of WM_COMMAND: the control id is in wParam, the notification code in the
    // high word of lParam.
    OnCommand(dialog, (WORD)wParam, HIWORD(lParam));
    return TRUE;
  }
  return FALSE;
}
