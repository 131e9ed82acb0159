/* The pages' lists filled from tables of string ids (one entry can be
 * left out, as the airbrush rows leave out the other row's quantity), the
 * tables of each list kind, and the lining up of a row of controls so
 * that neighbours share their border. */
#include "ribbon.h"

#include "appinstance.h"
#include "appstate.h"

#include <cstring>

namespace {

constexpr int kEntryChars = 24;
constexpr short kLastIndex = 14;

struct ListKind {
  short kind, count;
  WORD ids[RIBBON_LIST_MAX];
};
constexpr ListKind kKinds[] = {
    {0, 5, {5551, 5553, 5552, 5554, 5555}},
    {2, 3, {220, 221, 222}},
    {3, 3, {390, 391, 392}},
    {9, 8, {390, 391, 392, 402, 393, 394, 395, 396}},
    {10, 4, {5572, 5573, 5574, 5571}},
    {11, 3, {5572, 5573, 5574}},
};

RECT ScreenRectOf(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  return r;
}

void PlaceAfter(HWND dialog, HWND previous, HWND control, short gap, BOOL repaint) {
  RECT prev = ScreenRectOf(previous), own = ScreenRectOf(control);
  POINT at = {prev.right - 1 + gap, own.top};
  ScreenToClient(dialog, &at);
  MoveWindow(control, at.x, at.y, own.right - own.left, own.bottom - own.top, repaint);
}

} // namespace

short RibbonListStringIds(short kind, WORD *ids) {
  for (const ListKind &k : kKinds)
    if (k.kind == kind) {
      memcpy(ids, k.ids, sizeof k.ids);
      return k.count;
    }
  return 0;
}

short RibbonFillListFromStrings(HWND dialog, int list, const WORD *ids, short count, short selection,
                                short skip) {
  HWND box = GetDlgItem(dialog, list);
  if (!box)
    return 0;
  SendMessage(box, CB_RESETCONTENT, 0, 0);
  for (short i = 0; i < count; i++) {
    if (i == skip)
      continue;
    if (i > kLastIndex)
      return 0;
    char text[kEntryChars + 1] = "";
    LoadString(AppInstance, ids[i], text, sizeof text);
    SendMessage(box, CB_ADDSTRING, 0, (LPARAM)(LPCSTR)text);
  }
  if (selection != -1)
    SendMessage(box, CB_SETCURSEL, (WPARAM)(skip < selection ? selection - 1 : selection), 0);
  return 1;
}

void RibbonLineUpControls(HWND dialog, int anchor, int item, short count, short gap, BOOL repaint) {
  HWND previous = GetDlgItem(dialog, anchor);
  if (!previous)
    return;
  if (item == anchor + count - 1 && count > 2) {
    for (int id = anchor + 1; id <= item; id++) {
      HWND control = GetDlgItem(dialog, id);
      if (!control)
        return;
      PlaceAfter(dialog, previous, control, gap, repaint);
      previous = control;
    }
    return;
  }
  if (HWND control = GetDlgItem(dialog, item))
    PlaceAfter(dialog, previous, control, gap, repaint);
}
