/* The module that carries the KVUI tests' resources; the tests reach its
 * instance handle through KVTESTMODULE. */
#include <windows.h>

static HINSTANCE gInstance;

extern "C" {

int PASCAL LibMain(HINSTANCE hInstance, WORD, WORD, LPSTR) {
  gInstance = hInstance;
  return 1;
}

HINSTANCE KVTESTMODULE(void) { return gInstance; }

int WEP(int) { return 1; }

} // extern "C"
