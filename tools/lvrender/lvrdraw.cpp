/* lvrender's drawing: the whole image through RenderBands, the top of its
 * buffer through RenderBuffer, or a document shown by an auxiliary view
 * record on a plain window over the screen, painted strip by strip
 * through the band call; and the screen as shown into a PNG file. */
#include "lvrender.h"

#include "bufstore.h"
#include "render.h"
#include "renderband.h"
#include "view.h"

#include <lvtest/desktop.h>

namespace {

const char kPlainClass[] = "LvrenderPlain";

/* The canvas paints nothing itself: every pixel comes from the band call. */
LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_ERASEBKGND)
    return 1;
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

bool RegisterPlainClass() {
  static bool registered = false;
  if (!registered) {
    WNDCLASS wc{};
    wc.lpfnWndProc = PlainProc;
    wc.cbWndExtra = 2; /* word 0: the view slot */
    wc.lpszClassName = kPlainClass;
    registered = RegisterClass(&wc) != 0;
  }
  return registered;
}

void ScreenSize(int *w, int *h) {
  HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  *w = GetDeviceCaps(ic, HORZRES);
  *h = GetDeviceCaps(ic, VERTRES);
  DeleteDC(ic);
}

} // namespace

RECT LvrScreenRect() {
  int w, h;
  ScreenSize(&w, &h);
  RECT r = {0, 0, (short)w, (short)h};
  return r;
}

HWND LvrMakeView(short doc, const LvrViewSettings &s, const RECT &area) {
  if (!RegisterPlainClass() || ViewInitTable() != 1)
    return 0;
  HWND view = CreateWindow(kPlainClass, "", WS_POPUP | WS_VISIBLE, area.left, area.top, area.right - area.left,
                           area.bottom - area.top, 0, 0, 0, nullptr);
  if (!view)
    return 0;
  LPVIEWRECORD v = ViewAllocRecord(view) > 0 ? ViewLock(view) : nullptr;
  if (!v) {
    DestroyWindow(view);
    return 0;
  }
  v->doc = doc;
  v->canvas = view;
  v->viewKind = VIEW_AUX;
  v->channel = s.channel;
  v->zoomMode = s.zoomMode;
  v->zoomFactor = s.factor;
  ViewUnlock(view);
  /* The palette the view paints with, chosen as a view opening does. */
  ViewSelectDisplayPalette(view);
  lvt::RunUntilIdle();
  return view;
}

void LvrCloseView(HWND view) {
  ViewFreeRecord(view);
  DestroyWindow(view);
}

bool LvrPaintView(HWND view, const LvrViewSettings &s, int stripRows) {
  RECT client;
  GetClientRect(view, &client);
  const int w = client.right, h = client.bottom;
  HDC dc = GetDC(view);
  bool ok = true;
  for (int top = 0; top < h && ok; top += stripRows) {
    RECT r = {0, (short)top, (short)w, (short)(top + stripRows < h ? top + stripRows : h)};
    ok = ViewPaintBands(dc, view, &r, s.scrollX, s.scrollY, VIEW_PAINT_CANVAS) == 1;
  }
  ReleaseDC(view, dc);
  return ok;
}

bool LvrDrawRows(const LvrImage &image, int x, int y, bool background, std::string *error) {
  HPALETTE palette = LvrMakePalette(image);
  HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  short r = RenderBands(dc, (short)x, (short)y, (short)image.width, (short)image.height, image.rows.data(), 0,
                        (short)image.width, (short)image.height, image.stride, palette, background, image.type);
  DeleteDC(dc);
  if (palette)
    DeleteObject(palette);
  if (r != RENDER_DRAWN)
    *error = "RenderBands drew nothing";
  return r == RENDER_DRAWN;
}

bool LvrDrawBuffer(const LvrImage &image, std::string *error) {
  short buffer = LvrMakeBuffer(image, error);
  if (buffer <= 0)
    return false;
  int w, h;
  ScreenSize(&w, &h);
  HPALETTE palette = LvrMakePalette(image);
  HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  short r = RenderBuffer(dc, 0, 0, (short)w, (short)h, image.type, buffer, palette, FALSE);
  DeleteDC(dc);
  if (palette)
    DeleteObject(palette);
  BufFree(buffer);
  if (r != 1)
    *error = "RenderBuffer failed (" + std::to_string(r) + ")";
  return r == 1;
}

bool LvrSaveScreen(const std::string &path, std::string *error) {
  if (lvt::SavePng(lvt::ScreenPixels(), path))
    return true;
  *error = path + ": cannot write";
  return false;
}
