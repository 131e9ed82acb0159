/* A library that holds only resources, as resource-only modules do: the
 * dialog tests load templates and menus from it by its instance. */
#include <windows.h>

extern "C" int DLGRESHERE(void) { return 1; }
