/* The menu items of the plug-in modules: filters in popups named after
 * their categories in the Effects menu (behind a separator after its four
 * built-in popups), acquire and export modules in File > Import and File >
 * Export behind the companion programs' items and a separator. Popups sort
 * case-insensitively, items case-sensitively with equal texts in the
 * order found. Ids stop at 0x7FFF, where the help code's plug-in range
 * ends. */
#include "plugin.h"

#include "addon.h"
#include "companion.h"
#include "msgbox.h"
#include "viewactive.h"

namespace {

constexpr int kEffectsPosition = 4;
constexpr int kEffectsBuiltIn = 4;
constexpr int kFilePosition = 0;
constexpr int kImportPosition = 8;
constexpr int kExportPosition = 9;

/* The separators already put in this run: Effects, Import, Export. */
BOOL gSeparated[3];

HMENU BarPopup(int position) {
  if (!AppFrameWindow)
    return 0;
  return GetSubMenu(GetMenu(AppFrameWindow), position + (ViewActiveIsMaximised() ? 1 : 0));
}

int TextAt(HMENU menu, int pos, LPSTR text) {
  text[0] = 0;
  return GetMenuString(menu, (UINT)pos, text, PLUG_STRING_BYTES, MF_BYPOSITION);
}

/* The category's popup of the Effects menu, made when new. */
HMENU CategoryPopup(HMENU effects, LPCSTR category) {
  int count = GetMenuItemCount(effects);
  if (count < kEffectsBuiltIn)
    return 0;
  if (count == kEffectsBuiltIn && !gSeparated[0]) {
    AppendMenu(effects, MF_SEPARATOR, 0, nullptr);
    gSeparated[0] = TRUE;
    count++;
  }
  int pos = kEffectsBuiltIn;
  char text[PLUG_STRING_BYTES];
  for (; pos < count; pos++) {
    if (TextAt(effects, pos, text) <= 0)
      continue;
    int order = lstrcmpi(text, category);
    if (order == 0)
      return GetSubMenu(effects, pos);
    if (order > 0)
      break;
  }
  HMENU popup = CreatePopupMenu();
  if (!popup)
    return 0;
  if (pos < count ? !InsertMenu(effects, (UINT)pos, MF_BYPOSITION | MF_POPUP, (UINT)popup, category)
                  : !AppendMenu(effects, MF_POPUP, (UINT)popup, category)) {
    DestroyMenu(popup);
    return 0;
  }
  return popup;
}

/* File > Import or Export with the position the plug-in items start at:
 * behind the companion items and the separator put before the first
 * plug-in item. A popup that holds only its greyed placeholder loses it. */
HMENU FilePopup(short kind, int *first) {
  HMENU file = BarPopup(kFilePosition);
  int which = kind == PLUG_ACQUIRE ? 1 : 2;
  HMENU sub = file ? GetSubMenu(file, kind == PLUG_ACQUIRE ? kImportPosition : kExportPosition) : 0;
  if (!sub)
    return 0;
  int companions = kind == PLUG_ACQUIRE ? MenuImportCount : MenuExportCount;
  if (!gSeparated[which]) {
    if (companions <= 0 && GetMenuItemCount(sub) == 1 && GetMenuItemID(sub, 0) == 0)
      DeleteMenu(sub, 0, MF_BYPOSITION);
    if (companions > 0)
      AppendMenu(sub, MF_SEPARATOR, 0, nullptr);
    gSeparated[which] = TRUE;
  }
  *first = companions > 0 ? companions + 1 : 0;
  return sub;
}

} // namespace

WORD PluginAddMenuItem(short kind, LPCSTR category, LPCSTR text) {
  if (PluginCommandNext > PLUGIN_LAST_COMMAND)
    return 0;
  HMENU menu = 0;
  int first = 0;
  if (kind == PLUG_FILTER) {
    HMENU effects = BarPopup(kEffectsPosition);
    menu = effects ? CategoryPopup(effects, category && *category ? category : "Other") : 0;
  } else if (kind == PLUG_ACQUIRE || kind == PLUG_EXPORT) {
    menu = FilePopup(kind, &first);
  }
  if (!menu)
    return 0;
  int count = GetMenuItemCount(menu);
  int pos = first;
  char item[PLUG_STRING_BYTES];
  while (pos < count && (TextAt(menu, pos, item) <= 0 || lstrcmp(item, text) <= 0))
    pos++;
  WORD id = PluginCommandNext;
  BOOL done = pos < count ? InsertMenu(menu, (UINT)pos, MF_BYPOSITION | MF_STRING, id, text)
                          : AppendMenu(menu, MF_STRING, id, text);
  if (!done)
    return 0;
  PluginCommandNext++;
  return id;
}

void PluginMenuReset(void) {
  for (BOOL &s : gSeparated)
    s = FALSE;
}
