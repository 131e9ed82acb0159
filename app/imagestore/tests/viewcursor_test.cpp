/* The cursors of the views: the current tool's cursor over a real view's
 * canvas by tool, precise-cursor option and Shift with the zoom tool's
 * mode, none while a tool drag has a popup, the focus the canvas takes;
 * and over the image-view controls, the tool's cursor on the Practice Pad
 * and the palette picture, cursor 16 where the palette cannot take the
 * tool, the arrow over other controls but for the zoom tool's. */
#include "paint.h"
#include "docstandins.h"
#include "standins.h"
#include "uihelpers.h"
#include "viewctl.h"
#include "viewfixture.h"
#include "zoomcmd.h"
#include "palwin.h"

namespace {

class ViewCursorTest : public ViewFrameTest {
protected:
  void SetUp() override {
    ViewFrameTest::SetUp();
    DocStandinReset();
    ToolPreciseCursor = FALSE;
    ZoomToolOptions.mode = ZOOM_TOOL_IN;
    ToolDragActive = AppMenuActive = FALSE;
  }

  void TearDown() override {
    lvt::KeyUp(VK_SHIFT);
    ToolPreciseCursor = FALSE;
    ZoomToolOptions.mode = ZOOM_TOOL_IN;
    ToolDragActive = AppMenuActive = FALSE;
    ToolCurrent.tool = 0;
    DocStandinReset();
    ViewFrameTest::TearDown();
  }

  /* The mouse moved onto the middle of a window, or off it and back. */
  static void Hover(HWND window) {
    RECT r;
    GetClientRect(window, &r);
    POINT at = {r.right / 2, r.bottom / 2};
    ClientToScreen(window, &at);
    lvt::MouseMove(at.x + 1, at.y + 1);
    lvt::RunUntilIdle();
    lvt::MouseMove(at.x, at.y);
    lvt::RunUntilIdle();
  }

  static HCURSOR Cursor(WORD id) { return id ? WndLoadCursorCached(id) : LoadCursor(0, IDC_ARROW); }
};

TEST_F(ViewCursorTest, TheCanvasShowsTheToolsCursor) {
  HWND view = Open(300, 200);
  ASSERT_TRUE(IsWindow(view));
  HWND canvas = Canvas(view);
  const struct Case {
    const char *what;
    short tool;
    BOOL precise, shift;
    short zoomMode;
    WORD chosen, alternative; /* the tool's slot cursor ids */
    WORD expected;            /* 0 the arrow */
  } cases[] = {
      {"zoom in", TOOL_ZOOM, FALSE, FALSE, ZOOM_TOOL_IN, 0, 0, CURSOR_ZOOMIN},
      {"zoom with Shift", TOOL_ZOOM, FALSE, TRUE, ZOOM_TOOL_IN, 0, 0, CURSOR_ZOOMOUT},
      {"zoom out mode", TOOL_ZOOM, FALSE, FALSE, ZOOM_TOOL_OUT, 0, 0, CURSOR_ZOOMOUT},
      {"zoom out mode with Shift", TOOL_ZOOM, FALSE, TRUE, ZOOM_TOOL_OUT, 0, 0, CURSOR_ZOOMIN},
      {"fill stroke", TOOL_FILL_STROKE, FALSE, FALSE, ZOOM_TOOL_IN, 43, 43, 24},
      {"painting tool 33", 33, FALSE, FALSE, ZOOM_TOOL_IN, 19, 19, 24},
      {"painting tool 39, precise", 39, TRUE, FALSE, ZOOM_TOOL_IN, 22, 22, 22},
      {"painting tool 54, precise", 54, TRUE, FALSE, ZOOM_TOOL_IN, 30, 30, 30},
      {"tool 40 has no slot", 40, TRUE, FALSE, ZOOM_TOOL_IN, 0, 0, 0},
      {"hand", TOOL_HAND, FALSE, FALSE, ZOOM_TOOL_IN, 31, 31, 31},
      {"a tool without a slot", 12, FALSE, FALSE, ZOOM_TOOL_IN, 0, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ToolCurrent.tool = c.tool;
    ToolPreciseCursor = c.precise;
    ZoomToolOptions.mode = c.zoomMode;
    EXPECT_EQ(ToolCursorId(c.tool), c.chosen);
    EXPECT_EQ(ToolAltCursorId(c.tool), c.alternative);
    if (c.shift)
      lvt::KeyDown(VK_SHIFT);
    Hover(canvas);
    EXPECT_EQ(GetCursor(), Cursor(c.expected));
    if (c.shift)
      lvt::KeyUp(VK_SHIFT);
    lvt::RunUntilIdle();
  }
  /* A tool drag with a popup open keeps whatever cursor there is. */
  ToolCurrent.tool = TOOL_HAND;
  SetCursor(Cursor(13));
  ToolDragActive = AppMenuActive = TRUE;
  ViewSetToolCursor();
  EXPECT_EQ(GetCursor(), Cursor(13));
  AppMenuActive = FALSE;
  ViewSetToolCursor();
  EXPECT_EQ(GetCursor(), Cursor(31)) << "a drag alone does not";
}

TEST_F(ViewCursorTest, TheCanvasTakesTheFocusUnlessAFieldHasIt) {
  HWND view = Open(300, 200);
  ASSERT_TRUE(IsWindow(view));
  HWND canvas = Canvas(view);
  const struct Case {
    const char *cls;
    bool keeps;
  } cases[] = {{"edit", true}, {"KV_Edit", true}, {"ComboBox", true}, {"KV_ComboBox", true}, {"button", false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.cls);
    HWND field = CreateWindow(c.cls, "", WS_CHILD | WS_VISIBLE | (c.cls[0] == 'b' ? 0 : WS_BORDER), 0, 0, 80, 20,
                              frame_, (HMENU)77, AppInstance, nullptr);
    if (!field)
      GTEST_SKIP() << "class " << c.cls << " is not registered here";
    /* A combo box hands the focus to its field. */
    auto holds = [field] { return GetFocus() == field || IsChild(field, GetFocus()); };
    SetFocus(field);
    ASSERT_TRUE(holds());
    Hover(canvas);
    EXPECT_EQ(holds(), c.keeps);
    EXPECT_EQ(GetFocus() == canvas, !c.keeps);
    DestroyWindow(field);
  }
}

/* Image-view controls in a window of the test, made with the documents
 * the supply hands them. */
short gSupplyDoc;
short TestSupply(HWND, short FAR *doc, WNDPROC FAR *subclass) {
  *doc = gSupplyDoc;
  *subclass = nullptr;
  return gSupplyDoc > 0 ? 1 : 0;
}

TEST_F(ViewCursorTest, ControlsShowTheToolTheirPlaceAllows) {
  HWND view = Open(300, 200, "cat.tif", DOC_RGB);
  ASSERT_TRUE(IsWindow(view));
  ViewImageSupply = TestSupply;
  HWND controls[2];
  for (int i = 0; i < 2; i++) {
    gSupplyDoc = docs_->Make(DOC_RGB, 60, 40);
    controls[i] = CreateWindow(VIEW_CLASS_CONTROL, "", WS_CHILD | WS_VISIBLE, 660, 20 + 100 * i, 80, 60, frame_,
                               (HMENU)(90 + i), AppInstance, nullptr);
    ASSERT_NE(controls[i], 0);
  }
  ViewImageSupply = nullptr;
  HWND palette = controls[0], other = controls[1];
  ColorPaletteView = palette;
  const struct Case {
    const char *what;
    short tool;
    BOOL ownMode;
    WORD palette, other; /* the cursors over each, 0 the arrow */
  } cases[] = {
      {"a usable tool", TOOL_HAND, FALSE, 31, 0},
      {"the palette's own mode", TOOL_HAND, TRUE, 16, 0},
      {"a selection tool", 3, FALSE, 16, 0},
      /* The zoom tool zooms any control: its moves set its cursor. */
      {"the zoom tool", TOOL_ZOOM, FALSE, CURSOR_ZOOMIN, CURSOR_ZOOMIN},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ToolCurrent.tool = c.tool;
    PalOwnMode = c.ownMode;
    Hover(GetDlgItem(palette, VIEWCTL_PAINT_ID));
    EXPECT_EQ(GetCursor(), Cursor(c.palette));
    Hover(GetDlgItem(other, VIEWCTL_PAINT_ID));
    EXPECT_EQ(GetCursor(), Cursor(c.other));
  }
  PalOwnMode = FALSE;
  ColorPaletteView = 0;
  for (HWND c : controls)
    DestroyWindow(c);
}

} // namespace
