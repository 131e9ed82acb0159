/* The call-backs a running module calls: TESTABORT (Esc stops the run),
 * UPDATEPROGRESS (the meter), PROCESSEVENT (nothing) and DISPLAYPIXELS
 * (draws a rectangle of the module's pixel map at its own size). The
 * pixel map comes from the module: the rectangle must lie inside its
 * bounds and the map be interleaved with rows reaching the rectangle's
 * right edge, else nothing is read. */
#include "plugin.h"

#include "appstate.h"
#include "msgbox.h"

#include "progress.h"
#include "pshost.h"
#include "render.h"
#include "viewwnd.h"
#include "view.h"

extern "C" {

uint8_t TESTABORT(void) {
  MSG msg;
  while (PeekMessage(&msg, 0, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE | PM_NOYIELD)) {
  }
  while (PeekMessage(&msg, 0, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE | PM_NOYIELD)) {
    if ((msg.message == WM_KEYDOWN || msg.message == WM_CHAR) && msg.wParam == VK_ESCAPE) {
      PluginAbortFlag = TRUE;
      return 1;
    }
  }
  return PluginAbortFlag ? 1 : 0;
}

void UPDATEPROGRESS(int32_t done, int32_t total) {
  if (total <= 0)
    return;
  ProgressSetTotal(total);
  /* the meter reads Esc from the queue: what it saw, TESTABORT answers */
  if (ProgressStep(done > total ? total : done) == 1)
    PluginAbortFlag = TRUE;
}

void PROCESSEVENT(void *) {}

int16_t DISPLAYPIXELS(const PSPIXELMAP *map, const PSRECT32 *rect, int32_t dstRow, int32_t dstCol,
                      int32_t platformContext) {
  if (!map || !rect || !map->baseAddr || rect->top < 0 || rect->left < 0 || rect->bottom < 0 || rect->right < 0)
    return 0;
  short type = PluginDocTypeFromMode((short)map->imageMode);
  if (map->imageMode < 0 || map->imageMode > PS_MODE_CMYK || type < 0)
    return -30101;
  static const int32_t kPixelBytes[] = {0, 1, 1, 3, 4};
  int64_t width = (int64_t)rect->right - rect->left, rows = (int64_t)rect->bottom - rect->top;
  int32_t pixel = kPixelBytes[map->imageMode];
  const PSRECT32 &b = map->bounds;
  /* Each row is read from the bounds' left edge to the rectangle's right. */
  int64_t reach = (int64_t)rect->right - b.left;
  int64_t rowNeed = pixel ? reach * pixel : (reach + 7) / 8;
  BOOL inside = rect->top >= b.top && rect->left >= b.left && rect->bottom <= b.bottom && rect->right <= b.right;
  BOOL interleaved = (pixel == 0 || map->colBytes == pixel) && map->rowBytes >= rowNeed &&
                     map->rowBytes <= 0xFFFF;
  if (!inside || !interleaved || width < 0 || rows < 0 || reach > RENDER_MAX_WIDTH || rows > 0x7FFF || dstRow > 0x7FFF ||
      dstCol > 0x7FFF || dstRow < -0x8000 || dstCol < -0x8000)
    return -30100;
  if (width == 0 || rows == 0)
    return 0;
  const BYTE *first = (const BYTE *)map->baseAddr + (int64_t)(rect->top - b.top) * map->rowBytes;
  HPALETTE palette = (HPALETTE)ViewGetInfo(ViewActiveWindow(), 6);
  return RenderBands((HDC)LOWORD(platformContext), (short)dstCol, (short)dstRow, (short)width, (short)rows, first,
                     (short)(rect->left - b.left), (short)width, (short)rows, (WORD)map->rowBytes, palette, FALSE,
                     type);
}

} // extern "C"

void PluginCall(PSENTRYPOINT entry, int16_t selector, void *record, int32_t *data, int16_t *result) {
  *result = 0;
  ModuleBusy = TRUE;
  entry(selector, record, data, result);
  ModuleBusy = FALSE;
}

HCURSOR PluginBeginProgress(void) {
  char text[PLUG_STRING_BYTES] = "";
  HMENU menu = AppFrameWindow ? GetMenu(AppFrameWindow) : 0;
  if (menu)
    GetMenuString(menu, PluginCurrent.id, text, sizeof text, MF_BYCOMMAND);
  ProgressBegin(text, 0, TRUE);
  return SetCursor(LoadCursor(0, IDC_WAIT));
}

BOOL PluginTakeSaved(int32_t *cell) {
  HGLOBAL saved = (HGLOBAL)LOWORD(PluginCurrent.saved);
  BOOL live = saved && GlobalSize(saved) && GlobalLock(saved);
  *cell = live ? (int32_t)PluginCurrent.saved : 0;
  return live;
}

void PluginKeepSaved(BOOL locked, int32_t cell) {
  if (locked)
    GlobalUnlock((HGLOBAL)LOWORD(PluginCurrent.saved));
  PluginCurrent.saved = (DWORD)cell;
}
