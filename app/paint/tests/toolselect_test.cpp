/* Selecting tools and the work of a tool change: the class each selection
 * ends in, the previous tool handed back, tools in no slot, the Painting
 * Options float by tool and record, the shape code, and the brush tool's
 * custom shape stored into and loaded from its system shape record. */
#include "shellfixture.h"

#include "brushpage.h"
#include "bufstore.h"
#include "paint.h"
#include "shapedb.h"
#include "toolopts.h"
#include "toolpal.h"

#include "internal/filetable.h"

#include <vector>

namespace {

// Drives ToolSelect through chains of tool changes and checks the state shared by them: the
// current tool, the class table, the options float and the brush shape. SetUp starts each test
// with the paintbrush current in the painting class, no shape image and a system shape file that
// does not exist yet. The class and slot are set before ToolLoadSlot, which loads from them.
// TearDown frees the shape image while the buffer store is still running.
class ToolSelectTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    VmInit();
    AppInitToolDefaults();
    ShapeFreeDatabase();
    ToolShapeImage = 0;
    ToolShapeSlot = -1;
    sys_ = progDir_ + "/SysShape.DB";
    UsePrivate("[UI]\nSysShapeDB=" + Dos(sys_) + "\n");
    ToolPaletteBuildClasses();
    ToolCurrent = ToolCurrentRec{};
    ToolCurrent.toolClass = TOOL_CLASS_PAINTING;
    ToolClassTable[TOOL_CLASS_PAINTING].current = TOOL_SLOT_PAINTBRUSH;
    ToolCurrent.tool = TOOL_PAINTBRUSH;
    ToolLoadSlot();
    OptionsFloatHide();
  }
  void TearDown() override {
    if (ToolShapeImage > 0)
      BufFree(ToolShapeImage);
    ToolShapeImage = 0;
    ShapeFreeDatabase();
    VmShutdown();
    ShellTest::TearDown();
  }
  std::string sys_;
};

TEST_F(ToolSelectTest, SelectionEndsInTheToolsClass) {
  struct Case {
    const char *what;
    short cls, tool;
    short result, classAfter, toolAfter, index; /* index: the class's current working index, -1 unchanged */
  } cases[] = {
      {"the current tool", -1, TOOL_PAINTBRUSH, TOOL_PAINTBRUSH, 1, TOOL_PAINTBRUSH, 9},
      {"a classless tool keeps the class", -1, TOOL_ZOOM, 0, 1, TOOL_ZOOM, 9},
      {"a tool of another class", -1, TOOL_RECT_SELECT, 0, 0, TOOL_RECT_SELECT, 0},
      {"a tool in no slot", -1, 99, 0, 0, TOOL_RECT_SELECT, 0},
      {"the custom class holding it", TOOL_CLASS_CUSTOM, TOOL_LINE, 0, 3, TOOL_LINE, 28},
      {"the custom class without it", TOOL_CLASS_CUSTOM, TOOL_SMUDGE, 0, 1, TOOL_SMUDGE, 13},
      {"a classless tool with a class", TOOL_CLASS_IMAGING, TOOL_TEXT, 0, 2, TOOL_TEXT, 15},
      {"back to the paintbrush", -1, TOOL_PAINTBRUSH, 0, 1, TOOL_PAINTBRUSH, 9},
  };
  // Each row starts from the state the row before left. Selecting the current tool returns its id,
  // the other rows return 0, and an unknown id changes nothing. A class that lacks the tool gives
  // way to one that has it: smudge asked for in the custom class ends in class 1.
  for (const Case &c : cases) {
    // The -9 marks make sure both previous values are really handed back, even by a selection that
    // does nothing.
    short beforeClass = ToolCurrent.toolClass, beforeTool = ToolCurrent.tool, prevClass = -9, prevTool = -9;
    EXPECT_EQ(ToolSelect(c.cls, c.tool, &prevClass, &prevTool), c.result) << c.what;
    EXPECT_EQ(prevClass, beforeClass) << c.what;
    EXPECT_EQ(prevTool, beforeTool) << c.what;
    EXPECT_EQ(ToolCurrent.toolClass, c.classAfter) << c.what;
    EXPECT_EQ(ToolCurrent.tool, c.toolAfter) << c.what;
    EXPECT_EQ(ToolClassTable[ToolCurrent.toolClass].current, c.index) << c.what;
    // A working index may differ from the slot: the line is at index 28 in the custom class, yet
    // its slot must still name the same tool.
    EXPECT_EQ(ToolSlotIds[ToolCurrent.slot], ToolCurrent.tool) << c.what;
  }
  EXPECT_EQ(ToolCurrent.handler, ToolSlotProcs[TOOL_SLOT_PAINTBRUSH]);
  EXPECT_EQ(ToolHintId(), 1129);
  ToolSelect(-1, TOOL_EYEDROPPER, nullptr, nullptr);
  // Hint ids follow the slot: from paintbrush slot 9 to eyedropper slot 23 is 14, as is 1129 to
  // 1143.
  EXPECT_EQ(ToolHintId(), 1143);
  EXPECT_EQ(ToolCurrent.cursor, 16);
}

TEST_F(ToolSelectTest, ThePaintingOptionsFloatFollowsTheToolAndItsRecord) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "FloatTestFrame";
  RegisterClass(&wc);
  HWND frame = CreateWindow("FloatTestFrame", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, 0, 0, 0, nullptr);
  AppSetFrameWindow(frame);
  ToolOptionsOf(TOOL_AIRBRUSH)->air.floatShown = 1;
  ToolOptionsOf(TOOL_SPRAY)->air.floatShown = 0;
  ToolOptionsOf(TOOL_PAINTBRUSH)->brush.shape = (short)(SHAPE_LOCKED | 4);
  // The airbrush returns after other tools to show that hiding the float for them does not clear
  // the airbrush's own floatShown.
  struct Step {
    short tool;
    BOOL shown;
    short code;
  } steps[] = {
      {TOOL_AIRBRUSH, TRUE, 5},
      {TOOL_SPRAY, FALSE, 5},
      {TOOL_AIRBRUSH, TRUE, 5},
      {TOOL_PAINTBRUSH, FALSE, (short)(SHAPE_LOCKED | 4)},
      {TOOL_AIRBRUSH, TRUE, 5},
      {TOOL_ZOOM, FALSE, 5},
  };
  for (const Step &s : steps) {
    ToolSelect(-1, s.tool, nullptr, nullptr);
    EXPECT_EQ(OptionsFloatShown, s.shown) << s.tool;
    EXPECT_EQ(OptionsFloatWindow() != 0, s.shown) << s.tool;
    EXPECT_EQ(ToolShapeCode, s.code) << s.tool;
  }
  // Going to the zoom tool hides the float but leaves it tied to the last airbrush record.
  EXPECT_EQ(OptionsFloatRecord, ToolOptionsOf(TOOL_AIRBRUSH));
  OptionsFloatHide();
  DestroyWindow(frame);
  // The frame handle is global and must not outlive the destroyed window.
  AppSetFrameWindow(0);
}

TEST_F(ToolSelectTest, TheBrushShapeGoesBackIntoItsRecordOnTheNextChange) {
  ToolSelect(-1, TOOL_ZOOM, nullptr, nullptr);
  ToolSelect(-1, TOOL_LINE, nullptr, nullptr);
  EXPECT_FALSE(Exists(sys_)) << "the first change stores nothing";
  EXPECT_EQ(ToolShapeSlot, 11);
  EXPECT_EQ(ToolShapeImage, 0) << "an empty record gives no shape";
  // An 8-bit image, 3 wide and 2 high, stands in for a shape picked while the line tool is
  // current.
  ToolShapeImage = BufCreate(8, 3, 2, 1, 1, 0);
  const BYTE px[6] = {0, 255, 0, 255, 0, 255};
  BufWriteRect(ToolShapeImage, 0, 0, px, 3, 2, 1);
  ToolSelect(-1, TOOL_PAINTBRUSH, nullptr, nullptr);
  ASSERT_TRUE(Exists(sys_));
  std::string file = Bytes(sys_);
  // Records have a fixed size, so the line's record 11 starts after the header and eleven others.
  const size_t line = SHAPE_SYS_HEADER + 11 * (size_t)SHAPE_SYS_RECORD;
  EXPECT_EQ(file.size(), (size_t)SHAPE_SYS_FILE);
  // Width and height are two-byte values, low byte first, followed by the six pixels. The explicit
  // length of 10 is needed because the text holds zero bytes.
  EXPECT_EQ(file.substr(line, 10), std::string("\x03\x00\x02\x00\x00\xFF\x00\xFF\x00\xFF", 10));
  EXPECT_EQ(ToolShapeSlot, 2);
  ToolSelect(-1, TOOL_LINE, nullptr, nullptr);
  ASSERT_GT(ToolShapeImage, 0) << "the line's shape comes back";
  short w, h;
  BufGetSize(ToolShapeImage, &w, &h, nullptr);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);

  /* A store that cannot be written keeps the old file and is shown; the
   * tool change goes on. */
  lv::FilesFailWritesAfter(0);
  // With a limit of 0 the first write already fails; -1 turns the failure off again.
  ToolSelect(-1, TOOL_PAINTBRUSH, nullptr, nullptr);
  lv::FilesFailWritesAfter(-1);
  EXPECT_EQ(ToolCurrent.tool, TOOL_PAINTBRUSH);
  EXPECT_NE(LastBoxText().find("[D004]"), std::string::npos) << LastBoxText();
  // The tail is taken from the file itself, so this compares only the bytes before the line's
  // record.
  EXPECT_TRUE(Bytes(sys_) == file.substr(0, line) + Bytes(sys_).substr(line)) << "the header kept";
  EXPECT_EQ(Bytes(sys_).substr(line, 10), file.substr(line, 10)) << "the line's record kept";
}

} // namespace
