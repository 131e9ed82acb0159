/* The scanning preview: a popup window of class "KVSTWin" in which a
 * scanner's partner shows its image row by row as it arrives (4357
 * create, 4359 rows, 4371 palette, 4358 destroy). The image is reduced by
 * the smallest factor n of 1 to 16 that fits the client area; every n-th
 * row, every n-th pixel, is kept, twelve reduced rows gather in a band
 * that is drawn at once, and rows past the bottom scroll the picture up
 * by one line. The class is registered with the first preview and
 * unregistered with the last. */
#include "iac.h"

#include "appinstance.h"
#include "uihelpers.h"

#include "disp.h"
#include "render.h"

#include <cstring>

namespace {

// The twelve rows fix both the size of the band's allocation and the moment the band is drawn, so
// the two must change together.
constexpr short kMaxReduction = 16, kBandRows = 12;
// Eight slots in all: with every slot taken, Remember fails and the ninth create is undone.
constexpr int kPreviews = 8;

/* The state of one preview, in a global block named by window word 0. */
struct PreviewState {
  // Kept inside the block itself so that Unlock and the destroy path can work from the pointer
  // alone.
  HGLOBAL self;
  short bits, width, height;
  WORD stride;
  short type;
  HPALETTE palette;   /* a copy, the preview's own */
  // Source rows and pixels per shown one, 1 to 16; set at creation and fixed afterwards.
  short reduction;
  short x, y;         /* the picture in the client */
  short shownWidth, shownHeight;
  HGLOBAL rowBlock;   /* one reduced row widened to bytes and more */
  LPBYTE rowBuffer;
  HGLOBAL bandBlock;
  LPBYTE band;
  short bandRows;     /* rows gathered */
  // Counted from the picture's own top; DrawBand adds y to reach the client line.
  short bandFirst;    /* picture line of the band's first row */
  WORD bandStride;    /* bytes of a reduced row */
};

// Previews holding the window class; the class exists while this is above zero.
short gClassUsers;
// A zero entry is a free slot. A handle from a partner is looked up here before its window words
// are read.
HWND gPreviews[kPreviews];

// Gives null for a handle that is not in the table and for a preview whose word 0 is not yet set.
// Each non-null result must be paired with Unlock.
PreviewState *Lock(HWND window) {
  if (!IacIsPreview(window))
    return nullptr;
  HGLOBAL h = (HGLOBAL)GetWindowLong(window, 0);
  return h ? (PreviewState *)GlobalLock(h) : nullptr;
}

void Unlock(PreviewState *s) { GlobalUnlock(s->self); }

/* The type a buffer information names, checked against its depth. */
short TypeFor(short bits, short named) {
  // Black and white is accepted at 8 bits as well as 1; creation then turns the 8-bit case into an
  // indexed picture.
  if (IacCheckType(named) && (DocTypeBits(named) == bits || (named == DOC_BW && bits == 8)))
    return named;
  // A named type that fails the check gives 0, which refuses the preview; only an unnamed type (0)
  // is derived from the depth.
  if (named)
    return 0;
  return bits == 24 ? DOC_RGB : bits == 32 ? DOC_CMYK : bits == 1 ? DOC_BW : DOC_GRAY;
}

// Draws the gathered rows and empties the band. The band is emptied even when no device context
// could be had, so the next row always finds room.
void DrawBand(HWND window, PreviewState *s) {
  if (s->bandRows <= 0)
    return;
  HDC dc = GetDC(window);
  if (dc) {
    // The old palette goes back before the context is released, and is restored only if the
    // selection succeeded.
    HPALETTE old = s->palette ? SelectPalette(dc, s->palette, FALSE) : 0;
    if (old)
      RealizePalette(dc);
    RenderRows(dc, s->x, (short)(s->y + s->bandFirst), s->shownWidth, s->bandRows, s->band, 0, s->shownWidth,
               s->bandRows, s->bandStride, s->palette, FALSE, s->type);
    if (old)
      SelectPalette(dc, old, FALSE);
    ReleaseDC(window, dc);
  }
  s->bandRows = 0;
}

// Moves the pixels already on the screen, since no copy of the picture is kept. The rectangle also
// clips the move, so the ground around the picture stays put.
void ScrollUp(HWND window, PreviewState *s) {
  HDC dc = GetDC(window);
  if (!dc)
    return;
  RECT r = {s->x, s->y, (short)(s->x + s->shownWidth), (short)(s->y + s->shownHeight)};
  ScrollDC(dc, 0, -1, &r, &r, 0, nullptr);
  ReleaseDC(window, dc);
}

/* Every n-th pixel of the row into the band's next row. */
BOOL Reduce(PreviewState *s, const BYTE FAR *row, LPBYTE out) {
  const short n = s->reduction, w = s->shownWidth;
  switch (s->bits) {
  case 8:
  case 24:
  case 32: {
    // Whole pixels are copied by byte offset. At 24 bits with n = 3, pixel 2 comes from byte 2 * 3
    // * 3 = 18 of the row and goes to byte 6 of the band.
    const int bpp = s->bits / 8;
    for (short i = 0; i < w; i++)
      std::memcpy(out + i * bpp, row + (size_t)i * n * bpp, (size_t)bpp);
    return TRUE;
  }
  case 1:
    if (n == 1) {
      std::memcpy(out, row, (size_t)(w + 7) / 8);
      return TRUE;
    }
    // The loop below only sets bits, and the band still holds the rows drawn before, so the row
    // must be cleared first.
    std::memset(out, 0, (size_t)(w + 7) / 8);
    for (short i = 0; i < w; i++) {
      // Bits count from the high end of each byte. With n = 4, pixel 3 is source bit 12: byte 1,
      // mask 0x08. If set, it becomes mask 0x10 in output byte 0.
      int x = i * n;
      if (row[x >> 3] & (0x80 >> (x & 7)))
        out[i >> 3] |= (BYTE)(0x80 >> (i & 7));
    }
    return TRUE;
  default:
    return FALSE;
  }
}

// Takes the first free slot, or fails with the table unchanged when there is none.
BOOL Remember(HWND window) {
  for (HWND &w : gPreviews)
    if (!w) {
      w = window;
      return TRUE;
    }
  return FALSE;
}

void Forget(HWND window) {
  for (HWND &w : gPreviews)
    if (w == window)
      w = 0;
}

// Frees what the state owns but not the state's own block, which the caller still has locked.
// Blocks that were never allocated are zero and skipped, so a half-built state can be passed.
void FreeState(PreviewState *s) {
  if (s->bandBlock) {
    GlobalUnlock(s->bandBlock);
    GlobalFree(s->bandBlock);
  }
  if (s->rowBlock) {
    GlobalUnlock(s->rowBlock);
    GlobalFree(s->rowBlock);
  }
  if (s->palette)
    DeleteObject(s->palette);
}

// The block stays locked for the life of the preview, so the plain pointers in the state remain
// valid; FreeState unlocks it.
LPBYTE AllocLocked(HGLOBAL *h, DWORD bytes) {
  *h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  return *h ? (LPBYTE)GlobalLock(*h) : nullptr;
}

} // namespace

BOOL IacIsPreview(HWND window) {
  if (!window)
    return FALSE;
  // The table is searched first and IsWindow asked second, so neither a foreign window nor a
  // listed one already gone is accepted.
  for (HWND w : gPreviews)
    if (w == window)
      return IsWindow(window);
  return FALSE;
}

short IacPreviewReduction(short width, short height, short clientWidth, short clientHeight) {
  // Both sides must fit, in whole-number division. An image of 2000 by 1000 in a client of 500 by
  // 400 gives 4: at 3 the width is still 666.
  for (short n = 1; n <= kMaxReduction; n++)
    if (width / n <= clientWidth && height / n <= clientHeight)
      return n;
  // An image too large even at 16 is still shown: its width is cut to the client and its extra
  // rows scroll.
  return kMaxReduction;
}

short IacPreviewClassRegister(void) {
  // The count goes up before the class is registered, so a failed registration has to take it down
  // again.
  if (gClassUsers++ > 0)
    return 1;
  WNDCLASS wc{};
  wc.style = CS_BYTEALIGNWINDOW;
  wc.lpfnWndProc = WNDPROCSERVICETEMPWIN;
  // Room for the state's handle, stored as a long at offset 0.
  wc.cbWndExtra = 4;
  wc.hInstance = AppInstance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = WndPatternBrush();
  wc.lpszClassName = IAC_PREVIEW_CLASS;
  if (!RegisterClass(&wc)) {
    gClassUsers--;
    return 0;
  }
  return 1;
}

short IacPreviewClassRelease(void) {
  // A release without a matching register changes nothing. The last window must be destroyed
  // before this call, as Windows refuses to unregister a class that still has windows.
  if (gClassUsers <= 0 || --gClassUsers > 0)
    return 1;
  UnregisterClass(IAC_PREVIEW_CLASS, AppInstance);
  return 1;
}

HWND IacPreviewCreate(const BYTE FAR *info) {
  const short bits = (short)IacGetWord(info, 0), width = (short)IacGetWord(info, 2),
              height = (short)IacGetWord(info, 4);
  const WORD stride = IacGetWord(info, 20);
  const short named = (short)IacGetWord(info, IAC_B_TYPE);
  short type = TypeFor(bits, named);
  // The stride must hold a full row, rounded up to bytes: 100 pixels at 1 bit need (100 + 7) / 8 =
  // 13, at 24 bits 300. Reduce relies on this when it reads the partner's rows.
  if ((bits != 1 && bits != 8 && bits != 24 && bits != 32) || width <= 0 || height <= 0 || !type ||
      stride < ((DWORD)bits * (DWORD)width + 7) / 8 || stride > BUF_MAX_STRIP)
    return 0;
  // From here on every failure must release the class again.
  if (!IacPreviewClassRegister())
    return 0;
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  HWND window = CreateWindow(IAC_PREVIEW_CLASS, "", WS_POPUP | WS_CAPTION | WS_BORDER, sw / 4, sh / 4, sw / 2,
                             sh / 2, 0, 0, AppInstance, nullptr);
  HGLOBAL self = window ? GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(PreviewState)) : 0;
  PreviewState *s = self ? (PreviewState *)GlobalLock(self) : nullptr;
  // One exit for three failures: no window, no state block, no free slot. Only what was really
  // made is undone.
  if (!s || !Remember(window)) {
    if (s) {
      GlobalUnlock(self);
      GlobalFree(self);
    }
    if (window)
      DestroyWindow(window);
    IacPreviewClassRelease();
    return 0;
  }
  s->self = self;
  s->bits = bits;
  s->width = width;
  s->height = height;
  s->stride = stride;
  // Eight-bit black and white is drawn as indexed colour through a copy of the mono palette,
  // whatever palette the partner named.
  if (type == DOC_BW && bits == 8) {
    type = DOC_INDEXED;
    s->palette = DispDuplicatePalette(MonoPalette);
  } else {
    HPALETTE given = (HPALETTE)IacGetWord(info, IAC_B_PALETTE);
    s->palette = given && IsGDIObject(given) ? DispDuplicatePalette(given) : 0;
  }
  s->type = type;
  RECT client;
  GetClientRect(window, &client);
  const short cw = (short)(client.right - client.left), ch = (short)(client.bottom - client.top);
  s->reduction = IacPreviewReduction(width, height, cw, ch);
  s->shownWidth = (short)(width / s->reduction < cw ? width / s->reduction : cw);
  s->shownHeight = (short)(height / s->reduction < ch ? height / s->reduction : ch);
  // A narrow, tall image can reduce to nothing: 10 pixels wide at n = 16 gives 0, which is raised
  // to 1.
  if (s->shownWidth < 1)
    s->shownWidth = 1;
  if (s->shownHeight < 1)
    s->shownHeight = 1;
  s->x = (short)((cw - s->shownWidth) / 2);
  s->y = (short)((ch - s->shownHeight) / 2);
  // The reduced row in bytes, rounded up to a multiple of four: 101 pixels at 24 bits are 303
  // bytes, so the stride is 304.
  s->bandStride = (WORD)((((DWORD)bits * (DWORD)s->shownWidth + 7) / 8 + 3) & ~3u);
  s->rowBuffer = AllocLocked(&s->rowBlock, ((DWORD)s->shownWidth + 8) * 4);
  s->band = AllocLocked(&s->bandBlock, (DWORD)s->bandStride * kBandRows + 32);
  BOOL ok = s->rowBuffer && s->band;
  if (!ok)
    FreeState(s);
  GlobalUnlock(self);
  if (!ok) {
    Forget(window);
    GlobalFree(self);
    DestroyWindow(window);
    IacPreviewClassRelease();
    return 0;
  }
  // Stored only once the state is complete; until then Lock finds 0 in the word and gives null.
  SetWindowLong(window, 0, (LONG)self);
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  return window;
}

short IacPreviewRows(HWND window, const IACPREVIEWROW FAR *record) {
  PreviewState *s = Lock(window);
  if (!s)
    return 0;
  const short row = record->row, n = s->reduction;
  // Rows that the reduction drops are refused with 0, like rows out of range, so the sender has to
  // step by the factor.
  if (row < 0 || row >= s->height || row % n != 0 || !record->bits) {
    Unlock(s);
    return 0;
  }
  short line = (short)(row / n);
  BOOL scrolled = line >= s->shownHeight;
  if (scrolled) {
    DrawBand(window, s);
    ScrollUp(window, s);
    line = (short)(s->shownHeight - 1);
  } else if (s->bandRows > 0 && line != s->bandFirst + s->bandRows) {
    DrawBand(window, s);
  }
  if (s->bandRows == 0)
    s->bandFirst = line;
  // There is always room for this row: a band that reaches twelve rows is drawn, and so emptied,
  // before the call returns.
  if (!Reduce(s, record->bits, s->band + (DWORD)s->bandRows * s->bandStride)) {
    MessageBeep(0);
    Unlock(s);
    return 0;
  }
  s->bandRows++;
  // True for the last kept row. With 100 rows and n = 3 that is row 99, since 96 + 3 is still
  // below 100.
  const BOOL last = row + n >= s->height;
  if (scrolled || s->bandRows == kBandRows || last)
    DrawBand(window, s);
  Unlock(s);
  return 1;
}

short IacPreviewSetPalette(HWND window, HPALETTE palette) {
  PreviewState *s = Lock(window);
  if (!s)
    return 0;
  // Empties the band first, so rows gathered under the old palette are never drawn with the new
  // one.
  DrawBand(window, s);
  HPALETTE copy = palette && IsGDIObject(palette) ? DispDuplicatePalette(palette) : 0;
  // If no copy can be made the old palette stays in use, yet the picture is still cleared and the
  // result is 1.
  if (copy) {
    if (s->palette)
      DeleteObject(s->palette);
    s->palette = copy;
  }
  if (HDC dc = GetDC(window)) {
    RECT r = {s->x, s->y, (short)(s->x + s->shownWidth), (short)(s->y + s->shownHeight)};
    FillRect(dc, &r, WndPatternBrush());
    ReleaseDC(window, dc);
  }
  Unlock(s);
  return 1;
}

short IacPreviewDestroy(HWND window) {
  PreviewState *s = Lock(window);
  if (!s)
    return 0;
  DrawBand(window, s);
  FreeState(s);
  // The handle is read out before the unlock, as the state may not be touched after it.
  HGLOBAL self = s->self;
  GlobalUnlock(self);
  GlobalFree(self);
  SetWindowLong(window, 0, 0);
  // Out of the table before the window goes, so Lock refuses the handle during the window's
  // destruction. The class is released last, when the window no longer uses it.
  Forget(window);
  DestroyWindow(window);
  IacPreviewClassRelease();
  return 1;
}

LRESULT CALLBACK WNDPROCSERVICETEMPWIN(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_ERASEBKGND:
    // The default handling paints with the class's pattern brush, so the ground is filled here
    // only when another brush is set.
    if (WndBackgroundBrush && WndBackgroundBrush != WndPatternBrush()) {
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect((HDC)wParam, &r, WndBackgroundBrush);
      return 1;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
  case WM_PAINT: {
    /* Nothing is kept to paint again; the ground is erased as the update
     * region is validated. */
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    return 0;
  }
  case WM_CREATE:
  case WM_DESTROY:
    return 0;
  default:
    return DefWindowProc(hwnd, message, wParam, lParam);
  }
}
