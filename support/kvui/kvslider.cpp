/* KVSlider: a sunken track with one to three triangular handles, tick
 * marks, and buddy edit controls that show the handles' values. A
 * self-moving slider moves its handles as they are dragged and tells the
 * parent with WM_COMMAND when the drag ends; any other reports every
 * mouse position with WM_HSCROLL or WM_VSCROLL and lets the parent move
 * the handles. An owner-drawn slider leaves its inside to the parent. One
 * slider at a time is dragged. */
#include "kvint.h"

#include <cctype>
#include <cstdlib>

namespace {

/* Window words. */
enum { kSpare, kStyle, kHandles, kTicks, kMin, kMax, kPos0, kBuddy0 = kPos0 + 3, kSize = kBuddy0 + 3 };

struct Drag {
  BOOL on;
  HWND slider;
  int handle;
} gDrag;

short Word(HWND h, int i) { return (short)KvGet(h, i); }
WORD Style(HWND h) { return KvGet(h, kStyle); }
bool Vertical(HWND h) { return Style(h) & KVSLS_VERT; }
int HandleIndex(int handle) { return handle >= 0 && handle <= 2 ? handle : 2; }

/* Position along a track of length span for a value; 32-bit arithmetic,
 * a range of 0 or less counting as 1. */
int Along(long long value, long long minimum, long long maximum, long long span) {
  long long range = maximum - minimum;
  if (range <= 0)
    range = 1;
  return (int)((value - minimum) * span / range);
}

/* The handle size of the standard look: 5 with wide dialog units, else 4. */
int StandardSize(void) { return LOWORD(GetDialogBaseUnits()) > 8 ? 5 : 4; }

/* A handle triangle of size c with its apex at (a, b), pointing up, down,
 * left or right, filled with the kind's colour. */
void Triangle(HDC dc, int a, int b, int c, int direction, int kind, bool outlineOwn) {
  POINT p[3];
  switch (direction) {
  case KVSLD_UP: p[0] = {a, b}; p[1] = {a - c, b + c}; p[2] = {a + c, b + c}; break;
  case KVSLD_DOWN: p[0] = {a, b}; p[1] = {a - c, b - c}; p[2] = {a + c, b - c}; break;
  case KVSLD_LEFT: p[0] = {a + c, b - c}; p[1] = {a, b}; p[2] = {a + c, b + c}; break;
  default: p[0] = {a - c, b - c}; p[1] = {a, b}; p[2] = {a - c, b + c}; break;
  }
  static const int kBrushes[4] = {WHITE_BRUSH, BLACK_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH};
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(kBrushes[kind & 3]));
  /* Light grey handles have a light grey outline; the slider's own draw
   * the others outlined in their colour family, the export with the
   * caller's pen. */
  HPEN made = 0;
  HGDIOBJ oldPen = 0;
  if ((kind & 3) == KVSLH_LTGRAY)
    oldPen = SelectObject(dc, made = CreatePen(PS_SOLID, 1, KV_LTGRAY));
  else if (outlineOwn)
    oldPen = SelectObject(dc, (kind & 3) == KVSLH_DKGRAY ? Kv.greyPen : GetStockObject(BLACK_PEN));
  Polygon(dc, p, 3);
  if (oldPen)
    SelectObject(dc, oldPen);
  if (made)
    DeleteObject(made);
  SelectObject(dc, oldBrush);
}

/* The 2-pixel sunken border; the inside is filled white when fill. */
void Border(HDC dc, int W, int H, bool fill) {
  if (fill)
    KvFill(dc, 0, 0, W, H, KV_WHITE);
  KvHLine(dc, 0, W - 1, 0, KV_DKGRAY);
  KvVLine(dc, 0, 0, H - 1, KV_DKGRAY);
  KvHLine(dc, 0, W - 1, H - 1, KV_WHITE);
  KvVLine(dc, W - 1, 0, H - 1, KV_WHITE);
  KvHLine(dc, 1, W - 2, 1, KV_BLACK);
  KvVLine(dc, 1, 1, H - 2, KV_BLACK);
  KvHLine(dc, 1, W - 2, H - 2, KV_LTGRAY);
  KvVLine(dc, W - 2, 1, H - 2, KV_LTGRAY);
}

/* Tick marks along the track from t0 to t1 (length L), standing off it
 * towards smaller coordinates from row (or column) at. */
void Ticks(HDC dc, HWND h, int t0, int t1, int L, int at, COLORREF ink) {
  int n = KvGet(h, kTicks);
  bool vert = Vertical(h);
  auto tick = [&](int pos, int len) {
    if (vert) {
      KvHLine(dc, at - len, at - 1, pos, ink);
      KvHLine(dc, at - len, at - 1, pos + 1, KV_LTGRAY);
    } else {
      KvVLine(dc, pos, at - len, at - 1, ink);
      KvVLine(dc, pos + 1, at - len, at - 1, KV_LTGRAY);
    }
  };
  if (n < 2)
    return;
  if (n == 2) {
    tick(t0, 2);
    tick(t1, 2);
    return;
  }
  bool sym = Style(h) & KVSLS_SYMTICKS;
  if (sym && !(n & 1))
    n++;
  int half = n / 2;
  int g = sym ? (at - 5) / half : (at - 5) / (n - 1);
  if (g < 0)
    g = 0;
  long long step = (long long)L * 10 / (n - 1);
  for (int i = 0; i < n; i++) {
    int pos = i == n - 1 ? t1 : t0 + (int)(step * i / 10);
    int len = sym ? abs(half - i) * g + 2 : i * g + 2;
    tick(pos, len);
  }
}

void PaintBuiltIn(HWND h, HDC dc, int W, int H) {
  Border(dc, W, H, true);
  int s = KvGet(h, kSize);
  bool vert = Vertical(h), other = Style(h) & KVSLS_OTHERSIDE, enabled = IsWindowEnabled(h);
  int length = vert ? H : W, across = vert ? W : H;
  int t0 = s + 2, t1 = length - s - 3, L = length - 2 * s - 5;
  if (L <= 0)
    return;
  bool fewTicks = KvGet(h, kTicks) < 3;
  int at = other ? s + 5 : across - s - 5;
  if (other && fewTicks && at > across - 4)
    at = across - 4;
  if (!other && fewTicks && at < 4)
    at = 4;
  COLORREF ink = enabled ? KV_BLACK : KV_DKGRAY;
  if (vert) {
    KvVLine(dc, at, t0, t1, ink);
    KvVLine(dc, at + 1, t0, t1, KV_LTGRAY);
  } else {
    KvHLine(dc, t0, t1, at, ink);
    KvHLine(dc, t0, t1, at + 1, KV_LTGRAY);
  }
  Ticks(dc, h, t0, t1, L, at, ink);

  int handles = KvGet(h, kHandles);
  for (int j = 0; j < handles; j++) {
    int p = Along(Word(h, kPos0 + j), Word(h, kMin), Word(h, kMax), L);
    int a, b, dir;
    if (vert) {
      b = (Style(h) & KVSLS_REVERSED) ? t0 + p : t1 - p;
      a = other ? at - 1 : at + 1;
      dir = other ? KVSLD_RIGHT : KVSLD_LEFT;
    } else {
      a = t0 + p;
      b = other ? at - 1 : at + 1;
      dir = other ? KVSLD_DOWN : KVSLD_UP;
    }
    if (!enabled) {
      Triangle(dc, a, b, s, dir, KVSLH_DKGRAY, true);
      continue;
    }
    int kind = j == 1 && (Style(h) & KVSLS_WHITE2) ? KVSLH_WHITE : KVSLH_BLACK;
    Triangle(dc, vert ? a : a + 1, vert ? b + 1 : b, s, dir, KVSLH_LTGRAY, true);
    Triangle(dc, a, b, s - 1, dir, kind, true);
  }
}

void Paint(HWND h) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT c;
  GetClientRect(h, &c);
  WORD style = Style(h);
  if (style & KVSLS_OWNERDRAW) {
    if (!(style & KVSLS_NOBORDER))
      Border(dc, c.right, c.bottom, false);
    if (HWND parent = GetParent(h))
      SendMessage(parent, KV_PAINTPARENT, (WPARAM)GetDlgCtrlID(h), (LPARAM)&ps);
  } else {
    PaintBuiltIn(h, dc, c.right, c.bottom);
  }
  EndPaint(h, &ps);
}

void Create(HWND h) {
  DWORD style = GetWindowLong(h, GWL_STYLE);
  int handles = (int)((style >> 12) & 3);
  if (handles < 1)
    handles = 1;
  int ticks = (int)((style >> 8) & 15);
  KvSet(h, kSpare, 0);
  KvSet(h, kStyle, (WORD)(style & 0xFF));
  KvSet(h, kHandles, (WORD)handles);
  KvSet(h, kTicks, (WORD)ticks);
  KvSet(h, kMin, 0);
  KvSet(h, kMax, 100);
  const WORD starts[3][3] = {{0, 0, 0}, {0, 100, 0}, {0, 50, 100}};
  for (int j = 0; j < 3; j++) {
    KvSet(h, kPos0 + j, starts[handles - 1][j]);
    KvSet(h, kBuddy0 + j, 0);
  }
  int size = 0;
  if (!(style & KVSLS_OWNERDRAW)) {
    RECT r;
    GetWindowRect(h, &r);
    HWND parent = GetParent(h);
    if (parent)
      MapWindowPoints(0, parent, (POINT *)&r, 2);
    bool vert = style & KVSLS_VERT;
    if (!vert && ticks >= 2) {
      r.top -= 1;
      r.bottom += 1;
      MoveWindow(h, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
    }
    int thickness = vert ? r.right - r.left : r.bottom - r.top;
    size = (thickness - 9) / 2;
    size = size < 4 ? 4 : size > 8 ? 8 : size;
  }
  KvSet(h, kSize, (WORD)size);
}

/* The value under a mouse point; false when the slider has no track. */
bool ValueAt(HWND h, LPARAM l, short *value) {
  RECT c;
  GetClientRect(h, &c);
  int s = (Style(h) & KVSLS_OWNERDRAW) ? 0 : KvGet(h, kSize);
  bool vert = Vertical(h);
  int d = (vert ? c.bottom : c.right) - 2 * s - 5;
  int minimum = Word(h, kMin), maximum = Word(h, kMax);
  if (d <= 0 || maximum < minimum)
    return false;
  POINT p = MAKEPOINT(l);
  int v = (vert ? p.y : p.x) - s;
  v = v < 0 ? 0 : v > d ? d : v;
  if (vert && !(Style(h) & KVSLS_REVERSED))
    v = d - v;
  *value = (short)((long long)v * (maximum - minimum) / d + minimum);
  return true;
}

/* A dragged handle stays between its neighbours, so handles never cross. */
short BetweenNeighbours(HWND h, int j, short value) {
  if (j > 0 && value < Word(h, kPos0 + j - 1))
    value = Word(h, kPos0 + j - 1);
  if (j + 1 < KvGet(h, kHandles) && value > Word(h, kPos0 + j + 1))
    value = Word(h, kPos0 + j + 1);
  return value;
}

/* Tells the parent of a new value of handle j, or moves the handle itself;
 * end: the drag or reset is over. */
void Report(HWND h, int j, short value, bool end) {
  HWND parent = GetParent(h);
  if (Style(h) & KVSLS_SELFMOVE) {
    SETSLIDERPOS(h, (short)j, value, KvGet(h, kBuddy0 + j));
    if (end && parent)
      SendMessage(parent, WM_COMMAND, (WPARAM)GetDlgCtrlID(h), MAKELONG(j, value));
  } else if (parent) {
    SendMessage(parent, Vertical(h) ? WM_VSCROLL : WM_HSCROLL, (WPARAM)j, MAKELONG(value, h));
  }
}

/* The double click's value for one handle: the first number of the
 * window text, else 0 when the range holds 0, else the minimum. */
short DefaultValue(HWND h) {
  char text[20];
  if (KvWindowText(h, text, sizeof text)) {
    const char *p = text;
    while (*p && !isdigit((unsigned char)*p))
      p++;
    long v = 0;
    while (isdigit((unsigned char)*p) && v < 100000)
      v = v * 10 + (*p++ - '0');
    return (short)(v > 32767 ? 32767 : v);
  }
  short minimum = Word(h, kMin), maximum = Word(h, kMax);
  return minimum <= 0 && maximum >= 0 ? 0 : minimum;
}

void Reset(HWND h, UINT m) {
  short minimum = Word(h, kMin), maximum = Word(h, kMax);
  short middle = (short)((minimum + maximum) / 2);
  int handles = KvGet(h, kHandles);
  short values[3] = {minimum, maximum, maximum};
  if (handles == 1)
    values[0] = m == WM_MBUTTONDOWN ? middle : m == WM_RBUTTONDOWN ? maximum : DefaultValue(h);
  else if (handles == 3)
    values[1] = middle;
  for (int j = 0; j < handles; j++)
    Report(h, j, values[j], true);
}

void Mouse(HWND h, UINT m, LPARAM l) {
  short value;
  switch (m) {
  case WM_LBUTTONDOWN: {
    if (gDrag.on || !ValueAt(h, l, &value))
      return;
    int best = 0;
    for (int j = 1; j < KvGet(h, kHandles); j++)
      if (abs(Word(h, kPos0 + j) - value) < abs(Word(h, kPos0 + best) - value))
        best = j;
    gDrag = Drag{TRUE, h, best};
    SetCapture(h);
    Report(h, best, BetweenNeighbours(h, best, value), false);
    return;
  }
  case WM_MOUSEMOVE:
    if (gDrag.on && gDrag.slider == h && ValueAt(h, l, &value))
      Report(h, gDrag.handle, BetweenNeighbours(h, gDrag.handle, value), false);
    return;
  case WM_LBUTTONUP:
    if (gDrag.on && gDrag.slider == h) {
      int j = gDrag.handle;
      gDrag = Drag{};
      ReleaseCapture();
      if (ValueAt(h, l, &value))
        Report(h, j, BetweenNeighbours(h, j, value), true);
    }
    return;
  default:
    if (!gDrag.on)
      Reset(h, m);
  }
}

} // namespace

extern "C" {

LRESULT CALLBACK SLIDERWNDPROC(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
  case WM_CREATE:
    Create(h);
    return 0;
  case WM_PAINT:
    Paint(h);
    return 0;
  case KVSLM_SETSPARE:
    KvSet(h, kSpare, w);
    InvalidateRect(h, nullptr, FALSE);
    return 0;
  case KVSLM_GETSPARE:
    return KvGet(h, kSpare);
  case WM_GETDLGCODE:
    return DLGC_STATIC;
  case WM_ENABLE:
    InvalidateRect(h, nullptr, TRUE);
    return 0;
  case WM_DESTROY:
    if (gDrag.on && gDrag.slider == h)
      gDrag = Drag{};
    return 0;
  case WM_LBUTTONDOWN:
  case WM_MOUSEMOVE:
  case WM_LBUTTONUP:
  case WM_LBUTTONDBLCLK:
  case WM_RBUTTONDOWN:
  case WM_MBUTTONDOWN:
    Mouse(h, m, l);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

void SETSLIDERRANGE(HWND slider, short minimum, short maximum) {
  KvSet(slider, kMin, (WORD)minimum);
  KvSet(slider, kMax, (WORD)maximum);
}

DWORD GETSLIDERRANGE(HWND slider) { return MAKELONG(KvGet(slider, kMin), KvGet(slider, kMax)); }

short GETSLIDERPOS(HWND slider, short handle) { return Word(slider, kPos0 + HandleIndex(handle)); }

void SETSLIDERPOS(HWND slider, short handle, short value, WORD buddyId) {
  int j = HandleIndex(handle);
  if (buddyId) {
    SetDlgItemInt(GetParent(slider), buddyId, (UINT)(WORD)value, TRUE);
    KvSet(slider, kBuddy0 + j, buddyId);
  }
  if (value == Word(slider, kPos0 + j))
    return;
  short minimum = Word(slider, kMin), maximum = Word(slider, kMax);
  if (value < minimum)
    value = minimum;
  else if (value > maximum)
    value = maximum;
  short size = (short)KvGet(slider, kSize);
  RECT before{}, after{}, both;
  GETSLIDERHANDLERECT(slider, (short)j, &before, size);
  KvSet(slider, kPos0 + j, (WORD)value);
  GETSLIDERHANDLERECT(slider, (short)j, &after, size);
  UnionRect(&both, &before, &after);
  InvalidateRect(slider, &both, TRUE);
}

void SLIDERDRAWHANDLE(HDC hdc, short x, short y, DWORD dirKind) {
  Triangle(hdc, x, y, StandardSize(), HIWORD(dirKind), LOWORD(dirKind), false);
}

DWORD GETSLIDERHANDLESIZE(short direction) {
  if (direction < 0)
    return 0;
  WORD s = (WORD)StandardSize(), l = (WORD)(2 * s + 1);
  return direction <= 1 ? MAKELONG(l, s) : MAKELONG(s, l);
}

void GETSLIDERHANDLERECT(HWND slider, short handle, LPRECT rect, short handleSize) {
  if (!rect)
    return;
  RECT c;
  GetClientRect(slider, &c);
  WORD style = Style(slider);
  bool vert = style & KVSLS_VERT, owner = style & KVSLS_OWNERDRAW;
  int m = (style & KVSLS_NOBORDER) ? 0 : 2;
  int e = (vert ? c.bottom : c.right) - 2 * (handleSize + m);
  if (e <= 1 || e >= 32769) {
    SetRectEmpty(rect);
    return;
  }
  short minimum = Word(slider, kMin), maximum = Word(slider, kMax);
  if (minimum >= maximum)
    return;
  int span = e - 1;
  int p = Along(GETSLIDERPOS(slider, handle), minimum, maximum, span);
  int extent = owner ? 1 : 2 * handleSize + 2;
  if (vert) {
    rect->top = (style & KVSLS_REVERSED) ? p + m : m + span - p;
    rect->bottom = rect->top + extent;
    rect->left = m;
    rect->right = c.right - m + 1;
  } else {
    rect->left = p + m;
    rect->right = rect->left + extent;
    rect->top = m;
    rect->bottom = c.bottom - m + 1;
  }
}

} // extern "C"
