/* The level dialogs at full size: on a 4,000 x 3,000 RGB image in a real
 * view of a 1,024 x 768 screen, Gray Balance from its command to the
 * dialog shown and idle (context, histogram, tables, the Sample views and
 * the graph), and one Test computation of Brightness & Contrast into the
 * template's Test view. Each is the best of three; prints `name: value`
 * lines in seconds with the targets (0.5 and 0.05). */
#include "benchrun.h"
#include "lvviews.h"
#include "storebench.h"

#include "appmodule.h"
#include "bufstore.h"
#include "doc.h"
#include "msgbox.h"
#include "tune.h"
#include "view.h"
#include "viewwnd.h"

#include "internal/screen.h"

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

constexpr int kW = 4000, kH = 3000;
constexpr UINT kAnswer = WM_USER + 1;

/* What the answering window does once the dialog runs, and the times. */
struct BenchState {
  bench::Clock::time_point start;
  double shown, test;
  BOOL runTest;
} Bench;

/* Reached once the dialog's modal loop pumps: the dialog is shown. */
LRESULT CALLBACK AnswerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kAnswer)
    return DefWindowProc(window, message, wParam, lParam);
  HWND dialog = TuneDlg.dialog;
  if (!dialog)
    return 0;
  Bench.shown = bench::Since(Bench.start);
  if (Bench.runTest) {
    SetDlgItemText(dialog, 71, "30");
    SetDlgItemText(dialog, 72, "25");
    const auto t = bench::Clock::now();
    SendMessage(dialog, WM_COMMAND, 101, 0);
    if (TuneDlg.test[0])
      Bench.test = bench::Since(t);
  }
  EndDialog(dialog, 0);
  return 0;
}

short Plasma(void) {
  short id = BufCreate(24, kW, kH, 1, 4, 0);
  ROWCURSOR c;
  if (id <= 0 || BufOpenRows(id, 0, BUF_WRITEONLY, -1, &c) != 1)
    return -1;
  unsigned seed = 5;
  for (int y = 0; y < kH; y++) {
    LPBYTE row = BufNextRow(&c);
    for (int x = 0; x < 3 * kW; x++) {
      seed = seed * 1103515245u + 12345u;
      row[x] = (BYTE)((x / 3 * 255 / kW + y * 255 / kH) / 2 + (seed >> 27));
    }
  }
  BufCloseRows(&c);
  return id;
}

double Best(BOOL test, WORD command, HWND answer) {
  double best = -1;
  for (int i = 0; i < 3; i++) {
    Bench.shown = Bench.test = -1;
    Bench.runTest = test;
    PostMessage(answer, kAnswer, 0, 0);
    Bench.start = bench::Clock::now();
    TuneRunCommand(command);
    const double t = test ? Bench.test : Bench.shown;
    if (t < 0)
      return -1;
    best = best < 0 || t < best ? t : best;
  }
  return best;
}

int Fail(const char *what) {
  fprintf(stderr, "tonelevel_bench: %s\n", what);
  return 1;
}

} // namespace

int main(int, char **) {
  setenv("LUMIVEX_DISPLAY", "headless", 1);
  Ini("ImgMemSize", "262144");
  Ini("EnableVM", "1");
  Ini("LimitVMSize", "0");
  if (!lv::ScreenSetFormat(1024, 768, 24))
    return Fail("no 24-bit screen");
  std::string error;
  if (!LvvStart(TestAppInstance(), "", &error))
    return Fail(error.c_str());
  const short image = Plasma();
  if (image <= 0)
    return Fail("no image");
  DocCurrent = DocCreate(image, 72.0f, 72.0f, 0, DOC_RGB);
  HWND view = ViewCreateForDoc("bench");
  if (!view || view == VIEW_QUEUED)
    return Fail("no view");
  ViewActivate(view, 0);
  ViewWnd.active = view;
  WNDCLASS wc{};
  wc.lpfnWndProc = AnswerProc;
  wc.lpszClassName = "TonelevelBenchAnswer";
  RegisterClass(&wc);
  HWND answer = CreateWindow("TonelevelBenchAnswer", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
  const double gray = Best(FALSE, TUNE_CMD_GRAYBAL, answer);
  const double test = Best(TRUE, TUNE_CMD_BRIGHTNESS, answer);
  if (gray < 0 || test < 0)
    return Fail("a dialog did not run");
  printf("graybal_to_dialog_s: %.3f\n", gray);
  printf("graybal_to_dialog_target_s: 0.5\n");
  printf("bc_test_computation_s: %.4f\n", test);
  printf("bc_test_computation_target_s: 0.05\n");
  DestroyWindow(answer);
  LvvStop();
  return 0;
}
