/* The PostScript printer and CUPS: an "LP:dest" job goes to lp (a
 * recording stand-in first on PATH) as -d dest -t TITLE FILE with the
 * job's bytes, and a new desktop's WIN.INI offers one PostScript printer
 * per destination a stand-in lpstat names, plain names only. */
#include "psgs.h"

#include "internal/desktop.h"

#include <cstdlib>

namespace {

/* A stand-in program first on PATH, written as a shell script. */
struct FakeTool {
  std::string dir = prt::Home() + "/fakebin";
  std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
  FakeTool(const std::string &name, const std::string &script) {
    mkdir(dir.c_str(), 0700);
    std::string path = dir + "/" + name;
    FILE *f = fopen(path.c_str(), "w");
    fprintf(f, "#!/bin/sh\n%s\n", script.c_str());
    fclose(f);
    chmod(path.c_str(), 0700);
    setenv("PATH", (dir + ":" + oldPath).c_str(), 1);
  }
  ~FakeTool() { setenv("PATH", oldPath.c_str(), 1); }
};

TEST(PsCups, AnLpJobReachesLpWithItsBytes) {
  prt::Fresh();
  std::string dir = prt::Home() + "/fakebin";
  unlink((dir + "/lp.args").c_str());
  /* It keeps its arguments and a copy of the last one, the file, which
   * the spooler removes once lp has it. */
  FakeTool lp("lp", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + dir +
                        "/lp.args'\nfor a in \"$@\"; do last=\"$a\"; done\ncp \"$last\" '" + dir +
                        "/lp.file'\necho 'request id is laser2-7 (1 file(s))'");
  HDC dc = ps::PsDc(300, DMPAPER_LETTER, 1, "PostScript Printer", "LP:laser2");
  ASSERT_NE(dc, 0);
  ASSERT_EQ(Escape(dc, STARTDOC, 13, "Lumivex - CAT", nullptr), 1);
  EXPECT_GT(ps::Pass(dc, "% the image\n"), 0);
  EXPECT_EQ(Escape(dc, NEWFRAME, 0, nullptr, nullptr), 1);
  EXPECT_EQ(Escape(dc, ENDDOC, 0, nullptr, nullptr), 1);
  DeleteDC(dc);
  std::vector<std::string> args;
  std::ifstream in(dir + "/lp.args");
  for (std::string l; std::getline(in, l);)
    args.push_back(l);
  ASSERT_EQ(args.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + 4),
            (std::vector<std::string>{"-d", "laser2", "-t", "Lumivex - CAT"}));
  EXPECT_EQ(args[4], prt::Printed() + "/JOB0001.PS");
  std::string bytes = ps::ReadAll(dir + "/lp.file");
  EXPECT_EQ(bytes.rfind("%!PS-Adobe-3.0\n", 0), 0u);
  EXPECT_NE(bytes.find("% the image\n"), std::string::npos);
  EXPECT_TRUE(prt::Files(prt::Printed()).empty()) << "lp has the job now";
  ps::GsRun run = ps::Gs(dir + "/lp.file", 75);
  EXPECT_TRUE(run.Clean()) << run.log;
}

TEST(PsCups, ANewDesktopOffersEachCupsDestination) {
  const struct {
    const char *lpstat; /* the stand-in's output and status */
    int status;
    std::vector<std::string> printers;
  } cases[] = {
      {"laser2\\nphoto_1\\r\\nbad name\\n-o\\nx=y\\n[s]\\nColor Raster Printer\\nlaser2\\n", 0,
       {"laser2", "photo_1"}},
      {"laser2\\n", 1, {}},
  };
  std::string win = lv::WindowsDirLinux() + "/WIN.INI";
  for (const auto &c : cases) {
    SCOPED_TRACE(c.lpstat);
    FakeTool lpstat("lpstat", std::string("[ \"$1\" = -e ] || exit 3\nprintf '") + c.lpstat +
                                  "'\nexit " + std::to_string(c.status));
    unlink(win.c_str());
    ASSERT_TRUE(lv::DesktopEnsureIniFiles());
    std::string text = ps::ReadAll(win);
    std::string devices = text.substr(text.find("[devices]"));
    devices = devices.substr(0, devices.find("\r\n\r\n"));
    std::string ports = text.substr(text.find("[PrinterPorts]"));
    std::string want = "[devices]\r\nPostScript Printer=PSCRIPT,FILE:\r\n"
                       "PostScript Mono Printer=PSCRIPT,FILE:\r\n"
                       "Mono Raster Printer=LVMONO,FILE:\r\nColor Raster Printer=LVCOLOR,FILE:";
    std::string wantPorts = "[PrinterPorts]\r\nPostScript Printer=PSCRIPT,FILE:,15,45\r\n"
                            "PostScript Mono Printer=PSCRIPT,FILE:,15,45\r\n"
                            "Mono Raster Printer=LVMONO,FILE:,15,45\r\n"
                            "Color Raster Printer=LVCOLOR,FILE:,15,45\r\n";
    for (const std::string &p : c.printers) {
      want += "\r\n" + p + "=PSCRIPT,LP:" + p;
      wantPorts += p + "=PSCRIPT,LP:" + p + ",15,45\r\n";
    }
    EXPECT_EQ(devices, want);
    EXPECT_EQ(ports, wantPorts);
  }
  unlink(win.c_str());
  std::string nobin = prt::Home() + "/nobin";
  mkdir(nobin.c_str(), 0700);
  std::string old = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", nobin.c_str(), 1);
  EXPECT_TRUE(lv::DesktopEnsureIniFiles()) << "no lpstat: our printers only";
  setenv("PATH", old.c_str(), 1);
}

} // namespace
