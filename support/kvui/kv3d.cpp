/* KV_ListBox, KV_ComboBox and KV_Edit: the system's list box, combo box
 * and edit control with a sunken frame. Each class is the system class
 * under a new name; every message goes on to the system procedure, and
 * after it has painted, the frame is drawn around the control in the
 * parent's device context. */
#include "kvint.h"

namespace {

WNDPROC gSysList, gSysCombo, gSysEdit;
HWND gComboEdit; /* set by COMBOENUMCHILD */

/* The control's rectangle with its last column and row, in the parent's
 * client coordinates. */
RECT LastPixels(HWND h) {
  RECT r;
  GetWindowRect(h, &r);
  MapWindowPoints(0, GetParent(h), (POINT *)&r, 2);
  r.right--;
  r.bottom--;
  return r;
}

void DrawSunkenFrame(HWND h) {
  HWND parent = GetParent(h);
  if (!parent || !IsWindowVisible(h))
    return;
  RECT r = LastPixels(h);
  HDC dc = GetDC(parent);
  KvVLine(dc, r.left - 1, r.top - 1, r.bottom, KV_DKGRAY);
  KvHLine(dc, r.left - 1, r.right, r.top - 1, KV_DKGRAY);
  KvHLine(dc, r.left - 1, r.right + 1, r.bottom + 1, KV_WHITE);
  KvVLine(dc, r.right + 1, r.top - 1, r.bottom + 1, KV_WHITE);
  ReleaseDC(parent, dc);

  RECT c;
  GetClientRect(h, &c);
  if (c.right > 0 && c.bottom > 0) {
    HDC own = GetDC(h);
    KvHLine(own, 0, c.right - 1, c.bottom - 1, KV_LTGRAY);
    KvVLine(own, c.right - 1, 0, c.bottom - 1, KV_LTGRAY);
    ReleaseDC(h, own);
  }
}

/* Hidden: the frame is painted over with the dialog's light grey. */
void EraseFrame(HWND h) {
  HWND parent = GetParent(h);
  if (!parent)
    return;
  RECT r;
  GetWindowRect(h, &r);
  MapWindowPoints(0, parent, (POINT *)&r, 2);
  InflateRect(&r, 2, 2);
  HDC dc = GetDC(parent);
  FillRect(dc, &r, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
  ReleaseDC(parent, dc);
}

/* A drop-down combo box: the gap between its edit field and its button is
 * filled light grey and edged white on the left and dark grey on the right. */
void DrawComboSeparator(HWND h) {
  gComboEdit = 0;
  EnumChildWindows(h, COMBOENUMCHILD, 0);
  if (!gComboEdit)
    return;
  RECT e, c;
  GetWindowRect(gComboEdit, &e);
  MapWindowPoints(0, h, (POINT *)&e, 2);
  GetClientRect(h, &c);
  HDC dc = GetDC(h);
  int y = e.top + 6, black = -1;
  for (int x = e.right + 1; x < c.right; x++)
    if (GetPixel(dc, x, y) == KV_BLACK) {
      black = x;
      break;
    }
  if (black > e.right + 1) {
    int left = e.right + 1, right = black - 1, top = e.top - 1, bottom = e.bottom + 1;
    KvFill(dc, left, top, right + 1, bottom + 1, KV_LTGRAY);
    HWND parent = GetParent(h);
    if (parent) {
      POINT p[2] = {{left, top}, {right + 1, bottom + 1}};
      MapWindowPoints(h, parent, p, 2);
      HDC pdc = GetDC(parent);
      KvFill(pdc, p[0].x, p[0].y, p[1].x, p[1].y, KV_LTGRAY);
      ReleaseDC(parent, pdc);
    }
    KvVLine(dc, left, top, bottom, KV_WHITE);
    KvVLine(dc, right, top, bottom, KV_DKGRAY);
  }
  ReleaseDC(h, dc);
}

/* What the three classes share: the frame after each paint, erased when
 * the control is hidden. */
LRESULT Framed(WNDPROC sys, HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_SHOWWINDOW && !w)
    EraseFrame(h);
  LRESULT r = CallWindowProc(sys, h, m, w, l);
  if (m == WM_PAINT)
    DrawSunkenFrame(h);
  return r;
}

} // namespace

BOOL Kv3dRegister(HINSTANCE inst) {
  struct Sub {
    LPCSTR system, name;
    WNDPROC proc;
    WNDPROC *keep;
  } subs[] = {
      {"ListBox", KV_LISTBOX_CLASS, LIST3DWNDPROC, &gSysList},
      {"ComboBox", KV_COMBOBOX_CLASS, COMBO3DWNDPROC, &gSysCombo},
      {"Edit", KV_EDIT_CLASS, EDIT3DWNDPROC, &gSysEdit},
  };
  for (const Sub &s : subs) {
    WNDCLASS wc{};
    if (!GetClassInfo(0, s.system, &wc))
      return FALSE;
    *s.keep = wc.lpfnWndProc;
    wc.lpfnWndProc = s.proc;
    wc.hInstance = inst;
    wc.lpszClassName = s.name;
    wc.style |= CS_GLOBALCLASS;
    if (!RegisterClass(&wc))
      return FALSE;
  }
  return TRUE;
}

extern "C" {

BOOL CALLBACK COMBOENUMCHILD(HWND hwnd, LPARAM) {
  char name[16];
  if (GetClassName(hwnd, name, sizeof name) && !lstrcmpi(name, "Edit"))
    gComboEdit = hwnd;
  return 1;
}

LRESULT CALLBACK LIST3DWNDPROC(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_WINDOWPOSCHANGING) {
    /* A bottom edge that moves up leaves the old frame behind. */
    const WINDOWPOS *p = (const WINDOWPOS *)l;
    HWND parent = GetParent(h);
    if (parent && !(p->flags & SWP_NOSIZE)) {
      RECT r;
      GetWindowRect(h, &r);
      MapWindowPoints(0, parent, (POINT *)&r, 2);
      int top = (p->flags & SWP_NOMOVE) ? r.top : p->y;
      int newBottom = top + p->cy;
      if (newBottom < r.bottom) {
        RECT band{r.left - 10, newBottom - 10, r.right + 10, r.bottom + 10};
        InvalidateRect(parent, &band, TRUE);
      }
    }
  }
  return Framed(gSysList, h, m, w, l);
}

LRESULT CALLBACK COMBO3DWNDPROC(HWND h, UINT m, WPARAM w, LPARAM l) {
  LRESULT r = Framed(gSysCombo, h, m, w, l);
  if (m == WM_PAINT && (GetWindowLong(h, GWL_STYLE) & 3) == CBS_DROPDOWN)
    DrawComboSeparator(h);
  return r;
}

LRESULT CALLBACK EDIT3DWNDPROC(HWND h, UINT m, WPARAM w, LPARAM l) {
  return Framed(gSysEdit, h, m, w, l);
}

} // extern "C"
