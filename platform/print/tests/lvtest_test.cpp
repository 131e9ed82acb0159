/* LVTEST: the journal of a job, the failures it injects, its band
 * call-back, and the abort procedure GDI asks after every band and page. */
#include "printtest.h"

namespace {

/* Runs a banded LVTEST job of one page; the escape that failed (or 1)
 * comes back. */
int BandedJob(const char *device, ABORTPROC abort = nullptr) {
  HDC pr = CreateDC("LVTEST", device, "FILE:", nullptr);
  // A value apart from the SP_ error codes, so that a DC that could not be made is not mistaken
  // for a failed escape.
  if (!pr)
    return -100;
  // The procedure is set before StartDoc so that it is in place for the first band.
  if (abort)
    SetAbortProc(pr, abort);
  DOCINFO di{sizeof(DOCINFO), "Banded", nullptr};
  int r = StartDoc(pr, &di);
  RECT band;
  // Each NEXTBAND closes the band before it and hands out the next. An empty rectangle says the
  // page is complete, and r is then still positive; an error leaves the loop with its code in r.
  // The mark is drawn at band.top, so every band gets one of its own.
  while (r > 0 && (r = Escape(pr, NEXTBAND, 0, nullptr, &band)) > 0 && !IsRectEmpty(&band))
    PatBlt(pr, 0, band.top, 10, 10, BLACKNESS);
  // A job is ended only if every escape succeeded. After a failure it is aborted instead, and r
  // keeps the first error for the caller.
  if (r > 0)
    r = EndDoc(pr);
  else
    AbortDoc(pr);
  DeleteDC(pr);
  return r;
}

TEST(LvTest, TheJournalHoldsEveryEscapeInTurn) {
  prt::Fresh();
  prt::LvTest("J", {{"Resolutions", "100"}, {"BandHeight", "400"}});
  EXPECT_EQ(BandedJob("J"), 1);
  HDC ic = CreateIC("LVTEST", "J", "FILE:", nullptr);
  short esc = NEXTBAND;
  // The journal gives the answer and then the escape asked about, so this becomes "QUERYESCSUPPORT
  // 1 3", 3 being NEXTBAND. The two unsupported escapes below are logged as well, with result 0;
  // DRAFTMODE appears by its number, 7.
  Escape(ic, QUERYESCSUPPORT, sizeof esc, (LPCSTR)&esc, nullptr);
  POINT pt;
  Escape(ic, GETPRINTINGOFFSET, 0, nullptr, &pt);
  Escape(ic, PASSTHROUGH, 0, nullptr, nullptr);
  Escape(ic, DRAFTMODE, 0, nullptr, nullptr);
  DeleteDC(ic);
  /* 100 dpi: 800 x 1050 printable, bands of 400 rows. */
  EXPECT_EQ(prt::Journal(), (std::vector<std::string>{
                                "CreateDC J,FILE:", "STARTDOC 1 Banded", "NEXTBAND 1 0 0 800 400",
                                "PatBlt 0 0 10 10 66", "NEXTBAND 1 0 400 800 800",
                                "PatBlt 0 400 10 10 66", "NEXTBAND 1 0 800 800 1050",
                                "PatBlt 0 800 10 10 66", "NEXTBAND 1 0 0 0 0", "ENDDOC 1", "DeleteDC", "CreateIC J,FILE:",
                                "QUERYESCSUPPORT 1 3", "GETPRINTINGOFFSET 1 25 25", "PASSTHROUGH 0",
                                "ESCAPE 7 0",
                                "DeleteDC"}));
  prt::Page pg = prt::ReadPage(prt::Printed() + "/JOB0001-P01.PBM");
  ASSERT_EQ(pg.w, 850);
  // The page file includes the margin, a quarter inch or 25 pixels at 100 dpi. Adding 5 lands in
  // the middle of each 10 x 10 mark and shows that every band was placed at its own rows.
  for (int top : {0, 400, 800})
    EXPECT_EQ(pg.At(25 + 5, 25 + top + 5), 1u) << "band at " << top;
}

TEST(LvTest, InjectedFailuresEndTheJobAndLeaveNothing) {
  struct Case {
    // FailBand n makes the nth NEXTBAND fail with FailCode, or with -1 if no code is given. At 150
    // dpi the page has 1575 rows and bands of 1024 cover it in two, so FailBand 3 strikes at the
    // call that would have finished the page.
    std::initializer_list<std::pair<const char *, const char *>> keys;
    int result;
    const char *failed; /* the journal's line of the failed escape */
  } cases[] = {
      {{{"FailStartDoc", "-1"}}, SP_ERROR, "STARTDOC -1 Banded"},
      {{{"FailBand", "2"}, {"FailCode", "-4"}}, SP_OUTOFDISK, "NEXTBAND -4"},
      {{{"FailBand", "1"}, {"FailCode", "-5"}}, SP_OUTOFMEMORY, "NEXTBAND -5"},
      {{{"FailBand", "3"}}, SP_ERROR, "NEXTBAND -1"},
  };
  for (const Case &c : cases) {
    prt::Fresh();
    // An initializer list cannot grow, so the keys are copied to a vector for the two shared ones.
    // That is also why the section is cleared and written by hand here.
    std::vector<std::pair<const char *, const char *>> keys(c.keys);
    keys.push_back({"BandHeight", "1024"});
    keys.push_back({"Resolutions", "150"});
    WriteProfileString("LvTest F", nullptr, nullptr);
    for (auto &k : keys)
      WriteProfileString("LvTest F", k.first, k.second);
    EXPECT_EQ(BandedJob("F"), c.result) << c.failed;
    std::vector<std::string> j = prt::Journal();
    EXPECT_NE(std::find(j.begin(), j.end(), c.failed), j.end()) << c.failed;
    EXPECT_TRUE(prt::JournalOf("ENDDOC").empty());
    // Files lists hidden names as well, so a half-written page under such a name would be caught
    // too.
    EXPECT_TRUE(prt::Files(prt::Printed()).empty()) << c.failed;
  }
  /* NEWFRAME n of a job without bands. */
  prt::Fresh();
  prt::LvTest("G", {{"FailNewFrame", "2"}, {"FailCode", "-4"}, {"Resolutions", "75"}});
  HDC pr = CreateDC("LVTEST", "G", "FILE:", nullptr);
  EXPECT_GT(Escape(pr, STARTDOC, 1, "G", nullptr), 0);
  EXPECT_EQ(Escape(pr, NEWFRAME, 0, nullptr, nullptr), 1);
  EXPECT_EQ(Escape(pr, NEWFRAME, 0, nullptr, nullptr), SP_OUTOFDISK);
  EXPECT_EQ(Escape(pr, ENDDOC, 0, nullptr, nullptr), SP_ERROR) << "the job is gone";
  DeleteDC(pr);
  // The first NEWFRAME succeeded, but its page must go as well when the job fails on the second.
  EXPECT_TRUE(prt::Files(prt::Printed()).empty());
}

int gAborts = 0, gStopAt = 0;
BOOL CountingAbort(HDC, int code) {
  EXPECT_EQ(code, 0);
  // The count goes up before it is compared, so a gStopAt of 0 never matches and the job runs to
  // its end.
  return ++gAborts != gStopAt;
}

TEST(LvTest, TheAbortProcedureIsAskedAfterEveryBandAndPage) {
  prt::LvTest("A", {{"BandHeight", "256"}, {"Resolutions", "150"}});
  struct Case {
    // 1575 rows in bands of 256 make 7 bands, and the NEXTBAND that returns the empty rectangle
    // asks once more: 8 calls. Stopping at the 8th shows that a page already drawn in full is
    // still thrown away.
    int stopAt, result, asked;
  } cases[] = {{0, 1, 8}, {3, SP_APPABORT, 3}, {8, SP_APPABORT, 8}};
  for (const Case &c : cases) {
    // The journal and the printed files pile up from job to job, so both are emptied before the
    // counts of each case are taken.
    prt::Fresh();
    gAborts = 0;
    gStopAt = c.stopAt;
    EXPECT_EQ(BandedJob("A", CountingAbort), c.result) << c.stopAt;
    EXPECT_EQ(gAborts, c.asked) << "7 bands and the empty one";
    EXPECT_EQ(prt::Files(prt::Printed()).size(), c.result > 0 ? 1u : 0u);
    EXPECT_EQ(prt::JournalOf("CANCELLED").size(), c.result > 0 ? 0u : 1u);
  }
  /* And after NEWFRAME. */
  prt::LvTest("B", {{"Resolutions", "75"}});
  gAborts = 0;
  gStopAt = 1;
  HDC pr = CreateDC("LVTEST", "B", "FILE:", nullptr);
  SetAbortProc(pr, CountingAbort);
  EXPECT_GT(Escape(pr, STARTDOC, 1, "B", nullptr), 0);
  EXPECT_EQ(Escape(pr, NEWFRAME, 0, nullptr, nullptr), SP_APPABORT);
  EXPECT_EQ(gAborts, 1);
  DeleteDC(pr);
}

int gCalledAt = 0;
void Callback(HDC, int band) { gCalledAt = band; }

TEST(LvTest, TheBandCallBackRunsAtItsBand) {
  prt::Fresh();
  prt::LvTest("C", {{"BandHeight", "256"}, {"Resolutions", "150"}, {"CallbackBand", "4"}});
  // The driver is loaded here to reach its export, and it has to stay loaded until the job is
  // over, since the call-back set in it is what the job's band runs.
  HINSTANCE drv = LoadLibrary("LVTEST.DRV");
  auto set = reinterpret_cast<void (*)(void (*)(HDC, int))>(GetProcAddress(drv, "LVTESTCALLBACK"));
  ASSERT_TRUE(set);
  set(Callback);
  gCalledAt = 0;
  EXPECT_EQ(BandedJob("C"), 1);
  EXPECT_EQ(gCalledAt, 4);
  EXPECT_EQ(prt::JournalOf("CALLBACK"), (std::vector<std::string>{"CALLBACK 4"}));
  set(nullptr);
  // The call-back is cleared before the module is released, so that no later job calls it; the
  // test after this one relies on none being set.
  FreeLibrary(drv);
}

/* Without a call-back set, the band's call-back presses Cancel: the
 * active window gets IDCANCEL, which an abort procedure that pumps
 * messages sees before the next band. */
HWND gBox = 0;
bool gCancelled = false;
LRESULT CALLBACK BoxProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COMMAND && wp == IDCANCEL)
    gCancelled = true;
  return DefWindowProc(w, m, wp, lp);
}
// Pumps until the queue is empty or the cancel has arrived, then returns FALSE if it has, which
// makes GDI end the job with SP_APPABORT.
BOOL PumpingAbort(HDC, int) {
  MSG msg;
  while (!gCancelled && PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
    DispatchMessage(&msg);
  return !gCancelled;
}

TEST(LvTest, WithoutACallBackTheBandPressesCancel) {
  prt::Fresh();
  prt::LvTest("D", {{"BandHeight", "256"}, {"Resolutions", "150"}, {"CallbackBand", "2"}});
  WNDCLASS wc{};
  wc.lpfnWndProc = BoxProc;
  wc.hInstance = GetModuleHandle(nullptr);
  wc.lpszClassName = "PrintAbortBox";
  RegisterClass(&wc);
  gBox = CreateWindow("PrintAbortBox", "Printing", WS_POPUP | WS_VISIBLE, 0, 0, 100, 50, 0, 0,
                      wc.hInstance, nullptr);
  // The driver sends its cancel to the active window, so the box must be active before the job
  // starts.
  SetActiveWindow(gBox);
  gCancelled = false;
  EXPECT_EQ(BandedJob("D", PumpingAbort), SP_APPABORT);
  EXPECT_TRUE(gCancelled);
  EXPECT_TRUE(prt::JournalOf("ENDDOC").empty());
  EXPECT_TRUE(prt::Files(prt::Printed()).empty());
  DestroyWindow(gBox);
}

} // namespace

namespace {

TEST(LvTest, TheJournalHoldsEveryDrawingCallOnce) {
  prt::Fresh();
  prt::LvTest("W", {{"Resolutions", "75"}, {"BitsPixel", "24"}});
  HDC pr = CreateDC("LVTEST", "W", "FILE:", nullptr);
  ASSERT_GT(Escape(pr, STARTDOC, 1, "W", nullptr), 0);
  HBITMAP bm = CreateBitmap(16, 65, 1, 1, nullptr);
  HDC mem = CreateCompatibleDC(pr);
  SelectObject(mem, bm);
  BitBlt(pr, 5, 6, 16, 65, mem, 0, 0, SRCCOPY);
  PatBlt(mem, 0, 0, 4, 4, BLACKNESS); /* a memory DC's drawing is not the printer's */
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD pal[2];
  } bi{};
  bi.h = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 8, 24, 1, 1, 0, 0, 0, 0, 0, 0};
  // One-bit rows of 8 pixels need one byte but are padded to 4, hence 24 x 4 bytes.
  BYTE rows[24 * 4] = {};
  SetDIBitsToDevice(pr, 1, 2, 8, 24, 0, 0, 0, 24, rows, (BITMAPINFO *)&bi, DIB_RGB_COLORS);
  SetStretchBltMode(pr, COLORONCOLOR);
  StretchDIBits(pr, 0, 100, 16, 30, 0, 0, 8, 24, rows, (BITMAPINFO *)&bi, DIB_RGB_COLORS, SRCCOPY);
  TextOut(pr, 10, 200, "Page 1", 6);
  Ellipse(pr, 0, 0, 40, 30);
  MoveTo(pr, 0, 300);
  LineTo(pr, 500, 300);
  EXPECT_GT(Escape(pr, NEWFRAME, 0, nullptr, nullptr), 0);
  EXPECT_GT(Escape(pr, ENDDOC, 0, nullptr, nullptr), 0);
  DeleteDC(mem);
  DeleteObject(bm);
  DeleteDC(pr);
  std::vector<std::string> j = prt::Journal();
  // Cuts out the lines between the start of the job and the end of its page. The ASSERT_LT below
  // guards the range: without a STARTDOC line, from + 1 would run past the end.
  auto from = std::find(j.begin(), j.end(), "STARTDOC 1 W");
  auto to = std::find(j.begin(), j.end(), "NEWFRAME 1");
  ASSERT_LT(from, to);
  std::string rop = std::to_string((int)SRCCOPY);
  // Comparing the whole range, not searching it, catches a call logged twice, for instance a
  // StretchDIBits that also logged the blit it is carried out with. MoveTo leaves no line, and
  // neither does the PatBlt on the memory DC.
  EXPECT_EQ(std::vector<std::string>(from + 1, to),
            (std::vector<std::string>{"BitBlt 5 6 16 65 0 0 " + rop,
                                      "SetDIBitsToDevice 1 2 8 24 0 0 0 24",
                                      "StretchDIBits 0 100 16 30 0 0 8 24 " + rop,
                                      "TextOut 10 200 6 Page 1", "Ellipse 0 0 40 30",
                                      "LineTo 500 300"}));
}

} // namespace
