/* The sdl backend: one thread owns SDL, its window and its events. Input
 * goes into the system queue from that thread; what the screen shows is
 * copied by the desktop's own loops, with the desktop still, into a frame
 * that the thread presents. A change of the window's size, its closing,
 * files dropped on it and text copied in either direction between the
 * desktop's clipboard and the Linux one wait for the loops in the same
 * way, so the desktop is never touched from outside its lock. */
#include "internal.h"
#include "sdlkeys.h"

#include "internal/backend.h"
#include "internal/clipboard.h"
#include "internal/cursor.h"
#include "internal/input.h"
#include "internal/queue.h"
#include "internal/screen.h"
#include "internal/session.h"
#include "lvshell/drop.h"
#include "surface.h"

#include <SDL.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lvd {
namespace {

using Clock = std::chrono::steady_clock;

/* How often a busy desktop's screen is copied for presenting. */
constexpr auto kFrameEvery = std::chrono::milliseconds(30);

struct Shared {
  std::mutex m;
  std::condition_variable started;
  bool ready = false, ok = false;
  std::vector<BYTE> frame; /* RGB, three bytes a pixel */
  int fw = 0, fh = 0;
  bool fresh = false;      /* a frame waits to be presented */
  int wantW = 0, wantH = 0; /* the window's new size, for the desktop */
  bool wantClose = false;
  Clock::time_point lastCopy{};
  struct DropBatch {
    POINT at;
    std::vector<std::string> paths;
  };
  std::vector<DropBatch> drops; /* dropped on the window, for the desktop */
  bool textIn = false;          /* the Linux clipboard has new text */
  std::string inText;
  bool textOut = false; /* the desktop's text, for the Linux clipboard */
  std::string outText;
};

Shared &S() {
  static Shared *s = new Shared; /* the SDL thread may outlive static teardown */
  return *s;
}

std::atomic<bool> gStop{false};
std::atomic<int> gBeeps{0};
std::thread gThread;
UINT gButtons = 0;

/* The desktop side of the text bridge; touched only with the desktop
 * lock held. The last text that crossed, either way, is not sent back. */
struct TextBridge {
  unsigned serial = 0;
  std::string last;
} gBridge;

void BeepAsked(UINT) { gBeeps.fetch_add(1); }

/* A short tone on the default audio device, when there is one. */
void Sound(SDL_AudioDeviceID dev) {
  if (!dev)
    return;
  constexpr int kRate = 22050, kMs = 120;
  std::vector<int16_t> wave(kRate * kMs / 1000);
  for (size_t i = 0; i < wave.size(); ++i) {
    double fade = 1.0 - (double)i / (double)wave.size();
    wave[i] = (int16_t)(std::sin(2.0 * M_PI * 880.0 * (double)i / kRate) * 6000.0 * fade);
  }
  SDL_QueueAudio(dev, wave.data(), (Uint32)(wave.size() * sizeof(int16_t)));
  SDL_PauseAudioDevice(dev, 0);
}

SDL_AudioDeviceID OpenAudio() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    return 0;
  SDL_AudioSpec want{}, have{};
  want.freq = 22050;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;
  return SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
}

/* The Linux clipboard's text, for the desktop to take (SDL's thread). */
void TakeLinuxText() {
  if (!SDL_HasClipboardText())
    return;
  char *t = SDL_GetClipboardText();
  std::lock_guard<std::mutex> g(S().m);
  S().inText = t ? t : "";
  S().textIn = true;
  SDL_free(t);
}

/* Text and drops waiting on either side of the bridge. */
void ServiceExchange() {
  std::vector<Shared::DropBatch> drops;
  bool in = false;
  std::string text;
  {
    std::lock_guard<std::mutex> g(S().m);
    drops.swap(S().drops);
    in = S().textIn;
    S().textIn = false;
    text.swap(S().inText);
  }
  for (const Shared::DropBatch &d : drops)
    lv::ShellDropFiles(d.at, d.paths);
  if (in && text != gBridge.last && lv::ClipboardSetOutsideText(text)) {
    gBridge.last = text;
    gBridge.serial = lv::ClipboardTextSerial();
  }
  unsigned serial = lv::ClipboardTextSerial();
  if (serial == gBridge.serial)
    return;
  gBridge.serial = serial;
  std::string mine;
  if (lv::ClipboardTextUtf8(&mine) && mine != gBridge.last) {
    gBridge.last = mine;
    std::lock_guard<std::mutex> g(S().m);
    S().outText = mine;
    S().textOut = true;
  }
}

/* The screen as it looks, with the cursor over it. */
void CopyScreen() {
  const lv::Surface &s = lv::ScreenSurface();
  std::vector<BYTE> rgb((size_t)s.w * (size_t)s.h * 3);
  for (int y = 0; y < s.h; ++y)
    lv::ScreenRowRgb(y, rgb.data() + (size_t)y * (size_t)s.w * 3);
  lv::CursorImage img;
  if (lv::CursorVisible() && lv::CursorImageOf(lv::CursorCurrent(), &img)) {
    POINT at;
    GetCursorPos(&at);
    for (int y = 0; y < img.h; ++y)
      for (int x = 0; x < img.w; ++x) {
        int sx = at.x - img.hot.x + x, sy = at.y - img.hot.y + y;
        if (sx < 0 || sy < 0 || sx >= s.w || sy >= s.h)
          continue;
        uint32_t c = img.px[(size_t)y * (size_t)img.w + (size_t)x];
        BYTE *d = rgb.data() + ((size_t)sy * (size_t)s.w + (size_t)sx) * 3;
        if ((c >> 24) == 0xFF) {
          d[0] = (BYTE)(c >> 16);
          d[1] = (BYTE)(c >> 8);
          d[2] = (BYTE)c;
        } else if ((c >> 24) == 0x01) {
          d[0] ^= 0xFF;
          d[1] ^= 0xFF;
          d[2] ^= 0xFF;
        }
      }
  }
  std::lock_guard<std::mutex> g(S().m);
  S().frame.swap(rgb);
  S().fw = s.w;
  S().fh = s.h;
  S().fresh = true;
}

/* Runs in the desktop's loops, with the desktop lock held. */
void Service(bool idle) {
  int w = 0, h = 0;
  bool close = false, copy = false;
  {
    std::lock_guard<std::mutex> g(S().m);
    std::swap(w, S().wantW);
    std::swap(h, S().wantH);
    std::swap(close, S().wantClose);
    auto now = Clock::now();
    if (idle || now - S().lastCopy >= kFrameEvery) {
      copy = true;
      S().lastCopy = now;
    }
  }
  if (w > 0 && h > 0)
    lv::DesktopResize(w, h);
  ServiceExchange();
  if (close)
    lv::SessionEnd();
  if (copy)
    CopyScreen();
}

UINT ButtonOf(Uint8 b) {
  return b == SDL_BUTTON_LEFT ? MK_LBUTTON : b == SDL_BUTTON_RIGHT ? MK_RBUTTON
         : b == SDL_BUTTON_MIDDLE ? MK_MBUTTON : 0;
}

void Loop() {
  const lv::Surface &s = lv::ScreenSurface();
  bool ok = SDL_Init(SDL_INIT_VIDEO) == 0;
  SDL_Window *win = ok ? SDL_CreateWindow("Lumivex", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          s.w, s.h, SDL_WINDOW_RESIZABLE)
                       : nullptr;
  SDL_Renderer *ren = win ? SDL_CreateRenderer(win, -1, 0) : nullptr;
  {
    std::lock_guard<std::mutex> g(S().m);
    S().ready = true;
    S().ok = ren != nullptr;
  }
  S().started.notify_all();
  if (!ren) {
    if (win)
      SDL_DestroyWindow(win);
    SDL_Quit();
    return;
  }
  SDL_ShowCursor(SDL_DISABLE);
  SDL_AudioDeviceID audio = OpenAudio();
  TakeLinuxText();
  SDL_Texture *tex = nullptr;
  int tw = 0, th = 0;
  Shared::DropBatch dropping;
  while (!gStop) {
    for (int n = gBeeps.exchange(0); n > 0; --n)
      Sound(audio);
    std::string out;
    bool sendOut = false;
    {
      std::lock_guard<std::mutex> g(S().m);
      if (S().textOut) {
        out.swap(S().outText);
        S().textOut = false;
        sendOut = true;
      }
    }
    if (sendOut)
      SDL_SetClipboardText(out.c_str());
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, 15)) {
      switch (e.type) {
      case SDL_CLIPBOARDUPDATE:
        TakeLinuxText();
        break;
      case SDL_DROPBEGIN:
        dropping.paths.clear();
        break;
      case SDL_DROPFILE:
        if (e.drop.file) {
          dropping.paths.emplace_back(e.drop.file);
          SDL_free(e.drop.file);
        }
        break;
      case SDL_DROPCOMPLETE:
        if (!dropping.paths.empty()) {
          /* SDL gives no point for a drop: take the pointer's. */
          int gx = 0, gy = 0, wx = 0, wy = 0;
          SDL_GetGlobalMouseState(&gx, &gy);
          SDL_GetWindowPosition(win, &wx, &wy);
          dropping.at = POINT{gx - wx, gy - wy};
          std::lock_guard<std::mutex> g(S().m);
          S().drops.push_back(std::move(dropping));
          dropping = Shared::DropBatch{};
        }
        break;
      case SDL_QUIT: {
        std::lock_guard<std::mutex> g(S().m);
        S().wantClose = true;
        break;
      }
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          std::lock_guard<std::mutex> g(S().m);
          S().wantW = e.window.data1;
          S().wantH = e.window.data2;
        }
        break;
      case SDL_MOUSEMOTION:
        lv::InputMouse(e.motion.x, e.motion.y, gButtons);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.type == SDL_MOUSEBUTTONDOWN)
          gButtons |= ButtonOf(e.button.button);
        else
          gButtons &= ~ButtonOf(e.button.button);
        lv::InputMouse(e.button.x, e.button.y, gButtons);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (UINT vk = VirtualKeyOf(e.key.keysym.sym))
          lv::InputKey(vk, e.type == SDL_KEYDOWN, (UINT)e.key.keysym.scancode);
        break;
      }
      lv::QueueWakeAll();
    }
    std::vector<BYTE> frame;
    int fw = 0, fh = 0;
    {
      std::lock_guard<std::mutex> g(S().m);
      if (S().fresh) {
        frame.swap(S().frame);
        fw = S().fw;
        fh = S().fh;
        S().fresh = false;
      }
    }
    if (frame.empty())
      continue;
    if (!tex || tw != fw || th != fh) {
      if (tex)
        SDL_DestroyTexture(tex);
      tex = SDL_CreateTexture(ren, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, fw, fh);
      tw = fw;
      th = fh;
    }
    if (tex) {
      SDL_UpdateTexture(tex, nullptr, frame.data(), fw * 3);
      SDL_RenderClear(ren);
      SDL_RenderCopy(ren, tex, nullptr, nullptr);
      SDL_RenderPresent(ren);
    }
  }
  if (audio)
    SDL_CloseAudioDevice(audio);
  if (tex)
    SDL_DestroyTexture(tex);
  SDL_DestroyRenderer(ren);
  SDL_DestroyWindow(win);
  SDL_Quit();
}

} // namespace

bool SdlStart() {
  gStop = false;
  gThread = std::thread(Loop);
  std::unique_lock<std::mutex> l(S().m);
  S().started.wait(l, [] { return S().ready; });
  bool ok = S().ok;
  l.unlock();
  if (!ok) {
    gThread.join();
    return false;
  }
  lv::BackendSetService(Service);
  lv::BeepSetListener(BeepAsked);
  return true;
}

void SdlStop() {
  lv::BeepSetListener(nullptr);
  lv::BackendSetService(nullptr);
  gStop = true;
  if (gThread.joinable())
    gThread.join();
}

} // namespace lvd
