/* For test programs that drive the colour kit: an evaluation that fails
 * on request, and a message box that records its texts instead of
 * showing them. The kit's entry is replaced for the whole program (the
 * real one is reached through the next definition), so include this in
 * one file of a test program only. */
#pragma once

#include <kcms.h>

#include <windows.h>

#include <dlfcn.h>

#include <string>
#include <vector>

/* A kit that fails its nth evaluation (0: never). */
static int evaluationsLeft;
KCMSTATUS _KCMEVALUATEXFORM(KCMXFORM xform, const KCMLAYOUT FAR *input, const KCMLAYOUT FAR *output) {
  using Fn = KCMSTATUS (*)(KCMXFORM, const KCMLAYOUT FAR *, const KCMLAYOUT FAR *);
  static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "_KCMEVALUATEXFORM"));
  if (evaluationsLeft > 0 && --evaluationsLeft == 0)
    return KCM_ERR_BAD_LAYOUT;
  return real ? real(xform, input, output) : KCM_ERR_BAD_HANDLE;
}

namespace {

/* The texts the recording message box was given. */
std::vector<std::string> &Shown() {
  static std::vector<std::string> v;
  return v;
}
short Record(HWND, LPCSTR text, LPCSTR, UINT) {
  Shown().push_back(text ? text : "");
  return IDOK;
}

} // namespace
