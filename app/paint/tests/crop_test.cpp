/* The crop tool: the frame's geometry (held inside the image, re-centred
 * at an edge, the aspect of "Resample To" kept by a corner drag), the
 * crop against ImageMagick's -crop of the same rectangle, Resample To
 * against ResampleImage of that rectangle, undo and redo byte-exact, and
 * a resample cancelled with Esc leaving the document as it was with no
 * crop step, its floating selection back over the unstamped image. */
#include "editfixture.h"

#include "crop.h"
#include "paint.h"
#include "progress.h"
#include "resample.h"
#include "ribbon/toolopts.h"
#include "status.h"
#include "uisettings.h"
#include "undo.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Drives the crop code through the globals CropFrame and RibbonCropOptions and through
// CropExecute, on pictures with known bytes. The geometry tests write a frame and read it back,
// while the pixel tests crop an open view and compare its bytes with a result made separately, by
// an external convert process or by ResampleImage on the same rectangle. Both records outlive a
// test, so SetUp replaces them, and TearDown puts the options back and empties the frame. Frame
// rectangles include their right and bottom edges, so a width is right - left + 1.
class CropTest : public EditTest {
protected:
  void SetUp() override {
    EditTest::SetUp();
    kept_ = RibbonCropOptions;
    RibbonCropOptions = CropOptionsRec{0, 300, 72.0f, 0, 0, 0, 0};
    CropFrame = CropFrameRec{};
    // The process id in the name keeps two test runs on one machine out of each other's files;
    // TearDown deletes the whole directory.
    dir_ = std::filesystem::temp_directory_path() / ("lvcrop" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    RibbonCropOptions = kept_;
    CropFrame = CropFrameRec{};
    std::filesystem::remove_all(dir_);
    EditTest::TearDown();
  }
  HWND OpenPicture(short w, short h) {
    HWND view = Open(DOC_RGB, w, h, Picture(w, h, 3));
    return view;
  }
  CropOptionsRec kept_{};
  std::filesystem::path dir_;
};

TEST_F(CropTest, TheFrameIsHeldInsideAndReCentredAtAnEdge) {
  OpenPicture(100, 60);
  const RECT beyond = {-10, 20, 130, 80};
  // The last column of a 100 x 60 image is 99 and the last row 59, so -10..130 is cut to 0..99 and
  // the bottom edge 80 to 59.
  CropSetFrame(FALSE, &beyond, TRUE, 0, 0, 0);
  EXPECT_EQ(CropFrame.frame.left, 0);
  EXPECT_EQ(CropFrame.frame.right, 99);
  EXPECT_EQ(CropFrame.frame.bottom, 59);
  EXPECT_EQ(CropFrame.width, 100.0f);
  EXPECT_TRUE(CropFrame.shown);
  const RECT nearEdge = {80, 10, 99, 30};
  CropSetFrame(FALSE, &nearEdge, TRUE, 0, 0, 0);
  // TRUE with no rectangle resizes the present frame about its centre. Columns 80..99 are centred
  // near 90, so a width of 50 would run to about 114; the frame is moved left, not narrowed, until
  // it ends at 99.
  CropSetFrame(TRUE, nullptr, TRUE, 0, 50.0f, 21.0f);
  EXPECT_EQ(CropFrame.frame.left, 50) << "a width of 50 centred near the right edge: columns 50..99";
  EXPECT_EQ(CropFrame.frame.right, 99);
  EXPECT_EQ(CropFrame.width, 50.0f);
  CropSetFrame(TRUE, nullptr, TRUE, 0, 500.0f, 500.0f);
  EXPECT_EQ(CropFrame.width, 100.0f) << "sizes limited to the image";
  EXPECT_EQ(CropFrame.height, 60.0f);
  // The handles lie on the frame's outer edge: the right one is at 100, one past the last column,
  // and the top one halfway along, at 50.
  CropComputeHandles();
  EXPECT_EQ(CropFrame.handles[CROP_BOTTOMRIGHT].x, 100);
  EXPECT_EQ(CropFrame.handles[CROP_TOP].x, 50);
}

TEST_F(CropTest, ACornerDragKeepsTheResampleAspect) {
  // Each drag starts from a frame that need not have the wanted aspect, and the last starts from
  // an empty one. The aspect passed is 200 to 100, so the width must come out as twice the height,
  // give or take one pixel for rounding.
  struct Case {
    short kind;
    RECT start;
    POINT from, to;
  } cases[] = {
      {CROP_BOTTOMRIGHT, {10, 10, 50, 30}, {50, 30}, {90, 45}},
      {CROP_TOPLEFT, {10, 10, 90, 60}, {10, 10}, {30, 5}},
      {CROP_BOTTOMLEFT, {40, 10, 90, 60}, {40, 60}, {20, 80}},
      {CROP_NEW, {10, 10, 10, 10}, {10, 10}, {70, 90}},
  };
  for (const Case &c : cases) {
    CropFrame.frame = c.start;
    // No button press comes before the move here, so the drag's starting point is put into the
    // record by hand.
    CropFrame.last = c.from;
    POINT at = c.to;
    CropApplyMove(c.kind, at, 200.0f, 100.0f);
    const RECT f = CropNormalised();
    const long w = f.right - f.left, h = f.bottom - f.top;
    EXPECT_LE(labs(w - 2 * h), 1) << c.kind << ": " << w << " x " << h;
  }
}

TEST_F(CropTest, TheCropEqualsImageMagicksAndUndoRedoAreExact) {
  const short w = 90, h = 70;
  HWND view = OpenPicture(w, h);
  const std::vector<BYTE> before = Image(view);
  const std::string in = (dir_ / "in.ppm").string(), out = (dir_ / "out.ppm").string();
  {
    // A binary PPM is a short text header followed by packed RGB rows from the top down, so the
    // image bytes can be written as they are.
    std::ofstream f(in, std::ios::binary);
    f << "P6\n" << w << " " << h << "\n255\n";
    f.write((const char *)before.data(), (std::streamsize)before.size());
  }
  // The geometry argument gives a size and an offset, while CropExecute takes inclusive edges:
  // columns 13..49 are 37 wide and rows 40..60 are 21 high. Without +repage the offset would stay
  // with the result as its page position.
  const std::string cmd = "/usr/bin/convert " + in + " -crop 37x21+13+40 +repage " + out;
  ASSERT_EQ(system(cmd.c_str()), 0) << "ImageMagick is needed: " << cmd;
  std::ifstream f(out, std::ios::binary);
  std::string magic;
  int cw = 0, ch = 0, max = 0;
  f >> magic >> cw >> ch >> max;
  // Reading the numbers stops before the single whitespace byte that ends the header. It must be
  // skipped, or all pixel bytes would be off by one.
  f.get();
  std::vector<BYTE> want((size_t)cw * ch * 3);
  f.read((char *)want.data(), (std::streamsize)want.size());
  ASSERT_EQ(CropExecute(RECT{13, 40, 49, 60}, FALSE, 0, 0, 0), 1);
  EXPECT_EQ(BufGetInfo(Rec(view).image, 1), 37);
  EXPECT_EQ(Image(view), want);
  EXPECT_EQ(UndoRec.label, UNDO_LABEL_STRING | CROP_IDS_UNDO);
  // The call exchanges the present state with the kept one, so the first call undoes and the
  // second redoes.
  DocUndoSwap();
  EXPECT_EQ(Image(view), before) << "undo";
  DocUndoSwap();
  EXPECT_EQ(Image(view), want) << "redo";
}

TEST_F(CropTest, ResampleToEqualsResampleImageOfTheRectangle) {
  HWND view = OpenPicture(80, 60);
  // The expected pixels are taken before CropExecute changes the document. This call wants left,
  // top, width and height, so 10, 5, 40, 30 is the same area as the inclusive rectangle 10..49 by
  // 5..34 below.
  const short part = BufShareRect(Rec(view).image, 0, 10, 5, 40, 30);
  const short want = BufCreate(24, 30, 20, 1, 4, 0);
  ASSERT_EQ(ResampleImage(part, want, DOC_RGB), 1);
  ASSERT_EQ(CropExecute(RECT{10, 5, 49, 34}, TRUE, 30, 20, 150), 1);
  const DOCRECORD d = Rec(view);
  EXPECT_EQ(Read(d.image), Read(want));
  EXPECT_EQ(d.xRes, 150.0f);
  BufFree(part);
  BufFree(want);
}

TEST_F(CropTest, ACancelledResampleLeavesTheDocumentAsItWas) {
  HWND view = OpenPicture(300, 200);
  Select(view, 20, 20, 40, 30);
  const short doc = Doc(view);
  const DOCRECORD sel = Rec(view);
  const short floating = BufShareRect(sel.image, 0, 20, 20, 40, 30);
  // The filled buffer and the shifted selX make the floating piece differ from the image beneath,
  // so stamping it would show in the bytes. The image is read only after this set-up.
  BufFillByte(floating, 200);
  LPDOCRECORD p = DocLock(doc);
  p->floating = floating;
  p->selX = 100;
  DocUnlock(doc);
  const std::vector<BYTE> before = Image(view);
  const DOCRECORD was = Rec(view);
  HDC screen = GetDC(0);
  ASSERT_EQ(StatusCreate(screen), 1);
  ReleaseDC(0, screen);
  UiSettings.showStatus = 1;
  static bool registered = false;
  // The flag is static because a window class lasts as long as the process: registering the same
  // name again in a repeated run would fail.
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
  // Esc has to be sent beforehand, because CropExecute returns only when it has finished or been
  // cancelled and the test cannot press a key in between.
  lvt::Key(VK_ESCAPE);
  PostMessage(frame_, WM_KEYDOWN, VK_ESCAPE, 0);
  const short r = CropExecute(RECT{0, 0, 249, 179}, TRUE, 1200, 900, 300);
  DestroyWindow(AppStatusWindow);
  AppStatusWindow = 0;
  StatusDestroy();
  EXPECT_EQ(r, -10);
  const DOCRECORD d = Rec(view);
  // The ids are compared as well as the bytes: the document must hold the same buffers again, not
  // copies with equal content.
  EXPECT_EQ(d.image, was.image);
  EXPECT_EQ(d.floating, floating) << "the floating selection is back";
  EXPECT_EQ(d.mask, was.mask);
  EXPECT_EQ(Image(view), before) << "the image is not stamped";
  // The label by itself proves nothing, as only a label together with an available state makes a
  // step that could be undone.
  EXPECT_NE(UndoRec.label == (UNDO_LABEL_STRING | CROP_IDS_UNDO) && UndoRec.state == UNDO_AVAILABLE, true)
      << "no crop step is left";
}

} // namespace
