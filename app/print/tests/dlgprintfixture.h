/* The Print dialog's tests: a view of a real image over the MDI client, a
 * printer selected and detected, and the dialog played step by step from
 * the frame's WM_ENTERIDLE (nested dialogs included). */
#pragma once

#include "viewfixture.h"

#include "dlgrun.h"

#include "printdlg.h"
#include "printdlgint.h"

#include "lvtest/desktop.h"

#include <regex>

using PrintStep = std::function<void(HWND dialog)>;

inline std::vector<PrintStep> &PrintSteps() {
  static std::vector<PrintStep> v;
  return v;
}
inline size_t &PrintNext() {
  static size_t n;
  return n;
}

inline void PlayPrintStep(HWND dialog) {
  if (PrintNext() < PrintSteps().size()) {
    PrintSteps()[PrintNext()++](dialog);
  } else {
    ADD_FAILURE() << "the dialog is still open after the last step";
    EndDialog(dialog, -5);
  }
  PostMessage(dialog, WM_NULL, 0, 0);
}

inline void Press(HWND dialog, int id) {
  SendMessage(dialog, WM_COMMAND, (WPARAM)id, MAKELONG(GetDlgItem(dialog, id), BN_CLICKED));
}
/* Types a text into an edit as the user would (EN_CHANGE follows). */
inline void Type(HWND dialog, int id, const char *text) { SetDlgItemText(dialog, id, text); }
inline std::string Text(HWND dialog, int id) {
  char t[300] = "";
  GetDlgItemText(dialog, id, t, sizeof t);
  return t;
}
inline float Number(HWND dialog, int id) { return std::stof(Text(dialog, id)); }
inline bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; }

class PrintDialogTest : public ViewFrameTest {
protected:
  void SetUp() override;
  void TearDown() override;

  /* WIN.INI's default printer becomes an LVTEST printer at that
   * resolution (one bit, DIBs and stretching), its kept device mode
   * dropped. */
  void UseTestPrinter(int dpi);

  /* A document of that type and size at a resolution, its pixels made by
   * pixel (x, y, bytes out). */
  short MakeImage(short type, short width, short height, float dpi,
                  const std::function<void(int x, int y, BYTE *out)> &pixel = nullptr);
  HWND OpenImage(short type, short width, short height, float dpi, const char *title = "name.tif (1:1)",
                 const std::function<void(int x, int y, BYTE *out)> &pixel = nullptr);

  /* Runs the dialog with these steps; its result. */
  int Run(std::vector<PrintStep> steps) {
    PrintSteps() = std::move(steps);
    PrintNext() = 0;
    DialogHook = PlayPrintStep;
    int r = DlgRunModal(AppInstance, PRINT_DLG, frame_, PrintDlgProc);
    DialogHook = nullptr;
    EXPECT_EQ(PrintNext(), PrintSteps().size()) << "every step ran";
    return r;
  }

  std::vector<short> extraDocs_;
};

/* The selected printer detected; the test is skipped without one. */
#define REQUIRE_PRINTER()                                                                                   \
  do {                                                                                                      \
    if (PrintDetectPrinter() != 1)                                                                          \
      GTEST_SKIP() << "no printer could be detected";                                                       \
  } while (0)
