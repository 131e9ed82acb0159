/* Remembered positions of floating windows in [UI] of the private INI
 * file, under the keys of the window's name and "-X", "-Y". A position
 * read back is kept where the window can still be reached: at most half
 * of it outside the frame's client area on the left and top, none of it
 * beyond the right and bottom, its caption at least half visible. */
#include "uihelpers.h"

#include "inihelpers.h"
#include "msgbox.h"

namespace {

const int kMissing = -1000;

/* The two keys of a name (80 characters each); FALSE when the string
 * table has no name. */
BOOL Keys(UINT nameId, LPSTR keyX, LPSTR keyY) {
  char name[64];
  if (!*IniString(nameId, name, sizeof name))
    return FALSE;
  wsprintf(keyX, "%s-X", (LPSTR)name);
  wsprintf(keyY, "%s-Y", (LPSTR)name);
  return TRUE;
}

int Clamp(int v, int extent, int client) {
  if (v < -extent / 2)
    return 0;
  if (v > client - extent)
    return client - extent;
  return v;
}

} // namespace

BOOL IniWriteWindowPos(UINT nameId, int x, int y) {
  char keyX[80], keyY[80];
  if (!Keys(nameId, keyX, keyY))
    return FALSE;
  return IniWriteInt(IniSectionUi, keyX, x) && IniWriteInt(IniSectionUi, keyY, y);
}

short IniReadWindowPos(UINT nameId, int *x, int *y) {
  char keyX[80], keyY[80];
  if (!Keys(nameId, keyX, keyY))
    return 0;
  int px = IniReadUiInt(keyX, kMissing, -32768, 32767);
  int py = IniReadUiInt(keyY, kMissing, -32768, 32767);
  if (px == kMissing || py == kMissing)
    return 0;
  if (IsWindow(AppFrameWindow)) {
    RECT client;
    GetClientRect(AppFrameWindow, &client);
    px = Clamp(px, *x, client.right);
    py = Clamp(py, *y, client.bottom);
  }
  int minY = -GetSystemMetrics(SM_CYCAPTION) / 2;
  *x = px;
  *y = py < minY ? minY : py;
  return 1;
}
