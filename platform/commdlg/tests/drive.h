/* Driving a common dialog from a test: a script of steps that the desktop
 * runs one at a time whenever its loops wait, so that it goes on inside
 * the dialog's modal loop and inside the message boxes the dialog opens.
 * Steps give input as a person would (keys, clicks) or look at what is
 * shown. A dialog still open when the script has run out is closed with
 * Esc, and the test is told. */
#pragma once

#include "msglog.h"

#include "internal/desktop.h"
#include "internal/input.h"
#include "lvtest/desktop.h"

#include <commdlg.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <deque>
#include <functional>
#include <string>

namespace cdt {

using Step = std::function<void()>;

inline std::deque<Step> &Steps() {
  static std::deque<Step> s;
  return s;
}
inline int &Escapes() {
  static int n = 0;
  return n;
}

inline void Press(UINT vk) {
  lv::InputKey(vk, true, 0);
  lv::InputKey(vk, false, 0);
}

inline bool Feed() {
  if (!Steps().empty()) {
    Step s = Steps().front();
    Steps().pop_front();
    s();
    return true;
  }
  if (Escapes() < 8) {
    ++Escapes();
    Press(VK_ESCAPE);
    return true;
  }
  return false;
}

/* Runs call with the script; true when the script ran out exactly as the
 * dialog closed, without the Esc that closes a forgotten dialog. */
template <typename F> bool Drive(std::deque<Step> steps, F call) {
  Steps() = std::move(steps);
  Escapes() = 0;
  lv::InputSetFeeder(Feed);
  call();
  lv::InputSetFeeder(nullptr);
  bool clean = Steps().empty() && Escapes() == 0;
  Steps().clear();
  return clean;
}

/* The window input goes to: the dialog, or a box it opened. */
inline HWND Active() { return GetActiveWindow(); }

inline Step Key(UINT vk) {
  return [vk] { Press(vk); };
}
inline Step Alt(UINT vk) {
  return [vk] {
    lv::InputKey(VK_MENU, true, 0);
    Press(vk);
    lv::InputKey(VK_MENU, false, 0);
  };
}

/* Types text into the control with the focus, on a United States keyboard. */
inline Step Type(std::string text) {
  return [text] {
    struct Punct {
      char c;
      BYTE vk;
      bool shift;
    };
    static const Punct kPunct[] = {{'.', 0xBE, false}, {'\\', 0xDC, false}, {':', 0xBA, true},
                                   {'*', VK_MULTIPLY, false}, {'?', 0xBF, true}, {'_', 0xBD, true},
                                   {'-', 0xBD, false}, {';', 0xBA, false}, {',', 0xBC, false},
                                   {'~', 0xC0, true}, {'|', 0xDC, true}, {' ', VK_SPACE, false}};
    for (char c : text) {
      UINT vk = 0;
      bool shift = false;
      if (std::isalpha((unsigned char)c)) {
        vk = (UINT)std::toupper((unsigned char)c);
        shift = std::isupper((unsigned char)c);
      } else if (std::isdigit((unsigned char)c)) {
        vk = (UINT)c;
      } else {
        for (const Punct &p : kPunct)
          if (p.c == c)
            vk = p.vk, shift = p.shift;
      }
      if (!vk)
        continue;
      if (shift)
        lv::InputKey(VK_SHIFT, true, 0);
      Press(vk);
      if (shift)
        lv::InputKey(VK_SHIFT, false, 0);
    }
  };
}

/* Replaces what the name field holds and presses Enter. */
inline Step Enter(std::string text) {
  return [text] {
    SetFocus(GetDlgItem(Active(), edt1));
    SendDlgItemMessage(Active(), edt1, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
    Type(text)();
    Press(VK_RETURN);
  };
}

/* A click at a point of a control, in its client coordinates. */
inline void ClickIn(HWND h, int x, int y, bool twice = false, bool ctrl = false) {
  POINT p{x, y};
  ClientToScreen(h, &p);
  if (ctrl)
    lv::InputKey(VK_CONTROL, true, 0);
  for (int i = 0; i < (twice ? 2 : 1); ++i) {
    lv::InputMouse(p.x, p.y, 0);
    lv::InputMouse(p.x, p.y, MK_LBUTTON);
    lv::InputMouse(p.x, p.y, 0);
  }
  if (ctrl)
    lv::InputKey(VK_CONTROL, false, 0);
}

/* A click on the list item of the dialog's list id that reads text. */
inline Step ClickItem(int id, std::string text, bool twice = false, bool ctrl = false) {
  return [=] {
    HWND list = GetDlgItem(Active(), id);
    int i = (int)SendMessage(list, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)text.c_str());
    ASSERT_GE(i, 0) << text;
    RECT rc;
    SendMessage(list, LB_GETITEMRECT, (WPARAM)i, (LPARAM)&rc);
    ClickIn(list, rc.left + 20, (rc.top + rc.bottom) / 2, twice, ctrl);
  };
}

/* The texts of the active window's statics, one after another. */
inline std::string BoxText() {
  std::string all;
  for (HWND c = GetWindow(Active(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char cls[32] = "", s[512] = "";
    GetClassName(c, cls, sizeof cls);
    if (lstrcmpi(cls, "STATIC") == 0) {
      GetWindowText(c, s, sizeof s);
      all += s;
    }
  }
  return all;
}

/* Checks that a message box saying want is up, and answers it with key. */
inline Step Answer(std::string want, UINT key) {
  return [=] {
    std::string text = BoxText();
    EXPECT_NE(text.find(want), std::string::npos) << "the box says: " << text;
    Press(key);
  };
}

/* Any check of what the dialog shows at this point. */
inline Step Look(std::function<void(HWND)> f) {
  return [f] { f(Active()); };
}

inline std::vector<std::string> Items(HWND dlg, int id, bool combo = false) {
  std::vector<std::string> v;
  HWND h = GetDlgItem(dlg, id);
  int n = (int)SendMessage(h, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; ++i) {
    char s[260] = "";
    SendMessage(h, combo ? CB_GETLBTEXT : LB_GETTEXT, (WPARAM)i, (LPARAM)s);
    v.push_back(s);
  }
  return v;
}

} // namespace cdt
