/* Image > Flip through the Edit menu's dispatcher, checked against
 * netpbm's pnmflip (pamflip for CMYK as a four-channel PAM) on every image
 * type, the whole image and a selection, with Preserve Image on and off;
 * undo and redo give back exact pixels; a green-channel view flips only
 * green; Esc puts a lifted selection back. */
#include "editfixture.h"

#include "progress.h"
#include "status.h"
#include "uisettings.h"

namespace {

// Sends flip commands through EditOnCommand and compares the bytes that come back with what netpbm
// makes of the same input. A test generates a picture, keeps its source bytes, opens a view on it,
// flips, and then reads the image, the floating buffer or the mask through the document record.
// UndoRec and EditFlags are shared globals: preserveImage has to be set before the command runs,
// and DocUndoSwap toggles between the two states, so what is read between two swaps is the undone
// document.
enum : WORD { FLIP_H = 8289, FLIP_V = 8290, FLIP_BOTH = 8307 };

class FlipTest : public EditTest {
protected:
  // A command other than the first two falls through to -r180, so a further command needs its own
  // case here.
  static const char *Arg(WORD command) { return command == FLIP_H ? "-lr" : command == FLIP_V ? "-tb" : "-r180"; }
  /* The pixels flipped by netpbm. */
  static std::vector<BYTE> Expected(WORD command, short type, const std::vector<BYTE> &px, int w, int h) {
    // For black and white the last argument is true, which is why callers pass the result through
    // Bits before comparing it.
    int bpp = Bytes(type);
    return Netpbm({type == DOC_CMYK ? "pamflip" : "pnmflip", Arg(command)}, px, w, h, bpp, type == DOC_BW);
  }
  static std::vector<BYTE> TypePicture(short type, short w, short h) {
    std::vector<BYTE> px = Picture(w, h, Bytes(type));
    // One bit of the generated byte decides the pixel: 6 has bit 4 set and becomes 1, 9 does not
    // and becomes 0.
    if (type == DOC_BW)
      for (BYTE &b : px)
        b = (b & 4) ? 1 : 0;
    return px;
  }
  // Reduces set pixels to 1 whatever nonzero value stands for them, so both sides of a black and
  // white comparison must go through it.
  static std::vector<BYTE> Bits(std::vector<BYTE> px) {
    for (BYTE &b : px)
      b = b ? 1 : 0;
    return px;
  }
  // The local struct repeats the layout of LOGPALETTE with room for 16 entries, since the Windows
  // type declares just one; that is what makes the cast below work.
  static HPALETTE Gray16(void) {
    struct {
      WORD version, count;
      PALETTEENTRY e[16];
    } log{0x300, 16, {}};
    // Steps of 17 spread the entries over the full range: entry 0 is 0 and entry 15 is 15 x 17 =
    // 255.
    for (int i = 0; i < 16; i++)
      log.e[i] = PALETTEENTRY{(BYTE)(i * 17), (BYTE)(i * 17), (BYTE)(i * 17), 0};
    return CreatePalette((LOGPALETTE *)&log);
  }
  // Hands the source bytes back through px, because the tests need them after the view's image has
  // changed.
  HWND OpenType(short type, short w, short h, std::vector<BYTE> *px) {
    *px = TypePicture(type, w, h);
    return Open(type, w, h, *px, type == DOC_INDEXED ? Gray16() : 0);
  }
};

const short kTypes[] = {DOC_BW, DOC_GRAY, DOC_INDEXED, DOC_RGB, DOC_CMYK};
const WORD kCommands[] = {FLIP_H, FLIP_V, FLIP_BOTH};

TEST_F(FlipTest, TheWholeImageMatchesNetpbmForEveryType) {
  for (short type : kTypes)
    for (WORD command : kCommands) {
      SCOPED_TRACE(::testing::Message() << "type " << type << " command " << command);
      std::vector<BYTE> px;
      // Both sides are odd, so a middle column and row must stay in place: in a left-right flip
      // column 0 trades with column 12 and column 6 keeps its pixels.
      HWND view = OpenType(type, 13, 7, &px);
      std::vector<BYTE> want = Expected(command, type, px, 13, 7);
      EditOnCommand(frame_, command, 0);
      std::vector<BYTE> got = Image(view);
      EXPECT_EQ(type == DOC_BW ? Bits(got) : got, type == DOC_BW ? Bits(want) : want);
      EXPECT_EQ(UndoRec.state, UNDO_AVAILABLE);
      Close(view);
    }
}

TEST_F(FlipTest, ASelectionFlipsAloneAndUndoAndRedoAreExact) {
  for (short type : kTypes)
    for (BOOL preserve : {TRUE, FALSE}) {
      SCOPED_TRACE(::testing::Message() << "type " << type << " preserve " << preserve);
      EditFlags.preserveImage = preserve;
      std::vector<BYTE> px;
      // The selection covers columns 5 to 15 and rows 3 to 11, clear of the image's borders, so a
      // flip about the image's axis instead of the selection's own would show.
      const short w = 24, h = 18, sx = 5, sy = 3, sw = 11, sh = 9;
      HWND view = OpenType(type, w, h, &px);
      Select(view, sx, sy, sw, sh);
      int bpp = Bytes(type);
      std::vector<BYTE> crop = Crop(px, w, bpp, sx, sy, sw, sh);
      std::vector<BYTE> flipped = Expected(FLIP_H, type, crop, sw, sh);
      EditOnCommand(frame_, FLIP_H, 0);
      DOCRECORD d = Rec(view);
      // The flip lifts the selection, so the result is in the floating buffer and the image below
      // is checked separately.
      EXPECT_EQ(d.floatingLifted, 1) << "the selection floats";
      std::vector<BYTE> f = Read(d.floating);
      EXPECT_EQ(type == DOC_BW ? Bits(f) : f, type == DOC_BW ? Bits(flipped) : flipped);
      /* Without Preserve Image the hole under the selection is the
       * background colour. */
      std::vector<BYTE> under = Crop(Image(view), w, bpp, sx, sy, sw, sh);
      if (preserve)
        EXPECT_EQ(under, crop);
      else
        EXPECT_NE(under, crop);
      // Undo has to restore three things together: the image, the unflipped floating copy and the
      // flag saying that it is not lifted.
      DocUndoSwap();
      d = Rec(view);
      EXPECT_EQ(Image(view), px) << "undo";
      EXPECT_EQ(Read(d.floating), crop);
      EXPECT_EQ(d.floatingLifted, 0);
      DocUndoSwap();
      d = Rec(view);
      EXPECT_EQ(Read(d.floating), f) << "redo";
      EXPECT_EQ(Crop(Image(view), w, bpp, sx, sy, sw, sh), under);
      EXPECT_EQ(d.floatingLifted, 1);
      /* Committed, the selection's place holds the flipped pixels. */
      ASSERT_EQ(FloatCommit(Doc(view), FLOAT_DROP), 1);
      // The expected image is the original with just the selected rectangle replaced, so it is the
      // same for both values of preserve: the drop covers the hole.
      std::vector<BYTE> want = px;
      Paste(want, w, bpp, sx, sy, sw, flipped);
      std::vector<BYTE> got = Image(view);
      EXPECT_EQ(type == DOC_BW ? Bits(got) : got, type == DOC_BW ? Bits(want) : want);
      Close(view);
    }
}

TEST_F(FlipTest, AMaskedSelectionFlipsItsMaskToo) {
  std::vector<BYTE> px;
  HWND view = OpenType(DOC_GRAY, 20, 12, &px);
  // The values are asymmetric on purpose. Half a turn reverses the list, so the first row wanted
  // is 255, 0, 64, 255, which neither single flip would give.
  std::vector<BYTE> mask = {255, 255, 0, 0, 128, 255, 0, 0, 255, 64, 0, 255};
  Select(view, 4, 2, 4, 3, mask);
  EditOnCommand(frame_, FLIP_BOTH, 0);
  std::vector<BYTE> want = Netpbm({"pnmflip", "-r180"}, mask, 4, 3, 1, false);
  EXPECT_EQ(Read(Rec(view).mask), want);
}

TEST_F(FlipTest, AGreenChannelViewKeepsRedAndBlue) {
  std::vector<BYTE> px;
  HWND view = OpenType(DOC_RGB, 9, 5, &px);
  ViewSetChannel(view, VIEW_CH_RED + 1);
  EditOnCommand(frame_, FLIP_H, 0);
  std::vector<BYTE> got = Image(view);
  std::vector<BYTE> green, mirrored;
  // Green is the second of three bytes, so it is collected from offset 1 and mirrored on its own
  // as a one-channel image.
  for (size_t i = 1; i < px.size(); i += 3)
    green.push_back(px[i]);
  mirrored = Netpbm({"pnmflip", "-lr"}, green, 9, 5, 1, false);
  int bad = 0;
  // A pixel adds at most 1 to the count, however many of its three channels are wrong.
  for (size_t p = 0; p < px.size() / 3; p++)
    bad += got[p * 3] != px[p * 3] || got[p * 3 + 2] != px[p * 3 + 2] || got[p * 3 + 1] != mirrored[p];
  EXPECT_EQ(bad, 0);
}

TEST_F(FlipTest, EscPutsALiftedSelectionBack) {
  /* A status bar for the meter, Esc waiting before the first row. */
  HDC screen = GetDC(0);
  ASSERT_EQ(StatusCreate(screen), 1);
  ReleaseDC(0, screen);
  UiSettings.showStatus = 1;
  // A window class stays registered for the life of the process, so the flag keeps a repeated run
  // from registering it again.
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
  // With Preserve Image off the lift leaves a hole in the image, so comparing the whole image
  // later proves that cancelling refilled it.
  EditFlags.preserveImage = FALSE;
  std::vector<BYTE> px;
  HWND view = OpenType(DOC_RGB, 30, 20, &px);
  Select(view, 2, 2, 10, 10);
  SetFocus(frame_);
  // Esc must be waiting before the command is sent, because EditOnCommand returns only when the
  // flip has ended and the test cannot press a key in between.
  lvt::Key(VK_ESCAPE);
  PostMessage(frame_, WM_KEYDOWN, VK_ESCAPE, 0);
  short r = (short)EditOnCommand(frame_, FLIP_H, 0);
  DestroyWindow(AppStatusWindow);
  AppStatusWindow = 0;
  StatusDestroy();
  EXPECT_EQ(r, 0);
  DOCRECORD d = Rec(view);
  EXPECT_EQ(Image(view), px) << "the hole is filled back";
  EXPECT_EQ(d.floatingLifted, 0);
  // A cancelled flip must not offer an undo step, as there is no change to take back.
  EXPECT_NE(UndoRec.state, UNDO_AVAILABLE);
}

} // namespace
