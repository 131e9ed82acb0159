/* The linear map window (class ZW_LMAP): the passive graph of the Gray
 * Balance, Threshold and Histogram dialogs, the current channel's
 * histogram in light gray with the channels' curves over it (mode 3: the
 * histogram alone). The dialogs edit through their marker bars and
 * repaint it. */
#include "tunedlgs.h"

#include "appinstance.h"
#include "doc.h"
#include "inihelpers.h"
#include "msgbox.h"
#include "tuneeng.h"

#include <cstdint>

namespace {

enum : UINT { IDS_CLASS = 529 };
enum { MODE_HISTOGRAM = 3, WORD_MODE = 2, EXTRA_BYTES = 6 };
constexpr short kErrResources = -64;

BOOL Registered;

void Create(HWND window, LPARAM lParam) {
  const CREATESTRUCT FAR *cs = (const CREATESTRUCT FAR *)lParam;
  short mode = cs ? (short)(intptr_t)cs->lpCreateParams : 0;
  if (mode == MODE_HISTOGRAM) {
    MapPens[MAP_PEN_GRAY] = CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
    MapBrushes[MAP_PEN_GRAY] = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
  } else {
    MapCreateDrawingTools();
  }
  SetWindowWord(window, WORD_MODE, (WORD)mode);
}

void Destroy(HWND window) {
  if ((short)GetWindowWord(window, WORD_MODE) != MODE_HISTOGRAM) {
    MapDeleteDrawingTools();
    return;
  }
  if (MapPens[MAP_PEN_GRAY])
    DeleteObject(MapPens[MAP_PEN_GRAY]);
  MapPens[MAP_PEN_GRAY] = 0;
  MapBrushes[MAP_PEN_GRAY] = 0;
}

void Paint(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  if (MapPens[MAP_PEN_GRAY]) {
    HGDIOBJ old = SelectObject(dc, MapPens[MAP_PEN_GRAY]);
    const RECT graph = {0, 0, MapGraphWidth, MapGraphHeight};
    HistDrawChannel(dc, &graph, TuneHistZoom, TuneChannel);
    SelectObject(dc, old);
  }
  if (MapCoordTables && MapLutSet) {
    const BYTE *tables = (const BYTE *)GlobalLock(MapLutSet);
    MapDrawAllCurves(dc, tables, TuneContext.type == DOC_GRAY);
    GlobalUnlock(MapLutSet);
  }
  EndPaint(window, &ps);
}

} // namespace

short RegisterLinearMapClass(void) {
  if (Registered)
    return 1;
  char name[32];
  WNDCLASS wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = WNDPROCLINEARMAP;
  wc.cbWndExtra = EXTRA_BYTES;
  wc.hInstance = AppInstance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
  wc.lpszClassName = IniString(IDS_CLASS, name, sizeof name);
  if (!RegisterClass(&wc)) {
    ErrShowCode(AppFrameWindow, kErrResources, 0, 0);
    return 0;
  }
  Registered = TRUE;
  return 1;
}

LRESULT CALLBACK WNDPROCLINEARMAP(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_CREATE:
    Create(window, lParam);
    return 0;
  case WM_DESTROY:
    Destroy(window);
    return 0;
  case WM_PAINT:
    Paint(window);
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}
