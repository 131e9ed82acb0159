/* The tablet service: whether the mouse driver SYSTEM.INI [boot]
 * mouse.drv names reads a pressure-sensitive tablet. */
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

BOOL TabletDriverHasPressure(LPCSTR driver);

#ifdef __cplusplus
}
#endif
