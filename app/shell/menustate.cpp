/* The menu state: group states by application state (MenuEnableByState,
 * from the MenuStateTable), the submenus by code, and the states of each
 * popup set from the active document before it opens (MenuOnInit and the
 * MenuInit procedures). See menustate.h. */
#include "menustate.h"

#include "addon.h"
#include "appinstance.h"
#include "appstate.h"
#include "bufstore.h"
#include "clip.h"
#include "filesettings.h"
#include "msgbox.h"
#include "edit.h"
#include "standins.h"
#include "oleserver.h"
#include "undo.h"
#include "view.h"
#include "viewwnd.h"
#include "zoom.h"
#include "plugin.h"

#include <initializer_list>

namespace {

/* Application states. */
enum : short { STATE_NOIMAGE = 1, STATE_ACTIVE = 2, STATE_MINIMISED = 3 };

/* DocType codes. */
enum : short { TYPE_RGB = 1, TYPE_GRAY = 2, TYPE_INDEXED = 3, TYPE_BW = 4, TYPE_INDEXED16 = 5, TYPE_CMYK = 11 };

/* Selectors of the view table and of the document table read here. */
enum : short { VIEW_WIDTH = 1, VIEW_HEIGHT = 2, VIEW_DOC = 3, VIEW_RULERS = 12, VIEW_CHANNEL = 19 };
enum : short {
  DOC_FILEDATA = 10,
  DOC_USERWORD1 = 12, /* the value that keeps File > Restore greyed above 500 */
  DOC_IMAGE = 16,
  DOC_MASK = 18,
  DOC_FLOATING = 23,
  DOC_SELKIND = 24,
  DOC_LIFTED = 26,
  DOC_TYPE = 35,
  DOC_TYPE256 = 36,
  DOC_PARTIAL = 39,
  DOC_OWNER = 51
};

/* Positions inside the popups that are addressed by position here. */
enum : short {
  // These count from 0 and repeat positions held in kSubmenus, such as 4 for both POS_IMAGE_RESIZE
  // and code 42. An item inserted into or removed from a popup moves both lists.
  POS_EDIT_PASTE = 6,
  POS_IMAGE_TUNE = 0,
  POS_IMAGE_RESIZE = 4,
  POS_IMAGE_FLIP = 5,
  POS_IMAGE_ROTATE = 6,
  POS_IMAGE_TRANSFORM = 7,
  POS_IMAGE_SPLIT = 11,
  POS_IMAGE_COMBINE = 12,
  POS_IMAGE_CHANNEL = 13,
  POS_VIEW_ZOOMIN = 4,
  POS_VIEW_ZOOMOUT = 5,
  POS_VIEW_FIT = 6,
  POS_VIEW_SYNC = 8
};

const WORD kPluginFirst = 0x7F00; /* plug-in and add-on command ids start here */
const WORD kFirstEffect = 4384, kLastEffect = 4448;
const WORD kZoomIn = 24624;  /* + n: Zoom In n:1 */
const WORD kZoomOut = 24640; /* + n: Zoom Out 1:n */
const WORD kActualView = 24657;
const WORD kFitReduce = 24672;  /* + n: Fit in Window at 1:n */
const WORD kFitEnlarge = 24688; /* + n: Fit in Window at n:1 */
// The id blocks leave room for 16 steps and no more: kZoomIn + 17 would be 24641, which is
// kZoomOut + 1, and kZoomOut + 17 would be 24657, which is kActualView.
const short kZoomMax = 16;

/* One pair of the MenuStateTable: a command id, or minus a submenu code
 * (as a 16-bit word), and whether it stays enabled while the active image
 * is minimised. */
struct MenuStatePair {
  WORD id;
  short whenMinimised;
};

// Sub(41) is stored as 65495, which PairSubmenu reads as the signed value -41 and turns back into
// 41. A high command id such as 36928 is negative too, but lies far below -100 and so stays a
// command. Submenu codes must therefore stay under 100.
constexpr WORD Sub(short code) { return (WORD)-code; }

/* A pair's submenu code, 0 for a command id. */
short PairSubmenu(WORD id) { return ((short)id < 0 && (short)id > -100) ? (short)-(short)id : 0; }

const MenuStatePair kStatePopups[] = {
    {Sub(MENU_EXPORT), 0}, {Sub(MENU_IMAGE), 0}, {Sub(MENU_EFFECTS), 0}, {Sub(MENU_WINDOW), 1}};

// A 0 greys the item for a minimised image as well as for no image. The ids may lie in any popup,
// because a lookup by command searches nested menus too.
const MenuStatePair kStateItems[] = {
    {4129, 0},    {4144, 0},    {4160, 0},    {4130, 1},    {4131, 1},    {4176, 0},    {4179, 0},
    {4209, 1},    {8209, 0},    {8224, 0},    {8240, 0},    {8272, 0},    {8274, 0},    {8273, 0},
    {8214, 0},    {8279, 0},    {8217, 0},    {8277, 0},    {8256, 0},    {8257, 0},    {8258, 0},
    {8259, 0},    {8264, 0},    {8226, 0},    {8227, 0},    {8298, 0},    {8304, 0},    {8308, 0},
    {Sub(42), 0}, {Sub(43), 0}, {Sub(44), 0}, {Sub(45), 0}, {12304, 0},   {12432, 0},   {12320, 0},
    {12336, 0},   {12352, 0},   {12424, 0},   {12392, 0},   {12368, 0},   {12400, 0},   {12416, 0},
    {12421, 0},   {12384, 0},   {12389, 0},   {Sub(41), 0}, {Sub(51), 0}, {Sub(52), 0}, {Sub(54), 0},
    {Sub(53), 0}, {Sub(55), 0}, {Sub(56), 0}, {Sub(47), 0}, {Sub(48), 0}, {Sub(49), 0}, {4405, 0},
    {4425, 0},    {4897, 0},    {4898, 0},    {4899, 0},    {4900, 0},    {4902, 0},    {4903, 0},
    {36928, 0},   {24592, 1},   {24594, 1},   {24657, 0},   {Sub(71), 0}, {Sub(72), 0}, {Sub(73), 0},
    {Sub(75), 0}, {24664, 0},   {24665, 0},   {24666, 0},   {24593, 0},   {4209, 1},    {24659, 1},
    {28721, 1},   {28688, 1},   {28704, 1},   {28720, 1},
};

/* The two tables: the popups, then the items. */
const struct {
  const MenuStatePair *pairs;
  int count;
} MenuStateTable[2] = {{kStatePopups, (int)(sizeof kStatePopups / sizeof kStatePopups[0])},
                       {kStateItems, (int)(sizeof kStateItems / sizeof kStateItems[0])}};

/* A submenu inside a popup of the bar: code, popup of the bar, position. */
struct SubmenuPlace {
  short code, bar, position;
};

// Positions count from 0 inside the popup, so a maximised image window does not change them; only
// the place of the popup on the bar moves. Each code may stand here once.
const SubmenuPlace kSubmenus[] = {
    {MENU_IMPORT, MENU_FILE, 8},   {MENU_EXPORT, MENU_FILE, 9},      {MENU_SCAN, MENU_FILE, 11},
    {MENU_PRINT, MENU_FILE, 12},   {MENU_PREFS, MENU_FILE, 15},      {MENU_PASTE, MENU_EDIT, 6},
    {MENU_CLIPBOARD, MENU_EDIT, 8}, {MENU_PATTERN, MENU_EDIT, 13},   {41, MENU_IMAGE, 0},
    {42, MENU_IMAGE, 4},           {43, MENU_IMAGE, 5},              {44, MENU_IMAGE, 6},
    {45, MENU_IMAGE, 7},           {46, MENU_IMAGE, 10},             {47, MENU_IMAGE, 11},
    {48, MENU_IMAGE, 12},          {49, MENU_IMAGE, 13},             {51, MENU_EFFECTS, 0},
    {52, MENU_EFFECTS, 1},         {53, MENU_EFFECTS, 2},            {54, MENU_EFFECTS, 3},
    {55, MENU_EFFECTS, 6},         {56, MENU_EFFECTS, 7},            {71, MENU_VIEW, 4},
    {72, MENU_VIEW, 5},            {73, MENU_VIEW, 6},               {74, MENU_VIEW, 7},
    {75, MENU_VIEW, 8},            {76, MENU_VIEW, 9},
};

/* Enabled-or-greyed for items of Image > Tune and Convert To by DocType:
 * a bit per type (1 << type), and whether indexed types count only while
 * the document has no mask. */
struct TypeRule {
  WORD id;
  WORD types;
  BOOL indexedWithoutMask;
};

constexpr WORD Bit(short type) { return (WORD)(1u << type); }
// The two indexed types are left out; a rule lets them in through kIndexed or through
// indexedWithoutMask.
const WORD kAllTypes = Bit(TYPE_RGB) | Bit(TYPE_GRAY) | Bit(TYPE_BW) | (WORD)(1u << 11);
const WORD kCmyk = (WORD)(1u << 11);
const WORD kIndexed = Bit(TYPE_INDEXED) | Bit(TYPE_INDEXED16);

// A document type missing from a rule greys the item: 4898 lists RGB, indexed, black-and-white and
// CMYK, so it is greyed for gray. MenuInitImage applies the rules and then overrides some of them.
const TypeRule kTypeRules[] = {
    {4897, Bit(TYPE_GRAY), FALSE},
    {4898, Bit(TYPE_RGB) | kIndexed | Bit(TYPE_BW) | kCmyk, FALSE},
    {4899, Bit(TYPE_RGB) | Bit(TYPE_GRAY), FALSE},
    {4900, Bit(TYPE_RGB) | Bit(TYPE_GRAY), FALSE},
    {4902, Bit(TYPE_GRAY) | kIndexed | kCmyk, FALSE},
    {4903, Bit(TYPE_RGB), FALSE},
    {5120, Bit(TYPE_RGB), FALSE},
    {5121, Bit(TYPE_RGB), FALSE},
    {5122, Bit(TYPE_RGB), FALSE},
    {5123, Bit(TYPE_RGB) | kCmyk, FALSE},
    {5136, Bit(TYPE_GRAY), FALSE},
    {5137, Bit(TYPE_GRAY), FALSE},
    {5138, Bit(TYPE_GRAY), FALSE},
    {5139, Bit(TYPE_GRAY), FALSE},
    {4394, Bit(TYPE_RGB) | Bit(TYPE_GRAY) | kCmyk, TRUE},
    {16416, Bit(TYPE_RGB) | Bit(TYPE_GRAY) | kCmyk, TRUE},
    {16408, Bit(TYPE_RGB) | Bit(TYPE_GRAY) | kCmyk, TRUE},
    {16448, Bit(TYPE_RGB) | Bit(TYPE_GRAY) | kCmyk, TRUE},
    {16512, Bit(TYPE_RGB) | Bit(TYPE_GRAY) | kCmyk, TRUE},
    {16464, Bit(TYPE_RGB) | kCmyk, TRUE},
    {16404, Bit(TYPE_RGB), TRUE},
    {16401, Bit(TYPE_RGB) | Bit(TYPE_GRAY), FALSE},
    {16405, kAllTypes, TRUE},
};

/* The Channel popup's items for RGB and for CMYK documents. */
struct ChannelItem {
  WORD id;
  short channel; /* the view's channel code; composite first */
  const char *text;
};

// The composite entry must come first, since RebuildChannels checks item 0 for any composite code.
const ChannelItem kRgbChannels[] = {
    {5141, 1, "&RGB"}, {5142, 2, "R&ed"}, {5143, 3, "&Green"}, {5144, 4, "&Blue"}};
const ChannelItem kCmykChannels[] = {{5145, 10, "&CMYK"},    {5146, 11, "Cy&an"}, {5147, 12, "&Magenta"},
                                     {5148, 13, "&Yellow"}, {5149, 14, "Blac&k"}};

// There is one value for whatever menu is passed in. A freshly loaded menu would not get the table
// states until the application state changes or this is set back to 0.
short gLastState; /* the application state handled last, 0 before the first */

// By command, Windows searches the popups nested in the menu as well, so a bar popup can be passed
// for an item deeper down. An id that is not found changes nothing.
void Enable(HMENU menu, UINT id, BOOL on) {
  EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}

// Reaches direct entries of this menu, including those that open a popup and so have no command id
// to be found by.
void EnableAt(HMENU menu, int position, BOOL on) {
  EnableMenuItem(menu, (UINT)position, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
}

void Check(HMENU menu, UINT id, BOOL on) { CheckMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED)); }

/* The bar begins with something other than the File popup. */
BOOL BarShifted(HMENU bar) {
  // With the closing flag set, or with no bar to read, the bar counts as unshifted.
  if (!bar || AppClosingDown || GetMenuItemCount(bar) <= 0)
    return FALSE;
  char file[32], first[32];
  // String 505 must equal the File popup's text exactly, ampersand and case included. If the two
  // differ, every position on the bar is taken as one too far right.
  if (LoadString(AppInstance, 505, file, sizeof file) <= 0)
    return FALSE;
  GetMenuString(bar, 0, first, sizeof first, MF_BYPOSITION);
  return lstrcmp(first, file) != 0;
}

// Code 43 on an unshifted bar gives the popup at bar position 3 (Image) and then position 5 inside
// it; on a shifted bar the first step uses 4 and the second is still 5. Both outputs are set to 0
// first, so they are defined on every failure.
HMENU SubmenuOf(HMENU bar, short code, HMENU FAR *parent, short FAR *position) {
  short shift = BarShifted(bar) ? 1 : 0;
  *parent = 0;
  *position = 0;
  if (!bar)
    return 0;
  HMENU in = bar;
  short pos = -1;
  // Codes 1 to 8 are the bar's own popups, so code 4 gives position 3, or 4 when shifted.
  if (code >= MENU_FILE && code <= MENU_HELP) {
    pos = (short)(code - 1 + shift);
  } else {
    for (const SubmenuPlace &s : kSubmenus)
      if (s.code == code) {
        in = GetSubMenu(bar, s.bar - 1 + shift);
        pos = s.position;
      }
  }
  // GetSubMenu gives 0 for a position that holds a plain command, so a table entry that no longer
  // fits the menu counts as not found.
  HMENU sub = (in && pos >= 0) ? GetSubMenu(in, pos) : 0;
  if (sub) {
    *parent = in;
    *position = pos;
  }
  return sub;
}

// A popup is greyed through its parent, by position. A code that is not found is passed over in
// silence.
void EnableSubmenu(HMENU bar, short code, BOOL on) {
  HMENU parent;
  short pos;
  if (SubmenuOf(bar, code, &parent, &pos))
    EnableAt(parent, pos, on);
}

short CurrentState(void) {
  HWND view = ViewActiveWindow();
  if (ViewCount() <= 0 || !view)
    return STATE_NOIMAGE;
  // With IsIconic tested last, a minimised view counts as an image that is present, not as no
  // image.
  return IsIconic(view) ? STATE_MINIMISED : STATE_ACTIVE;
}

// Gives 0 without a view; the document tests below accept that 0 and answer FALSE.
short ActiveDoc(HWND view) { return view ? ViewGetInfo(view, VIEW_DOC) : 0; }

// Codes 1 and 10 are the first entries of the RGB and CMYK channel lists; 0 counts as the whole
// image in either.
BOOL IsComposite(short channel) { return channel == 0 || channel == 1 || channel == 10; }

BOOL HasSelection(short doc) { return doc > 0 && DocGetAttr(doc, DOC_SELKIND) != 0; }

BOOL HasFloating(short doc) { return doc > 0 && DocGetAttr(doc, DOC_FLOATING) > 0; }

BOOL IsMaskLayer(short doc) { return doc > 0 && DocGetAttr(doc, DOC_OWNER) != 0; }

// Gray counts here along with RGB and CMYK; black-and-white and both indexed types do not.
BOOL IsTrueColour(short type) { return type == TYPE_RGB || type == TYPE_GRAY || type == TYPE_CMYK; }

/* The view shows one channel of an RGB or CMYK document. */
BOOL ShowsOneChannel(HWND view, short type) {
  return (type == TYPE_RGB || type == TYPE_CMYK) && !IsComposite(ViewGetInfo(view, VIEW_CHANNEL));
}

/* The document came from a file and changed since, and may be restored. */
BOOL DocRestorable(short doc) {
  if (doc <= 0 || DocGetAttr(doc, DOC_FILEDATA) == 0 || DocGetAttr(doc, DOC_PARTIAL) != 0 ||
      DocGetAttr(doc, DOC_USERWORD1) > 500)
    return FALSE;
  WORD tag = 0;
  short floating = DocGetAttr(doc, DOC_FLOATING);
  // A non-zero tag on either buffer is enough. When the image's tag is 0 or cannot be read, the
  // floating buffer decides.
  if (BufTag(DocGetAttr(doc, DOC_IMAGE), 2, &tag) == 1 && tag)
    return TRUE;
  return floating > 0 && BufTag(floating, 2, &tag) == 1 && tag;
}

/* The filter and export items of the plug-in modules (not the acquire
 * ones) and the add-on commands follow the active image. */
void EnablePluginItems(HMENU menu, BOOL on) {
  // PluginNextCommand is one past the last id in use, so with no modules loaded the loop has
  // nothing to do. Kind 2 keeps the state it has.
  for (WORD id = kPluginFirst; id < PluginNextCommand(); id++) {
    short kind = PluginGetKind(id);
    if (kind > 0 && kind != 2)
      Enable(menu, id, on);
  }
  MenuAddonEnableAll(menu, on);
}

// The range includes its last id. Ids in it that this popup does not hold are ignored, so gaps do
// no harm.
void EnableEffects(HMENU popup, BOOL on) {
  for (WORD id = kFirstEffect; id <= kLastEffect; id++)
    Enable(popup, id, on);
}

// Any type but RGB gets the CMYK list, so the caller must have checked for one of the two.
void RebuildChannels(HMENU channels, short type, short shown) {
  const ChannelItem *items = type == TYPE_RGB ? kRgbChannels : kCmykChannels;
  int count = type == TYPE_RGB ? (int)(sizeof kRgbChannels / sizeof kRgbChannels[0])
                               : (int)(sizeof kCmykChannels / sizeof kCmykChannels[0]);
  // Position 0 is deleted each time because the remaining items close up after every deletion.
  while (GetMenuItemCount(channels) > 0)
    DeleteMenu(channels, 0, MF_BYPOSITION);
  for (int i = 0; i < count; i++) {
    // In an RGB document a shown channel of 3 checks Green, while 0 or 1 checks the composite.
    BOOL on = items[i].channel == shown || (i == 0 && IsComposite(shown));
    AppendMenu(channels, MF_STRING | (on ? MF_CHECKED : MF_UNCHECKED), items[i].id, items[i].text);
  }
}

/* Fit in Window lists the reductions and magnifications that fit the MDI
 * client, with the texts of the Zoom Out and Zoom In items. */
void RebuildFitItems(HMENU view, HMENU fit, HWND active) {
  char text[32];
  short first, last;
  while (GetMenuItemCount(fit) > 0)
    DeleteMenu(fit, 0, MF_BYPOSITION);
  // The range is cut to 1 to 16: a range of 0 to 20 would list n = 1 to 16. Beyond 16 the ids
  // would run into the next block.
  if (ZoomFitReduceRange(active, &first, &last))
    for (short n = first < 1 ? 1 : first; n <= last && n <= kZoomMax; n++) {
      // The text is fetched through the whole View popup, because the Zoom Out items live in
      // another popup than the one being filled.
      GetMenuString(view, kZoomOut + n, text, sizeof text, MF_BYCOMMAND);
      AppendMenu(fit, MF_STRING, kFitReduce + n, text);
    }
  // Magnifications begin at 2, since 1:1 belongs to the reductions; with a lower limit the
  // separator is left out as well.
  if (ZoomFitEnlargeRange(active, &first, &last) && last >= 2) {
    AppendMenu(fit, MF_SEPARATOR, 0, nullptr);
    for (short n = first < 2 ? 2 : first; n <= last && n <= kZoomMax; n++) {
      GetMenuString(view, kZoomIn + n, text, sizeof text, MF_BYCOMMAND);
      AppendMenu(fit, MF_STRING, kFitEnlarge + n, text);
    }
  }
}

short OnInitMenu(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  HWND view = ViewActiveWindow();
  if (AppIsActive && view && HasSelection(ActiveDoc(view)))
    ModalStateFlag2 = TRUE;
  // The flag keeps ViewInvalListBegin from being called again while it is still set; nothing in
  // these procedures clears it.
  if (!ModalStateFlag1) {
    ModalStateFlag1 = TRUE;
    ViewInvalListBegin();
  }
  // The message goes to DefFrameProc here, so the function returns 0 to keep the frame from
  // passing it on a second time.
  DefFrameProc(hwnd, AppMdiClient, WM_INITMENU, wParam, lParam);
  HMENU bar = GetMenu(hwnd);
  // The Window popup is entry 6 of the bar, or 7 when shifted.
  EnableAt(bar, MENU_WINDOW - 1 + (BarShifted(bar) ? 1 : 0), ViewCount() > 0);
  return 0;
}

short OnInitPopup(HWND hwnd, HMENU popup, short position, BOOL systemMenu) {
  HMENU bar = GetMenu(hwnd);
  BOOL shifted = BarShifted(bar);
  // System menus, the frame's own and that of a maximised image window, are left to DefFrameProc.
  if (systemMenu || (shifted && position == 0))
    return 1;
  // A nested popup reports its position within its parent, which could equal a bar position.
  // Comparing the handles keeps, say, item 4 of the View popup from being taken for Effects.
  if (IsIconic(hwnd) || GetSubMenu(bar, position) != popup)
    return 0;
  short index = (short)(shifted ? position - 1 : position);
  HWND view = ViewActiveWindow();
  // Without a view, Image and Effects need no work here: the state table and MenuEnableByState
  // grey them on the bar.
  if (!view) {
    MenuEnableExportItems(FALSE);
    switch (index) {
    case MENU_FILE - 1:   OleUpdateFileMenu(); break;
    case MENU_EDIT - 1:   MenuInitEdit(popup); break;
    case MENU_SELECT - 1: MenuInitSelect(popup); break;
    case MENU_VIEW - 1:   MenuInitView(popup); break;
    }
    return 0;
  }
  // While the program is not the active one, the popup keeps the states it had.
  if (!AppIsActive)
    return 0;
  MenuEnableExportItems(TRUE);
  BOOL minimised = IsIconic(view);
  // File, Image and Effects are skipped for a minimised image and keep their table states. The
  // other three test for a minimised view themselves.
  switch (index) {
  case MENU_FILE - 1:    if (!minimised) MenuInitFile(popup); break;
  case MENU_EDIT - 1:    MenuInitEdit(popup); break;
  case MENU_SELECT - 1:  MenuInitSelect(popup); break;
  case MENU_IMAGE - 1:   if (!minimised) MenuInitImage(popup); break;
  case MENU_EFFECTS - 1: if (!minimised) MenuInitEffects(popup); break;
  case MENU_VIEW - 1:    MenuInitView(popup); break;
  }
  return 0;
}

} // namespace

BOOL MenuIsShifted(void) { return BarShifted(AppFrameWindow ? GetMenu(AppFrameWindow) : 0); }

HMENU MenuGetSubmenu(short code, HMENU FAR *parent, short FAR *position) {
  return SubmenuOf(AppFrameWindow ? GetMenu(AppFrameWindow) : 0, code, parent, position);
}

void MenuEnableByState(HMENU menu) {
  short state = CurrentState();
  // A minimised or absent image leaves type at 0, which greys the Effects popup below.
  short type = state == STATE_ACTIVE ? DocGetAttr(ActiveDoc(ViewActiveWindow()), DOC_TYPE256) : 0;
  BOOL effects = state == STATE_ACTIVE && IsTrueColour(type);
  // The tables are walked when the state changes and not on every call. States that the MenuInit
  // procedures set later stay in place until then.
  if (state != gLastState) {
    gLastState = state;
    for (const auto &table : MenuStateTable)
      for (int i = 0; i < table.count; i++) {
        const MenuStatePair &p = table.pairs[i];
        BOOL on = state == STATE_ACTIVE || (state == STATE_MINIMISED && p.whenMinimised == 1);
        if (short code = PairSubmenu(p.id))
          EnableSubmenu(menu, code, on);
        else
          Enable(menu, p.id, on);
      }
    EnablePluginItems(menu, state == STATE_ACTIVE);
  }
  // This must follow the table pass, which enables Effects for any active image. It runs on every
  // call because the document type can change while the state stays the same, as when another
  // image becomes active.
  EnableSubmenu(menu, MENU_EFFECTS, effects);
  // EnableMenuItem does not repaint the bar, so the greyed popups would show late without this.
  if (AppFrameWindow)
    DrawMenuBar(AppFrameWindow);
}

short MenuOnInit(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITMENU:      return OnInitMenu(hwnd, wParam, lParam);
  case WM_INITMENUPOPUP: return OnInitPopup(hwnd, (HMENU)wParam, (short)LOWORD(lParam), HIWORD(lParam) != 0);
  }
  return 1;
}

void MenuEnableExportItems(BOOL enable) {
  HMENU parent;
  short pos;
  HMENU exports = MenuGetSubmenu(MENU_EXPORT, &parent, &pos);
  // Working by position covers the items whatever their ids are, and a missing Export popup ends
  // the loop at once.
  for (int i = 0; exports && i < GetMenuItemCount(exports); i++)
    EnableAt(exports, i, enable);
}

void MenuInitFile(HMENU popup) {
  HWND view = ViewActiveWindow();
  short doc = ActiveDoc(view);
  short type = doc > 0 ? DocGetAttr(doc, DOC_TYPE) : 0;
  BOOL rgbWhole = type == TYPE_RGB && IsComposite(ViewGetInfo(view, VIEW_CHANNEL));
  // An RGB document qualifies while its composite is shown; with the red channel in view the item
  // is greyed.
  Enable(popup, 4179, rgbWhole || type == TYPE_INDEXED || type == TYPE_INDEXED16);
  Enable(popup, 4129, DocRestorable(doc));
  OleUpdateFileMenu();
}

// Also runs with no view, so everything before the early return depends on the clipboard, the
// settings and the undo record alone.
void MenuInitEdit(HMENU popup) {
  BOOL clip = ClipAvailable(-1) > 0;
  Enable(popup, 8263, clip);
  Enable(popup, 8281, clip);
  Enable(popup, 8275, clip);
  EnableAt(popup, POS_EDIT_PASTE, clip);
  Check(popup, 8215, FileSettings.clipTarget == 0);
  Check(popup, 8216, FileSettings.clipTarget != 0);
  Enable(popup, 8209, UndoRec.state == UNDO_AVAILABLE || UndoRec.state == UNDO_REDO);
  HWND view = ViewActiveWindow();
  short doc = ActiveDoc(view);
  DocUndoUpdateMenu(doc, popup, UNDO_ITEM);
  // Past this point the items need an image in an open window; otherwise they keep the states from
  // MenuEnableByState.
  if (!view || IsIconic(view))
    return;
  short type = DocGetAttr(doc, DOC_TYPE256);
  short clipType = ClipImageType();
  // A type 5 clip is compared as type 3, so it matches a document whose DOC_TYPE256 is 3.
  if (clipType == TYPE_INDEXED16)
    clipType = TYPE_INDEXED;
  BOOL sel = HasSelection(doc), layer = IsMaskLayer(doc);
  // RGB and gray documents take any clip, the others one of their own type: a black-and-white
  // document (4) needs a clip of type 4.
  Enable(popup, 8256, clip && (type == TYPE_RGB || type == TYPE_GRAY || type == clipType));
  Enable(popup, 8224, sel);
  Enable(popup, 8240, sel);
  Enable(popup, 8257, clip && sel);
  Enable(popup, 8258, clip && sel);
  Enable(popup, 8264, sel);
  Enable(popup, 8265, sel);
  Enable(popup, 8214, !layer);
  Enable(popup, 8226, !layer && type != TYPE_BW);
}

void MenuInitSelect(HMENU popup) {
  char text[64];
  UINT keep = GetMenuState(popup, 12405, MF_BYCOMMAND);
  // ModifyMenu replaces the item's state along with its text, so the greyed and checked bits read
  // beforehand are passed back in. If the string does not load, the old item stays.
  if (keep != 0xFFFF && LoadString(AppInstance, SelMarqueeShown() ? 405 : 404, text, sizeof text) > 0)
    ModifyMenu(popup, 12405, MF_BYCOMMAND | MF_STRING | (keep & (MF_GRAYED | MF_DISABLED | MF_CHECKED)), 12405,
               text);
  Check(popup, 8261, SelPreserveImage());
  HWND view = ViewActiveWindow();
  if (!view)
    return;
  short doc = ActiveDoc(view);
  BOOL normal = !IsIconic(view);
  // For a minimised image s and lifted are both FALSE, which greys every item that follows.
  BOOL s = normal && HasSelection(doc);
  BOOL lifted = normal && HasFloating(doc) && DocGetAttr(doc, DOC_LIFTED) != 0;
  BOOL trueColour = IsTrueColour(DocGetAttr(doc, DOC_TYPE256));
  Enable(popup, 12320, s);
  Enable(popup, 12336, s);
  Enable(popup, 12352, s);
  Enable(popup, 12368, s);
  Enable(popup, 12400, s && trueColour);
  Enable(popup, 12392, normal && DocGetAttr(doc, DOC_SELKIND) == 5);
  Enable(popup, 8217, lifted);
  // Needs a selection without a floating part, while 8217 needs a floating one, so the two are
  // never enabled together.
  Enable(popup, 8279, s && !HasFloating(doc));
  Enable(popup, 8259, lifted && trueColour);
}

void MenuInitImage(HMENU popup) {
  HWND view = ViewActiveWindow();
  short doc = ActiveDoc(view);
  if (doc <= 0)
    return;
  short type = DocGetAttr(doc, DOC_TYPE);
  BOOL layer = IsMaskLayer(doc), mask = DocGetAttr(doc, DOC_MASK) > 0;
  BOOL single = ShowsOneChannel(view, type);
  // The range test keeps the shift within a WORD; an unknown type gives 0 and greys every rule's
  // item. CMYK, type 11, gives 2048.
  WORD bit = (type > 0 && type < 16) ? (WORD)(1u << type) : 0;
  for (const TypeRule &r : kTypeRules) {
    // For item 4394 and an indexed document, bit is 8 and the types do not contain it, so the
    // second half decides: enabled without a mask, greyed with one.
    BOOL on = (r.types & bit) != 0 || (r.indexedWithoutMask && (kIndexed & bit) && !mask);
    if (r.id >= 4897 && r.id <= 4903)
      on = on && !layer;
    Enable(popup, r.id, on);
  }
  EnableAt(popup, POS_IMAGE_SPLIT, type == TYPE_RGB || type == TYPE_CMYK);
  EnableAt(popup, POS_IMAGE_COMBINE, type == TYPE_GRAY);
  EnableAt(popup, POS_IMAGE_TUNE, TRUE);
  HMENU channels = GetSubMenu(popup, POS_IMAGE_CHANNEL);
  // For other types the old channel items stay in the popup, which is greyed just below.
  if (channels && (type == TYPE_RGB || type == TYPE_CMYK))
    RebuildChannels(channels, type, ViewGetInfo(view, VIEW_CHANNEL));
  EnableAt(popup, POS_IMAGE_CHANNEL, type == TYPE_RGB || type == TYPE_CMYK);
  // This must come after the rules, which enable these three items for an RGB document whichever
  // channel is shown.
  if (single) {
    Enable(popup, 16401, FALSE);
    Enable(popup, 16404, FALSE);
    Enable(popup, 16464, FALSE);
  }
  if (IsIconic(view))
    return;
  BOOL s = HasSelection(doc);
  EnableAt(popup, POS_IMAGE_RESIZE, s);
  EnableAt(popup, POS_IMAGE_TRANSFORM, s);
  for (WORD id : {8293, 8294, 8292, 8295, 8296, 8297})
    Enable(popup, id, s);
  EnableAt(popup, POS_IMAGE_FLIP, !single);
  for (WORD id : {8289, 8290, 8307, 8277})
    Enable(popup, id, !single);
  Enable(popup, 8298, !single && !layer);
  // A selection alone is enough to rotate. Without one, the whole image must be in view and the
  // document must not be a mask layer, so a lone red channel can be rotated just when something is
  // selected.
  BOOL rotate = s || !(single || layer);
  EnableAt(popup, POS_IMAGE_ROTATE, rotate);
  for (WORD id : {8291, 8305, 8306})
    Enable(popup, id, rotate);
}

void MenuInitEffects(HMENU popup) {
  HWND view = ViewActiveWindow();
  short doc = ActiveDoc(view);
  if (doc <= 0) {
    EnableEffects(popup, FALSE);
    MenuAddonEnableAll(popup, FALSE);
    return;
  }
  short type = DocGetAttr(doc, DOC_TYPE);
  BOOL single = ShowsOneChannel(view, type);
  // Add-ons go by the document's type, not by the mode below: a single CMYK channel gets gray mode
  // and still leaves them greyed.
  MenuAddonEnableAll(popup, type == TYPE_RGB || type == TYPE_GRAY);
  /* The plug-in interface's mode bit: 16 CMYK, 8 RGB, 2 gray. */
  WORD mode = 0;
  // The single-channel test comes first, so one channel of an RGB image counts as gray (2) and not
  // as RGB (8).
  if (type == TYPE_GRAY || single)
    mode = 2;
  else if (type == TYPE_RGB)
    mode = 8;
  else if (type == TYPE_CMYK)
    mode = 16;
  // Indexed and black-and-white documents leave mode at 0, which greys the built-in effects here
  // and the filters in the loop below.
  EnableEffects(popup, mode != 0);
  // Must follow EnableEffects, whose range includes 4408 and would enable it again.
  if (mode == 2)
    Enable(popup, 4408, FALSE);
  // A filter whose mask is 10 (8 + 2) is enabled for RGB and gray and greyed for CMYK.
  for (WORD id = kPluginFirst; id < PluginNextCommand(); id++)
    if (PluginGetKind(id) == 1)
      Enable(popup, id, (PluginModeMask(id) & mode) != 0);
}

void MenuInitView(HMENU popup) {
  HWND view = ViewActiveWindow();
  if (!view || ViewCount() <= 0)
    return;
  short doc = ActiveDoc(view);
  short type = DocGetAttr(doc, DOC_TYPE);
  short channel = ViewGetInfo(view, VIEW_CHANNEL);
  BOOL minimised = IsIconic(view);
  Enable(popup, 24659, (type == TYPE_INDEXED || type == TYPE_INDEXED16) && !HasSelection(doc));
  // Needs at least two views of the same document, with the active one not minimised.
  BOOL views = ViewListForDoc(view, nullptr) >= 2 && !minimised;
  Enable(popup, 24665, views);
  Enable(popup, 24666, views);
  EnableAt(popup, POS_VIEW_SYNC, views);
  Enable(popup, 24594,
         (type == TYPE_RGB && (channel == 0 || channel == 1)) || (type == TYPE_CMYK && (channel == 0 || channel == 10)));
  Check(popup, 24593, ViewGetInfo(view, VIEW_RULERS) == 1);
  Enable(popup, 24593, !minimised);
  // The zoom popups are greyed as a whole, so their items need no update.
  if (minimised) {
    EnableAt(popup, POS_VIEW_ZOOMIN, FALSE);
    EnableAt(popup, POS_VIEW_ZOOMOUT, FALSE);
    EnableAt(popup, POS_VIEW_FIT, FALSE);
    Enable(popup, kActualView, FALSE);
    return;
  }
  HMENU fit = GetSubMenu(popup, POS_VIEW_FIT);
  if (fit)
    RebuildFitItems(popup, fit, view);
  short maxMagnify, maxReduce;
  ZoomLimits(ViewGetInfo(view, VIEW_WIDTH), ViewGetInfo(view, VIEW_HEIGHT), &maxMagnify, &maxReduce);
  // With maxMagnify at 8, ids 24626 to 24632 are enabled and 24633 to 24640 greyed. n = 1 is
  // handled apart because 1:1 stands in both lists.
  for (short n = 2; n <= kZoomMax; n++) {
    Enable(popup, kZoomIn + n, n <= maxMagnify);
    Enable(popup, kZoomOut + n, n <= maxReduce);
  }
  // 1:1 needs both limits above 0, and its three commands share the one result so that they cannot
  // disagree.
  BOOL actual = maxMagnify > 0 && maxReduce > 0;
  Enable(popup, kZoomIn + 1, actual);
  Enable(popup, kZoomOut + 1, actual);
  Enable(popup, kActualView, actual);
}
