/* Cursors and icons: the system's own, drawn from small pictures here,
 * and those of a module's resources (an RT_GROUP_CURSOR or RT_GROUP_ICON
 * naming its images, each a DIB with its XOR bits and then its AND mask,
 * a cursor's led by its hot spot). Icons become GDI's icons, which
 * DrawIcon draws; cursors stay images here for the backends to show.
 * SetCursor, ShowCursor and MessageBeep. */
#include "internal/cursor.h"
#include "internal/handles.h"
#include "internal/icon.h"
#include "internal/resource.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace lv {
namespace {

/* MessageBeep requests kept for tests when nobody takes them. */
constexpr size_t kBeepsKept = 256;

constexpr uint32_t kClear = 0, kInvert = 0x01000000, kBlack = 0xFF000000, kWhite = 0xFFFFFFFF;

struct CursorObj {
  CursorImage img;
  bool system = false;
};

struct Picture {
  WORD id;
  int hx, hy;
  const char *rows[24];
};

/* 'X' black, '.' white, '~' inverting, ' ' clear. */
const Picture kCursors[] = {
    {32512, 0, 0, {"X", "XX", "X.X", "X..X", "X...X", "X....X", "X.....X", "X......X", "X.......X",
                   "X........X", "X.....XXXXX", "X..X..X", "X.X X..X", "XX  X..X", "X    X..X",
                   "     X..X", "      X..X", "      X..X", "       XX"}},
    {32513, 4, 8, {"XXX XXX", "   X", "   X", "   X", "   X", "   X", "   X", "   X", "   X",
                   "   X", "   X", "   X", "   X", "   X", "   X", "XXX XXX"}},
    {32514, 7, 9, {"XXXXXXXXXXXXXXX", "X.............X", " X...........X", "  X.........X",
                   "   X..XXX..X", "    X..X..X", "     X...X", "      X.X", "       X",
                   "      X.X", "     X...X", "    X..X..X", "   X...X...X", "  X...XXX...X",
                   " X..XXXXXXX..X", "X.............X", "XXXXXXXXXXXXXXX"}},
    {32515, 7, 7, {"       X", "       X", "       X", "       X", "       X", "       X",
                   "       X", "XXXXXXXXXXXXXXX", "       X", "       X", "       X", "       X",
                   "       X", "       X", "       X"}},
    {32516, 4, 0, {"    X", "   X.X", "  X...X", " X.....X", "XXXX.XXXX", "   X.X", "   X.X",
                   "   X.X", "   X.X", "   X.X", "   XXX"}},
    {32640, 7, 7, {"       X", "      X.X", "     X...X", "    XXX.XXX", "  X   X.X   X",
                   " XX   X.X   XX", "X.XXXXX.XXXXX.X", "X.............X", "X.XXXXX.XXXXX.X",
                   " XX   X.X   XX", "  X   X.X   X", "    XXX.XXX", "     X...X", "      X.X",
                   "       X"}},
    {32641, 0, 0, {"XXXXXXXXXXXXXXXX", "X..............X", "X..............X", "X..............X",
                   "X..............X", "X..............X", "X..............X", "X..............X",
                   "X..............X", "X..............X", "XXXXXXXXXXXXXXXX"}},
    {32642, 5, 5, {"XXXXXX", "X....X", "X...X", "X....X", "X.X X.X", "XX   X.X   X", "      X.X X.X",
                   "       X.X..X", "        X...X", "       X....X", "       XXXXXX"}},
    {32643, 5, 5, {"     XXXXXX", "     X....X", "      X...X", "     X....X", "    X.X X.X",
                   "   X.X   XX", "X X.X", "X..X.X", "X...X", "X....X", "XXXXXX"}},
    {32644, 7, 4, {"  X         X", " XX         XX", "X.XXXXXXXXXXX.X", "X.............X",
                   "X.XXXXXXXXXXX.X", " XX         XX", "  X         X"}},
    {32645, 3, 7, {"   X", "  X.X", " X...X", "XXX.XXX", "  X.X", "  X.X", "  X.X", "  X.X",
                   "  X.X", "XXX.XXX", " X...X", "  X.X", "   X"}},
};

struct State {
  std::mutex m; /* backends read the current cursor from their threads */
  HCURSOR current = 0;
  int shown = 0; /* ShowCursor count; visible at 0 and above */
  std::vector<UINT> beeps;
  void (*beepListener)(UINT) = nullptr;
  std::map<std::string, HANDLE> loaded; /* one handle per resource, as the old platform */
  std::vector<HICON> systemIcons;        /* never destroyed */
};

State &S() {
  static State *s = new State; /* lives as long as the desktop */
  return *s;
}

HCURSOR NewCursor(CursorImage img, bool system) {
  auto *c = new CursorObj{std::move(img), system};
  HCURSOR h = HandleNew(HandleKind::Cursor, c);
  if (!h)
    delete c;
  return h;
}

CursorObj *Obj(HANDLE h) { return HandleAs<CursorObj>(h, HandleKind::Cursor); }

/* An icon of GDI's from an image: the AND mask keeps the screen where the
 * image is clear or inverts, the XOR image holds the colours. */
HICON NewIcon(const CursorImage &img) {
  HDC screen = GetDC(0);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP andMask = CreateBitmap(img.w, img.h, 1, 1, nullptr);
  HBITMAP xorImage = CreateCompatibleBitmap(screen, img.w, img.h);
  ReleaseDC(0, screen);
  if (!mem || !andMask || !xorImage) {
    DeleteDC(mem);
    DeleteObject(andMask);
    DeleteObject(xorImage);
    return 0;
  }
  HGDIOBJ old = SelectObject(mem, andMask);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x)
      SetPixel(mem, x, y, (img.px[(size_t)y * (size_t)img.w + (size_t)x] >> 24) == 0xFF ? RGB(0, 0, 0) : RGB(255, 255, 255));
  SelectObject(mem, xorImage);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      uint32_t p = img.px[(size_t)y * (size_t)img.w + (size_t)x];
      COLORREF c = (p >> 24) == 0xFF ? RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF)
                   : p == kInvert     ? RGB(255, 255, 255)
                                      : RGB(0, 0, 0);
      SetPixel(mem, x, y, c);
    }
  SelectObject(mem, old);
  DeleteDC(mem);
  HICON h = IconNew(andMask, xorImage);
  if (!h) {
    DeleteObject(andMask);
    DeleteObject(xorImage);
  }
  return h;
}

CursorImage FromPicture(const Picture &p) {
  CursorImage img;
  img.w = img.h = 32;
  img.hot = POINT{p.hx, p.hy};
  img.px.assign(32 * 32, kClear);
  for (int y = 0; y < 24 && p.rows[y]; ++y)
    for (int x = 0; p.rows[y][x] && x < 32; ++x) {
      char c = p.rows[y][x];
      img.px[(size_t)y * 32 + (size_t)x] = c == 'X' ? kBlack : c == '.' ? kWhite : c == '~' ? kInvert : kClear;
    }
  return img;
}

/* The system icons: a sign on a round or square ground. */
CursorImage SystemIcon(WORD id) {
  CursorImage img;
  img.w = img.h = 32;
  img.px.assign(32 * 32, kClear);
  uint32_t ground = id == 32513 ? 0xFFFF0000 : id == 32515 ? 0xFFFFFF00 : 0xFFFFFFFF;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      int dx = x - 16, dy = y - 16;
      bool in = id == 32512 ? (x >= 2 && x < 30 && y >= 4 && y < 28) : dx * dx + dy * dy < 14 * 14;
      bool edge = id == 32512 ? (x == 2 || x == 29 || y == 4 || y == 27 || (y < 9))
                              : dx * dx + dy * dy >= 12 * 12;
      if (in)
        img.px[(size_t)y * 32 + (size_t)x] = edge ? (id == 32512 ? 0xFF000080 : kBlack) : ground;
    }
  /* The sign: a hook with a dot for "?", a bar with a dot for "!" and
   * "i" (upside down), a white bar for the hand. */
  if (id == 32514) {
    static const char *const kHook[] = {"  XXXXXX  ", " XXXXXXXX ", "XXX    XXX", "XXX    XXX",
                                        "      XXX ", "     XXX  ", "    XXX   ", "    XXX   ",
                                        "    XXX   ", "          ", "    XXX   ", "    XXX   "};
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 10; ++x)
        if (kHook[y][x] == 'X')
          img.px[(size_t)(10 + y) * 32 + (size_t)(11 + x)] = kBlack;
    return img;
  }
  for (int y = 9; y < 23; ++y)
    for (int x = 14; x < 18; ++x) {
      if (id == 32512)
        break;
      bool gap = y == 19 || y == 20;
      if (id == 32516 && (y == 11 || y == 12))
        gap = true;
      if (!gap)
        img.px[(size_t)(id == 32516 ? 31 - y : y) * 32 + (size_t)x] = id == 32513 ? kWhite : kBlack;
    }
  return img;
}

/* A DIB image of a cursor or icon resource: XOR bits, then the AND mask. */
bool FromDib(const BYTE *p, size_t n, CursorImage *img) {
  if (n < 40)
    return false;
  auto rd32 = [&](size_t o) { return (int32_t)(p[o] | p[o + 1] << 8 | p[o + 2] << 16 | (uint32_t)p[o + 3] << 24); };
  auto rd16 = [&](size_t o) { return (int)(p[o] | p[o + 1] << 8); };
  int hsize = rd32(0), w = rd32(4), h = rd32(8) / 2, bpp = rd16(14);
  if (hsize < 40 || (size_t)hsize > n || w <= 0 || w > 256 || h <= 0 || h > 256 ||
      (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24))
    return false;
  int colors = bpp <= 8 ? (rd32(32) ? rd32(32) : 1 << bpp) : 0;
  if (colors > 256)
    return false;
  size_t pal = (size_t)hsize, xorOff = pal + (size_t)colors * 4;
  size_t xorStride = (((size_t)w * (size_t)bpp + 31) / 32) * 4, andStride = (((size_t)w + 31) / 32) * 4;
  size_t andOff = xorOff + xorStride * (size_t)h;
  if (andOff + andStride * (size_t)h > n)
    return false;
  img->w = w;
  img->h = h;
  img->px.assign((size_t)w * (size_t)h, kClear);
  for (int y = 0; y < h; ++y) {
    const BYTE *xr = p + xorOff + xorStride * (size_t)(h - 1 - y);
    const BYTE *ar = p + andOff + andStride * (size_t)(h - 1 - y);
    for (int x = 0; x < w; ++x) {
      uint32_t rgb;
      if (bpp == 24) {
        rgb = (uint32_t)xr[x * 3 + 2] << 16 | xr[x * 3 + 1] << 8 | xr[x * 3];
      } else {
        int idx = bpp == 8 ? xr[x] : bpp == 4 ? (xr[x / 2] >> (x % 2 ? 0 : 4)) & 15 : (xr[x / 8] >> (7 - x % 8)) & 1;
        const BYTE *q = p + pal + (size_t)idx * 4;
        rgb = (uint32_t)q[2] << 16 | q[1] << 8 | q[0];
      }
      bool andBit = (ar[x / 8] >> (7 - x % 8)) & 1;
      img->px[(size_t)y * (size_t)w + (size_t)x] =
          !andBit ? 0xFF000000 | rgb : rgb ? kInvert : kClear;
    }
  }
  return true;
}

HANDLE LoadFromResource(HINSTANCE inst, LPCSTR name, bool cursor) {
  auto group = ResourceBytes(inst, name, cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON);
  if (group.size() < 6 + 14)
    return 0;
  WORD ordinal = (WORD)(group[6 + 12] | group[6 + 13] << 8);
  auto bytes = ResourceBytes(inst, MAKEINTRESOURCE(ordinal), cursor ? RT_CURSOR : RT_ICON);
  size_t skip = cursor ? 4 : 0;
  if (bytes.size() < skip)
    return 0;
  CursorImage img;
  if (!FromDib(bytes.data() + skip, bytes.size() - skip, &img))
    return 0;
  if (!cursor)
    return NewIcon(img);
  img.hot = POINT{bytes[0] | bytes[1] << 8, bytes[2] | bytes[3] << 8};
  return NewCursor(std::move(img), false);
}

HANDLE Load(HINSTANCE inst, LPCSTR name, bool cursor) {
  if (!name)
    return 0;
  std::string key = std::to_string(inst) + (cursor ? "c:" : "i:") +
                    ((uintptr_t)name < 0x10000 ? "#" + std::to_string((uintptr_t)name) : std::string(name));
  for (char &c : key)
    c = (char)toupper((unsigned char)c);
  {
    std::lock_guard<std::mutex> g(S().m);
    auto it = S().loaded.find(key);
    if (it != S().loaded.end() && HandleKindOf(it->second) == (cursor ? HandleKind::Cursor : HandleKind::Icon))
      return it->second;
  }
  HANDLE h = 0;
  if (!inst) {
    WORD id = (uintptr_t)name < 0x10000 ? (WORD)(uintptr_t)name : 0;
    if (cursor) {
      for (const Picture &p : kCursors)
        if (p.id == id)
          h = NewCursor(FromPicture(p), true);
    } else if (id >= 32512 && id <= 32516) {
      h = NewIcon(SystemIcon(id));
      if (h) {
        std::lock_guard<std::mutex> g(S().m);
        S().systemIcons.push_back(h);
      }
    }
  } else {
    h = LoadFromResource(inst, name, cursor);
  }
  if (h) {
    std::lock_guard<std::mutex> g(S().m);
    S().loaded[key] = h;
  }
  return h;
}

void Forget(HANDLE h) {
  for (auto it = S().loaded.begin(); it != S().loaded.end(); ++it)
    if (it->second == h) {
      S().loaded.erase(it);
      break;
    }
}

} // namespace

bool CursorImageOf(HANDLE h, CursorImage *out) {
  std::lock_guard<std::mutex> g(S().m);
  CursorObj *c = Obj(h);
  if (!c || !out)
    return false;
  *out = c->img;
  return true;
}

HCURSOR CursorCurrent() {
  std::lock_guard<std::mutex> g(S().m);
  return S().current;
}

bool CursorVisible() {
  std::lock_guard<std::mutex> g(S().m);
  return S().shown >= 0;
}

void BeepSetListener(void (*listener)(UINT)) {
  std::lock_guard<std::mutex> g(S().m);
  S().beepListener = listener;
}

std::vector<UINT> BeepsTaken() {
  std::lock_guard<std::mutex> g(S().m);
  std::vector<UINT> v;
  v.swap(S().beeps);
  return v;
}

} // namespace lv

using namespace lv;

extern "C" {

HCURSOR LoadCursor(HINSTANCE inst, LPCSTR name) { return Load(inst, name, true); }

HICON LoadIcon(HINSTANCE inst, LPCSTR name) { return Load(inst, name, false); }

HCURSOR SetCursor(HCURSOR h) {
  if (h && !HandleAs<CursorObj>(h, HandleKind::Cursor))
    return 0;
  std::lock_guard<std::mutex> g(S().m);
  HCURSOR old = S().current;
  S().current = h;
  return old;
}

HCURSOR GetCursor(void) { return CursorCurrent(); }

int ShowCursor(BOOL show) {
  std::lock_guard<std::mutex> g(S().m);
  S().shown += show ? 1 : -1;
  return S().shown;
}

BOOL DestroyCursor(HCURSOR h) {
  auto *c = Obj(h);
  if (!c || c->system)
    return FALSE;
  std::lock_guard<std::mutex> g(S().m);
  Forget(h);
  if (S().current == h)
    S().current = 0;
  HandleFree(h, HandleKind::Cursor);
  delete c;
  return TRUE;
}

BOOL DestroyIcon(HICON h) {
  {
    std::lock_guard<std::mutex> g(S().m);
    auto &v = S().systemIcons;
    if (std::find(v.begin(), v.end(), h) != v.end())
      return FALSE;
    Forget(h);
  }
  return IconFree(h);
}

void MessageBeep(UINT type) {
  void (*listener)(UINT);
  {
    std::lock_guard<std::mutex> g(S().m);
    auto &v = S().beeps;
    if (v.size() >= kBeepsKept)
      v.erase(v.begin(), v.begin() + (std::ptrdiff_t)(v.size() - kBeepsKept + 1));
    v.push_back(type);
    listener = S().beepListener;
  }
  if (listener)
    listener(type);
}

} // extern "C"
