/* Drawing of colours: the sunken 3-D edge and frame of swatches and wells,
 * swatches drawn through the image renderer so that they look exactly like
 * image pixels of the colour on this display, and one well cell in the
 * active view's display type. */
#include "color.h"

#include "doc.h"
#include "render.h"
#include "view.h"
#include "viewwnd.h"

namespace {

const COLORREF kDarkGray = RGB(128, 128, 128);
const COLORREF kLightGray = RGB(192, 192, 192);
const COLORREF kWhite = RGB(255, 255, 255);

// LineTo leaves out the end pixel, so callers pass an end one step past the last pixel they want.
// The old pen goes back into the DC before the delete, because a pen must not be deleted while
// selected.
void Line(HDC dc, COLORREF color, int x0, int y0, int x1, int y1) {
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveTo(dc, x0, y0);
  LineTo(dc, x1, y1);
  SelectObject(dc, old);
  DeleteObject(pen);
}

}  // namespace

// Turns a colour into the bytes one pixel has in the given display type and returns the type that
// ColorDrawSwatch needs to read them. One, three or four bytes are written, so form needs room for
// four.
short ColorFormForDisplay(DWORD color, short display, HPALETTE palette, LPBYTE form) {
  BYTE rgb[3] = {GetRValue(color), GetGValue(color), GetBValue(color)};
  BYTE gray;
  ColorRgbToGray(rgb, &gray, 0, nullptr);
  switch (display) {
  case DOC_GRAY: form[0] = gray; return DOC_GRAY;
  // The top bit splits the gray range in half: 127 gives 0 and 128 gives 255.
  case DOC_BW: form[0] = (gray & 0x80) ? 255 : 0; return DOC_BW;
  case DOC_INDEXED:
  case DOC_INDEXED16:
    // The mask clears the high byte, which GDI would otherwise read as a palette flag of the
    // COLORREF.
    form[0] = palette ? (BYTE)GetNearestPaletteIndex(palette, color & 0x00FFFFFF) : 0;
    return display;
  case DOC_CMYK: ColorRgbToCmykBytes(form, rgb); return DOC_CMYK;
  default: form[0] = rgb[0], form[1] = rgb[1], form[2] = rgb[2]; return DOC_RGB;
  }
}

// The dark and white lines lie just outside r, the light gray ones on its last column and row
// inside. The order settles the shared corners: the bottom white line runs last over the dark
// pixel at left - 1, so that corner ends white.
void ColorDrawSunkenEdge(HDC dc, const RECT *r) {
  Line(dc, kDarkGray, r->left - 1, r->bottom, r->left - 1, r->top - 1);
  Line(dc, kDarkGray, r->left - 1, r->top - 1, r->right + 1, r->top - 1);
  Line(dc, kWhite, r->right, r->top, r->right, r->bottom + 1);
  Line(dc, kWhite, r->left - 1, r->bottom, r->right + 1, r->bottom);
  Line(dc, kLightGray, r->right - 1, r->top, r->right - 1, r->bottom);
  Line(dc, kLightGray, r->left, r->bottom - 1, r->right, r->bottom - 1);
}

/* The outer ring lies on the rectangle's left and top pixels and on its
 * second-last column and row; the last column and row stay untouched. */
void ColorDrawSunkenFrame(const RECT *rect, HDC dc) {
  RECT r{rect->left + 1, rect->top + 1, rect->right - 2, rect->bottom - 2};
  ColorDrawSunkenEdge(dc, &r);
  // This inner line uses whatever pen the DC holds, since Line has put the caller's pen back. The
  // two light gray pixels then replace its ends, where it meets the light gray lines of the edge.
  MoveTo(dc, r.left, r.bottom - 1);
  LineTo(dc, r.left, r.top);
  LineTo(dc, r.right, r.top);
  SetPixel(dc, r.right - 1, r.top, kLightGray);
  SetPixel(dc, r.left, r.bottom - 1, kLightGray);
}

short ColorDrawSwatch(HDC dc, short x, short y, short width, short height, const BYTE FAR *form, short type,
                      HPALETTE palette) {
  if (!dc || width <= 0 || height <= 0 || !form)
    return 0;
  // Must agree with the number of bytes ColorFormForDisplay writes for the type.
  short size = type == DOC_RGB ? 3 : type == DOC_CMYK ? 4 : 1;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (DWORD)width * size);
  LPBYTE row = block ? (LPBYTE)GlobalLock(block) : nullptr;
  // The lock can fail after the allocation worked, and then the block still has to be freed.
  if (!row) {
    if (block)
      GlobalFree(block);
    return 0;
  }
  for (short i = 0; i < width; i++)
    for (short k = 0; k < size; k++)
      row[(long)i * size + k] = form[k];
  short r = RenderBands(dc, x, y, width, height, row, 0, width, height, 0, palette, TRUE, type);
  GlobalUnlock(block);
  GlobalFree(block);
  return r;
}

HPALETTE ColorWellPalette(HWND) {
  HWND view = ViewActiveWindow();
  return view ? (HPALETTE)ViewGetInfo(view, 17) : 0;
}

void ColorDrawWellCell(HWND window, HDC dc, const RECT *rect, DWORD color, BOOL frame) {
  HWND view = ViewActiveWindow();
  short display = view ? ViewGetDisplayType(view) : DOC_RGB;
  HPALETTE palette = ColorWellPalette(window);
  BYTE form[4];
  short type = ColorFormForDisplay(color, display, palette, form);
  ColorDrawSwatch(dc, (short)rect->left, (short)rect->top, (short)(rect->right - rect->left),
                  (short)(rect->bottom - rect->top), form, type, palette);
  // The frame comes after the swatch because the swatch covers the whole rectangle, including the
  // pixels the frame lies on.
  if (frame)
    ColorDrawSunkenFrame(rect, dc);
}

void ColorDrawItemSwatch(HWND dialog, short item, DWORD color, BOOL frame) {
  HWND control = GetDlgItem(dialog, item);
  if (!control)
    return;
  RECT r;
  GetClientRect(control, &r);
  HDC dc = GetDC(control);
  ColorDrawWellCell(control, dc, &r, color, frame);
  ReleaseDC(control, dc);
}
