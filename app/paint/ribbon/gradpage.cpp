/* The gradient tool's ribbon page (dialog 111): the shape buttons, the
 * owner-drawn colour-model list, the fill colours, "Repeat:", the three
 * handles of "Gradient Control:" (start, middle and end point, kept in
 * order), the fill mode and the menu switches Expand Ending Color(s),
 * Ping-Pong and Banding. */
#include "fillpages.h"

#include "brushpage.h"

#include "appinstance.h"
#include "appstate.h"
#include "doc.h"
#include "gradfill.h"
#include "kvui.h"
#include "paint.h"
#include "view.h"
#include "viewwnd.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace {

// Turns user actions on the gradient page into changes of the gradient tool's option record and
// shows that record in the controls. GradientPageProc is the entry: WM_INITDIALOG fills the page
// through Init, WM_MDIACTIVATE reruns Refresh, and WM_COMMAND and WM_HSCROLL go to Command and
// HandleMoved, which write the record at once. Options fetches the record anew for each message
// and may return null, so its callers test it. While a fill runs, RibbonFillGuard keeps Command
// from taking the page's own updates for user input.
enum : WORD {
  ID_SHAPE_FIRST = 31, ID_SHAPE_LAST = 35, ID_REPEAT = 71, ID_MODEL = 81, ID_COLORS = 82, ID_MODE = 83,
  ID_VALUE_FIRST = 122, ID_CONTROL = 151, ID_EXPAND = 569, ID_PINGPONG = 570, ID_BANDING = 571
};
enum : WORD { IDS_RGB = 223, IDS_HSB_UP = 224, IDS_HSB_DOWN = 225, IDS_CMYK = 5556, IDS_GRAY = 397 };
enum : WORD { ICON_HSB_UP = 4, ICON_HSB_DOWN = 3 };
const short kMenuPosition = 6, kTextChars = 14;

GradientOptions *Options(void) {
  ToolOptionRecord FAR *rec = ToolOptions[OPT_SLOT_GRADIENT];
  return rec ? &rec->gradient : nullptr;
}

void Enable(HWND dialog, WORD id, BOOL on) {
  if (HWND item = GetDlgItem(dialog, id))
    EnableWindow(item, on);
}

void SetButton(HWND dialog, WORD id, BOOL down) { SendMessage(GetDlgItem(dialog, id), KVIBM_SETSTATE2, down ? 1 : 0, 0); }

/* A one-channel view of a colour image. */
BOOL OneChannel(HWND view) {
  short display = 0, type = 0;
  if (!view || ViewGetPixelLayout(view, &type, &display, nullptr, nullptr) < 0)
    return FALSE;
  // True for a view that displays gray while the image's own type is not gray; a plain gray image
  // gives FALSE, as does a missing view or a failed layout query.
  return display == DOC_GRAY && type != DOC_GRAY;
}

// Picks the name of list entry 0 from the active view. The one-channel test comes first, so a
// single channel of a CMYK image is listed as gray, and without a view the name is RGB.
WORD FirstModelString(void) {
  HWND view = ViewActiveWindow();
  if (OneChannel(view))
    return IDS_GRAY;
  if (view && ViewGetInfo(view, 11) == DOC_CMYK)
    return IDS_CMYK;
  return IDS_RGB;
}

void FillModelList(HWND dialog, const GradientOptions &o) {
  HWND list = GetDlgItem(dialog, ID_MODEL);
  if (!list)
    return;
  SendMessage(list, CB_RESETCONTENT, 0, 0);
  // The string id itself is passed as the item, and GradientDrawColorModelItem loads the text from
  // it through itemData. The order matters too: the position is what gets stored in o.space, and
  // positions 1 and 2 get the icons.
  for (WORD id : {FirstModelString(), (WORD)IDS_HSB_UP, (WORD)IDS_HSB_DOWN})
    SendMessage(list, CB_ADDSTRING, 0, (LPARAM)id);
  const BOOL composite = !OneChannel(ViewActiveWindow());
  const BOOL custom = o.colors == GRAD_CUSTOM;
  // Entry 0 is shown for custom colours or a one-channel view, but o.space is left alone, so the
  // user's choice comes back at a later refill.
  SendMessage(list, CB_SETCURSEL, composite && !custom ? (WPARAM)o.space : 0, 0);
}

void FillModeList(HWND dialog, GradientOptions &o) {
  WORD ids[RIBBON_LIST_MAX];
  short count = RibbonListStringIds(9, ids);
  /* Without an image the stored mode stands: its list is the longest. */
  if (ViewActiveWindow() && !RibbonPageAllModes())
    count = 3;
  // With the short list a stored mode outside 0 to 2 has no entry, so it is replaced in the record
  // itself: mode 5 becomes 2 and stays 2 when the long list returns.
  if (count == 3 && (o.mode < 0 || o.mode > 2))
    o.mode = 2;
  RibbonFillListFromStrings(dialog, ID_MODE, ids, count, o.mode, RIBBON_NO_SKIP);
}

// Brings the lists and the enabled state in line with the active image. It runs at start-up and on
// each WM_MDIACTIVATE, since the page class, the one-channel test and the mode list depend on that
// image.
void Refresh(HWND dialog, GradientOptions &o) {
  RibbonFillGuard = TRUE;
  FillModelList(dialog, o);
  const BOOL full = RibbonPageClass() == PAGE_FULL_TONE;
  const BOOL composite = !OneChannel(ViewActiveWindow());
  for (WORD id : {(WORD)ID_CONTROL, (WORD)ID_REPEAT, (WORD)ID_COLORS, (WORD)ID_MODE})
    Enable(dialog, id, full);
  for (WORD id = ID_SHAPE_FIRST; id <= ID_SHAPE_LAST; id++)
    Enable(dialog, id, full);
  for (WORD id = 121; id <= 127; id++)
    Enable(dialog, id, full);
  // The model list needs more than a full-tone page: it stays disabled for a one-channel view and
  // for custom colours. Command repeats the last two conditions when the colours change.
  Enable(dialog, ID_MODEL, full && composite && o.colors != GRAD_CUSTOM);
  FillModeList(dialog, o);
  RibbonFillGuard = FALSE;
}

void SetHandles(HWND dialog, const GradientOptions &o) {
  HWND slider = GetDlgItem(dialog, ID_CONTROL);
  if (!slider)
    return;
  SETSLIDERRANGE(slider, 0, 100);
  SETSLIDERPOS(slider, 0, o.start, ID_VALUE_FIRST);
  SETSLIDERPOS(slider, 1, o.midpoint, ID_VALUE_FIRST + 1);
  SETSLIDERPOS(slider, 2, o.end, ID_VALUE_FIRST + 2);
}

BOOL Init(HWND dialog) {
  GradientOptions *o = Options();
  // Set before the record is tested, so the shared page window is valid even when there are no
  // options to show.
  RibbonPageWindow = dialog;
  if (!o)
    return TRUE;
  RibbonLineUpControls(dialog, ID_SHAPE_FIRST, ID_SHAPE_LAST, 5, 0, FALSE);
  WORD ids[RIBBON_LIST_MAX];
  const short count = RibbonListStringIds(2, ids);
  RibbonFillListFromStrings(dialog, ID_COLORS, ids, count, o->colors, RIBBON_NO_SKIP);
  RibbonFillGuard = TRUE;
  // The field shows the repeats beyond the first pass: a stored 1 appears as 0, and Command adds
  // the 1 back. The guard is needed because SetDlgItemInt makes the edit control send EN_CHANGE.
  SetDlgItemInt(dialog, ID_REPEAT, (UINT)(o->repeat - 1), TRUE);
  RibbonFillGuard = FALSE;
  // The shape is added to the first button's id, so it must be 0 to 4; a value such as 7 falls
  // back to 0 and presses button 31.
  if (o->shape < 0 || o->shape > 4)
    o->shape = 0;
  SetButton(dialog, (WORD)(ID_SHAPE_FIRST + o->shape), TRUE);
  SetHandles(dialog, *o);
  Refresh(dialog, *o);
  return TRUE;
}

/* A handle moved: kept between its neighbours and shown. */
void HandleMoved(HWND dialog, GradientOptions &o, short handle, short value) {
  if (handle == 0) {
    value = value < 0 ? (short)0 : value >= o.midpoint ? (short)(o.midpoint - 1) : value;
    o.start = value;
  } else if (handle == 1) {
    value = value <= o.start ? (short)(o.start + 1) : value >= o.end ? (short)(o.end - 1) : value;
    o.midpoint = value;
  } else {
    value = value <= o.midpoint ? (short)(o.midpoint + 1) : value > 100 ? (short)100 : value;
    o.end = value;
  }
  SETSLIDERPOS(GetDlgItem(dialog, ID_CONTROL), handle, value, (WORD)(ID_VALUE_FIRST + handle));
}

BOOL Command(HWND dialog, WORD id, WORD code) {
  GradientOptions *o = Options();
  if (!o)
    return FALSE;
  if (id >= ID_SHAPE_FIRST && id <= ID_SHAPE_LAST) {
    o->shape = (short)(id - ID_SHAPE_FIRST);
    return TRUE;
  }
  short index = -1;
  switch (id) {
  case ID_REPEAT:
    if (code == EN_CHANGE && !RibbonFillGuard) {
      // The check leaves n alone for empty or bad text, so -1 means "keep the stored repeat". A
      // typed 3 is stored as 4.
      short n = -1;
      RibbonCheckSpinField(dialog, ID_REPEAT, 0, 0, 99, -1, &n, FALSE, TRUE);
      if (n >= 0)
        o->repeat = (short)(n + 1);
    }
    return TRUE;
  case ID_MODEL:
  case ID_COLORS:
  case ID_MODE:
    if (code != CBN_SELCHANGE || RibbonFillGuard)
      return TRUE;
    index = (short)SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL answers -1 when nothing is selected, which must not reach the record as an
    // index.
    if (index < 0)
      return TRUE;
    if (id == ID_MODEL) {
      o->space = index;
    } else if (id == ID_MODE) {
      o->mode = index;
    } else {
      o->colors = index;
      if (index == GRAD_CUSTOM)
        SendDlgItemMessage(dialog, ID_MODEL, CB_SETCURSEL, 0, 0);
      Enable(dialog, ID_MODEL, index != GRAD_CUSTOM && !OneChannel(ViewActiveWindow()));
      // The entry's text colour depends on o->colors, so the list has to be redrawn after the new
      // value is stored.
      InvalidateRect(GetDlgItem(dialog, ID_MODEL), nullptr, TRUE);
    }
    return TRUE;
  case ID_EXPAND: o->expand = !o->expand; return TRUE;
  case ID_PINGPONG: o->pingPong = !o->pingPong; return TRUE;
  case ID_BANDING: o->banding = !o->banding; return TRUE;
  default: return FALSE;
  }
}

HMENU PrepareMenu(void) {
  HMENU menu = ToolMenuPrepare(kMenuPosition);
  const GradientOptions *o = Options();
  if (menu && o) {
    CheckMenuItem(menu, ID_EXPAND, MF_BYCOMMAND | (o->expand ? MF_CHECKED : MF_UNCHECKED));
    CheckMenuItem(menu, ID_PINGPONG, MF_BYCOMMAND | (o->pingPong ? MF_CHECKED : MF_UNCHECKED));
    CheckMenuItem(menu, ID_BANDING, MF_BYCOMMAND | (o->banding ? MF_CHECKED : MF_UNCHECKED));
  }
  return menu;
}

} // namespace

void GradientDrawColorModelItem(const DRAWITEMSTRUCT FAR *item) {
  // An item id of -1 comes from a list without entries, where there is no string to load.
  if ((short)item->itemID == -1)
    return;
  const GradientOptions *o = Options();
  HDC dc = item->hDC;
  RECT r = item->rcItem;
  InflateRect(&r, 1, 1);
  const BOOL selected = (item->itemState & ODS_SELECTED) != 0;
  COLORREF text = GetSysColor(o && o->colors == GRAD_CUSTOM ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
  COLORREF back = GetSysColor(COLOR_WINDOW);
  if (selected) {
    back = GetSysColor(COLOR_HIGHLIGHT);
    // Selected text takes the inverse of its normal colour: black (0, 0, 0) becomes white (255,
    // 255, 255).
    text = RGB(255 - GetRValue(text), 255 - GetGValue(text), 255 - GetBValue(text));
  }
  HBRUSH brush = CreateSolidBrush(back);
  if (item->itemState & ODS_FOCUS) {
    // The focused entry is filled one pixel smaller, leaving its rim free for the patterned frame
    // drawn below.
    RECT inner = r;
    InflateRect(&inner, -1, -1);
    FillRect(dc, &inner, brush);
    static const WORD kChecker[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    HBITMAP bits = CreateBitmap(8, 8, 1, 1, kChecker);
    HBRUSH pattern = CreatePatternBrush(bits);
    FrameRect(dc, &r, pattern);
    DeleteObject(pattern);
    DeleteObject(bits);
  } else {
    FillRect(dc, &r, brush);
  }
  DeleteObject(brush);
  char label[kTextChars + 1];
  LoadString(AppInstance, (UINT)item->itemData, label, sizeof label);
  const int old = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldText = SetTextColor(dc, text);
  const int x = item->rcItem.left == 0 ? 2 : item->rcItem.left;
  TextOut(dc, x, item->rcItem.top, label, (int)strlen(label));
  // The icon is chosen by position, so this must match the order in FillModelList. It is placed
  // after the measured label, and icons from LoadIcon are shared, so it is not destroyed.
  if (item->itemID == 1 || item->itemID == 2) {
    SIZE size{};
    GetTextExtentPoint(dc, label, (int)strlen(label), &size);
    HICON icon = LoadIcon(AppInstance, MAKEINTRESOURCE(item->itemID == 1 ? ICON_HSB_UP : ICON_HSB_DOWN));
    if (icon)
      DrawIcon(dc, item->rcItem.left + size.cx + 2, item->rcItem.top, icon);
  }
  // The DC belongs to the sender of WM_DRAWITEM, so text colour and background mode are put back.
  SetTextColor(dc, oldText);
  SetBkMode(dc, old);
}

BOOL CALLBACK GradientPageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG: return Init(dialog);
  case WM_MDIACTIVATE:
    if (GradientOptions *o = Options())
      Refresh(dialog, *o);
    return TRUE;
  case WM_MEASUREITEM: {
    MEASUREITEMSTRUCT FAR *m = (MEASUREITEMSTRUCT FAR *)lParam;
    TEXTMETRIC tm{};
    HDC dc = GetDC(0);
    GetTextMetrics(dc, &tm);
    ReleaseDC(0, dc);
    m->itemHeight = (UINT)(tm.tmHeight - 2);
    return TRUE;
  }
  case WM_DRAWITEM: GradientDrawColorModelItem((const DRAWITEMSTRUCT FAR *)lParam); return TRUE;
  case WM_COMMAND: return Command(dialog, (WORD)wParam, HIWORD(lParam));
  case WM_HSCROLL:
    // In this 16-bit message layout the high word of lParam is the control's handle and the low
    // word the position; wParam carries the handle number. Scrolls from other controls are
    // ignored.
    if (HIWORD(lParam) == (WORD)(uintptr_t)GetDlgItem(dialog, ID_CONTROL))
      if (GradientOptions *o = Options())
        HandleMoved(dialog, *o, (short)wParam, (short)LOWORD(lParam));
    return TRUE;
  case WM_INITMENU: return (BOOL)(PrepareMenu() != 0);
  default: return FALSE;
  }
}
