/* What the tests of the option and setup dialogs share: a desktop with
 * the printing records as at start, a printer selected by name, the
 * states of dialog 820's ruled controls, and the steps for a dialog opened
 * from within another dialog (whose idle messages go to that dialog, not
 * to the test frame). */
#pragma once

#include "dlgfixture.h"

#include "inisettings.h"
#include "print.h"
#include "printopts.h"

#include <set>
#include <string>

using Ids = std::set<int>;

/* The controls whose state dialog 820's rules decide, and the radios and
 * checks among them. */
inline const int kRuledIds[] = {31, 32, 34, 35, 36, 37, 38, 39, 40, 41, 51, 52,
                                53, 71, 72, 73, 74, 101, 102, 103, 104, 161, 162};
inline const int kButtonIds[] = {31, 32, 34, 35, 36, 37, 38, 39, 40, 41, 51, 52, 53};

struct NestedPlay {
  static inline std::string caption;
  static inline DialogStep step;
  static inline WNDPROC outerProc;
  static inline HWND outer;

  static LRESULT CALLBACK Idle(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_ENTERIDLE && wp == MSGF_DIALOGBOX && step) {
      HWND inner = (HWND)LOWORD(lp);
      char text[128] = "";
      GetWindowText(inner, text, sizeof text);
      if (caption == text) {
        DialogStep s = std::move(step);
        step = nullptr;
        s(inner);
        PostMessage(inner, WM_NULL, 0, 0);
        return 0;
      }
    }
    return CallWindowProc(outerProc, w, m, wp, lp);
  }

  /* The next dialog captioned title opened over dialog plays s. */
  static void Then(HWND dialog, const char *title, DialogStep s) {
    caption = title;
    step = std::move(s);
    if (outer != dialog) {
      outerProc = SetWindowProc(dialog, Idle);
      outer = dialog;
    }
  }
  static void Reset() {
    step = nullptr;
    outer = 0;
    outerProc = nullptr;
  }
};

class OptsTest : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    lstrcpy(IniPaths.privateIni, Dos(progDir_ + "/LUMIVEX.INI").c_str());
    ASSERT_TRUE(IniReadDefaultPrinter());
    PrintFacts = PrinterFactsRec{};
    PrintSettings = PrintSettingsRec{};
    PrintSettings.screens = PrintScreensRec{3, {530, 530, 530, 530}, {1050, 750, 900, 450}};
    PrintSettings.highlight = 255;
    PrintLayout = PrintLayoutRec{};
    PrintLayout.copies = 1;
    NestedPlay::Reset();
  }
  void TearDown() override {
    NestedPlay::Reset();
    if (PrintFacts.devMode)
      GlobalFree(PrintFacts.devMode);
    PrintFacts.devMode = 0;
    DialogTest::TearDown();
  }
  static void Select(const char *device, const char *driver, const char *port = "FILE:") {
    lstrcpy(PrinterSettings.device, device);
    lstrcpy(PrinterSettings.driver, driver);
    lstrcpy(PrinterSettings.port, port);
  }
  /* Facts as detection would leave them, without a driver to ask. */
  static void Facts(short mode, WORD caps, LONG res) {
    PrintFacts.printMode = mode;
    PrintFacts.caps = caps;
    PrintFacts.resX = PrintFacts.resY = PrintFacts.dmResX = PrintFacts.dmResY = res;
  }
  static void RuledState(HWND d, Ids *disabled, Ids *checked) {
    for (int id : kRuledIds)
      if (!IsWindowEnabled(GetDlgItem(d, id)))
        disabled->insert(id);
    for (int id : kButtonIds)
      if (IsDlgButtonChecked(d, id))
        checked->insert(id);
  }
  static std::string Text(HWND d, int item) {
    char t[300] = "";
    GetDlgItemText(d, item, t, sizeof t);
    return t;
  }
};
