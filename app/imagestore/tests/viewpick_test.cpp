/* Pick Image run over the active view of the program's own frame, as a
 * person sees it: the dialog's preview read back from the screen against
 * Pillow's resize of the same image to the preview's size, with the
 * region's outline inverted on it, for an image smaller than the preview
 * area and for reduced ones; and the dialog's buttons side by side. */
#include "appinit.h"
#include "cmdline.h"
#include "appstate.h"
#include "bufstore.h"
#include "docrows.h"
#include "prefs.h"
#include "msgbox.h"
#include "renderfixture.h"
#include "shellfixture.h"
#include "view.h"
#include "viewctl.h"
#include "viewwnd.h"

#include <lvtest/desktop.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

/* What the owner saw at the dialog's first idle moment. */
struct PickSeen {
  bool seen = false;
  lvt::Pixels preview;     /* the control's client area */
  RECT canvas = {};        /* the paint child in the control's client */
  RECT ok = {}, cancel = {}, client = {}; /* in the dialog's client */
  PICKREGION region = {};
};
PickSeen gSeen;
WNDPROC gFrameProc;

RECT ChildRect(HWND parent, HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(0, parent, (POINT *)&r, 2);
  return r;
}

/* The frame, the dialog's owner: at the first idle it looks, then
 * cancels. */
LRESULT CALLBACK OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_ENTERIDLE && w == MSGF_DIALOGBOX) {
    HWND dialog = (HWND)LOWORD(l);
    if (!gSeen.seen) {
      gSeen.seen = true;
      HWND control = GetDlgItem(dialog, PICK_VIEW);
      gSeen.preview = lvt::WindowPixels(control);
      gSeen.canvas = ChildRect(control, GetDlgItem(control, VIEWCTL_PAINT_ID));
      gSeen.ok = ChildRect(dialog, GetDlgItem(dialog, IDOK));
      gSeen.cancel = ChildRect(dialog, GetDlgItem(dialog, IDCANCEL));
      GetClientRect(dialog, &gSeen.client);
      ViewGetRegionData(control, &gSeen.region);
    }
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    return 0;
  }
  return CallWindowProc(gFrameProc, h, m, w, l);
}

class PickTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    lvt::UseVirtualClock();
    ASSERT_TRUE(lv::ScreenSetFormat(1024, 768, 24));
    UsePrivate("[Internal]\nDebug=\n");
    static char empty[] = "";
    ASSERT_TRUE(AppInitBasics(AppInstance, empty));
    ASSERT_EQ(AppInitMain(AppInstance, 0, empty, SW_SHOWNORMAL), 1);
    AppSplashEnabled = FALSE; /* no splash to wait for */
    ASSERT_TRUE(AppStartFrame(AppInstance, empty));
    MsgSetStartupMode(FALSE);
    /* The screen's gamma correction off, so that the pixels are the image's. */
    for (auto &table : ScreenGammaTables)
      for (int i = 0; i < 256; i++)
        table[i] = (BYTE)i;
    gFrameProc = SetWindowProc(AppFrameWindow, OwnerProc);
    lvt::RunUntilIdle();
  }
  void TearDown() override {
    if (IsWindow(AppFrameWindow))
      DestroyWindow(AppFrameWindow);
    lvt::RunUntilIdle();
    AppReleaseAll();
    ShellTest::TearDown();
  }

  /* An RGB view of the picture, active. */
  HWND Open(int w, int h, const std::vector<BYTE> &rgb) {
    DocCurrent = DocCreateWithBuffer(DocTypeBits(DOC_RGB), (short)w, (short)h, 1, 4, 0, 72.0f, 72.0f, 0, DOC_RGB);
    EXPECT_GT(DocCurrent, 0);
    ROWCURSOR rows;
    EXPECT_EQ(BufOpenRows((short)DocGetAttr(DocCurrent, 16), 0, BUF_WRITEONLY, -1, &rows), 1);
    for (int y = 0; y < h; y++)
      memcpy(BufNextRow(&rows), &rgb[(size_t)y * w * 3], (size_t)w * 3);
    BufCloseRows(&rows);
    HWND view = ViewCreateForDoc("cat.tif");
    lvt::RunUntilIdle();
    EXPECT_EQ(ViewActiveWindow(), view);
    return view;
  }
};

/* A picture of f x f blocks, so that taking every f-th pixel and a
 * nearest-neighbour resize by f agree. */
std::vector<BYTE> BlockPicture(int w, int h, int f) {
  std::vector<BYTE> small = TestPicture(w / f, h / f, 3, 7), out((size_t)w * h * 3);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      memcpy(&out[((size_t)y * w + x) * 3], &small[((size_t)(y / f) * (w / f) + x / f) * 3], 3);
  return out;
}

TEST_F(PickTest, ThePreviewShowsTheImageReducedAtTheControlsCorner) {
  /* Dialog 501's preview area is 282 x 201 pixels. */
  struct Case {
    const char *name;
    int w, h, f;   /* the image and the block size of its picture */
    int pw, ph;    /* the preview expected */
  } cases[] = {
      {"smaller than the preview area", 140, 92, 1, 140, 92},
      {"reduced by 3", 846, 600, 3, 282, 200},
      {"factors 2 and 5 become 5", 300, 900, 5, 60, 180},
  };
  const std::string dir = lv::HomeDir();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> picture = BlockPicture(c.w, c.h, c.f);
    HWND view = Open(c.w, c.h, picture);
    ASSERT_TRUE(IsWindow(view));
    gSeen = PickSeen{};
    RECT rect;
    short result = -1;
    EXPECT_EQ(ViewPickImageRegion(AppFrameWindow, ViewGetDocId(view), 90, 60, &rect, &result), 0) << "cancelled";
    ASSERT_TRUE(gSeen.seen) << "no dialog";

    EXPECT_EQ(gSeen.canvas.left, 0);
    EXPECT_EQ(gSeen.canvas.top, 0);
    EXPECT_EQ(gSeen.canvas.right, c.pw);
    EXPECT_EQ(gSeen.canvas.bottom, c.ph);
    ASSERT_EQ(gSeen.preview.w, c.pw) << "the control is sized to its canvas";
    ASSERT_EQ(gSeen.preview.h, c.ph);
    WritePnm(dir + "/picksource.ppm", c.w, c.h, 3, picture.data());
    ASSERT_TRUE(lvt::SavePng(gSeen.preview, dir + "/pickshown.png"));
    const PICKREGION &r = gSeen.region;
    char frame[64];
    snprintf(frame, sizeof frame, "%d, %d, %d, %d", r.left, r.top, r.right < c.pw - 1 ? r.right : c.pw - 1,
             r.bottom < c.ph - 1 ? r.bottom : c.ph - 1);
    std::string out = RunPython("from PIL import Image\n"
                                "shown = Image.open('" + dir + "/pickshown.png').convert('RGB')\n"
                                "want = Image.open('" + dir + "/picksource.ppm').resize(shown.size, Image.NEAREST)\n"
                                "l, t, r, b = " + frame + "\n"
                                "bad = 0\n"
                                "for y in range(shown.height):\n"
                                "  for x in range(shown.width):\n"
                                "    p = want.getpixel((x, y))\n"
                                "    if (t <= y <= b and x in (l, r)) or (l <= x <= r and y in (t, b)):\n"
                                "      p = tuple(255 - v for v in p)\n"
                                "    bad += shown.getpixel((x, y)) != p\n"
                                "print(bad)\n");
    EXPECT_EQ(out, "0\n") << "pixels that differ from Pillow's, the region's outline inverted";

    EXPECT_LT(gSeen.ok.right, gSeen.cancel.left) << "OK and Cancel apart";
    EXPECT_EQ(gSeen.ok.top, gSeen.cancel.top);
    EXPECT_GT(gSeen.ok.left, 0);
    EXPECT_LT(gSeen.cancel.right, gSeen.client.right);
    ViewCloseAll();
    lvt::RunUntilIdle();
  }
}

} // namespace
