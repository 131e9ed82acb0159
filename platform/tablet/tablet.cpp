/* The tablet service. On the old platform a tablet came with a mouse
 * driver that exported "GetTabletData"; programs loaded the driver that
 * SYSTEM.INI named to look for it. Here no driver library is loaded on the
 * strength of an INI file: the platform answers for the driver by name,
 * and it knows no tablet driver yet, so none reads pressure. */
#include <tablet.h>

extern "C" BOOL TabletDriverHasPressure(LPCSTR driver) {
  (void)driver;
  return FALSE;
}
