/* Dialogs opened from within a dialog send their idle messages to that
 * dialog, not to the test frame: Nested subclasses the outer dialog so
 * that it plays the steps for the inner dialog whose caption it names. */
#pragma once

#include "dlgfixture.h"

#include <string>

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
