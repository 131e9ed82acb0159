/* COMMDLG's entry and exit: it keeps its instance, whose resources hold
 * the standard templates. */
#include "internal.h"

namespace {
HINSTANCE gInstance;
} // namespace

HINSTANCE cd::Instance() { return gInstance; }

extern "C" int PASCAL LibMain(HINSTANCE hInstance, WORD, WORD, LPSTR) {
  gInstance = hInstance;
  return 1;
}

extern "C" int WEP(int) { return 1; }
