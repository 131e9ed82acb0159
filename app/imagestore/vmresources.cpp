/* The low-resource test of the image memory: the free share of the
 * windowing system's own memory, the smaller of USER's and GDI's, against
 * a limit. Windows NT has no such limit, so there it never fails. */
#include "bufstore.h"

#include <windows.h>

short VmFreeResourcesOverride = -1;

short VmLowResources(short percent) {
  if (GetWinFlags() & 0x4000)
    return 0;
  UINT user = GetFreeSystemResources(GFSR_USERRESOURCES), gdi = GetFreeSystemResources(GFSR_GDIRESOURCES);
  int free = VmFreeResourcesOverride >= 0 ? VmFreeResourcesOverride : (int)(user < gdi ? user : gdi);
  return free < percent ? 1 : 0;
}
