/* For test programs that drive the colour kit: an evaluation that fails
 * on request, a message box that records its texts instead of showing
 * them, and a fixture that starts the kit with every device slot empty. The kit's entry is replaced for the whole program (the
 * real one is reached through the next definition), so include this in
 * one file of a test program only. */
#pragma once

#include "convfixture.h"

#include "appinstance.h"
#include "appmodule.h"
#include "cms.h"
#include "cmstable.h"
#include "inipaths.h"
#include "msgbox.h"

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

/* A conversion test whose kit starts with every device slot empty, the
 * CMYK table rebuilt, no failure pending and messages recorded. */
class KitTest : public ConvTest {
protected:
  void SetUp() override {
    ConvTest::SetUp();
    AppInstance = TestAppInstance();
    VmGetIniPath(IniPaths.privateIni);
    CmykTable.valid = FALSE;
    CmykTable.cmykXform = 0;
    CmsDeviceSlots = CmsDeviceSlotsRec{255, 255, 255, 255, 255, 255};
    ASSERT_EQ(CmsStartup(), 1);
    evaluationsLeft = 0;
    MsgShowOverride = Record;
    Shown().clear();
  }
  void TearDown() override {
    MsgShowOverride = nullptr;
    CmsKitClose();
    ConvTest::TearDown();
  }
};

} // namespace
