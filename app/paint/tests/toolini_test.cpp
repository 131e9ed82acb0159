/* The tools' saved options: start values, [UI] lists with short, hostile
 * and out-of-range values (each word keeps to its range), the other
 * tools' lists, the selection-wide keys, and what saving writes. */
#include "shellfixture.h"

#include "doc.h"
#include "paint.h"
#include "select.h"
#include "seltools.h"
#include "toolini.h"
#include "toolopts.h"
#include "zoomcmd.h"

#include <sys/stat.h>

#include <vector>

namespace {

// Loads the tools' option lists from a scratch private ini into the global option records and
// saves them back, checking both directions. A test writes its [UI] lines with Ini, calls
// RibbonLoadToolSettings with one tool, or with -1 for the selection and other small tools, and
// then reads the records. The save test goes the other way and reads the file through Key. The
// records are globals that outlive a test, so SetUp puts the start values back first, and loops
// over several lists reset them again where a leftover word could hide a mistake.
class ToolIniTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    AppInitToolDefaults();
  }
  // Replaces the whole private file, so a key given to an earlier call is gone after the next one.
  void Ini(const std::string &ui) { UsePrivate("[UI]\n" + ui); }
  // Views the record as a flat run of shorts, as long as the slot's entry in ToolOptionCounts. The
  // slot must own a record: slots such as 0 or 24 hold a null pointer, which would be dereferenced
  // here.
  static std::vector<short> Words(short slot) {
    return std::vector<short>(ToolOptions[slot]->w, ToolOptions[slot]->w + ToolOptionCounts[slot]);
  }
  std::string Key(LPCSTR key) {
    char text[200];
    GetPrivateProfileString("UI", key, "<none>", text, sizeof text, IniPaths.privateIni);
    return text;
  }
};

// Word 0 is the opacity and word 4 the shape code. A list whose words are all refused must leave
// exactly this row.
const std::vector<short> kBrushStart = {100, 1, 2, 0, 5, 24, 24, 0, 1, 3, 60, 1, 80, 1, 100};

TEST_F(ToolIniTest, StartValuesOfTheRecords) {
  struct Case {
    short slot;
    std::vector<short> words;
  } cases[] = {
      {OPT_SLOT_AIRBRUSH, {100, 1, 50, 0, 0, 2, 0, 5, 24, 24, 0, 2, 0, 0, 1, 3, 60, 1, 80, 1, 100}},
      {OPT_SLOT_PAINTBRUSH, kBrushStart},
      {OPT_SLOT_GRADIENT, {0, 0, 0, 0, 50, 100, 5, 1, 0, 0, 2}},
      {OPT_SLOT_BUCKET, {100, 64, 0, 2}},
      {OPT_SLOT_LINE, {100, 1, 50, 2, 0, 0, 5, 24, 24, 3, 1}},
      {OPT_SLOT_CLONE, {100, 1, 50, 2, 0, 0, 0, 0, 0, 5, 24, 24, 0, 3, 0, 1, 3, 60, 1, 80, 1, 100}},
      {OPT_SLOT_DODGE, {0, 0, 0, 50, 1, 0, 5, 24, 24}},
      {OPT_SLOT_LIGHTEN, {20, 1, 50, 0, 5, 24, 24, 0, 1, 3, 60, 1, 80, 1, 100}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Words(c.slot), c.words) << c.slot;
  // Slots without a painting record must stay null.
  for (short slot : {0, 3, 6, 21, 24})
    EXPECT_EQ(ToolOptions[slot], nullptr) << slot;
}

// A word missing from the list or out of range takes its start value alone, without disturbing its
// neighbours. A lone minus reads as 0, so "-,-,-" gives 100,0,0: word 0 refuses 0 while words 1
// and 2 accept it. The shape word carries a lock in its top bit: -32763 is 0x8005, and -32760 is
// 0x8008, whose code 8 is refused and becomes 5 with the lock kept. The last two rows probe both
// ends of the tail, for example words 9 and 10 refuse 0 and 65 but take 64 and 1.
TEST_F(ToolIniTest, PaintbrushListsKeepEveryWordInItsRange) {
  struct Case {
    const char *list;
    std::vector<short> words;
  } cases[] = {
      {"50,5", {50, 5, 2, 0, 5, 24, 24, 0, 1, 3, 60, 1, 80, 1, 100}},
      {"60,5,2,0,5,24,24", {60, 5, 2, 0, 5, 24, 24, 0, 1, 3, 60, 1, 80, 1, 100}},
      {"100,1,2,0,5,300,0", kBrushStart},
      {"0,101,8,2,9,81,-1", kBrushStart},
      {"70000,-70000,99999999999999,3", kBrushStart},
      {"100,1,2,0,-32763,24,24", {100, 1, 2, 0, (short)0x8005, 24, 24, 0, 1, 3, 60, 1, 80, 1, 100}},
      {"100,1,2,0,-32760,24,24", {100, 1, 2, 0, (short)0x8005, 24, 24, 0, 1, 3, 60, 1, 80, 1, 100}},
      {"100,1,7,1,7,1,80", {100, 1, 7, 1, 7, 1, 80, 0, 1, 3, 60, 1, 80, 1, 100}},
      {"x50 y,,5;;", {50, 5, 2, 0, 5, 24, 24, 0, 1, 3, 60, 1, 80, 1, 100}},
      {"-,-,-", {100, 0, 0, 0, 5, 24, 24, 0, 1, 3, 60, 1, 80, 1, 100}},
      {"100,1,2,0,5,24,24,3,2,0,65,0,81,0,101", kBrushStart},
      {"100,1,2,0,5,24,24,2,0,64,1,80,1,100,1", {100, 1, 2, 0, 5, 24, 24, 2, 0, 64, 1, 80, 1, 100, 1}},
  };
  for (const Case &c : cases) {
    // Without this reset a word left by the row before could pass for a correct fallback.
    AppInitToolDefaults();
    // The number in the key is the tool's slot, 9 for the paintbrush, and not its tool id.
    Ini(std::string("Tool9=") + c.list + "\n");
    RibbonLoadToolSettings(TOOL_PAINTBRUSH);
    EXPECT_EQ(Words(OPT_SLOT_PAINTBRUSH), c.words) << c.list;
  }
}

// Each row checks one word, so a list with several bad words appears once for each of them:
// "100,256,65,9" must give the bucket 64, 0 and 2 in words 1 to 3. Some rows hold values that must
// survive, such as the dodge tool's -100 and the line's -9. Size alone does not decide: an
// airbrush list ending in 3,3 falls back to 0 and 2, while one ending in 4,1 keeps its 4.
TEST_F(ToolIniTest, OtherPaintingListsTakeTheirStartValueOutOfRange) {
  struct Case {
    short tool, slot;
    const char *key, *list;
    short word, expect;
  } cases[] = {
      {TOOL_AIRBRUSH, OPT_SLOT_AIRBRUSH, "Tool7", "100,1,50,120", 3, 0},
      {TOOL_AIRBRUSH, OPT_SLOT_AIRBRUSH, "Tool7", "100,1,0", 2, 50},
      {TOOL_AIRBRUSH, OPT_SLOT_AIRBRUSH, "Tool7", "100,1,50,0,0,2,0,5,24,24,3,3", 10, 0},
      {TOOL_AIRBRUSH, OPT_SLOT_AIRBRUSH, "Tool7", "100,1,50,0,0,2,0,5,24,24,3,3", 11, 2},
      {TOOL_AIRBRUSH, OPT_SLOT_AIRBRUSH, "Tool7", "100,1,50,0,0,2,0,5,24,24,4,1", 10, 4},
      {TOOL_SPRAY, OPT_SLOT_SPRAY, "Tool8", "100,1,50,100,101", 4, 0},
      {TOOL_ERASER, OPT_SLOT_ERASER, "Tool10", "100,1,2,0,0,4", 5, 0},
      {TOOL_GRADIENT, OPT_SLOT_GRADIENT, "Tool11", "5,0,0,0,50,100,100", 0, 0},
      {TOOL_GRADIENT, OPT_SLOT_GRADIENT, "Tool11", "4,0,0,0,50,100,100", 6, 5},
      {TOOL_BUCKET, OPT_SLOT_BUCKET, "Tool12", "100,256,65,9", 1, 64},
      {TOOL_BUCKET, OPT_SLOT_BUCKET, "Tool12", "100,256,65,9", 2, 0},
      {TOOL_BUCKET, OPT_SLOT_BUCKET, "Tool12", "100,256,65,9", 3, 2},
      {TOOL_LINE, OPT_SLOT_LINE, "Tool14", "80,3,40,2,0,0,5,16,16,3,1", 7, 16},
      {TOOL_LINE, OPT_SLOT_LINE, "Tool14", "80,0,40,2,0,0,5,16,16,-9,700", 9, -9},
      {TOOL_LINE, OPT_SLOT_LINE, "Tool14", "80,0,40,2,0,0,5,16,16,-9,700", 1, 0},
      {TOOL_CLONE, OPT_SLOT_CLONE, "Tool15", "100,1,50,3,0,0,2,3", 3, 2},
      {TOOL_CLONE, OPT_SLOT_CLONE, "Tool15", "100,1,50,3,0,0,2,3", 6, 0},
      {TOOL_CLONE, OPT_SLOT_CLONE, "Tool15", "100,1,50,3,0,0,2,3", 7, 0},
      {TOOL_DODGE_BURN, OPT_SLOT_DODGE, "Tool16", "-100,101,-101", 0, -100},
      {TOOL_DODGE_BURN, OPT_SLOT_DODGE, "Tool16", "-100,101,-101", 1, 0},
      {TOOL_BLUR, OPT_SLOT_BLUR, "Tool17", "6", 0, 3},
      {TOOL_SHARPEN, OPT_SLOT_SHARPEN, "Tool18", "0,1,3", 2, 2},
      {TOOL_DARKEN, OPT_SLOT_DARKEN, "Tool20", "0", 0, 20},
      {TOOL_SMUDGE, OPT_SLOT_SMUDGE, "Tool13", "100,1,3", 2, 2},
  };
  for (const Case &c : cases) {
    AppInitToolDefaults();
    Ini(std::string(c.key) + "=" + c.list + "\n");
    RibbonLoadToolSettings(c.tool);
    EXPECT_EQ(ToolOptions[c.slot]->w[c.word], c.expect) << c.key << "=" << c.list << " word " << c.word;
  }
}

TEST_F(ToolIniTest, ExtraKeysOfThePaintingTools) {
  // The empty Tool7 list does not stop the other keys from being read. The third number of
  // WacomFloatPos goes to ToolWacomWindow, and positions may be negative.
  Ini("Tool7=\nOptionsFloatPos=30,-40\nWacomFloatPos=1,2,1\nToolIcon=1\n");
  RibbonLoadToolSettings(TOOL_AIRBRUSH);
  EXPECT_EQ(ToolOptionsFloatPos.x, 30);
  EXPECT_EQ(ToolOptionsFloatPos.y, -40);
  EXPECT_EQ(ToolWacomFloatPos.y, 2);
  EXPECT_EQ(ToolWacomWindow, 1);
  EXPECT_EQ(ToolPreciseCursor, 1);
  // This file lacks the WacomFloatPos and ToolIcon keys, so the load must set their values to 0
  // and not keep those of the previous load.
  Ini("Tool9=50\n");
  RibbonLoadToolSettings(TOOL_PAINTBRUSH);
  EXPECT_EQ(ToolWacomFloatPos.x, 0);
  EXPECT_EQ(ToolPreciseCursor, 0);
}

TEST_F(ToolIniTest, SelectionToolsAndSelectionWideKeys) {
  // The list and the record differ in order: the file has the two resolutions before width and
  // height. In the first row 96,96 are therefore the resolutions, and the sizes -5 and 40000 are
  // clamped to 0 and 32000. Bad resolutions, such as 0 and 9000 in the second row, become those of
  // the screen.
  struct Case {
    const char *ui;
    SelShapeOptionsRec rect;
    short mode, centre, antiAlias;
  } cases[] = {
      {"Tool0=1,0,96,96,-5,40000\n", {1, 0, 0, 32000, 96, 96}, 0, 0, 0},
      {"Tool0=1,2,0,9000,10,20\nSelectMode=3\nDrawFromCenter=1\nAntiAliasSelect=5\n",
       {1, 0, 10, 20, (float)DocScreenResX, (float)DocScreenResY}, 3, 1, 1},
      {"SelectMode=4\nDrawFromCenter=2\nAntiAliasSelect=0\n",
       {0, 0, 0, 0, (float)DocScreenResX, (float)DocScreenResY}, 0, 0, 0},
  };
  for (const Case &c : cases) {
    // No reset is needed between rows, since absent keys load as defaults: the third row has no
    // Tool0, and the width of 10 from the second row must become 0.
    Ini(c.ui);
    RibbonLoadToolSettings(-1);
    EXPECT_EQ(RibbonRectOptions.constrain, c.rect.constrain) << c.ui;
    EXPECT_EQ(RibbonRectOptions.fixed, c.rect.fixed) << c.ui;
    EXPECT_EQ(RibbonRectOptions.width, c.rect.width) << c.ui;
    EXPECT_EQ(RibbonRectOptions.height, c.rect.height) << c.ui;
    EXPECT_EQ(RibbonRectOptions.xRes, c.rect.xRes) << c.ui;
    EXPECT_EQ(RibbonRectOptions.yRes, c.rect.yRes) << c.ui;
    EXPECT_EQ(SelInput.ribbonMode, c.mode) << c.ui;
    EXPECT_EQ(RibbonDrawFromCenter, c.centre) << c.ui;
    EXPECT_EQ(RibbonAntiAlias, c.antiAlias) << c.ui;
  }
}

TEST_F(ToolIniTest, SmallListsOfTheOtherTools) {
  // Good and bad words are mixed in each longer list to show that they are judged one by one.
  // Unlike the rectangle's sizes, the crop frame's -1 and 32001 both become 0 and are not clamped.
  // The wand's lists sit under lettered keys, one for each array.
  Ini("Tool1=2,11\nTool5=3,0\nTool6=1\nTool22=1,9999,0,-1,32001,500,20\nTool23=3,4\nTool24=4,5,1,1\n"
      "Tool3A=-7,2,256,20,0\nTool3D=1,101\n");
  RibbonLoadToolSettings(-1);
  EXPECT_EQ(RibbonLassoOptions.snap, 1);
  EXPECT_EQ(RibbonLassoOptions.distance, 4);
  EXPECT_EQ(RibbonMoveOptions.marqueeOnly, 1);
  EXPECT_EQ(RibbonMoveOptions.preserve, 0);
  EXPECT_TRUE(HandToolAlignAll);
  EXPECT_EQ(RibbonCropOptions.resample, 1);
  EXPECT_EQ(RibbonCropOptions.resampleRes, 300);
  EXPECT_EQ(RibbonCropOptions.unitRes, (float)DocScreenResX);
  EXPECT_EQ(RibbonCropOptions.frameW, 0);
  EXPECT_EQ(RibbonCropOptions.frameH, 0);
  EXPECT_EQ(RibbonCropOptions.resampleW, 500);
  EXPECT_EQ(RibbonEyedropOptions.target, 0);
  EXPECT_EQ(RibbonEyedropOptions.sampleSize, 4);
  EXPECT_EQ(ZoomToolOptions.mode, 0);
  EXPECT_EQ(ZoomToolOptions.increment, 1);
  EXPECT_TRUE(ZoomToolOptions.alignAll);
  EXPECT_EQ(std::vector<short>(RibbonWandOptions.a, RibbonWandOptions.a + 5),
            (std::vector<short>{-7, 0, 20, 20, 0}));
  // There is no Tool3B key, so this array shows its start values.
  EXPECT_EQ(RibbonWandOptions.b[0], 0);
  EXPECT_EQ(RibbonWandOptions.b[1], 20);
  EXPECT_EQ(RibbonWandOptions.d[0], 1);
  EXPECT_EQ(RibbonWandOptions.d[1], 10);
}

// Thirteen numbers come first and the typeface is the rest of the line, commas included, cut to 31
// characters. A shadow offset is measured against the size: 12 and -12 pass at size 12, but 5 and
// -5 become 0 at size 4. The second row's size 0 first becomes 8, which is why its offsets of 5
// and -5 stay. A colour above 0xFFFFFF is brought down to it.
TEST_F(ToolIniTest, TextListRangesAndTypeface) {
  struct Case {
    const char *list;
    short bold, align, entry, size, shadowX, shadowY;
    DWORD color;
    const char *face;
  } cases[] = {
      {"1,0,0,0,0,1,1002,1005,12,-12,12,255,16777215,Times, New, Roman", 1, 1002, 1005, 12, -12, 12, 255,
       "Times, New, Roman"},
      {"2,0,0,0,0,1,999,1006,0,5,-5,4294967295,0,ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 0, 1000, 1004, 8, 5, -5,
       0xFFFFFF, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"},
      {"0,0,0,0,0,1,1000,1003,4,5,-5", 0, 1000, 1003, 4, 0, 0, 0, ""},
      {"0,0,0,0,0,1,1000,1003,40000", 0, 1000, 1003, 8, 0, 0, 0, ""},
  };
  for (const Case &c : cases) {
    Ini(std::string("Tool21=") + c.list + "\n");
    RibbonLoadToolSettings(TOOL_TEXT);
    const TextOptionsRec &t = RibbonTextOptions;
    EXPECT_EQ(t.bold, c.bold) << c.list;
    EXPECT_EQ(t.align, c.align) << c.list;
    EXPECT_EQ(t.entry, c.entry) << c.list;
    EXPECT_EQ(t.size, c.size) << c.list;
    EXPECT_EQ(t.shadowX, c.shadowX) << c.list;
    EXPECT_EQ(t.shadowY, c.shadowY) << c.list;
    EXPECT_EQ(t.color, c.color) << c.list;
    EXPECT_STREQ(t.face, c.face) << c.list;
  }
}

TEST_F(ToolIniTest, SavingWritesTheListsAndTheirKeys) {
  Ini("");
  ToolOptions[OPT_SLOT_PAINTBRUSH]->brush.opacity = 60;
  ToolOptions[OPT_SLOT_PAINTBRUSH]->brush.shape = (short)(SHAPE_LOCKED | 5);
  ToolPreciseCursor = 1;
  ASSERT_EQ(RibbonSaveToolSettings(TOOL_PAINTBRUSH), 1);
  // The locked shape is written as a signed short, 0x8005 giving -32763, the form the load test
  // reads.
  EXPECT_EQ(Key("Tool9"), "60,1,2,0,-32763,24,24,0,1,3,60,1,80,1,100");
  EXPECT_EQ(Key("WacomFloatPos"), "0,0,0");
  EXPECT_EQ(Key("ToolIcon"), "1");
  // Wipes the records in memory so that the shape checked below can only come from the file.
  AppInitToolDefaults();
  RibbonLoadToolSettings(TOOL_PAINTBRUSH);
  EXPECT_EQ(ToolOptions[OPT_SLOT_PAINTBRUSH]->brush.shape, (short)(SHAPE_LOCKED | 5));

  RibbonEyedropOptions = EyedropOptionsRec{2, 3};
  // The colour picker choice lives in the preferences, yet it is written along with the
  // eyedropper's list.
  PrefsBlock.colorPicker = 2;
  RibbonSaveToolSettings(TOOL_EYEDROPPER);
  EXPECT_EQ(Key("Tool23"), "2,3");
  EXPECT_EQ(Key("ColorPicker"), "2");

  SelSetRibbonMode(2);
  RibbonAntiAlias = 1;
  RibbonSaveToolSettings(TOOL_LASSO);
  EXPECT_EQ(Key("SelectMode"), "2");
  EXPECT_EQ(Key("AntiAliasSelect"), "1");
  // Saving the lasso writes the selection mode and anti-aliasing but leaves this key out.
  EXPECT_EQ(Key("DrawFromCenter"), "<none>");

  RibbonTextOptions.size = 12;
  lstrcpy(RibbonTextOptions.face, "Arial, Bold");
  RibbonSaveToolSettings(TOOL_TEXT);
  // Clearing the record first proves that the typeface, comma and all, made the trip through the
  // file.
  RibbonTextOptions = TextOptionsRec{};
  RibbonLoadToolSettings(TOOL_TEXT);
  EXPECT_EQ(RibbonTextOptions.size, 12);
  EXPECT_STREQ(RibbonTextOptions.face, "Arial, Bold");
}

TEST_F(ToolIniTest, ReadOnlyIniShowsTheMessageAndWritesNothing) {
  Ini("Tool9=50\n");
  std::string path = progDir_ + "/LUMIVEX.INI";
  // Takes away the owner's write permission so that the save fails. It is given back below before
  // the file is compared.
  chmod(path.c_str(), 0400);
  ToolOptions[OPT_SLOT_PAINTBRUSH]->brush.opacity = 77;
  EXPECT_EQ(RibbonSaveToolSettings(TOOL_PAINTBRUSH), 0);
  chmod(path.c_str(), 0600);
  // The opacity of 77 stays in memory only, and the old list is still whole.
  EXPECT_EQ(Bytes(path), "[UI]\nTool9=50\n");
  EXPECT_NE(LastBoxText().find("[F002]"), std::string::npos);
}

} // namespace
