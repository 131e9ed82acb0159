/* Saving through the plug-in host and the plug-ins of the build: files
 * opened on the window road, changed and saved again, the written files
 * read back by ImageMagick, libtiff's tiffinfo and Pillow. */
#include "openfixture.h"

#include "bufstore.h"
#include "doc.h"
#include "files.h"
#include "fsave.h"
#include "viewactive.h"

#include "lvshell/drop.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <vector>

extern char **environ;

namespace {

/* A tool's exit status and standard output. */
struct ToolRun {
  int status;
  std::string out;
};

ToolRun Tool(std::vector<std::string> argv) {
  std::string outPath = lv::HomeDir() + "/tool.out";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char *> args;
  for (std::string &a : argv)
    args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid;
  int status = -1;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
    waitpid(pid, &status, 0);
    status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  std::ifstream in(outPath);
  std::stringstream ss;
  ss << in.rdbuf();
  return ToolRun{status, ss.str()};
}

const char kConvert[] = "/usr/bin/convert", kIdentify[] = "/usr/bin/identify";

class SaveHostTest : public OpenViewTest {
protected:
  void SetUp() override {
    OpenViewTest::SetUp();
    files_ = home_ + "/files";
    std::filesystem::create_directories(files_);
    WritePrivateProfileString("Library", "FIOPATH", Dos(LV_BUILD_PLUGINS).c_str(),
                              Dos(WinDir() + "/KORVA.INI").c_str());
    ASSERT_EQ(FioHostInit(AppInstance, IniPaths.privateIni, "LUMIVEX", "Lumivex"), 1);
    FileTitleCounter = 0;
    FileOpenBusy = FileOpenListActive = FileOpenCancelled = FALSE;
    SaveNoLossyWarning = FALSE;
  }
  std::string Path(const std::string &name) const { return files_ + "/" + name; }
  /* A colour picture of w x h written by ImageMagick in the format of
   * name's extension (gray with "-colorspace Gray" in options). */
  void Make(const std::string &name, int w, int h, std::vector<std::string> options = {}) {
    std::vector<std::string> argv{kConvert, "-size", std::to_string(w) + "x" + std::to_string(h),
                                  "gradient:red-blue"};
    argv.insert(argv.end(), options.begin(), options.end());
    /* The BMP plug-in reads the Windows 3 header. */
    argv.push_back((name.ends_with(".bmp") ? "BMP3:" : "") + Path(name));
    ASSERT_EQ(Tool(argv).status, 0) << "ImageMagick's convert is needed: " << name;
  }
  /* The file opened in a view, which is active. */
  HWND Open(const std::string &name) {
    short r = FileOpenByName(main_, OPEN_ROAD_WINDOW, Dos(Path(name)).c_str());
    EXPECT_GT(r, 0) << LastBoxText();
    return r > 0 ? (HWND)r : 0;
  }
  static std::string Title(HWND w) {
    char t[260] = "";
    GetWindowText(w, t, sizeof t);
    std::string s = t;
    return s.substr(0, s.find(" ("));
  }
  std::string Identify(const std::string &name, const std::string &format) {
    return Tool({kIdentify, "-format", format, Path(name)}).out;
  }
  std::string files_;
};

/* A plain Save of a file opened from a BMP writes it again through the
 * BMP plug-in: ImageMagick reads the same pixels. */
TEST_F(SaveHostTest, PlainSaveWritesTheFileAgain) {
  Make("a.bmp", 60, 40, {"-type", "TrueColor"});
  ASSERT_EQ(Tool({kConvert, Path("a.bmp"), Path("before.ppm")}).status, 0);
  HWND view = Open("a.bmp");
  ASSERT_TRUE(view);
  EXPECT_EQ(FileSaveCommand(main_, 0, 0), 1) << LastBoxText();
  ASSERT_EQ(Tool({kConvert, Path("a.bmp"), Path("after.ppm")}).status, 0);
  EXPECT_EQ(Bytes(Path("after.ppm")), Bytes(Path("before.ppm")));
}

/* Files dropped on the MDI client open one after another, each in its
 * view, the last one active. */
TEST_F(SaveHostTest, DroppedFilesOpenInOrder) {
  Make("a.bmp", 30, 20);
  Make("b.bmp", 20, 30);
  FileEnableDropFiles(AppMdiClient);
  RECT r;
  GetWindowRect(AppMdiClient, &r);
  EXPECT_TRUE(lv::ShellDropFiles(POINT{r.left + 100, r.top + 100}, {Path("a.bmp"), Path("b.bmp")}));
  lvt::RunUntilIdle();
  ASSERT_EQ(ViewCount(), 2) << LastBoxText();
  EXPECT_EQ(Title(ViewActiveWindow()), "b.bmp");
  HWND views[4];
  ASSERT_EQ(ViewListChildren(AppMdiClient, views, 4), 2);
  EXPECT_EQ(Title(views[0]) + " " + Title(views[1]), "b.bmp a.bmp") << "the list runs from the top";
}

} // namespace
