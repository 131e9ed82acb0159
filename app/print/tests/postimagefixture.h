/* What the PostScript image and page tests share: one-page jobs on the
 * PostScript printer (PSCRIPT.DRV, 75 dpi), their job files read back as
 * the hexadecimal lines they hold, and Ghostscript renders of them:
 * ppmraw for contone and eight-colour pages, tiffsep with UseFastColor
 * for ink plates (each plate read back by ImageMagick), pbmraw for
 * one-bit pages. */
#pragma once

#include "jobfixture.h"
#include "psgs.h"

#include "inisettings.h"
#include "post.h"

#include <cstdlib>
#include <memory>

/* The PostScript printer (colour or mono) selected in WIN.INI at 75 dpi
 * and detected as the program does, every setting "by the printer". */
inline void SelectPostScriptPrinter(bool colour) {
  ASSERT_EQ(PrintInit(), 1);
  std::string device = colour ? "PostScript Printer" : "PostScript Mono Printer";
  WriteProfileString("windows", "device", (device + ",PSCRIPT,FILE:").c_str());
  WriteProfileString("devices", device.c_str(), "PSCRIPT,FILE:");
  WriteProfileString((device + ",FILE:").c_str(), "Resolution", "75");
  IniReadDefaultPrinter();
  ASSERT_EQ(PrintDetectPrinter(), 1);
  PrintSettings = PrintSettingsRec{};
  PrintDefaultScreens();
  PrintSettings.screens.shape = PRINT_SHAPE_NONE;
  PrintSettings.highlight = 255;
}

class PostTest : public JobTest {
protected:
  static constexpr int kDpi = 75;

  void SetUp() override {
    JobTest::SetUp();
    /* The fragments' copy went with the last test's heap. */
    if (PostLoadFragments() != 1)
      GTEST_SKIP() << "the fragments resource LVTSTR is not in this build";
    PrintJob.abort = FALSE;
    PrintJob.calibrate = FALSE;
    PrintJob.plate = PRINT_PLATE_K;
    PrintJob.sendTotal = PrintJob.sendCount = 0;
    PrintFacts.curveCount = 1;
    PrintLayout.cmykFourPages = 0;
  }
  void TearDown() override {
    CloseRows();
    if (PrintSettings.curves)
      GlobalFree(PrintSettings.curves);
    PrintSettings.curves = 0;
    JobTest::TearDown();
  }

  /* The printable area's corner on the rendered page. */
  static POINT Offset() {
    HDC dc = ps::PsDc(kDpi);
    POINT off{};
    Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &off);
    DeleteDC(dc);
    return off;
  }

  /* Runs send in a one-page job on the PostScript printer; the job's
   * file when it was published, else empty. */
  static std::string Job(const std::function<short(HDC)> &send, short *result) {
    prt::Fresh();
    HDC dc = ps::PsDc(kDpi);
    EXPECT_NE(dc, 0);
    EXPECT_EQ(Escape(dc, STARTDOC, 8, "PostTest", nullptr), 1);
    *result = send(dc);
    if (!*result) {
      EXPECT_GT(Escape(dc, NEWFRAME, 0, nullptr, nullptr), 0);
      EXPECT_GT(Escape(dc, ENDDOC, 0, nullptr, nullptr), 0);
    }
    DeleteDC(dc);
    return ps::TheJob();
  }

  /* The lengths of the job's lines of hexadecimal digits (a pass-through
   * of image data is one such line and its "\r\n"). */
  static std::vector<size_t> HexLines(const std::string &file) {
    std::vector<size_t> lines;
    std::string text = ps::ReadAll(file);
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos)
        end = text.size();
      std::string line = text.substr(at, end - at);
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      if (!line.empty() && line.find_first_not_of("0123456789ABCDEF") == std::string::npos)
        lines.push_back(line.size());
      at = end + 1;
    }
    return lines;
  }

  /* A Ghostscript render at the printer's resolution that must end
   * without error, with the Level 1 trap too when asked: both renders
   * must then agree. */
  static ps::Render Render(const std::string &file, bool trap = true) {
    ps::GsRun run = ps::Gs(file, kDpi);
    EXPECT_TRUE(run.Clean()) << run.log;
    if (run.pages.size() != 1) {
      ADD_FAILURE() << "pages rendered: " << run.pages.size();
      return ps::Render();
    }
    if (trap) {
      ps::GsRun trapped = ps::Gs(file, kDpi, "letter", true);
      EXPECT_TRUE(trapped.Clean()) << "under the Level 1 trap: " << trapped.log;
      EXPECT_TRUE(trapped.pages.size() == 1 && trapped.pages[0].rgb == run.pages[0].rgb)
          << "the Level 1 trap changes the page";
    }
    return run.pages[0];
  }

  /* A one-bit render (pbmraw) read back by netpbm: 1 is black. */
  static prt::Page RenderBits(const std::string &file) {
    std::string dir = prt::Home(), out = dir + "/gs-bits.pbm";
    std::string cmd = "gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pbmraw -r" + std::to_string(kDpi) +
                      " -sPAPERSIZE=letter -dFIXEDMEDIA -sOutputFile='" + out + "' '" + file + "' >'" + dir +
                      "/gsbits.log' 2>&1";
    int st = system(cmd.c_str());
    std::string log = ps::ReadAll(dir + "/gsbits.log");
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0 && log.find("Error") == std::string::npos) << log;
    return prt::ReadPage(out);
  }

  /* The four plates of a tiffsep render, cyan to black: 255 - ink. */
  struct Plates {
    int w = 0, h = 0;
    std::vector<BYTE> plate[4];
    BYTE At(int k, int x, int y) const { return plate[k][(size_t)y * w + x]; }
  };
  static Plates Separations(const std::string &file) {
    Plates p;
    if (!HaveTool("gs") || !HaveTool("convert")) {
      ADD_FAILURE() << "Ghostscript and ImageMagick are needed: scripts/deps.sh installs them";
      return p;
    }
    std::string dir = prt::Home(), out = dir + "/sep.tif";
    std::string cmd = "gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=tiffsep -dUseFastColor -r" +
                      std::to_string(kDpi) + " -sPAPERSIZE=letter -dFIXEDMEDIA -sOutputFile='" + out +
                      "' '" + file + "' >'" + dir + "/gssep.log' 2>&1";
    int st = system(cmd.c_str());
    std::string log = ps::ReadAll(dir + "/gssep.log");
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0 && log.find("Error") == std::string::npos) << log;
    const char *names[4] = {"Cyan", "Magenta", "Yellow", "Black"};
    for (int k = 0; k < 4; k++) {
      std::string sep = dir + "/sep(" + names[k] + ").tif";
      std::istringstream size(RunTool("identify -format '%w %h' '" + sep + "' 2>/dev/null"));
      size >> p.w >> p.h;
      std::string bytes = RunTool("convert '" + sep + "' -depth 8 gray:- 2>/dev/null");
      p.plate[k].assign(bytes.begin(), bytes.end());
      EXPECT_EQ(p.plate[k].size(), (size_t)p.w * p.h) << names[k];
      unlink(sep.c_str());
    }
    unlink(out.c_str());
    return p;
  }

  /* A read cursor on a buffer, closed when the test's cursors go. */
  ROWCURSOR *Rows(short buffer) {
    cursors_.emplace_back(new ROWCURSOR{});
    ROWCURSOR *c = cursors_.back().get();
    EXPECT_EQ(BufOpenRows(buffer, 0, 0, -1, c), 1);
    return c;
  }
  void CloseRows() {
    for (auto &c : cursors_)
      BufCloseRows(c.get());
    cursors_.clear();
  }

  /* The plate curves of the settings: count curves, curve k given. */
  static void Curves(short count, const std::function<BYTE(int k, int v)> &curve) {
    if (PrintSettings.curves)
      GlobalFree(PrintSettings.curves);
    PrintSettings.curves = GlobalAlloc(GMEM_MOVEABLE, 256UL * count);
    LPBYTE c = (LPBYTE)GlobalLock(PrintSettings.curves);
    for (int k = 0; k < count; k++)
      for (int v = 0; v < 256; v++)
        c[256 * k + v] = curve(k, v);
    GlobalUnlock(PrintSettings.curves);
    PrintFacts.curveCount = count;
  }

  /* Bytes of a seed, the same for the same seed. */
  static DWORD Random(unsigned seed, int x, int y) {
    return (DWORD)(std::hash<long long>{}(((long long)y << 20 | x) * 2654435761u + seed) >> 5);
  }

private:
  std::vector<std::unique_ptr<ROWCURSOR>> cursors_;
};
