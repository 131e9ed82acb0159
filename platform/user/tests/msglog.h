/* A window class whose procedure records every message it gets, for
 * tests of message order. */
#pragma once

#include <windows.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace ut {

struct Logged {
  HWND hwnd;
  UINT msg;
  WPARAM wp;
  LPARAM lp;
};

inline std::vector<Logged> &Log() {
  static std::vector<Logged> v;
  return v;
}

/* Answers a message instead of DefWindowProc when set. */
inline std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT *)> &Override() {
  static std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT *)> f;
  return f;
}

inline LRESULT CALLBACK LogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  Log().push_back(Logged{h, m, w, l});
  LRESULT r;
  if (Override() && Override()(h, m, w, l, &r))
    return r;
  return DefWindowProc(h, m, w, l);
}

/* Registers the class once (name "Log", CS_DBLCLKS, white ground). */
inline void RegisterLogClass() {
  WNDCLASS wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = LogProc;
  wc.cbWndExtra = 4;
  wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  wc.lpszClassName = "Log";
  RegisterClass(&wc);
}

/* The messages of the log, optionally of one window only. */
inline std::vector<UINT> Msgs(HWND only = 0) {
  std::vector<UINT> v;
  for (const Logged &l : Log())
    if (!only || l.hwnd == only)
      v.push_back(l.msg);
  return v;
}

/* Whether want appears in got in order (other messages between). */
inline bool InOrder(const std::vector<UINT> &got, const std::vector<UINT> &want) {
  size_t i = 0;
  for (UINT m : got)
    if (i < want.size() && m == want[i])
      ++i;
  return i == want.size();
}

inline int Count(const std::vector<UINT> &got, UINT m) {
  return (int)std::count(got.begin(), got.end(), m);
}

/* Fresh state for each test: the log cleared, no override, every window
 * of the last test gone. */
struct Fixture {
  Fixture() {
    RegisterLogClass();
    Log().clear();
    Override() = nullptr;
  }
  ~Fixture() {
    Override() = nullptr;
    for (HWND h = GetTopWindow(0); h; h = GetTopWindow(0))
      DestroyWindow(h);
  }
};

} // namespace ut
