/* Expandable dialogs: a compact part and an option area that a toggle
 * button opens and closes. The full window size lives as text in a static
 * control of the dialog (the size static), whose right and bottom edges
 * mark where the compact dialog ends; controls past those edges are
 * disabled while the area is closed. */
#include "kvint.h"

#include <cstdio>
#include <cstring>

namespace {

void StoreSize(HWND dlg, HWND size) {
  SetWindowLong(size, GWL_STYLE, GetWindowLong(size, GWL_STYLE) & ~0x0004L);
  RECT r;
  GetWindowRect(dlg, &r);
  char text[16];
  snprintf(text, sizeof text, KV_SIZETEXT_FORMAT, (unsigned)(WORD)(r.right - r.left),
           (unsigned)(WORD)(r.bottom - r.top));
  SetWindowText(size, text);
}

/* One axis of an opened dialog: kept unless the full size sticks out, then
 * moved in, at most to the centre. */
int KeepOnScreen(int at, int size, int screen) {
  if (at < 0 || at + size > screen) {
    int centred = (screen - size) / 2;
    int v = at < 0 ? 0 : at;
    if (v > centred)
      v = centred;
    at = v < 0 ? 0 : v;
  }
  return at;
}

/* Enables or disables every descendant of parent reaching past the edges. */
void EnableOptionArea(HWND dlg, const RECT &edge, BOOL enable) {
  LPARAM edges = MAKELONG((WORD)edge.right, (WORD)((edge.bottom & 0x7FFF) | (enable ? 0x8000 : 0)));
  EnumChildWindows(dlg, ENABLECHILDRENINOPTIONAREA, edges);
}

/* The toggle's caption without arrows, then "<<" in front (opening) or
 * ">>" behind (closing). */
void SetToggleCaption(HWND toggle, BOOL expand) {
  char text[100], bare[100];
  GetWindowText(toggle, text, sizeof text);
  int n = 0;
  for (const char *p = text; *p; p++)
    if (*p != '<' && *p != '>')
      bare[n++] = *p;
  bare[n] = 0;
  char out[104];
  snprintf(out, sizeof out, expand ? "<<%s" : "%s>>", bare);
  SetWindowText(toggle, out);
}

} // namespace

extern "C" {

void SAVEWINDOWSIZETOSTATICTEXT(HWND dlg, int staticId) {
  if (HWND size = GetDlgItem(dlg, staticId))
    StoreSize(dlg, size);
}

BOOL CALLBACK ENABLECHILDRENINOPTIONAREA(HWND child, LPARAM edges) {
  int right = LOWORD(edges), bottom = HIWORD(edges) & 0x7FFF;
  BOOL enable = (HIWORD(edges) & 0x8000) != 0;
  HWND dlg = GetParent(child);
  while (dlg && (GetWindowLong(dlg, GWL_STYLE) & WS_CHILD))
    dlg = GetParent(dlg);
  RECT r;
  GetWindowRect(child, &r);
  if (dlg)
    MapWindowPoints(0, dlg, (POINT *)&r, 2);
  if (r.right >= right || r.bottom >= bottom)
    EnableWindow(child, enable);
  return 1;
}

void EXPANDDIALOGBOX(BOOL expand, HWND dlg, int staticId, int toggleId) {
  HWND size = GetDlgItem(dlg, staticId);
  if (!size)
    return;
  RECT edge;
  GetWindowRect(size, &edge);
  MapWindowPoints(0, dlg, (POINT *)&edge, 2);
  EnableOptionArea(dlg, edge, expand);

  RECT wr;
  GetWindowRect(dlg, &wr);
  if (expand) {
    char text[16];
    GetWindowText(size, text, sizeof text);
    unsigned w = 0, h = 0;
    if (sscanf(text, "%u %u", &w, &h) == 2 && w && h) {
      int x = KeepOnScreen(wr.left, (int)w, Kv.screenW);
      int y = KeepOnScreen(wr.top, (int)h, Kv.screenH);
      if (y + (int)h > Kv.screenH - Kv.captionH)
        y = Kv.screenH - (int)h - Kv.captionH;
      if (y < 0)
        y = 0;
      MoveWindow(dlg, x, y, (int)w, (int)h, TRUE);
    }
  } else {
    StoreSize(dlg, size);
    /* To the static's right edge and 5 pixels below its bottom, in window
     * coordinates of the dialog. */
    POINT br{edge.right, edge.bottom};
    ClientToScreen(dlg, &br);
    MoveWindow(dlg, wr.left, wr.top, br.x - wr.left, br.y + 5 - wr.top, TRUE);
    ShowWindow(size, SW_HIDE);
  }
  if (HWND toggle = GetDlgItem(dlg, toggleId))
    SetToggleCaption(toggle, expand);
}

void MOVEEXPANDEDDIALOGBOX(HWND dlg) {
  RECT r;
  GetWindowRect(dlg, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  int x = r.left, y = r.top;
  if (x < 0)
    x = 0;
  else if (x > Kv.screenW - w)
    x = Kv.screenW - w;
  if (y < 0)
    y = 0;
  else if (y > Kv.screenH - h)
    y = Kv.screenH - h;
  MoveWindow(dlg, x, y, w, h, TRUE);
}

} // extern "C"
