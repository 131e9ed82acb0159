/* The tune core's tests: real views from the Edit menu's fixture, images
 * run through ImageMagick and libvips, 16-entry palettes, the meter's
 * Esc waiting before the first row, and colours picked from the image
 * through the real Pick a Color dialog. */
#pragma once

#include "editfixture.h"
#include "tune.h"

#include "progress.h"
#include "status.h"
#include "toolrun.h"
#include "uisettings.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

class TuneTest : public EditDialogTest {
protected:
  void SetUp() override {
    EditDialogTest::SetUp();
    TuneContext = TUNECONTEXT{};
    TuneTestActive = 0;
  }
  void TearDown() override {
    LutFreeWork();
    LutFreeMap();
    HistFree();
    EditDialogTest::TearDown();
  }

  static HPALETTE Palette16(void) {
    struct {
      WORD version, count;
      PALETTEENTRY e[16];
    } log{0x300, 16, {}};
    for (int i = 0; i < 16; i++)
      log.e[i] = PALETTEENTRY{(BYTE)(i * 16), (BYTE)(255 - i * 13), (BYTE)(i * 7), 0};
    return CreatePalette((LOGPALETTE *)&log);
  }
  /* The colours that image rows made by WithSwatches begin with. */
  static inline std::vector<COLORREF> Swatches;
  /* The pixels with row 0 starting with one pixel of each colour (gray
   * images take the colour's luminance). */
  static std::vector<BYTE> WithSwatches(std::vector<BYTE> px, int bpp, const std::vector<COLORREF> &colours) {
    Swatches = colours;
    for (size_t k = 0; k < colours.size(); k++) {
      const BYTE rgb[3] = {GetRValue(colours[k]), GetGValue(colours[k]), GetBValue(colours[k])};
      if (bpp == 1)
        px[k] = (BYTE)FillLuminance(rgb[0], rgb[1], rgb[2]);
      else
        std::copy(rgb, rgb + 3, px.begin() + (long)(k * (size_t)bpp));
    }
    return px;
  }
  /* The next Pick a Color is answered once by a click on the colour's
   * swatch in its preview (shown at 1:1 from the top left), then OK. */
  static void AnswerPick(COLORREF color) {
    auto at = std::find(Swatches.begin(), Swatches.end(), color);
    ASSERT_NE(at, Swatches.end()) << "no swatch of " << std::hex << color;
    const short x = (short)(at - Swatches.begin());
    NestedAnswers["Pick a Color"] = [x](HWND dialog) {
      HWND canvas = GetDlgItem(GetDlgItem(dialog, 1), 131);
      EXPECT_NE(canvas, (HWND)0) << "the preview";
      SendMessage(dialog, WM_COMMAND, 33, 0);
      SendMessage(canvas, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(x, 0));
      SendMessage(canvas, WM_LBUTTONUP, 0, MAKELONG(x, 0));
      PostMessage(dialog, WM_COMMAND, IDOK, 0);
    };
  }

  static std::vector<PALETTEENTRY> Entries(HPALETTE p) {
    std::vector<PALETTEENTRY> e(GetPaletteEntries(p, 0, 0, nullptr));
    GetPaletteEntries(p, 0, (UINT)e.size(), e.data());
    return e;
  }
  static std::vector<BYTE> Bits(std::vector<BYTE> px) {
    for (BYTE &b : px)
      b = b ? 1 : 0;
    return px;
  }
  static std::vector<BYTE> Complement(std::vector<BYTE> v) {
    for (BYTE &b : v)
      b = (BYTE)(255 - b);
    return v;
  }

  /* Pixels (gray or RGB) through an ImageMagick command of args. */
  static std::vector<BYTE> Magick(const std::vector<BYTE> &px, int w, int h, int ch,
                                  const std::vector<std::string> &args) {
    if (!NeedTool("convert"))
      return {};
    std::string dir = ScratchDir("tune-magick");
    Pnm in;
    in.w = w, in.h = h, in.ch = ch, in.px = px;
    WritePnm(dir + "/in.pnm", in);
    std::vector<std::string> argv = {"convert", dir + "/in.pnm"};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back(dir + (ch == 1 ? "/out.pgm" : "/out.ppm"));
    RunResult r = RunTool(argv);
    EXPECT_EQ(r.status, 0) << r.err;
    return ReadPnm(dir + (ch == 1 ? "/out.pgm" : "/out.ppm")).px;
  }

  /* A status bar for the meter, and Esc queued so the first step stops. */
  void PressEscBeforeFirstRow(void) {
    HDC screen = GetDC(0);
    ASSERT_EQ(StatusCreate(screen), 1);
    ReleaseDC(0, screen);
    UiSettings.showStatus = 1;
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc{};
      wc.lpfnWndProc = WNDPROCSTATUS;
      wc.lpszClassName = "Status";
      RegisterClass(&wc);
      registered = true;
    }
    AppStatusWindow = CreateWindow("Status", "", WS_CHILD | WS_VISIBLE, 0, 560, 800, StatusBarHeight, frame_,
                                   (HMENU)3, 0, nullptr);
    SetFocus(frame_);
    lvt::Key(VK_ESCAPE);
    PostMessage(frame_, WM_KEYDOWN, VK_ESCAPE, 0);
  }
  void EndStatusBar(void) {
    DestroyWindow(AppStatusWindow);
    AppStatusWindow = 0;
    StatusDestroy();
  }
};
