/* The spooler: job names and numbers, what a dropped job leaves (nothing),
 * directory ports, and the hand-off to lp with a recording lp put first
 * on PATH (these machines have none). */
#include "printtest.h"

#include "internal/dospath.h"

#include <cstdlib>

namespace {

/* A one-page job on LVCOLOR at 75 dpi (small pages), ended as told. */
enum class End { EndDoc, AbortDoc, DeleteDc };
// Each step runs only while the last result was above 0, so the return value is the first failing
// code or else the result of the last escape. With End::DeleteDc neither ending escape is sent. A
// failed CreateDC gives -100, which no test takes for SP_ERROR.
int Job(const char *port, End end, int pages = 1, const char *title = "Job") {
  DEVMODE dm{};
  dm.dmFields = DM_PRINTQUALITY;
  dm.dmPrintQuality = 75;
  HDC pr = CreateDC("LVCOLOR", "Color Raster Printer", port, &dm);
  if (!pr)
    return -100;
  int r = Escape(pr, STARTDOC, (int)strlen(title), title, nullptr);
  for (int p = 0; r > 0 && p < pages; ++p) {
    // The square moves right by 10 for each page: page 1 has it at x 0 to 9, page 2 at 10 to 19. A
    // page that kept the previous page's drawing can then be told apart.
    PatBlt(pr, 10 * p, 0, 10, 10, BLACKNESS);
    r = Escape(pr, NEWFRAME, 0, nullptr, nullptr);
  }
  if (r > 0 && end == End::EndDoc)
    r = Escape(pr, ENDDOC, 0, nullptr, nullptr);
  if (r > 0 && end == End::AbortDoc)
    r = Escape(pr, ABORTDOC, 0, nullptr, nullptr);
  // For End::DeleteDc this call meets a job that is still open, which is the case under test.
  DeleteDC(pr);
  return r;
}

void Touch(const std::string &path) {
  if (FILE *f = fopen(path.c_str(), "w"))
    fclose(f);
}

TEST(Spooler, JobsNumberOneAboveTheHighestAndPagesCountFromOne) {
  prt::Fresh();
  EXPECT_EQ(Job("FILE:", End::EndDoc, 2), 1);
  // The highest number present is now 41, so the next job must be 42 and not fill the gap at 2.
  Touch(prt::Printed() + "/JOB0041-P03.PBM");
  Touch(prt::Printed() + "/JOB9-P01.PNG");     /* not a job name: three digits short */
  Touch(prt::Printed() + "/NOTES.TXT");
  // Job returns what ENDDOC gave, not the job number, so job 42 also yields 1.
  EXPECT_EQ(Job("FILE:", End::EndDoc), 1);
  EXPECT_EQ(prt::Files(prt::Printed()),
            (std::vector<std::string>{"JOB0001-P01.PNG", "JOB0001-P02.PNG", "JOB0041-P03.PBM",
                                      "JOB0042-P01.PNG", "JOB9-P01.PNG", "NOTES.TXT"}));
  prt::Page pg = prt::ReadPage(prt::Printed() + "/JOB0001-P02.PNG");
  EXPECT_EQ(pg.w, 637);
  // Both samples are shifted by 18 from page coordinates. Page x 12 lies in page 2's own square,
  // and x 2 lies where only page 1 drew.
  EXPECT_EQ(pg.At(18 + 12, 18 + 5), 0u) << "page 2 holds its own drawing";
  EXPECT_EQ(pg.At(18 + 2, 18 + 5), 0xFFFFFFu);
}

TEST(Spooler, ADroppedJobLeavesNothing) {
  struct Case {
    End end;
    // Two pages with DeleteDc check that pages already finished go too; zero pages check a job
    // that was started and never got one.
    int pages;
  } cases[] = {{End::AbortDoc, 1}, {End::DeleteDc, 2}, {End::DeleteDc, 0}};
  for (const Case &c : cases) {
    prt::Fresh();
    Job("FILE:", c.end, c.pages);
    EXPECT_TRUE(prt::Files(prt::Printed()).empty()) << (int)c.end << " " << c.pages;
  }
  /* An escape after ABORTDOC finds no job. */
  HDC pr = CreateDC("LVCOLOR", "Color Raster Printer", "FILE:", nullptr);
  EXPECT_GT(Escape(pr, STARTDOC, 1, "x", nullptr), 0);
  // The refused STARTDOC must leave the first job open, since the AbortDoc that follows still has
  // to succeed.
  EXPECT_EQ(Escape(pr, STARTDOC, 1, "x", nullptr), SP_ERROR) << "one job at a time";
  EXPECT_GT(AbortDoc(pr), 0);
  EXPECT_EQ(Escape(pr, NEWFRAME, 0, nullptr, nullptr), SP_ERROR);
  EXPECT_EQ(EndDoc(pr), SP_ERROR);
  DeleteDC(pr);
  EXPECT_TRUE(prt::Files(prt::Printed()).empty());
}

TEST(Spooler, ADirectoryPortPrintsThere) {
  prt::Fresh();
  std::string dir = prt::Home() + "/out";
  mkdir(dir.c_str(), 0700);
  // A job file left here by an earlier run would raise the number above 0001 and spoil the exact
  // list below.
  for (const std::string &f : prt::Files(dir))
    unlink((dir + "/" + f).c_str());
  std::string port = lv::LinuxToDos(dir) + "\\";
  EXPECT_EQ(Job(port.c_str(), End::EndDoc), 1);
  EXPECT_EQ(prt::Files(dir), (std::vector<std::string>{"JOB0001-P01.PNG"}));
  EXPECT_TRUE(prt::Files(prt::Printed()).empty());
  std::string missing = lv::LinuxToDos(prt::Home()) + "\\NOSUCH\\";
  EXPECT_EQ(Job(missing.c_str(), End::EndDoc), SP_ERROR);
}

/* A recording lp first on PATH: it writes its arguments, one a line, to
 * lp.args and exits with the status in lp.status (printing lp.message). */
struct FakeLp {
  std::string dir = prt::Home() + "/fakebin";
  // Member initializers run before the constructor's body, so the old PATH is saved before setenv
  // changes it.
  std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
  FakeLp(int status, const std::string &message) {
    mkdir(dir.c_str(), 0700);
    std::string script = dir + "/lp";
    FILE *f = fopen(script.c_str(), "w");
    // Status and message are written into the script itself. Both the message and the directory
    // stand in single quotes there, so neither may contain one. The message goes to stderr.
    fprintf(f, "#!/bin/sh\nfor a in \"$@\"; do printf '%%s\\n' \"$a\"; done > '%s/lp.args'\n"
               "printf '%%s\\n' '%s' >&2\nexit %d\n",
            dir.c_str(), message.c_str(), status);
    fclose(f);
    chmod(script.c_str(), 0700);
    // With the old record gone, an empty Args() means that this lp was not run with arguments.
    unlink((dir + "/lp.args").c_str());
    setenv("PATH", (dir + ":" + oldPath).c_str(), 1);
  }
  ~FakeLp() { setenv("PATH", oldPath.c_str(), 1); }
  // A missing lp.args leaves the stream unopened and the result empty, with no error.
  std::vector<std::string> Args() {
    std::vector<std::string> v;
    std::ifstream in(dir + "/lp.args");
    for (std::string l; std::getline(in, l);)
      v.push_back(l);
    return v;
  }
};

/* The texts of the active window and its children, as one string. */
std::string ShownTexts() {
  std::string all;
  HWND w = GetActiveWindow();
  char buf[1024];
  GetWindowText(w, buf, sizeof buf);
  all = buf;
  // The lambda captures nothing, as a callback must, so the string travels through LPARAM. Each
  // child adds its text after a bar.
  EnumChildWindows(
      w,
      [](HWND c, LPARAM lp) -> BOOL {
        char b[1024];
        GetWindowText(c, b, sizeof b);
        *reinterpret_cast<std::string *>(lp) += std::string("|") + b;
        return TRUE;
      },
      (LPARAM)&all);
  return all;
}

TEST(Spooler, LpPortsHandTheFinishedPagesToLp) {
  struct Case {
    const char *port;
    std::vector<std::string> lead; /* lp's arguments before the files */
  } cases[] = {{"LP:", {"-t", "Lumivex - CAT.TIF"}},
               {"LP:laser2", {"-d", "laser2", "-t", "Lumivex - CAT.TIF"}}};
  for (const Case &c : cases) {
    prt::Fresh();
    // Even the successful lp writes to stderr, so text there must not count as failure when the
    // status is 0.
    FakeLp lp(0, "request id is laser2-7 (2 file(s))");
    EXPECT_EQ(Job(c.port, End::EndDoc, 2, "Lumivex - CAT.TIF"), 1);
    std::vector<std::string> want = c.lead;
    want.push_back(prt::Printed() + "/JOB0001-P01.PNG");
    want.push_back(prt::Printed() + "/JOB0001-P02.PNG");
    EXPECT_EQ(lp.Args(), want) << c.port;
    EXPECT_TRUE(prt::Files(prt::Printed()).empty()) << "lp has the pages now";
  }
}

TEST(Spooler, AFailedHandOffSaysLpsMessageAndKeepsTheJob) {
  struct Case {
    const char *port;
    const char *shown;
    // False where the name must be refused before lp starts: "-oraw" begins like an option, not
    // like a printer.
    bool lpRuns;
  } cases[] = {{"LP:nosuch", "lp: The printer or class does not exist.", true},
               {"LP:-oraw", "is not a printer name", false}};
  for (const Case &c : cases) {
    prt::Fresh();
    FakeLp lp(1, "lp: The printer or class does not exist.");
    std::string shown;
    int r = 0;
    // The step copies the texts before it presses Return, while the message is still the active
    // window.
    prt::WithSteps({[&] {
                      shown = ShownTexts();
                      prt::Press(VK_RETURN);
                    }},
                   [&] { r = Job(c.port, End::EndDoc, 1, "Title"); });
    EXPECT_EQ(r, SP_ERROR) << "the failure is not reported as success";
    EXPECT_NE(shown.find("Print Manager"), std::string::npos) << shown;
    EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
    EXPECT_EQ(!lp.Args().empty(), c.lpRuns) << c.port;
    // The page must survive in both cases, whether lp failed or was not started.
    EXPECT_EQ(prt::Files(prt::Printed()), (std::vector<std::string>{"JOB0001-P01.PNG"}));
  }
}

TEST(Spooler, NoLpAtAllIsAFailedHandOff) {
  prt::Fresh();
  std::string old = getenv("PATH") ? getenv("PATH") : "";
  std::string empty = prt::Home() + "/nobin";
  mkdir(empty.c_str(), 0700);
  // PATH holds this one directory alone, so an lp installed on the machine is not found either.
  setenv("PATH", empty.c_str(), 1);
  std::string shown;
  int r = 0;
  prt::WithSteps({[&] {
                    shown = ShownTexts();
                    prt::Press(VK_RETURN);
                  }},
                 [&] { r = Job("LP:", End::EndDoc); });
  setenv("PATH", old.c_str(), 1);
  EXPECT_EQ(r, SP_ERROR);
  // The words after "lp: " are the system's text for ENOENT.
  EXPECT_NE(shown.find("lp: No such file or directory"), std::string::npos) << shown;
  EXPECT_EQ(prt::Files(prt::Printed()).size(), 1u);
}

} // namespace
