/* File > Import (position 8) and File > Export (position 9) list the
 * companion programs of the private INI file, sorted by text. An entry
 * reads "menu text;program;window class or title;code[;...]"; its item
 * has the id first id + n - 1 and appears only when the program is in
 * the program directory. The program must be a bare file name: one with
 * a drive, a backslash, a slash or ".." would name a file elsewhere and
 * gives no item. A submenu that gains no item keeps its greyed "Dummy". */
#include "companion.h"

#include "appstate.h"
#include "inipaths.h"
#include "msgbox.h"
#include "progstandins.h"
#include "iac.h"

#include <cstring>

short MenuImportCount, MenuExportCount;

namespace {

const int kFilePopup = 0, kImportPos = 8, kExportPos = 9;
const int kEntryChars = 128;

/* Splits at the first three ";": text and program out, TRUE when both
 * are there. */
BOOL SplitEntry(LPSTR entry, LPSTR *text, LPSTR *program) {
  *text = entry;
  LPSTR p = std::strchr(entry, ';');
  if (!p)
    return FALSE;
  *p++ = 0;
  *program = p;
  if ((p = std::strchr(p, ';')) != nullptr)
    *p = 0;
  return (*text)[0] && (*program)[0];
}

/* Drops the placeholder before the first real item goes in. */
void DropPlaceholder(HMENU sub) {
  if (GetMenuItemCount(sub) > 0 && GetMenuItemID(sub, 0) == 0 && !GetSubMenu(sub, 0))
    DeleteMenu(sub, 0, MF_BYPOSITION);
}

} // namespace

void MenuInsertSorted(HMENU menu, LPCSTR text, WORD id) {
  int n = GetMenuItemCount(menu);
  for (int i = 0; i < n; i++) {
    char item[kEntryChars];
    if (GetMenuString(menu, (UINT)i, item, sizeof item, MF_BYPOSITION) <= 0)
      continue;
    if (lstrcmpi(item, text) >= 0) {
      InsertMenu(menu, (UINT)i, MF_BYPOSITION | MF_STRING, id, text);
      return;
    }
  }
  AppendMenu(menu, MF_STRING, id, text);
}

short MenuLoadCompanionItems(LPCSTR section, LPCSTR countKey, short maximum, WORD firstId) {
  int count = GetPrivateProfileInt(section, countKey, 0, IniPaths.privateIni);
  if (count <= 0)
    return 0;
  count = count > maximum ? maximum : count;
  BOOL exporting = firstId == COMPANION_EXPORT_FIRST;
  HMENU file = GetSubMenu(GetMenu(AppFrameWindow), kFilePopup);
  HMENU sub = file ? GetSubMenu(file, exporting ? kExportPos : kImportPos) : 0;
  short inserted = 0;
  for (int n = 1; sub && n <= count; n++) {
    char key[24], entry[kEntryChars];
    wsprintf(key, "%s%d", (LPSTR)countKey, n);
    if (!GetPrivateProfileString(section, key, "", entry, sizeof entry, IniPaths.privateIni))
      continue;
    LPSTR text, program;
    if (!SplitEntry(entry, &text, &program) || !IacIsBareName(program) || !IacProgramExists(program))
      continue;
    if (inserted == 0)
      DropPlaceholder(sub);
    MenuInsertSorted(sub, text, (WORD)(firstId + n - 1));
    inserted++;
  }
  (exporting ? MenuExportCount : MenuImportCount) = inserted;
  return 1;
}

void MenuLoadCompanionBoth(void) {
  MenuLoadCompanionItems("EXPORT", "EX", COMPANION_MAX_ITEMS, COMPANION_EXPORT_FIRST);
  MenuLoadCompanionItems("IMPORT", "IM", COMPANION_MAX_ITEMS, COMPANION_IMPORT_FIRST);
}

void MenuBuildCompanionMenus(void) {
  if (!IniPaths.startupPending)
    MenuLoadCompanionBoth();
}
