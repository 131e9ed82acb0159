/* lvviews: the image views in a frame of their own, for tests and for
 * looking at them.
 *
 *   lvviews [--ini FILE] FILES...
 *   lvviews --tour DIR
 *
 * The first opens each file (any format a plug-in reads) as a document
 * in a view titled by its name and runs until the frame is closed; the
 * Yes of the save question saves a changed image back to its file. The
 * second plays a fixed tour on a 640 x 480 screen and saves its PNG files
 * in DIR. Exit status 0 on success, 1 with the failure on stderr, 2 for a
 * command line it does not take. */
#include "lvviews.h"
#include "lvvtour.h"

#include "appstate.h"
#include "mainloop.h"

#include "internal/dospath.h"
#include "internal/screen.h"

#include <cctype>
#include <cstdio>
#include <sstream>

namespace {

constexpr int kTourWidth = 640, kTourHeight = 480, kTourBits = 24;

struct Options {
  std::string ini, tour;
  std::vector<std::string> files;
};

int Usage() {
  fputs("usage: lvviews [--ini FILE] FILES...\n"
        "       lvviews --tour DIR\n",
        stderr);
  return 2;
}

int Fail(const std::string &message) {
  fprintf(stderr, "lvviews: %s\n", message.c_str());
  return 1;
}

/* The launcher hands absolute paths over in their DOS form. */
std::string LinuxPath(const std::string &word) {
  bool dos = word.size() > 2 && isalpha((unsigned char)word[0]) && word[1] == ':' && word[2] == '\\';
  return dos ? lv::DosToLinux(word.c_str()) : word;
}

/* false for a command line lvviews does not take. */
bool ParseOptions(LPCSTR cmdLine, Options *o) {
  std::istringstream in(cmdLine ? cmdLine : "");
  std::vector<std::string> words;
  for (std::string w; in >> w;)
    words.push_back(w);
  for (size_t i = 0; i < words.size(); i++) {
    const std::string &a = words[i];
    if (a.rfind("--", 0) != 0)
      o->files.push_back(LinuxPath(a));
    else if (i + 1 >= words.size())
      return false;
    else if (a == "--ini")
      o->ini = LinuxPath(words[++i]);
    else if (a == "--tour")
      o->tour = LinuxPath(words[++i]);
    else
      return false;
  }
  if (!o->tour.empty())
    return words.size() == 2;
  return !o->files.empty();
}

} // namespace

int PASCAL WinMain(HINSTANCE instance, HINSTANCE, LPSTR cmdLine, int) {
  Options o;
  if (!ParseOptions(cmdLine, &o))
    return Usage();
  if (!o.tour.empty() && !lv::ScreenSetFormat(kTourWidth, kTourHeight, kTourBits))
    return Fail("the screen cannot be 640 x 480");
  std::string error;
  if (!LvvStart(instance, o.ini, &error)) {
    LvvStop();
    return Fail(error);
  }
  int status = 0;
  if (!o.tour.empty()) {
    status = LvvTour(o.tour);
  } else {
    for (const std::string &f : o.files)
      if (!LvvOpenFile(f, &error)) {
        status = Fail(error);
        break;
      }
    if (status == 0)
      status = AppRunMainLoop();
  }
  LvvStop();
  return status;
}
