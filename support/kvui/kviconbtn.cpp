/* KVIconButton: a push button showing a picture cut from a bitmap resource
 * of the module that owns the dialog. It serves as push button, toggle,
 * latch and exclusive group button, can leave its face to the parent, and
 * draws its face through DRAWICONBUTTON, which the program also calls.
 *
 * The window text names the picture: two groups of five numbers (bitmap
 * id, left, top, width, height), the second for buttons too small for the
 * first; any non-digits separate the numbers. One button at a time is
 * tracked while the mouse button is held. */
#include "kvint.h"

#include <cctype>

namespace {

/* Window words. */
enum { kState, kKind, kBitmapId, kLeft, kTop, kWidth, kHeight, kFlags };

/* kFlags bits. */
enum : WORD { kfPassMouse = 0x01, kfStrip = 0x20, kfInert = 0x40, kfSquare = 0x80 };

/* Kinds. */
enum { kPush = 0, kExclusive = 4 };
bool IsToggle(WORD kind) { return kind == 2 || kind == 3; }

struct Tracking {
  BOOL on;
  HWND button;
  WORD state; /* the state word, bit 2 set while the pointer is inside */
  WORD stateAtDown;
  RECT client;
} gTrack;

bool Tracked(HWND h) { return gTrack.on && gTrack.button == h; }

/* The next number of the text: skips non-digits, reads a run of digits.
 * False when the text has no more digits. */
bool NextNumber(const char **p, WORD *v) {
  while (**p && !isdigit((unsigned char)**p))
    ++*p;
  if (!**p)
    return false;
  unsigned long n = 0;
  while (isdigit((unsigned char)**p)) {
    if (n < 0x10000)
      n = n * 10 + (unsigned long)(**p - '0');
    ++*p;
  }
  *v = (WORD)(n > 0xFFFF ? 0xFFFF : n);
  return true;
}

bool ReadGroup(const char **p, WORD g[5]) {
  for (int i = 0; i < 5; i++)
    if (!NextNumber(p, &g[i]))
      return false;
  return true;
}

void ReportBadText(void) {
  MessageBeep(0);
  MessageBox(GetActiveWindow(), "IconButton Bitmap Info error", "IconButton", MB_OK);
}

/* Reads style and picture text into the window words. */
void Setup(HWND h) {
  DWORD style = GetWindowLong(h, GWL_STYLE);
  KvSet(h, kState, 0);
  KvSet(h, kKind, (WORD)(style & 0x07));
  WORD flags = 0;
  if (style & KVIBS_PASSMOUSE)
    flags |= kfPassMouse;
  if (style & KVIBS_STRIP)
    flags |= kfStrip;
  if (style & KVIBS_INERT)
    flags |= kfInert;
  if (style & KVIBS_SQUARE)
    flags |= kfSquare;
  KvSet(h, kFlags, flags);
  KvSet(h, kBitmapId, 0);
  if (style & KVIBS_NOPICTURE)
    return;

  char text[128];
  KvWindowText(h, text, sizeof text);
  const char *p = text;
  WORD g[5];
  bool ok = ReadGroup(&p, g) && *p;
  if (ok) {
    RECT c;
    GetClientRect(h, &c);
    int margin = (flags & kfInert) ? 0 : 6;
    if (c.right - margin < g[3] || c.bottom - margin < g[4])
      ok = ReadGroup(&p, g);
  }
  if (!ok) {
    ReportBadText();
    return;
  }
  for (int i = 0; i < 5; i++)
    KvSet(h, kBitmapId + i, g[i]);
}

WORD FaceFlags(HWND h) {
  WORD flags = (Tracked(h) ? gTrack.state : KvGet(h, kState)) & (KVIF_DOWN | KVIF_PRESSED);
  WORD own = KvGet(h, kFlags);
  if (!IsWindowEnabled(h))
    flags |= KVIF_DISABLED;
  if (KvGet(h, kKind) == kPush)
    flags |= KVIF_PUSHKIND;
  if (own & kfStrip)
    flags |= KVIF_STRIP;
  if (own & kfInert)
    flags |= KVIF_BORDERLESS;
  if (own & kfSquare)
    flags |= KVIF_SQUARE;
  return flags;
}

/* The bitmap from the button's module, else from the nearest ancestor's. */
HBITMAP LoadPicture(HWND h, WORD id) {
  for (HWND w = h; w; w = GetParent(w)) {
    HINSTANCE inst = (HINSTANCE)GetWindowWord(w, GWW_HINSTANCE);
    if (HBITMAP bm = LoadBitmap(inst, MAKEINTRESOURCE(id)))
      return bm;
  }
  return 0;
}

void Paint(HWND h) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT c;
  GetClientRect(h, &c);
  WORD flags = FaceFlags(h);
  WORD id = KvGet(h, kBitmapId);
  char text[20];
  if (id) {
    if (HBITMAP bm = LoadPicture(h, id)) {
      int left = KvGet(h, kLeft), top = KvGet(h, kTop);
      RECT pic{left, top, left + KvGet(h, kWidth), top + KvGet(h, kHeight)};
      DRAWICONBUTTON(dc, bm, &c, &pic, flags);
      DeleteObject(bm);
    }
  } else if (KvWindowText(h, text, sizeof text)) {
    DRAWICONBUTTON(dc, 0, &c, nullptr, flags);
    HGDIOBJ old = SelectObject(dc, Kv.boldFont);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, (flags & KVIF_DISABLED) ? KV_DKGRAY : KV_BLACK);
    DrawText(dc, text, -1, &c, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    SelectObject(dc, old);
  } else if (HWND parent = GetParent(h)) {
    SendMessage(parent, KV_PAINTPARENT, (WPARAM)GetDlgCtrlID(h), (LPARAM)&ps);
  }
  EndPaint(h, &ps);
}

void Repaint(HWND h) {
  RECT r;
  GetClientRect(h, &r);
  if (KvGet(h, kBitmapId) && !(KvGet(h, kFlags) & kfSquare))
    InflateRect(&r, -1, -1);
  InvalidateRect(h, &r, FALSE);
}

void SetState(HWND h, WORD state) {
  if (state == KvGet(h, kState))
    return;
  KvSet(h, kState, state);
  Repaint(h);
  if (!state || KvGet(h, kKind) != kExclusive)
    return;
  HWND dlg = GetParent(h);
  HWND first = 0;
  for (HWND c = dlg ? GetNextDlgGroupItem(dlg, h, FALSE) : 0; c && c != h && c != first;
       c = GetNextDlgGroupItem(dlg, c, FALSE)) {
    if (!first)
      first = c;
    if (GetWindowProc(c) == ICONBUTTONWNDPROC && KvGet(c, kState))
      SendMessage(c, KVIBM_SETSTATE, 0, 0);
  }
}

void EndTracking(void) {
  HWND b = gTrack.button;
  gTrack.on = FALSE;
  gTrack.button = 0;
  if (b && GetCapture() == b)
    ReleaseCapture();
}

bool Inside(LPARAM l) {
  POINT p = MAKEPOINT(l);
  return PtInRect(&gTrack.client, p);
}

/* Style bit 4: the left button also goes to the parent as the middle
 * button, in the parent's coordinates; other buttons as WM_COMMAND. */
void PassToParent(HWND h, UINT m, WPARAM w, LPARAM l) {
  HWND parent = GetParent(h);
  if (!parent)
    return;
  if (m == WM_LBUTTONDOWN || m == WM_LBUTTONUP) {
    POINT p = MAKEPOINT(l);
    MapWindowPoints(h, parent, &p, 1);
    SendMessage(parent, m == WM_LBUTTONDOWN ? WM_MBUTTONDOWN : WM_MBUTTONUP, w,
                MAKELONG(p.x, p.y));
  } else {
    SendMessage(parent, WM_COMMAND, (WPARAM)GetDlgCtrlID(h), MAKELONG(w, m));
  }
}

LRESULT Mouse(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (KvGet(h, kFlags) & kfPassMouse)
    PassToParent(h, m, w, l);
  switch (m) {
  case WM_LBUTTONDOWN:
    SetFocus(h);
    if (gTrack.on)
      break;
    gTrack.on = TRUE;
    gTrack.button = h;
    gTrack.stateAtDown = KvGet(h, kState);
    gTrack.state = gTrack.stateAtDown | KVIF_PRESSED;
    GetClientRect(h, &gTrack.client);
    SetCapture(h);
    InvalidateRect(h, nullptr, FALSE);
    break;
  case WM_MOUSEMOVE:
    if (Tracked(h)) {
      WORD s = Inside(l) ? (gTrack.state | KVIF_PRESSED) : (gTrack.state & ~KVIF_PRESSED);
      if (s != gTrack.state) {
        gTrack.state = s;
        InvalidateRect(h, nullptr, FALSE);
      }
    }
    break;
  case WM_LBUTTONUP:
    if (Tracked(h)) {
      bool inside = Inside(l);
      EndTracking();
      InvalidateRect(h, nullptr, FALSE);
      if (inside) {
        WORD kind = KvGet(h, kKind);
        WORD state = kind == kPush ? 0 : IsToggle(kind) ? !gTrack.stateAtDown : 1;
        SendMessage(h, KVIBM_SETSTATE, state, 0);
        if (HWND parent = GetParent(h))
          PostMessage(parent, WM_COMMAND, (WPARAM)GetDlgCtrlID(h), MAKELONG(h, state));
      }
    }
    break;
  }
  return 0;
}

} // namespace

extern "C" {

LRESULT CALLBACK ICONBUTTONWNDPROC(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
  case WM_CREATE:
    Setup(h);
    return 0;
  case WM_SIZE:
    if (KvGet(h, kBitmapId)) {
      Setup(h);
      InvalidateRect(h, nullptr, FALSE);
    }
    return 0;
  case WM_PAINT:
    Paint(h);
    return 0;
  case KVIBM_GETSTATE:
  case KVIBM_GETSTATE2:
    return Tracked(h) && !KvGet(h, kBitmapId) ? gTrack.state : KvGet(h, kState);
  case KVIBM_SETSTATE:
  case KVIBM_SETSTATE2:
    SetState(h, w);
    return 0;
  case WM_GETDLGCODE:
    return DLGC_BUTTON;
  case WM_ENABLE:
    InvalidateRect(h, nullptr, FALSE);
    return 0;
  case WM_DESTROY:
    if (Tracked(h))
      EndTracking();
    return 0;
  case WM_LBUTTONDOWN:
  case WM_LBUTTONUP:
  case WM_MOUSEMOVE:
  case WM_LBUTTONDBLCLK:
  case WM_RBUTTONDOWN:
  case WM_RBUTTONUP:
  case WM_RBUTTONDBLCLK:
  case WM_MBUTTONDOWN:
  case WM_MBUTTONUP:
  case WM_MBUTTONDBLCLK:
    if (KvGet(h, kFlags) & kfInert)
      return 0;
    if (m == WM_MOUSEMOVE || m == WM_LBUTTONDOWN || m == WM_LBUTTONUP || (KvGet(h, kFlags) & kfPassMouse))
      return Mouse(h, m, w, l);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

/* The face: background, frame and picture by the face flags. */
void DRAWICONBUTTON(HDC dc, HBITMAP bitmap, const RECT FAR *button, const RECT FAR *picture,
                    WORD flags) {
  if (!button)
    return;
  int W = button->right - button->left, H = button->bottom - button->top;
  bool down = flags & KVIF_DOWN, pressed = flags & KVIF_PRESSED, disabled = flags & KVIF_DISABLED;
  bool borderless = flags & KVIF_BORDERLESS, square = flags & KVIF_SQUARE;
  bool checkered = down && !pressed;

  /* Background. */
  RECT bg{0, 0, W, H};
  if (square && !borderless)
    InflateRect(&bg, -1, -1);
  FillRect(dc, &bg, checkered ? Kv.checker : (HBRUSH)GetStockObject(LTGRAY_BRUSH));

  /* Frame. */
  if (!borderless && W > 2 && H > 2) {
    int c = square ? 0 : 1;
    KvHLine(dc, c, W - 1 - c, 0, KV_BLACK);
    KvHLine(dc, c, W - 1 - c, H - 1, KV_BLACK);
    KvVLine(dc, 0, c, H - 1 - c, KV_BLACK);
    KvVLine(dc, W - 1, c, H - 1 - c, KV_BLACK);
    if (!down && !pressed) {
      KvFill(dc, W - 3, 1, W - 1, H - 1, KV_DKGRAY);
      KvFill(dc, 1, H - 3, W - 1, H - 1, KV_DKGRAY);
      KvHLine(dc, 1, W - 4, 1, KV_WHITE);
      KvVLine(dc, 1, 1, H - 4, KV_WHITE);
    } else {
      KvHLine(dc, 1, W - 2, 1, KV_DKGRAY);
      KvVLine(dc, 1, 1, H - 2, KV_DKGRAY);
    }
  }
  if (!bitmap || !picture)
    return;

  int w = picture->right - picture->left, h = picture->bottom - picture->top;
  int x = borderless ? (W - w) / 2 : (W - w - 5) / 2 + 2;
  int y = borderless ? (H - h) / 2 : (H - h - 5) / 2 + 2;
  if (down || pressed) {
    x++;
    y++;
  }
  HDC src = CreateCompatibleDC(dc);
  if (!src)
    return;
  HBITMAP oldSrc = (HBITMAP)SelectObject(src, bitmap);

  if (flags & KVIF_STRIP) {
    int sx = picture->left + (checkered ? w : 0) + (disabled ? 2 * w : 0);
    BitBlt(dc, x, y, w, h, src, sx, picture->top, SRCCOPY);
  } else {
    BITMAP info{};
    GetObject(bitmap, sizeof info, &info);
    bool mono = info.bmPlanes * info.bmBitsPixel == 1;
    HDC maskDc = CreateCompatibleDC(dc);
    HBITMAP mask = CreateBitmap(w > 0 ? w : 1, h > 0 ? h : 1, 1, 1, nullptr);
    if (maskDc && mask) {
      /* The mask: 1 where the picture shows its background colour. */
      HBITMAP oldMask = (HBITMAP)SelectObject(maskDc, mask);
      SetBkColor(src, mono ? KV_WHITE : KV_LTGRAY);
      BitBlt(maskDc, 0, 0, w, h, src, picture->left, picture->top, SRCCOPY);
      COLORREF oldText = SetTextColor(dc, KV_BLACK), oldBk = SetBkColor(dc, KV_WHITE);
      const DWORD kShapeToBrush = 0x00B8074A;      /* brush where the mask is 0 */
      const DWORD kBackgroundToBrush = 0x00E20746; /* brush where the mask is 1 */
      if (disabled) {
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
        BitBlt(dc, x + 1, y + 1, w, h, maskDc, 0, 0, kShapeToBrush);
        SelectObject(dc, GetStockObject(GRAY_BRUSH));
        BitBlt(dc, x, y, w, h, maskDc, 0, 0, kShapeToBrush);
        SelectObject(dc, oldBrush);
      } else if (mono) {
        BitBlt(dc, x, y, w, h, src, picture->left, picture->top, SRCAND);
      } else {
        BitBlt(dc, x, y, w, h, src, picture->left, picture->top, SRCCOPY);
      }
      if (checkered) {
        HGDIOBJ oldBrush = SelectObject(dc, Kv.checker);
        BitBlt(dc, x, y, w, h, maskDc, 0, 0, kBackgroundToBrush);
        SelectObject(dc, oldBrush);
      }
      SetTextColor(dc, oldText);
      SetBkColor(dc, oldBk);
      SelectObject(maskDc, oldMask);
    }
    if (mask)
      DeleteObject(mask);
    if (maskDc)
      DeleteDC(maskDc);
  }
  SelectObject(src, oldSrc);
  DeleteDC(src);
}

} // extern "C"
