/* The default printer of WIN.INI [windows] device, shown by the
 * information panels and replaced by Printer Setup. The three buffers come
 * from the small-block heap on the first read. */
#pragma once

#include <windows.h>

#define PRINTER_NAME_SIZE 32
#define PRINTER_PORT_SIZE 128

struct PrinterSettingsRec {
  LPSTR device; /* device name (PRINTER_NAME_SIZE bytes) */
  LPSTR driver; /* driver (PRINTER_NAME_SIZE bytes) */
  LPSTR port;   /* port (PRINTER_PORT_SIZE bytes) */
};
extern PrinterSettingsRec PrinterSettings;
