/* The choosers' tests: a dialog-playing frame with an active image view of
 * a chosen type, and the palettes the indexed images carry. */
#pragma once

#include "dlgfixture.h"
#include "docfixture.h"

#include "color.h"
#include "pick.h"

#include <memory>
#include <string>

class PickTest : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    lstrcpy(IniPaths.privateIni, Dos(progDir_ + "/LUMIVEX.INI").c_str());
    ColorRegisterWellClass(AppInstance);
    docs_ = std::make_unique<TestDocs>();
    PickSettings = PickSettingsRec{PICK_RADIO_H, 0, PICK_CELL_16, 0};
    PrefsBlock.colorPicker = 0;
  }
  void TearDown() override {
    ViewWnd.active = 0;
    docs_.reset();
    ColorUnregisterWellClass(AppInstance);
    for (HPALETTE p : palettes_)
      DeleteObject(p);
    DialogTest::TearDown();
  }

  /* A palette of count entries, entry i = colour(i). */
  template <typename F> HPALETTE Palette(short count, F colour) {
    struct {
      WORD version, count;
      PALETTEENTRY e[256];
    } lp{0x300, (WORD)count, {}};
    for (short i = 0; i < count; i++) {
      DWORD c = colour(i);
      lp.e[i] = PALETTEENTRY{GetRValue(c), GetGValue(c), GetBValue(c), 0};
    }
    HPALETTE p = CreatePalette((LOGPALETTE *)&lp);
    palettes_.push_back(p);
    return p;
  }

  /* A document of the type shown by the active view; indexed types get
   * palette when one is given. */
  short ActiveImage(short type, HPALETTE palette = 0) {
    short doc = docs_->Make(type);
    if (palette)
      TestDocs::Edit(doc, [&](DOCRECORD &d) { d.palette = palette; });
    ViewWnd.active = docs_->Window(doc);
    return doc;
  }

  static std::string Caption(HWND w) {
    char text[128] = "";
    GetWindowText(w, text, sizeof text);
    return text;
  }

  std::unique_ptr<TestDocs> docs_;
  std::vector<HPALETTE> palettes_;
};
