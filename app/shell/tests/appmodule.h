/* The test program as the module "LUMIVEX", so that texts load from the
 * program's string table linked into it, as they do in the program. */
#pragma once

#include "internal/module.h"

#include <windows.h>

inline HINSTANCE TestAppInstance() {
  static const lv::ModuleDescriptor desc = {"LUMIVEX", lv::ModuleKind::Library, nullptr, 0,
                                            &lv_module_resources, nullptr, 0};
  static bool registered = false;
  if (!registered) {
    lv::RegisterModule(&desc, &desc);
    registered = true;
  }
  return GetModuleHandle("LUMIVEX");
}
