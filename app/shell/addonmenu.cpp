/* The add-on tables and the Effects menu items of the add-on libraries:
 * the path and item tables, the query of a library at start, the walk of
 * its PI_QueryMenu block into menu items and popups (sorted), finding an
 * item by command id, the help file of an item, and greying them all.
 *
 * The block comes from outside: only entries that lie inside the block
 * are read, texts are cut at 31 characters, and no command id passes
 * 0x7FFF, where the Help menu's ids begin soon after. */
#include "addon.h"

#include "msgbox.h"
#include "viewactive.h"

#include <cstring>

// Turns the menu block of each library into Effects menu commands whose ids lead back to a library
// path and a procedure ordinal. MenuAddonTablesCreate must run first; then MenuAddonLoadDll builds
// a path, MenuAddonQueryDll fetches the block and MenuAddonAddItems walks it, making popups and
// commands. AddonState holds the tables and the current popup, while PluginCommandNext supplies
// the ids and must move on once per recorded command. Later calls start from a command id:
// MenuAddonFind turns it into an item index, from which the help file is derived.
AddonStateRec AddonState = {0, 0, 0, 0, 0, 0, 0, 0, 0, TRUE};

namespace {

constexpr int kEffectsPosition = 4;
/* Add-on items sort among themselves, after the program's own Effects
 * items and the separator before the first add-on item. */
short gSortedFrom = 8;

/* A table block grown by ADDON_GROW entries when full; FALSE when it
 * cannot grow (the size must stay below 64 KB). */
BOOL Reserve(HGLOBAL *block, short *capacity, short count, DWORD entryBytes) {
  if (count < *capacity)
    return TRUE;
  DWORD bytes = (DWORD)(*capacity + ADDON_GROW) * entryBytes + 4;
  // Growing from 24 in tens, the path table reaches 244 entries (63,444 bytes); the next step,
  // 254, would need 66,044 and is refused.
  if (bytes >= 0x10000)
    return FALSE;
  // The block may move, so it must not be locked here. On failure the old block stays valid, which
  // is why the handle and capacity change only after success.
  HGLOBAL grown = GlobalReAlloc(*block, bytes, GMEM_MOVEABLE | GMEM_ZEROINIT);
  if (!grown)
    return FALSE;
  *block = grown;
  *capacity = (short)(*capacity + ADDON_GROW);
  return TRUE;
}

/* Items without text do not take part in the order. */
short InsertSorted(HMENU menu, LPCSTR text, short first, UINT flags, UINT id) {
  int count = GetMenuItemCount(menu);
  for (int pos = first; pos < count; pos++) {
    char item[ADDON_PATH_BYTES];
    if (GetMenuString(menu, (UINT)pos, item, sizeof item, MF_BYPOSITION) <= 0)
      continue;
    // With >= a new item goes in front of one with equal text; "Emboss" lands between "Blur" and
    // "Sharpen".
    if (lstrcmpi(item, text) >= 0)
      return InsertMenu(menu, (UINT)pos, MF_BYPOSITION | flags, id, text) ? 1 : 0;
  }
  return AppendMenu(menu, flags, id, text) ? 1 : 0;
}

void TakeSeparator(HMENU effects) {
  if (!AddonState.separatorPending)
    return;
  AppendMenu(effects, MF_SEPARATOR, 0, nullptr);
  AddonState.separatorPending = FALSE;
  // Sorting starts just behind the separator: in a menu of 8 items it takes position 8, and the
  // count of 9 becomes the first sorted position.
  gSortedFrom = (short)GetMenuItemCount(effects);
}

/* The entry's text, at most 31 characters whether or not it ends. */
void EntryText(const BYTE *entry, LPSTR text) {
  int n = 0;
  while (n < ADDON_TEXT_BYTES - 1 && entry[2 + n])
    n++;
  std::memcpy(text, entry + 2, (size_t)n);
  text[n] = 0;
}

WORD EntryWord(const BYTE *p) { return (WORD)(p[0] | p[1] << 8); }

/* Records one command of the library and puts it into the menu. */
short AddCommand(short pathIndex, WORD ordinal, LPCSTR text, BOOL intoPopup) {
  // Id 0x7FFF can still be given; the counter then stands at 0x8000 and the next command is
  // refused.
  if (AddonState.itemCount >= ADDON_MAX_ITEMS || PluginCommandNext > PLUGIN_LAST_COMMAND)
    return ADDON_ERR_FULL;
  if (!Reserve(&AddonState.items, &AddonState.itemCapacity, AddonState.itemCount, sizeof(ADDONITEM)))
    return ADDON_ERR_FULL;
  ADDONITEM *items = (ADDONITEM *)GlobalLock(AddonState.items);
  if (!items)
    return ADDON_ERR_FULL;
  ADDONITEM &item = items[AddonState.itemCount++];
  item.id = PluginCommandNext;
  item.pathIndex = pathIndex;
  item.ordinal = ordinal;
  GlobalUnlock(AddonState.items);
  // The id recorded above is the one the menu item receives, so the counter may advance only after
  // the insertion, and only once: here for a popup, inside MenuAddonAppendItem otherwise. Without
  // a current popup the command goes into the Effects menu.
  if (intoPopup && AddonState.currentPopup) {
    MenuInsertSortedAt(AddonState.currentPopup, text, 0);
    PluginCommandNext++;
  } else {
    MenuAddonAppendItem(text);
  }
  return 0;
}

} // namespace

HMENU MenuAddonEffectsMenu(void) {
  if (!AppFrameWindow)
    return 0;
  // A maximised MDI child puts its system menu at the front of the menu bar, which moves Effects
  // from position 4 to 5.
  return GetSubMenu(GetMenu(AppFrameWindow), kEffectsPosition + (ViewActiveIsMaximised() ? 1 : 0));
}

short MenuAddonTablesCreate(void) {
  AddonState.paths = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, ADDON_MAX_ITEMS * ADDON_PATH_BYTES + 4);
  AddonState.items = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, ADDON_MAX_ITEMS * sizeof(ADDONITEM) + 4);
  if (!AddonState.paths || !AddonState.items) {
    MenuAddonTablesFree();
    return ADDON_ERR_NOMEM;
  }
  AddonState.pathCapacity = AddonState.itemCapacity = ADDON_MAX_ITEMS;
  return 1;
}

short MenuAddonTablesReady(void) { return AddonState.paths && AddonState.items ? 1 : 0; }

// Also clears up half-created tables. Menu items, popups and the id counter are left alone, but
// the next add-on item will bring a new separator.
void MenuAddonTablesFree(void) {
  if (AddonState.paths)
    GlobalFree(AddonState.paths);
  if (AddonState.items)
    GlobalFree(AddonState.items);
  if (AddonState.popups)
    GlobalFree(AddonState.popups);
  AddonState = AddonStateRec{0, 0, 0, 0, 0, 0, 0, 0, 0, TRUE};
}

short MenuAddonLoadDll(LPCSTR directory, LPCSTR name) {
  if (!MenuAddonTablesReady())
    return 0;
  char path[ADDON_PATH_BYTES];
  int n = lstrlen(directory);
  BOOL slash = n > 0 && directory[n - 1] == '\\';
  // The 2 stands for a backslash and the terminator: 240 + 18 characters just fill the 260 bytes,
  // one more and the library is skipped, still with answer 1.
  if (n + lstrlen(name) + 2 > (int)sizeof path)
    return 1;
  lstrcpy(path, directory);
  if (!slash)
    lstrcat(path, "\\");
  lstrcat(path, name);
  MenuAddonQueryDll(path);
  return 1;
}

short MenuAddonQueryDll(LPCSTR path) {
  HINSTANCE lib = LoadLibrary(path);
  if (lib < HINSTANCE_ERROR)
    return 0;
  short r = 0;
  ADDONQUERYPROC query = (ADDONQUERYPROC)GetProcAddress(lib, "PI_QueryMenu");
  if (query) {
    HGLOBAL block = query(AppFrameWindow);
    if (block) {
      r = MenuAddonAddItems(path, block);
      GlobalFree(block);
    }
  }
  // The library can go now: only its path and ordinals are kept, and running a command loads it
  // again.
  FreeLibrary(lib);
  return r;
}

short MenuAddonAddItems(LPCSTR path, HGLOBAL block) {
  if (!Reserve(&AddonState.paths, &AddonState.pathCapacity, AddonState.pathCount, ADDON_PATH_BYTES) ||
      !Reserve(&AddonState.items, &AddonState.itemCapacity, AddonState.itemCount, sizeof(ADDONITEM)))
    return ADDON_ERR_FULL;
  LPSTR paths = (LPSTR)GlobalLock(AddonState.paths);
  if (!paths)
    return ADDON_ERR_FULL;
  short pathIndex = AddonState.pathCount;
  lstrcpyn(paths + (size_t)pathIndex * ADDON_PATH_BYTES, path, ADDON_PATH_BYTES);
  GlobalUnlock(AddonState.paths);

  DWORD size = GlobalSize(block);
  const BYTE *entries = (const BYTE *)GlobalLock(block);
  short r = 0;
  if (entries && size >= ADDON_ENTRY_FIRST) {
    // The block's real size bounds its stated count: 100 bytes hold (100 - 6) / 36 = 2 entries,
    // even if the count says 5.
    DWORD fit = (size - ADDON_ENTRY_FIRST) / ADDON_ENTRY_BYTES;
    DWORD n = EntryWord(entries + 4);
    if (n > fit)
      n = fit;
    BOOL intoPopup = FALSE;
    for (DWORD i = 0; i < n && r == 0; i++) {
      const BYTE *e = entries + ADDON_ENTRY_FIRST + i * ADDON_ENTRY_BYTES;
      WORD kind = EntryWord(e), ordinal = EntryWord(e + 34);
      char text[ADDON_TEXT_BYTES];
      EntryText(e, text);
      if (kind == ADDON_KIND_MARKER) {
        // Ordinal 0x0300 sends the following plain commands into the current popup; another high
        // byte sends them back to the Effects menu.
        intoPopup = (ordinal >> 8) == ADDON_MARKER_POPUP;
      } else if (kind == ADDON_KIND_COMMAND && ordinal == 0) {
        // This changes the current popup but not intoPopup, so plain commands follow into it only
        // after a marker or a popup command.
        MenuAddonGetPopup(text);
      } else if (kind == ADDON_KIND_COMMAND || kind == ADDON_KIND_POPUPCMD) {
        if (kind == ADDON_KIND_POPUPCMD)
          intoPopup = TRUE;
        r = AddCommand(pathIndex, ordinal, text, intoPopup);
      } else {
        // An unknown kind ends the walk without an error; commands added before it stay.
        break;
      }
    }
  }
  if (entries)
    GlobalUnlock(block);
  // Counted even when the walk stopped early, since items already added refer to this path index.
  AddonState.pathCount++;
  return r;
}

short MenuAddonGetPopup(LPCSTR name) {
  if (!AddonState.popups) {
    AddonState.popups = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, ADDON_MAX_POPUPS * sizeof(ADDONPOPUP));
    if (!AddonState.popups)
      return -1;
  }
  ADDONPOPUP *popups = (ADDONPOPUP *)GlobalLock(AddonState.popups);
  if (!popups)
    return -1;
  short r = 1;
  short i = 0;
  while (i < AddonState.popupCount && lstrcmpi(popups[i].name, name) != 0)
    i++;
  if (i < AddonState.popupCount) {
    AddonState.currentPopup = popups[i].menu;
  } else if (AddonState.popupCount >= ADDON_MAX_POPUPS) {
    AddonState.currentPopup = 0;
    r = 0;
  } else {
    HMENU effects = MenuAddonEffectsMenu();
    HMENU popup = effects ? CreatePopupMenu() : 0;
    if (!popup) {
      r = -1;
    } else {
      // Must come before the insertion, because it sets gSortedFrom.
      TakeSeparator(effects);
      InsertSorted(effects, name, gSortedFrom, MF_POPUP, (UINT)popup);
      popups[i].menu = popup;
      lstrcpyn(popups[i].name, name, sizeof popups[i].name);
      AddonState.popupCount++;
      AddonState.currentPopup = popup;
    }
  }
  GlobalUnlock(AddonState.popups);
  return r;
}

short MenuAddonAppendItem(LPCSTR text) {
  HMENU effects = MenuAddonEffectsMenu();
  short r = 0;
  if (effects) {
    TakeSeparator(effects);
    r = MenuInsertSortedAt(effects, text, gSortedFrom);
  }
  // Advances even without an Effects menu, as AddCommand has already recorded this id.
  PluginCommandNext++;
  return r;
}

short MenuInsertSortedAt(HMENU menu, LPCSTR text, short first) {
  return InsertSorted(menu, text, first, MF_STRING, PluginCommandNext);
}

short MenuAddonFind(WORD id) {
  if (!AddonState.items || AddonState.itemCount == 0)
    return -1;
  const ADDONITEM *items = (const ADDONITEM *)GlobalLock(AddonState.items);
  if (!items)
    return -1;
  short found = -1;
  for (short i = 0; i < AddonState.itemCount && found < 0; i++)
    if (items[i].id == id)
      found = i;
  GlobalUnlock(AddonState.items);
  return found;
}

short MenuAddonHelpFile(WORD id, LPSTR path) {
  path[0] = 0;
  short index = MenuAddonFind(id);
  if (index < 0)
    return -1;
  const ADDONITEM *items = (const ADDONITEM *)GlobalLock(AddonState.items);
  short pathIndex = items ? items[index].pathIndex : -1;
  if (items)
    GlobalUnlock(AddonState.items);
  LPCSTR paths = pathIndex >= 0 ? (LPCSTR)GlobalLock(AddonState.paths) : nullptr;
  if (!paths)
    return -1;
  lstrcpyn(path, paths + (size_t)pathIndex * ADDON_PATH_BYTES, ADDON_PATH_BYTES);
  GlobalUnlock(AddonState.paths);
  if (!path[0])
    return -1;
  LPSTR dot = std::strrchr(path, '.');
  LPSTR slash = std::strrchr(path, '\\');
  // A dot in a directory name is no extension: for "C:\ADD.ONS\BLUR" the new one is added at the
  // end.
  if (!dot || (slash && dot < slash))
    dot = path + lstrlen(path);
  // Room for ".HLP" and its terminator; a longer path counts as having no help file.
  if ((dot - path) + 5 > ADDON_PATH_BYTES)
    return 0;
  lstrcpy(dot, ".HLP");
  OFSTRUCT of;
  return OpenFile(path, &of, OF_EXIST) != HFILE_ERROR ? 1 : 0;
}

short MenuAddonEnableAll(HMENU menu, BOOL enable) {
  if (!AddonState.items || AddonState.itemCount == 0)
    return 0;
  const ADDONITEM *items = (const ADDONITEM *)GlobalLock(AddonState.items);
  if (!items)
    return 0;
  // By command id, EnableMenuItem also finds the items inside the popups of the given menu.
  for (short i = 0; i < AddonState.itemCount; i++)
    EnableMenuItem(menu, items[i].id, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
  GlobalUnlock(AddonState.items);
  return 1;
}
