/* What the list box, the combo box and its drop-down list share.
 *
 * A list box keeps its items and view in a record of its own, found by
 * window; the LISTBOX class and the combo box's "ComboLBox" run on the
 * same record and the same message handling. A list that belongs to a
 * combo box sends its notifications to the combo box and its owner-draw
 * messages to the combo box's parent, as the combo box's own. */
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace lv {

struct ListItem {
  std::string text; /* empty for owner-drawn items without strings */
  DWORD data = 0;   /* item data; the item itself without strings */
  bool sel = false; /* selected (multiple and extended selection) */
  int height = 0;   /* LBS_OWNERDRAWVARIABLE */
};

struct ListBox {
  HWND h = 0;
  HWND combo = 0;      /* the combo box the list belongs to, or 0 */
  DWORD style = 0;     /* LBS_ bits */
  std::vector<ListItem> items;
  int top = 0;         /* first item shown */
  int caret = -1;      /* the item with the focus rectangle */
  int anchor = -1;     /* where an extended selection range starts */
  int cur = -1;        /* the selection of a single-selection list */
  int itemHeight = 0;  /* of every item, unless variable */
  int colWidth = 0;    /* LBS_MULTICOLUMN */
  int extent = 0;      /* horizontal extent (LB_SETHORIZONTALEXTENT) */
  int xoff = 0;        /* pixels scrolled to the left */
  std::vector<int> tabs; /* tab stops in pixels, empty for the default */
  HFONT font = 0;
  bool focus = false;
  bool tracking = false; /* a mouse button pressed in the list is held */
  bool redraw = true;
  bool sizing = false;   /* inside our own resize */
  bool inScroll = false; /* inside a scroll bar change */
  bool measured = false; /* owner-draw fixed height came from the owner */
  UINT timer = 0;
  int scrollDir = 0;     /* auto-scroll while tracking: -1 up, 1 down */
};

ListBox *ListOf(HWND h);
/* The record kept alive for a call that may see its window destroyed. */
std::shared_ptr<ListBox> ListHold(HWND h);

/* Item store (listboxitems.cpp). */
bool ListHasStrings(const ListBox *lb);
bool ListOwnerDraw(const ListBox *lb);
bool ListMultiSel(const ListBox *lb);
LRESULT ListAdd(ListBox *lb, int at, LPARAM lp, bool sorted);
LRESULT ListDelete(ListBox *lb, int i);
void ListReset(ListBox *lb);
LRESULT ListFind(ListBox *lb, int start, LPARAM lp, bool exact);
LRESULT ListGetText(const ListBox *lb, int i, LPSTR out);
/* The owner's control id, kind and window for owner-draw records. */
void ListOwnerIds(const ListBox *lb, HWND *owner, UINT *type, UINT *id, HWND *item);

/* View (listboxview.cpp). */
int ListItemHeight(const ListBox *lb, int i);
/* Items that fit in the client area from the top item on (at least 1). */
int ListPageSize(const ListBox *lb);
RECT ListItemRect(const ListBox *lb, int i);
/* The item under a client point, clamped to the items shown; -1 for an
 * empty list. inside tells whether the point was on an item. */
int ListHitTest(const ListBox *lb, POINT pt, bool *inside);
void ListSetTop(ListBox *lb, int top);
void ListShow(ListBox *lb, int i);
void ListUpdateScroll(ListBox *lb);
void ListInvalidate(ListBox *lb);
void ListPaint(ListBox *lb, HDC dc);
void ListScrollMsg(ListBox *lb, UINT msg, WPARAM code, int pos);
void ListFitHeight(ListBox *lb);
void ListSetFont(ListBox *lb, HFONT font);
/* The brush the owner gives for a list's ground (WM_CTLCOLOR with
 * CTLCOLOR_LISTBOX, which also sets the DC's colours); white without one. */
HBRUSH ListGround(HWND owner, HDC dc, HWND ctl);
/* The metrics of a font (0: the system font) on the screen. */
TEXTMETRIC ListFontMetrics(HFONT font);

/* Selection and input (listboxinput.cpp). */
void ListNotify(ListBox *lb, int code);
/* Selects one item of a single-selection list, or moves the caret and
 * selection of the others as a plain click would. */
void ListSelectOnly(ListBox *lb, int i);
LRESULT ListMouse(ListBox *lb, UINT msg, WPARAM wp, POINT pt);
LRESULT ListKey(ListBox *lb, WPARAM vk);
LRESULT ListChar(ListBox *lb, WPARAM ch);
void ListTimer(ListBox *lb);

/* LB_DIR: adds the entries of a directory pattern to a list through
 * LB_ADDSTRING (dlgdir.cpp). */
LRESULT ListDir(HWND list, UINT attrs, LPCSTR spec);

/* The combo box side of its drop-down list (combobox.cpp). */
void ComboCloseUp(HWND combo, bool ok);
void ComboButtonUp(HWND combo);
bool ComboDropped(HWND combo);

} // namespace lv
