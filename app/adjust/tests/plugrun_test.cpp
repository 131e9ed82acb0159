/* Running plug-in entries: the records' field offsets, loading (a module
 * deleted after start-up, a missing entry point), the result table and
 * other codes, F1's About box through the module and its refusal while a
 * module runs, the filter items' states by their mode masks, and the
 * call-backs TESTABORT, UPDATEPROGRESS and DISPLAYPIXELS with the
 * module's pixel maps. */
#include "plugfixture.h"

#include "appstate.h"
#include "bufstore.h"
#include "doc.h"
#include "menustate.h"
#include "view.h"
#include "viewwnd.h"
#include "progress.h"
#include "pshost.h"

#include <cstddef>

// The tests call these three directly by name, so the call-backs are checked without a module in
// between.
extern "C" uint8_t TESTABORT(void);
extern "C" void UPDATEPROGRESS(int32_t done, int32_t total);
extern "C" int16_t DISPLAYPIXELS(const PSPIXELMAP *, const PSRECT32 *, int32_t, int32_t, int32_t);

namespace {

/* Each field at its published offset plus 4 for every pointer before it
 * (pointers are 8 bytes here, 4 there). */
TEST(PluginRecords, FieldsLieAtThePublishedOffsetsWithWidePointers) {
  struct Case {
    const char *field;
    // The expected offset is published + 4 * pointersBefore. For filter.outRowBytes that is 86 + 4
    // * 4 = 102. For a size row, pointersBefore counts every pointer in the record: 439 + 12 * 4 =
    // 487. The sums leave no room for alignment padding (progressProc comes out at 12, not 16), so
    // the records must stay packed.
    size_t at, published, pointersBefore;
  } cases[] = {
      {"filter.progressProc", offsetof(PluginFilterRecord, progressProc), 8, 1},
      {"filter.parameters", offsetof(PluginFilterRecord, parameters), 12, 2},
      {"filter.planes", offsetof(PluginFilterRecord, planes), 20, 2},
      {"filter.maxSpace", offsetof(PluginFilterRecord, maxSpace), 42, 2},
      {"filter.inData", offsetof(PluginFilterRecord, inData), 74, 2},
      {"filter.outRowBytes", offsetof(PluginFilterRecord, outRowBytes), 86, 4},
      {"filter.maskData", offsetof(PluginFilterRecord, maskData), 101, 4},
      {"filter.backColor", offsetof(PluginFilterRecord, backColor), 109, 5},
      {"filter.hostSig", offsetof(PluginFilterRecord, hostSig), 117, 5},
      {"filter.imageMode", offsetof(PluginFilterRecord, imageMode), 125, 6},
      {"filter.imageVRes", offsetof(PluginFilterRecord, imageVRes), 131, 6},
      {"filter.platformData", offsetof(PluginFilterRecord, platformData), 183, 6},
      {"filter.displayPixels", offsetof(PluginFilterRecord, displayPixels), 199, 10},
      {"filter.reserved", offsetof(PluginFilterRecord, reserved), 207, 12},
      {"filter size", sizeof(PluginFilterRecord), 439, 12},
      {"acquire.maxData", offsetof(PluginAcquireRecord, maxData), 12, 2},
      {"acquire.redLUT", offsetof(PluginAcquireRecord, redLUT), 34, 2},
      {"acquire.data", offsetof(PluginAcquireRecord, data), 802, 2},
      {"acquire.theRect", offsetof(PluginAcquireRecord, theRect), 806, 3},
      {"acquire.colBytes", offsetof(PluginAcquireRecord, colBytes), 818, 3},
      {"acquire.filename", offsetof(PluginAcquireRecord, filename), 828, 3},
      {"acquire.dirty", offsetof(PluginAcquireRecord, dirty), 1086, 3},
      {"acquire.hostModes", offsetof(PluginAcquireRecord, hostModes), 1095, 4},
      {"acquire.planeMap", offsetof(PluginAcquireRecord, planeMap), 1099, 4},
      {"acquire.diskSpace", offsetof(PluginAcquireRecord, diskSpace), 1137, 5},
      {"acquire.platformData", offsetof(PluginAcquireRecord, platformData), 1185, 6},
      {"acquire.acquireAgain", offsetof(PluginAcquireRecord, acquireAgain), 1203, 10},
      {"acquire.displayPixels", offsetof(PluginAcquireRecord, displayPixels), 1205, 10},
      {"acquire size", sizeof(PluginAcquireRecord), 1441, 12},
      {"export.theRect", offsetof(PluginExportRecord, theRect), 802, 2},
      {"export.data", offsetof(PluginExportRecord, data), 814, 2},
      {"export.filename", offsetof(PluginExportRecord, filename), 822, 3},
      {"export.selectBBox", offsetof(PluginExportRecord, selectBBox), 1081, 3},
      {"export.thePlane", offsetof(PluginExportRecord, thePlane), 1101, 5},
      {"export.platformData", offsetof(PluginExportRecord, platformData), 1143, 5},
      {"export.handleProcs", offsetof(PluginExportRecord, handleProcs), 1163, 10},
      {"export size", sizeof(PluginExportRecord), 1399, 11},
      {"map.baseAddr", offsetof(PSPIXELMAP, baseAddr), 36, 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.at, c.published + 4 * c.pointersBefore) << c.field;
}

TEST(PluginRecords, ModesAndDocTypesMapBothWays) {
  struct Case {
    short type, mode;
  } cases[] = {{4, 0}, {2, 1}, {3, 2}, {1, 3}, {11, 4}};
  for (const Case &c : cases) {
    EXPECT_EQ(PluginModeFromDocType(c.type), c.mode);
    EXPECT_EQ(PluginDocTypeFromMode(c.mode), c.type);
  }
  // Type 5 shares mode 2 with type 3, but mode 2 leads back to type 3 alone, so this pair cannot
  // stand in the two-way table above.
  EXPECT_EQ(PluginModeFromDocType(5), 2);
  for (short bad : {-1, 0, 6, 12})
    EXPECT_EQ(PluginModeFromDocType(bad), -1) << bad;
  // These are the values just outside the valid modes 0 to 4.
  for (short bad : {-1, 5})
    EXPECT_EQ(PluginDocTypeFromMode(bad), -1) << bad;
}

class PluginRunTest : public PluginScanTest {
protected:
  // The order matters: the deferred start scans the plug-in directory, so each module has to be in
  // place before StartWithDir or it gets no table entry and no menu item.
  void SetUp() override {
    PluginScanTest::SetUp();
    CopyModule("LVTFILT.8BF");
    /* slot 9 is named by the resources but not exported */
    MakeNe(dir_ + "/NOENTRY.8BF", {"menu:int:9:No Entry", "info:int:9:8:Other Tests"});
    // The library is LVTFILT's, which exports ENTRYPOINT1 to ENTRYPOINT8. It therefore loads, and
    // only the look-up of slot 9 fails.
    std::filesystem::copy_file(LV_TESTMODULES "/LVTFILT.8BF.so", dir_ + "/NOENTRY.8BF.so");
    // No .so is copied for this one, so it is found by the scan but fails when it is loaded.
    MakeNe(dir_ + "/NOSO.8BF", {"menu:int:1:No Stand-in", "info:int:1:8:Other Tests"});
    /* the test acquire module: its slot 7 answers LVTACQ.INI's result */
    CopyModule("LVTACQ.8BA");
    StartWithDir();
    // Drops any box shown during start-up, because later checks read the last box or expect none
    // at all.
    Shown().clear();
    HostResult(0);
  }
  /* What the acquire module's "Host Result" answers from prepare. */
  void HostResult(short result) {
    // A file name without a path puts the INI file in the Windows directory. The value stays until
    // the next call, so a test sets it before each invocation that depends on it.
    WritePrivateProfileString("Result", "Value", std::to_string(result).c_str(), "LVTACQ.INI");
  }
  // Goes from menu text to command id to table entry, the way a menu choice would be resolved. An
  // unknown text is reported as a test failure by IdOf, which then returns 0.
  void Invoke(const std::string &text) { PluginInvoke(AppFrameWindow, PluginFindCommand(IdOf(text))); }
  std::string Log() { return Bytes(WinDir() + "/LVTFILT.LOG"); }
};

TEST_F(PluginRunTest, LoadFailuresAreShown) {
  Invoke("No Stand-in");
  EXPECT_EQ(LastBoxText(), "The DLL file is not loaded properly. [D008]");
  Invoke("No Entry");
  EXPECT_EQ(LastBoxText(), "Cannot find the function in the DLL file. [D007]");
  // Only the .8BF goes and its .so stays. The menu item is still there from the scan, so the run
  // itself has to notice the missing module.
  std::filesystem::remove(dir_ + "/LVTFILT.8BF");
  Shown().clear();
  Invoke("Invert Bands");
  EXPECT_EQ(LastBoxText(), "The DLL file is not loaded properly. [D008]") << "deleted after start-up";
  EXPECT_EQ(Log(), "") << "no host ran";
}

/* The invocation's result, the module's or the host's, through the table;
 * other negative codes as themselves; positive ones silent. */
TEST_F(PluginRunTest, ResultsAreMappedAndShown) {
  // One acquire module returns all of these codes, yet -30101 gives the filter text F091 and
  // -30200 the export text E070: the message follows the code, not the kind of module that ran.
  struct Case {
    short result;
    const char *text; /* nullptr: nothing shown */
  } cases[] = {
      {-30000, "Plug-in import module error. [I060]"},
      {-30101, "Unable to work on this image mode. [F091]"},
      {-30200, "Plug-in export module error. [E070]"},
      {-30201, "Unable to work on this image mode. [E071]"},
      {-108, "Insufficient memory. [M003]"},
      {-19, "Error reading file. [D005]"},
      {-52, "Invalid parameter. [I011]"},
      {1, nullptr},
      {0, nullptr},
  };
  for (const Case &c : cases) {
    Shown().clear();
    HostResult(c.result);
    Invoke("Host Result");
    if (c.text)
      EXPECT_EQ(LastBoxText(), c.text) << c.result;
    else
      EXPECT_TRUE(Shown().empty()) << c.result << LastBoxText();
  }
  // The mapping on its own, without a module. -128 and 5 have no entry in the table and come back
  // unchanged.
  struct Map {
    short in, out;
  } map[] = {{-30001, -84}, {-30002, -85}, {-30100, -86}, {-34, -2}, {-23, -8}, {-20, -4}, {-128, -128}, {5, 5}};
  for (const Map &m : map)
    EXPECT_EQ(PluginMapResult(m.in), m.out) << m.in;
}

TEST_F(PluginRunTest, AboutCallsTheModuleUnlessOneRuns) {
  // Set by hand to imitate a running module. The refused call also returns 1, so only the empty
  // log shows that the module was not called.
  ModuleBusy = TRUE;
  EXPECT_EQ(PluginShowAbout(IdOf("Invert Tiles")), 1);
  ModuleBusy = FALSE;
  EXPECT_EQ(Log(), "") << "refused while a module runs";
  EXPECT_EQ(PluginShowAbout(IdOf("Invert Tiles")), 1);
  // Selector 0 is the About call, and the window it is given is the frame. Comparing the whole log
  // also proves that the module was called exactly once.
  EXPECT_EQ(Log(), "slot 2 selector 0 result 0 window " + std::to_string(AppFrameWindow) + "\n");
  EXPECT_FALSE(ModuleBusy);
  // An id that belongs to no plug-in returns 0, unlike a plug-in whose module fails to load, which
  // returns 1.
  EXPECT_EQ(PluginShowAbout(0x7EFF), 0);
  EXPECT_EQ(PluginShowAbout(IdOf("No Stand-in")), 1) << "failures not reported";
  EXPECT_TRUE(Shown().empty()) << LastBoxText();
}

/* Filter items follow their modes: LVTFILT's take gray, RGB and CMYK,
 * NOENTRY's only RGB; indexed images take none. */
TEST_F(PluginRunTest, FilterItemsFollowTheirModeMasks) {
  // A window class can be registered only once under its name in a process, so the flag keeps a
  // repeated run of this test from trying again.
  static bool registered = false;
  if (!registered) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.cbWndExtra = 2;
    wc.lpszClassName = "PluginTestView";
    RegisterClass(&wc);
    registered = true;
  }
  // By the mapping tested above, types 1, 2, 11 and 3 are modes 3 (RGB), 1 (gray), 4 (CMYK) and 2
  // (indexed). The two flags say which item must be enabled.
  struct Case {
    short type;
    bool tests, rgbOnly;
  } cases[] = {{1, true, true}, {2, true, false}, {11, true, false}, {3, false, false}};
  WORD tests = IdOf("Invert Bands"), rgbOnly = IdOf("No Entry");
  HMENU bar = GetMenu(AppFrameWindow);
  for (const Case &c : cases) {
    short doc = DocCreateWithBuffer(DocTypeBits(c.type), 8, 8, 1, 4, BUF_CREATE_UNIFORM, 72.0f, 72.0f, 0, c.type);
    ASSERT_GT(doc, 0);
    HWND view = CreateWindow("PluginTestView", "view", WS_OVERLAPPED, 0, 0, 50, 50, 0, 0, 0, nullptr);
    ASSERT_GT(ViewAllocRecord(view), 0);
    LPVIEWRECORD v = ViewLock(view);
    v->doc = doc;
    v->channel = VIEW_CH_COMPOSITE;
    ViewUnlock(view);
    // The whole view state is saved, since the test makes its own window the active one. It is put
    // back before that window is destroyed, so the state is not left naming a dead window.
    ViewWndStateRec kept = ViewWnd;
    ViewWnd.active = view;
    ViewWnd.count = 1;
    MenuInitEffects(Effects());
    // A search by command also looks through the popups, so the menu bar is enough to find either
    // item.
    EXPECT_EQ(!(GetMenuState(bar, tests, MF_BYCOMMAND) & MF_GRAYED), c.tests) << c.type;
    EXPECT_EQ(!(GetMenuState(bar, rgbOnly, MF_BYCOMMAND) & MF_GRAYED), c.rgbOnly) << c.type;
    ViewWnd = kept;
    ViewFreeRecord(view);
    DestroyWindow(view);
    DocClose(doc);
  }
}

TEST_F(PluginRunTest, EscStopsTheRunUntilItEnds) {
  PluginAbortFlag = FALSE;
  EXPECT_EQ(TESTABORT(), 0);
  // The key is posted and not sent, so it waits in the queue until TESTABORT looks for it. The
  // second call finds no new Esc and must answer from the flag.
  PostMessage(AppFrameWindow, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(TESTABORT(), 1);
  EXPECT_EQ(TESTABORT(), 1) << "once asked, stays asked";
  HostResult(0);
  Invoke("Host Result");
  EXPECT_FALSE(PluginAbortFlag) << "cleared by the invocation";
  PostMessage(AppFrameWindow, WM_KEYDOWN, 'A', 0);
  EXPECT_EQ(TESTABORT(), 0);
}

TEST_F(PluginRunTest, ProgressIgnoresAnEmptyTotalAndClampsDone) {
  ProgressBegin("x", 0, TRUE);
  // With a total of 0 there is no ratio to work out, so the position has to stay where it was.
  UPDATEPROGRESS(5, 0);
  EXPECT_EQ(ProgressPosMirror, 0);
  UPDATEPROGRESS(500, 100);
  EXPECT_EQ(ProgressPosMirror, 100);
  ProgressEnd(TRUE);
}

/* The rectangle must lie in the map's bounds and the map be interleaved
 * with rows long enough; a negative coordinate draws nothing silently. */
TEST_F(PluginRunTest, DisplayPixelsReadsOnlyInsideTheMap) {
  static BYTE pixels[10 * 30];
  PSPIXELMAP rgb = {1, {0, 0, 10, 10}, PS_MODE_RGB, 30, 3, 1, pixels};
  PSPIXELMAP planar = rgb;
  planar.colBytes = 1;
  PSPIXELMAP shortRows = rgb;
  // One byte short of the 10 * 3 = 30 that a full row needs.
  shortRows.rowBytes = 29;
  PSPIXELMAP badMode = rgb;
  badMode.imageMode = 7;
  PSPIXELMAP noPixels = rgb;
  noPixels.baseAddr = nullptr;
  PSPIXELMAP narrow = rgb; /* rows of four pixels */
  // The bounds still claim ten columns. Columns 0 to 4 need 12 bytes and pass, while columns 6 to
  // 10 are just as wide but end at byte 30 and are refused: the right edge counts, not the width.
  narrow.rowBytes = 12;
  PSPIXELMAP offset = rgb;
  offset.bounds = {5, 5, 15, 15};
  HDC dc = CreateCompatibleDC(0);
  HBITMAP bm = CreateCompatibleBitmap(GetDC(0), 20, 20);
  HGDIOBJ old = SelectObject(dc, bm);
  // Rectangles are top, left, bottom, right. The result is 1 when drawn, 0 when silently skipped,
  // and negative when refused. Left -1 also lies outside the bounds but gives 0, so the negative
  // check has to come before the bounds check. {4, 6, 2, 8} has its bottom above its top and is
  // refused.
  struct Case {
    const PSPIXELMAP *map;
    PSRECT32 rect;
    short result;
  } cases[] = {
      {&rgb, {0, 0, 10, 10}, 1},      {&rgb, {2, 3, 4, 5}, 1},      {&rgb, {0, -1, 10, 10}, 0},
      {&noPixels, {0, 0, 1, 1}, 0},   {&rgb, {0, 0, 11, 10}, -30100}, {&rgb, {0, 0, 10, 11}, -30100},
      {&planar, {0, 0, 1, 1}, -30100}, {&shortRows, {0, 0, 1, 10}, -30100}, {&badMode, {0, 0, 1, 1}, -30101},
      {&offset, {0, 0, 1, 1}, -30100}, {&offset, {5, 5, 15, 15}, 1}, {&rgb, {4, 6, 2, 8}, -30100},
      {&narrow, {0, 0, 1, 4}, 1},     {&narrow, {0, 6, 1, 10}, -30100},
  };
  for (const Case &c : cases)
    EXPECT_EQ(DISPLAYPIXELS(c.map, &c.rect, 0, 0, dc), c.result)
        << c.rect.top << " " << c.rect.left << " " << c.rect.bottom << " " << c.rect.right;
  // The bitmap has to be selected out of the device context before it can be deleted.
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
}

} // namespace
