/* The print job's tests: a frame with an MDI client and the program's
 * window classes (the abort dialog's owner, views whose titles name the
 * documents), LVTEST printers described in WIN.INI, buffers with the
 * test's own pixels, and spooler jobs opened on a printer DC. Pages are
 * read back by netpbm (prt::ReadPage). */
#pragma once

#include "shellfixture.h"

#include "print.h"
#include "printjob.h"

#include "appinit.h"
#include "appstate.h"
#include "bufstore.h"
#include "doc.h"
#include "printsettings.h"
#include "printtest.h"
#include "slottable.h"
#include "strslots.h"
#include "view.h"
#include "viewwnd.h"

#include <lvtest/desktop.h>

#include <functional>
#include <random>

class JobTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_EQ(AppLoadStringSlots(), 1);
    AppReadSystemMetrics();
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc{};
      wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        return DefFrameProc(h, AppMdiClient, m, w, l);
      };
      wc.lpszClassName = "JobTestFrame";
      RegisterClass(&wc);
      AppTakeStockObjects();
      ASSERT_EQ(AppRegisterClasses(AppInstance), 1);
      registered = true;
    }
    ASSERT_EQ(VmInitTables(), 1);
    ASSERT_EQ(DocInitTable(), 1);
    ASSERT_EQ(ViewInitTable(), 1);
    frame_ = CreateWindow("JobTestFrame", "Lumivex", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 800,
                          600, 0, 0, 0, nullptr);
    ASSERT_NE(frame_, 0);
    CLIENTCREATESTRUCT ccs{0, 28736};
    AppMdiClient = CreateWindow("MDIClient", "", WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 640, 480, frame_,
                                (HMENU)1, 0, &ccs);
    AppFrameWindow = frame_;
    AppIsActive = TRUE;
    prt::Fresh();
    /* The small heap is new for every test: so are the title buffers. */
    PrintJob = PrintJobRec{};
    PrintPageTitle = nullptr;
    PrintLayout = PrintLayoutRec{};
    PrintLayout.copies = 1;
    PrintGeometry = PrintGeometryRec{};
  }
  void TearDown() override {
    for (short id : buffers_)
      BufFree(id);
    buffers_.clear();
    ViewWnd.closingAll = TRUE;
    HWND views[64];
    int n = ViewListChildren(AppMdiClient, views, 64);
    for (int i = 0; i < n; i++)
      if (IsWindow(views[i]))
        SendMessage(views[i], WM_CLOSE, 0, 0);
    ViewWnd.closingAll = FALSE;
    for (short id : DocIds())
      DocClose(id);
    DestroyWindow(frame_);
    AppFrameWindow = AppMdiClient = 0;
    ShellTest::TearDown();
  }

  /* A view of a new document of that type holding buffer, titled. */
  HWND View(short buffer, short type, const char *title) {
    short doc = DocCreate(buffer, 300.0f, 300.0f, 0, type);
    EXPECT_GT(doc, 0);
    std::erase(buffers_, buffer);
    DocCurrent = doc;
    HWND view = ViewCreateForDoc(title);
    lvt::RunUntilIdle();
    return view;
  }
  static std::vector<short> DocIds() {
    short ids[256];
    short n = DocListIds(ids);
    return std::vector<short>(ids, ids + (n > 0 ? n : 0));
  }

  /* A buffer of bits per pixel (1, 8, 24) whose pixel (x, y) is value
   * (0 or 1 for one bit; for 24 bits 0xRRGGBB). */
  short Buffer(short bits, int width, int height, const std::function<DWORD(int x, int y)> &value) {
    short id = BufCreate(bits, (short)width, (short)height, 1, bits == 1 ? 2 : 4, 0);
    EXPECT_GT(id, 0);
    if (id < 1)
      return id;
    buffers_.push_back(id);
    ROWCURSOR c;
    EXPECT_EQ(BufOpenRows(id, 0, BUF_WRITEONLY | (bits == 1 ? BUF_ROWS_WIDEN : 0), -1, &c), 1);
    for (int y = 0; y < height; y++) {
      LPBYTE row = BufSeekRow(&c, (short)y);
      for (int x = 0; x < width && row; x++) {
        DWORD v = value(x, y);
        if (bits == 24) {
          row[3 * x] = (BYTE)(v >> 16), row[3 * x + 1] = (BYTE)(v >> 8), row[3 * x + 2] = (BYTE)v;
        } else {
          row[x] = (BYTE)v;
        }
      }
    }
    BufCloseRows(&c);
    return id;
  }
  /* Random bits, the same for the same seed. */
  static std::function<DWORD(int, int)> Noise(unsigned seed) {
    return [seed](int x, int y) { return (DWORD)((std::hash<long long>{}(((long long)y << 20 | x) * 2654435761u + seed) >> 7) & 1); };
  }

  /* A printer DC on LVTEST device with a spooler job started. */
  HDC StartJob(const char *device) {
    HDC dc = CreateDC("LVTEST", device, "FILE:", nullptr);
    EXPECT_NE(dc, 0);
    if (!dc)
      return 0;
    DOCINFO di{sizeof(DOCINFO), "Job test", nullptr};
    EXPECT_GT(StartDoc(dc, &di), 0);
    return dc;
  }
  /* Runs draw once per band (the band, or null without banding), then
   * ends the page and the job: the page read back, or an empty page when
   * draw failed (the job then aborted by the writer). */
  prt::Page Page(HDC dc, bool banding, const std::function<short(const RECT *band)> &draw) {
    short r = 0;
    if (banding) {
      RECT band;
      while (!r && Escape(dc, NEXTBAND, 0, nullptr, &band) > 0 && !IsRectEmpty(&band))
        r = draw(&band);
    } else {
      r = draw(nullptr);
      if (!r)
        Escape(dc, NEWFRAME, 0, nullptr, nullptr);
    }
    result_ = r;
    if (!r)
      Escape(dc, ENDDOC, 0, nullptr, nullptr);
    DeleteDC(dc);
    std::vector<std::string> pages = PrintedPages();
    return pages.empty() ? prt::Page() : prt::ReadPage(prt::Printed() + "/" + pages.front());
  }
  static std::vector<std::string> PrintedPages() {
    std::vector<std::string> v;
    for (const std::string &f : prt::Files(prt::Printed()))
      if (f.compare(0, 3, "JOB") == 0)
        v.push_back(f);
    return v;
  }
  /* The part of rect inside band (all of it without a band); false when
   * they do not meet. */
  static bool InBand(const RECT &rect, const RECT *band, RECT *part) {
    if (!band) {
      *part = rect;
      return true;
    }
    return IntersectRect(part, &rect, band) != 0;
  }

  HWND frame_ = 0;
  short result_ = 0;
  std::vector<short> buffers_;
};
