/* The brush-shape editor: the grid placement, the pen clipped at the
 * shape's corners, the in-between points of a drag against a line walk
 * of the test's own, and the editor run through its dialogs: a fast
 * drag, the right button, undo and redo, New by resampling and filling,
 * the size checks of dialog 464, the page's shape word, and an editor
 * window that cannot be made. */
#include "dlgfixture.h"
#include "docfixture.h"

#include "paint.h"
#include "ribbon.h"
#include "toolpal.h"
#include "viewwnd.h"
#include "shapedb.h"
#include "shapedlg.h"
#include "shapeedit.h"
#include "toolopts.h"

#include "bufstore.h"

#include <set>
#include <utility>
#include <vector>

namespace {

using Cells = std::set<std::pair<int, int>>;

/* A shape of w x h, 0 where paint(x, y). */
template <typename Paint> short MakeShape(short w, short h, Paint paint) {
  short id = BufCreate(8, w, h, 1, 1, 0);
  std::vector<BYTE> row((size_t)w);
  for (short y = 0; y < h; y++) {
    for (short x = 0; x < w; x++)
      row[(size_t)x] = paint(x, y) ? 0 : 255;
    BufWriteRect(id, 0, y, row.data(), w, 1, 1);
  }
  return id;
}

/* The points a mouse-move recorder window received. */
std::vector<POINT> &Received() {
  // The list outlives a test, so it has to be cleared before the messages a test wants to count.
  static std::vector<POINT> v;
  return v;
}
// Each coordinate is a signed 16-bit half of lParam; the casts to short keep points left of or
// above the window negative instead of near 65,535.
LRESULT CALLBACK RecorderProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_MOUSEMOVE)
    Received().push_back(POINT{(short)LOWORD(l), (short)HIWORD(l)});
  return DefWindowProc(h, m, w, l);
}

/* Dialog 464 runs over dialog 465, whose idle messages then carry the
 * steps: the editor dialog hands them to the test frame. */
WNDPROC &EditorDialogProc() {
  // One slot holds the replaced procedure for all windows passed to NestSteps, so windows
  // forwarded at the same time have to share one original procedure.
  static WNDPROC p;
  return p;
}
// WM_ENTERIDLE is what a modal dialog sends its owner while no messages wait. It goes to the
// frame's procedure here; the rest still reaches the former procedure, so the window behaves as
// usual.
LRESULT CALLBACK ForwardIdle(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_ENTERIDLE)
    return DialogFrameProc(h, m, w, l);
  return CallWindowProc(EditorDialogProc(), h, m, w, l);
}
void NestSteps(HWND dialog) {
  // A second call on the same window finds ForwardIdle already installed. Saving that would make
  // ForwardIdle call itself without end, so the slot then keeps its value.
  WNDPROC old = SetWindowProc(dialog, ForwardIdle);
  if (old != ForwardIdle)
    EditorDialogProc() = old;
}

// The editor keeps its pen, its undo block and the New settings in a global, so each test starts
// with no custom shape and code 4 (the square brush) and puts the saved state back at the end.
class ShapeEdit : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    docs_ = new TestDocs;
    saved_ = ShapeEditState;
    ToolShapeImage = 0;
    ToolShapeCode = 4;
  }
  void TearDown() override {
    // The editor may have replaced the image, so the id found now is freed, not the one the test
    // made.
    if (ToolShapeImage > 0)
      BufFree(ToolShapeImage);
    ToolShapeImage = 0;
    ShapeEditState = saved_;
    delete docs_;
    DialogTest::TearDown();
  }
  static HWND Editor(HWND dialog) { return GetDlgItem(dialog, SHAPEEDIT_WINDOW_ID); }
  /* The client point at the centre of cell (c, r). */
  static LPARAM CellPoint(HWND editor, int c, int r) {
    // The cell size is worked back from the window: a 312-pixel client over 24 columns gives 13,
    // so column 2 is hit at 2 * 13 + 6 = 32. Both sizes are read at each call, so points stay
    // right after New.
    RECT client;
    GetClientRect(editor, &client);
    const int cw = client.right / ShapeWidth(), ch = client.bottom / ShapeHeight();
    return MAKELONG(c * cw + cw / 2, r * ch + ch / 2);
  }
  static short ShapeWidth() {
    short w = 0, h = 0;
    BufGetSize(ShapeEditState.image, &w, &h, nullptr);
    return w;
  }
  static short ShapeHeight() {
    short w = 0, h = 0;
    BufGetSize(ShapeEditState.image, &w, &h, nullptr);
    return h;
  }
  // Pixels lie row by row without padding, so the width is also the stride.
  static BYTE At(int c, int r) { return ShapeEditState.pixels[r * ShapeWidth() + c]; }
  ShapeEditStateRec saved_;
  TestDocs *docs_ = nullptr;
};

// The rectangles follow from the cell size: 10 x 80 at 3 is 30 x 240, centred at (320 - 30) / 2 =
// 145 and (320 - 240) / 2 = 40, and the far edges lie 2 pixels beyond the cells: 145 + 30 + 2 =
// 177, 40 + 240 + 2 = 282. Some room stays free around the grid: 320 / 7 would allow 45, yet 44 is
// expected.
TEST_F(ShapeEdit, GridPlacement) {
  struct Case {
    short w, h, cell;
    RECT at;
  } cases[] = {
      {10, 80, 3, {145, 40, 177, 282}}, /* the height decides, centred across */
      {80, 10, 3, {40, 145, 282, 177}}, /* the width decides, centred down */
      {24, 24, 13, {4, 4, 318, 318}},
      {7, 3, 44, {6, 94, 316, 228}},
  };
  const RECT area = {0, 0, 320, 320};
  for (const Case &c : cases) {
    short cell = 0;
    RECT r = ShapeEditGridPlacement(area, c.w, c.h, &cell);
    EXPECT_EQ(cell, c.cell) << c.w << "x" << c.h;
    EXPECT_EQ(r.left, c.at.left) << c.w << "x" << c.h;
    EXPECT_EQ(r.top, c.at.top) << c.w << "x" << c.h;
    EXPECT_EQ(r.right, c.at.right) << c.w << "x" << c.h;
    EXPECT_EQ(r.bottom, c.at.bottom) << c.w << "x" << c.h;
  }
}

// The pen may start outside the shape. At column -2 two of its five columns fall off and 3 remain
// from column 0; at 21 on a width of 24, 24 - 21 = 3 remain. At column -5 or 24, or at row 16,
// nothing is left and the result is 0.
TEST_F(ShapeEdit, ThePenIsClippedToTheShape) {
  struct Case {
    short column, row; /* the 5 x 5 pen's top-left on a 24 x 16 shape */
    short result, c, r, pw, ph;
  } cases[] = {
      {-2, -2, 1, 0, 0, 3, 3},   {21, -2, 1, 21, 0, 3, 3}, {-2, 13, 1, 0, 13, 3, 3},
      {21, 13, 1, 21, 13, 3, 3}, {10, 5, 1, 10, 5, 5, 5},  {-5, 0, 0, -5, 0, 5, 5},
      {24, 0, 0, 24, 0, 5, 5},   {0, 16, 0, 0, 16, 5, 5},
  };
  for (const Case &c : cases) {
    // Position and size are changed in place, so each case works on copies. The height, 16, is
    // passed before the width, 24.
    short col = c.column, row = c.row, pw = 5, ph = 5;
    EXPECT_EQ(ShapeEditClipPen(16, 24, &col, &row, &pw, &ph), c.result) << c.column << "," << c.row;
    if (c.result) {
      EXPECT_EQ(std::vector<short>({col, row, pw, ph}), std::vector<short>({c.c, c.r, c.pw, c.ph}))
          << c.column << "," << c.row;
    }
  }
}

TEST_F(ShapeEdit, InBetweenPointsFollowALineWalk) {
  WNDCLASS wc{};
  wc.lpfnWndProc = RecorderProc;
  wc.lpszClassName = "ShapeEditRecorder";
  RegisterClass(&wc);
  HWND recorder = CreateWindow("ShapeEditRecorder", "", WS_CHILD, 0, 0, 10, 10, frame_, 0, 0, nullptr);
  // A flat line, a steep one running left, a single step, a vertical one running up, an exact
  // diagonal and a drag that does not move.
  const std::pair<POINT, POINT> lines[] = {{{0, 0}, {17, 5}}, {{40, 3}, {2, 30}}, {{5, 5}, {5, 6}},
                                            {{9, 40}, {9, 0}},  {{0, 0}, {12, 12}}, {{3, 3}, {3, 3}}};
  for (const auto &[from, to] : lines) {
    Received().clear();
    const int dx = to.x - from.x, dy = to.y - from.y;
    const int ax = std::abs(dx), ay = std::abs(dy), major = std::max(ax, ay), minor = std::min(ax, ay);
    const short sent = ShapeEditInterpolate(recorder, from, to, 1);
    // The result tells that the pointer moved, not that points were sent: (5,5) to (5,6) gives 1
    // with an empty list, (3,3) to (3,3) gives 0.
    EXPECT_EQ(sent, major >= 1 ? 1 : 0);
    /* The walk: step i moves along the longer side and, rounding at the
     * half, (major / 2 + i * minor) / major along the shorter. */
    std::vector<std::pair<int, int>> want;
    // Both ends are left out. From (0,0) to (17,5) the half is 8: step 1 gives (8 + 5) / 17 = 0
    // and step 2 gives (8 + 10) / 17 = 1, so the walk begins (1,0), (2,1).
    for (int i = 1; i < major; i++) {
      const int along = i, across = (major / 2 + i * minor) / major;
      // The signs go on after the division, so a line to the left rounds like its mirror image. On
      // an exact diagonal y counts as the longer side, which gives the same points.
      const int x = ay < ax ? along * (dx < 0 ? -1 : 1) : across * (dx < 0 ? -1 : 1);
      const int y = ay < ax ? across * (dy < 0 ? -1 : 1) : along * (dy < 0 ? -1 : 1);
      want.push_back({from.x + x, from.y + y});
    }
    std::vector<std::pair<int, int>> got;
    for (POINT p : Received())
      got.push_back({p.x, p.y});
    EXPECT_EQ(got, want) << from.x << "," << from.y << " to " << to.x << "," << to.y;
  }
  DestroyWindow(recorder);
}

TEST_F(ShapeEdit, DrawingUndoAndNewShapes) {
  ToolShapeImage = MakeShape(24, 24, [](int, int) { return false; });
  // The editor opens with whatever its global state holds, so the pen and the New settings are
  // fixed first.
  ShapeEditState.penColor = 0;
  ShapeEditState.penSize = 1;
  ShapeEditState.newOption = SHAPENEW_RESAMPLE;
  ShapeEditState.newWidth = ShapeEditState.newHeight = 24;
  std::vector<BYTE> afterDrag, beforeNew;
  // The steps run in turn while ShapeEditRun below is in its modal loop: the editor, then the size
  // dialog and the editor again for three rounds of New. The two vectors carry pixels from one
  // step to a later one, so they live outside the steps.
  Play({[&](HWND dialog) {
          HWND editor = Editor(dialog);
          ASSERT_NE(editor, 0);
          EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 104))) << "nothing to undo yet";
          /* One fast drag from corner to corner: only its two ends are
           * reported, yet every cell of the diagonal is painted. */
          SendMessage(editor, WM_LBUTTONDOWN, MK_LBUTTON, CellPoint(editor, 0, 0));
          SendMessage(editor, WM_MOUSEMOVE, MK_LBUTTON, CellPoint(editor, 23, 23));
          SendMessage(editor, WM_LBUTTONUP, 0, CellPoint(editor, 23, 23));
          for (int i = 0; i < 24; i++)
            EXPECT_EQ(At(i, i), 0) << "cell " << i;
          EXPECT_EQ(At(1, 0), 255);
          EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 104)));
          afterDrag.assign(ShapeEditState.pixels, ShapeEditState.pixels + 24 * 24);
          /* The right button paints white with the 5-pixel pen and leaves
           * the black pen chosen. */
          PressItem(dialog, 35);
          // The pen is centred on the cell: 5 wide at 12 it covers 10 to 14, so (9, 9) keeps its
          // black.
          SendMessage(editor, WM_RBUTTONDOWN, MK_RBUTTON, CellPoint(editor, 12, 12));
          SendMessage(editor, WM_RBUTTONUP, 0, CellPoint(editor, 12, 12));
          EXPECT_EQ(ShapeEditState.penColor, 0);
          for (int i = 10; i <= 14; i++)
            EXPECT_EQ(At(i, i), 255) << "cell " << i;
          EXPECT_EQ(At(9, 9), 0);
          // Undo swaps with a single kept step: the first press brings back the drag, the second
          // the white patch, the third the drag again, which leaves the diagonal whole for the
          // resampling check.
          PressItem(dialog, 104);
          EXPECT_EQ(std::vector<BYTE>(ShapeEditState.pixels, ShapeEditState.pixels + 24 * 24), afterDrag);
          PressItem(dialog, 104);
          EXPECT_EQ(At(12, 12), 255) << "a second undo redoes";
          PressItem(dialog, 104);
          beforeNew.assign(ShapeEditState.pixels, ShapeEditState.pixels + 24 * 24);
          NestSteps(dialog);
          PressItem(dialog, 101);
        },
        [](HWND size) {
          EXPECT_EQ(GetDlgItemInt(size, 125, nullptr, FALSE), 24u);
          SetDlgItemText(size, 71, "48");
          SetDlgItemText(size, 72, "48");
          PressItem(size, IDOK);
        },
        [&](HWND dialog) {
          // On failure the ASSERT leaves this step; otherwise the 48 x 48 loops could read past a
          // smaller pixel block.
          ASSERT_EQ(ShapeWidth(), 48);
          EXPECT_EQ(GetDlgItemInt(dialog, 125, nullptr, FALSE), 48u);
          // The last step belonged to a 24 x 24 shape and would not fit this one, so there is
          // nothing to undo.
          EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 104)));
          /* The fast method takes the nearest old cell (at i / 2, a half
           * rounding up), and the shape stays 0 or 255. */
          auto old = [](int i) { return std::min(23, (i + 1) / 2); };
          // New index 1 takes old 1, 2 takes 1, 3 takes 2, and 47 would take 24 but is held at 23.
          // Mismatches are summed, so a failure reports one number and not up to 2,304.
          int wrong = 0;
          for (int r = 0; r < 48; r++)
            for (int c = 0; c < 48; c++)
              wrong += At(c, r) != beforeNew[(size_t)old(r) * 24 + old(c)];
          EXPECT_EQ(wrong, 0);
          // New 20 comes from old 10, on the drawn diagonal, so the match above is not one of two
          // blank shapes.
          EXPECT_EQ(At(20, 20), 0);
          short cell = 0;
          RECT area;
          GetWindowRect(GetDlgItem(dialog, 111), &area);
          ShapeEditGridPlacement(RECT{0, 0, area.right - area.left, area.bottom - area.top}, 48, 48, &cell);
          RECT client;
          GetClientRect(Editor(dialog), &client);
          EXPECT_EQ(client.right, 48 * cell) << "the window follows the new size";
          PressItem(dialog, 101);
        },
        [](HWND size) {
          // The size fields are left alone: the next step counts on 48 x 48 being offered again.
          PressItem(size, 33);
          PressItem(size, IDOK);
        },
        [](HWND dialog) {
          std::set<BYTE> values(ShapeEditState.pixels, ShapeEditState.pixels + 48 * 48);
          EXPECT_EQ(values, std::set<BYTE>{0}) << "Fill Black";
          PressItem(dialog, 101);
        },
        [](HWND size) {
          PressItem(size, 32);
          // Unequal sides would show a swap of width and height, and 80 is the largest size
          // accepted.
          SetDlgItemText(size, 71, "10");
          SetDlgItemText(size, 72, "80");
          PressItem(size, IDOK);
        },
        [](HWND dialog) {
          ASSERT_EQ(ShapeWidth(), 10);
          std::set<BYTE> values(ShapeEditState.pixels, ShapeEditState.pixels + 10 * 80);
          EXPECT_EQ(values, std::set<BYTE>{255}) << "Fill White";
          PressItem(dialog, IDOK);
        }});
  const short before = ToolShapeImage;
  EXPECT_EQ(ShapeEditRun(24, 24), 1);
  // A step that did not run would take its checks with it unnoticed.
  ExpectAllPlayed();
  EXPECT_NE(ToolShapeImage, before);
  short w = 0, h = 0;
  BufGetSize(ToolShapeImage, &w, &h, nullptr);
  EXPECT_EQ(std::make_pair(w, h), std::make_pair((short)10, (short)80));
  EXPECT_TRUE(ShapeCustomChanged);
  EXPECT_EQ(ShapeEditState.image, 0);
}

TEST_F(ShapeEdit, NewSizeChecksItsFields) {
  // Each case has one bad field, which has to get the focus: 71 is the width, 72 the height. 0 and
  // 81 lie just outside the range; letters and an empty field get the other message.
  struct Case {
    const char *width, *height, *message;
    int focus;
  } cases[] = {
      {"0", "24", "The value must be within range (1..80). [M004]", 71},
      {"81", "24", "The value must be within range (1..80). [M004]", 71},
      {"abc", "24", "Invalid number. [I003]", 71},
      {"30", "", "Invalid number. [I003]", 72},
  };
  for (const Case &c : cases) {
    HWND dialog = CreateDialog(AppInstance, MAKEINTRESOURCE(IDD_SHAPENEWSIZE), frame_, (DLGPROC)ShapeNewSizeProc);
    ASSERT_NE(dialog, 0);
    SetDlgItemText(dialog, 71, c.width);
    SetDlgItemText(dialog, 72, c.height);
    // Two neighbouring cases expect the same text, so a box left from the one before could hide a
    // missing message.
    Shown().clear();
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(LastBoxText(), c.message) << c.width << "/" << c.height;
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, c.focus)) << c.width << "/" << c.height;
    EXPECT_TRUE(IsWindow(dialog)) << "the dialog stays";
    DestroyWindow(dialog);
  }
}

TEST_F(ShapeEdit, ThePageKeepsTheSizeLock) {
  ToolShapeImage = MakeShape(20, 10, [](int x, int) { return x < 10; });
  ToolShapeCode = 7;
  // Code 7 with bit 15 set, the size lock. The bit has to survive the edit even though the size
  // changes.
  short width = 20, height = 10, shape = (short)0x8007;
  HWND page = CreateWindow("DialogTestFrame", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, frame_, 0, 0, nullptr);
  Play({[](HWND dialog) {
          EXPECT_EQ(At(0, 0), 0) << "the current custom shape is edited";
          EXPECT_EQ(At(15, 0), 255);
          NestSteps(dialog);
          PressItem(dialog, 101);
        },
        [](HWND size) {
          SetDlgItemText(size, 71, "30");
          SetDlgItemText(size, 72, "12");
          PressItem(size, IDOK);
        },
        [](HWND dialog) { PressItem(dialog, IDOK); }});
  EXPECT_EQ(ShapeEditForPage(page, 105, &width, &height, &shape), 1);
  EXPECT_EQ(shape, (short)0x8007);
  EXPECT_EQ(std::make_pair(width, height), std::make_pair((short)30, (short)12));

  /* Cancel from a square brush gives back the shape and the code. */
  const short custom = ToolShapeImage;
  // Both the global code and the page's copy start at the square brush; Cancel has to leave them
  // at 4 and keep the custom image that the first run made.
  ToolShapeCode = 4;
  shape = 4;
  Play({[](HWND dialog) {
          EXPECT_EQ(At(5, 5), 0) << "the square brush itself is edited";
          PressItem(dialog, IDCANCEL);
        }});
  EXPECT_EQ(ShapeEditForPage(page, 105, &width, &height, &shape), 0);
  EXPECT_EQ(ToolShapeImage, custom);
  EXPECT_EQ(ToolShapeCode, 4);
  EXPECT_EQ(shape, 4);
  DestroyWindow(page);
}

TEST_F(ShapeEdit, EditFromChangeBrushShape) {
  // The diagonal has 0 at (0,0), where a round brush has 255, so the editor step can tell which of
  // the two it was given.
  ToolShapeImage = MakeShape(16, 16, [](int x, int y) { return x == y; });
  const short custom = ToolShapeImage;
  short shape = 5, width = 20, height = 20;
  // Up to three dialogs are open at once: Change Brush Shape runs the editor, which in the second
  // round runs the size dialog. A dialog needs NestSteps before it opens another; the call on the
  // first dialog stays in force for both rounds.
  Play({[](HWND change) {
          EXPECT_TRUE(IsWindowEnabled(GetDlgItem(change, 101)));
          NestSteps(change);
          PressItem(change, 101);
        },
        [](HWND editor) {
          EXPECT_EQ(ShapeWidth(), 20);
          EXPECT_EQ(At(0, 0), 255) << "the round brush itself is edited";
          EXPECT_EQ(At(10, 10), 0);
          PressItem(editor, IDCANCEL);
        },
        [&](HWND change) {
          EXPECT_EQ(ToolShapeImage, custom) << "Cancel gives the custom shape back";
          EXPECT_EQ(ShapeDialog.kind, 5);
          PressItem(change, 101);
        },
        [](HWND editor) {
          NestSteps(editor);
          PressItem(editor, 101);
        },
        [](HWND size) {
          SetDlgItemText(size, 71, "30");
          SetDlgItemText(size, 72, "12");
          PressItem(size, IDOK);
        },
        [](HWND editor) { PressItem(editor, IDOK); },
        [](HWND change) {
          EXPECT_EQ(ShapeDialog.kind, 7);
          EXPECT_EQ(ShapeDialog.list, SHAPEDLG_LIST_USER);
          EXPECT_EQ(GetDlgItemInt(change, 71, nullptr, FALSE), 30u);
          EXPECT_EQ(GetDlgItemInt(change, 72, nullptr, FALSE), 12u);
          PressItem(change, IDOK);
        }});
  EXPECT_EQ(ShapeDialogRun(&shape, &width, &height), 1);
  ExpectAllPlayed();
  EXPECT_EQ(shape, 7);
  EXPECT_EQ(std::make_pair(width, height), std::make_pair((short)30, (short)12));
  short w = 0, h = 0;
  BufGetSize(ToolShapeImage, &w, &h, nullptr);
  EXPECT_EQ(std::make_pair(w, h), std::make_pair((short)30, (short)12));
}

TEST_F(ShapeEdit, AnEditorWindowThatCannotBeMadeEndsTheDialog) {
  WNDCLASS wc{};
  wc.lpfnWndProc = WNDPROCSHAPEEDIT;
  wc.hInstance = AppInstance;
  wc.lpszClassName = SHAPEEDIT_CLASS;
  ASSERT_TRUE(RegisterClass(&wc));
  short image = MakeShape(8, 8, [](int, int) { return true; });
  // The state keeps the id of a buffer that is freed at once, so the window procedure meets an
  // image it cannot lock while its window is being created.
  ShapeEditState.image = image;
  BufFree(image); /* its strip can no longer be locked */
  HWND editor = CreateWindow(SHAPEEDIT_CLASS, "", WS_CHILD, 0, 0, 20, 20, frame_, 0, AppInstance, nullptr);
  EXPECT_EQ(editor, 0) << "the creation fails";
  EXPECT_EQ(ShapeEditState.undo, (HGLOBAL)0) << "the undo block is given back";
  EXPECT_EQ(ShapeEditState.window, (HWND)0);
  // No steps are given: the dialog has to end by itself, as nothing would press a button to close
  // it.
  Play({});
  EXPECT_EQ(DlgRunModal(AppInstance, IDD_SHAPEEDIT, frame_, ShapeEditDlgProc), 0);
  ExpectAllPlayed();
  UnregisterClass(SHAPEEDIT_CLASS, AppInstance);
}

} // namespace

namespace {

/* The paintbrush page's "&Edit Shape..." shows the edited size. */
class ShapeEditPage : public DialogTest {
protected:
  // VmInit comes before the documents are made and VmShutdown after they are deleted. The "[UI]"
  // section has no entries, so no stored setting takes part.
  void SetUp() override {
    DialogTest::SetUp();
    VmInit();
    docs_ = new TestDocs;
    AppInitToolDefaults();
    UsePrivate("[UI]\n");
    ToolPaletteBuildClasses();
    ToolCurrent = ToolCurrentRec{};
    ViewWnd.active = 0;
  }
  void TearDown() override {
    RibbonDestroy();
    delete docs_;
    VmShutdown();
    DialogTest::TearDown();
  }
  TestDocs *docs_ = nullptr;
};

TEST_F(ShapeEditPage, EditShapeFromThePaintbrushPage) {
  // The class, the slot current in that class and the tool id have to agree before the slot is
  // loaded and the ribbon builds its page.
  const short slot = ToolSlotOfId(TOOL_PAINTBRUSH);
  ToolCurrent.toolClass = ToolClassOfSlot(slot);
  ToolClassTable[ToolCurrent.toolClass].current = slot;
  ToolCurrent.tool = TOOL_PAINTBRUSH;
  ToolLoadSlot();
  ASSERT_EQ(RibbonCreate(frame_, TRUE), 1);
  RibbonShow();
  HWND page = RibbonState.window;
  NestSteps(page);
  Play({[](HWND dialog) {
          NestSteps(dialog);
          PressItem(dialog, 101);
        },
        [](HWND size) {
          SetDlgItemText(size, 71, "30");
          SetDlgItemText(size, 72, "12");
          PressItem(size, IDOK);
        },
        [](HWND dialog) { PressItem(dialog, IDOK); }});
  // SendMessage returns after the editor has closed, so the page's fields can be read straight
  // away.
  SendMessage(page, WM_COMMAND, SHAPE_CMD_EDIT, 0);
  ExpectAllPlayed();
  char t[16] = "";
  GetDlgItemText(page, 75, t, sizeof t);
  EXPECT_STREQ(t, "30");
  GetDlgItemText(page, 76, t, sizeof t);
  EXPECT_STREQ(t, "12");
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, 75)));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, 75)));
}

} // namespace
