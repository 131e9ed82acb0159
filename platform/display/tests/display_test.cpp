/* The backends: headless by default in tests; sdl on SDL's dummy video
 * driver, fed with SDL events as a person's window would get them. */
#include "lvdisplay/display.h"

#include <shellapi.h>

#include "internal/screen.h"
#include "lvtest/desktop.h"
#include "surface.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

UINT gQuery = 0;
LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_QUERYENDSESSION) {
    ++gQuery;
    return TRUE;
  }
  return DefWindowProc(h, m, w, l);
}

HWND MakeWindow(DWORD style) {
  WNDCLASS wc{};
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = "Shown";
  RegisterClass(&wc);
  return CreateWindow("Shown", "Shown", style, 10, 10, 200, 100, 0, 0, 0, nullptr);
}

TEST(Display, HeadlessWhenAskedFor) {
  setenv("LUMIVEX_DISPLAY", "headless", 1);
  EXPECT_STREQ(lvd::DisplayStart(), "headless");
  lvd::DisplayStop();
}

void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

TEST(Display, SdlDeliversInputResizesAndEndsTheSession) {
  setenv("LUMIVEX_DISPLAY", "sdl", 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_STREQ(lvd::DisplayStart(), "sdl");
  HWND h = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_MAXIMIZE);
  ASSERT_TRUE(h);
  SetFocus(h);
  lvt::RunUntilIdle();

  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_q;
  key.key.keysym.scancode = SDL_SCANCODE_Q;
  Push(key);
  MSG m;
  ASSERT_TRUE(GetMessage(&m, 0, WM_KEYDOWN, WM_KEYDOWN));
  EXPECT_EQ(m.wParam, 'Q');
  EXPECT_EQ(m.hwnd, h);
  EXPECT_LT(GetAsyncKeyState('Q'), 0);
  key.type = SDL_KEYUP;
  Push(key);
  ASSERT_TRUE(GetMessage(&m, 0, WM_KEYUP, WM_KEYUP));

  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 321;
  move.motion.y = 123;
  Push(move);
  ASSERT_TRUE(GetMessage(&m, 0, WM_MOUSEMOVE, WM_MOUSEMOVE));
  POINT at;
  GetCursorPos(&at);
  EXPECT_EQ(at.x, 321);
  EXPECT_EQ(at.y, 123);

  /* The desktop follows the window's size; a maximised window with it. */
  SDL_Event size{};
  size.type = SDL_WINDOWEVENT;
  size.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  size.window.data1 = 800;
  size.window.data2 = 600;
  Push(size);
  while (lv::ScreenSurface().w != 800 && GetMessage(&m, 0, 0, 0))
    DispatchMessage(&m);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
  RECT r;
  GetClientRect(h, &r);
  EXPECT_EQ(r.right, 800);

  /* Files dropped on the window reach it as WM_DROPFILES. */
  DragAcceptFiles(h, TRUE);
  SDL_Event drop{};
  drop.type = SDL_DROPBEGIN;
  Push(drop);
  drop.type = SDL_DROPFILE;
  drop.drop.file = SDL_strdup("/tmp/dropped.tif");
  Push(drop);
  drop.type = SDL_DROPCOMPLETE;
  drop.drop.file = nullptr;
  Push(drop);
  ASSERT_TRUE(GetMessage(&m, 0, WM_DROPFILES, WM_DROPFILES));
  char name[260] = "";
  EXPECT_EQ(DragQueryFile((HDROP)m.wParam, 0xFFFF, nullptr, 0), 1u);
  DragQueryFile((HDROP)m.wParam, 0, name, sizeof name);
  EXPECT_STRCASEEQ(name, "C:\\TMP\\DROPPED.TIF");
  DragFinish((HDROP)m.wParam);

  /* Text crosses between the desktop's clipboard and the Linux one. */
  auto pump = [&](auto done) {
    for (int i = 0; i < 400 && !done(); ++i) {
      while (PeekMessage(&m, 0, 0, 0, PM_REMOVE))
        DispatchMessage(&m);
      SDL_Delay(5);
    }
    return done();
  };
  ASSERT_TRUE(OpenClipboard(h));
  EmptyClipboard();
  HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 16);
  std::strcpy((char *)GlobalLock(text), "out\r\ngoing");
  GlobalUnlock(text);
  SetClipboardData(CF_TEXT, text);
  CloseClipboard();
  EXPECT_TRUE(pump([] {
    char *t = SDL_GetClipboardText();
    bool same = t && std::strcmp(t, "out\ngoing") == 0;
    SDL_free(t);
    return same;
  }));
  SDL_SetClipboardText("in");
  SDL_Event clip{};
  clip.type = SDL_CLIPBOARDUPDATE;
  Push(clip);
  EXPECT_TRUE(pump([&] {
    if (!OpenClipboard(h))
      return false;
    const char *p = (const char *)GlobalLock(GetClipboardData(CF_TEXT));
    bool same = p && std::strcmp(p, "in") == 0;
    GlobalUnlock(GetClipboardData(CF_TEXT));
    CloseClipboard();
    return same;
  }));
  EXPECT_EQ(GetClipboardOwner(), 0);

  /* Closing the window asks the windows, then ends every loop. */
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  while (GetMessage(&m, 0, 0, 0))
    DispatchMessage(&m);
  EXPECT_EQ(gQuery, 1u);
  lvd::DisplayStop();
  DestroyWindow(h);
}

} // namespace
