/* The palette tests: real image views from the Edit menu's fixture, a
 * scratch directory for palette files, images and palettes made from
 * bytes and read back. */
#pragma once

#include "editfixture.h"
#include "pal.h"
#include "toolrun.h"

#include <string>
#include <vector>

class PalTest : public EditDialogTest {
protected:
  void SetUp() override {
    EditDialogTest::SetUp();
    dir_ = ScratchDir("pal");
  }

  std::string Path(const std::string &name) const { return dir_ + "/" + name; }
  std::string DosPath(const std::string &name) const { return Dos(Path(name)); }

  /* A buffer of bytes a pixel holding px. */
  static short Image(short bytes, short w, short h, const std::vector<BYTE> &px) {
    short id = BufCreate((short)(bytes * 8), w, h, 1, 4, 0);
    EXPECT_GT(id, 0);
    Write(id, px);
    return id;
  }

  static HPALETTE MakePalette(const std::vector<PALETTEENTRY> &e) {
    struct {
      WORD version, count;
      PALETTEENTRY e[256];
    } log{0x300, (WORD)e.size(), {}};
    std::copy(e.begin(), e.end(), log.e);
    return CreatePalette((LOGPALETTE *)&log);
  }
  static std::vector<PALETTEENTRY> Entries(HPALETTE p) {
    std::vector<PALETTEENTRY> e(GetPaletteEntries(p, 0, 0, nullptr));
    GetPaletteEntries(p, 0, (UINT)e.size(), e.data());
    return e;
  }
  /* n entries, entry i (i, 255 - i, i / 2). */
  static std::vector<PALETTEENTRY> Ramp(int n) {
    std::vector<PALETTEENTRY> e((size_t)n);
    for (int i = 0; i < n; i++)
      e[(size_t)i] = PALETTEENTRY{(BYTE)i, (BYTE)(255 - i), (BYTE)(i / 2), 0};
    return e;
  }
  /* Presses a button of the dialog as a click would. */
  static void PressItem(HWND dialog, int id) {
    SendMessage(dialog, WM_COMMAND, (WPARAM)id, MAKELONG(GetDlgItem(dialog, id), BN_CLICKED));
  }
  static bool Same(const PALETTEENTRY &a, const PALETTEENTRY &b) {
    return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue;
  }

  std::string dir_;
};
