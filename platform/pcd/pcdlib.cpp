/* PCDLIB's entries (pcdlib.h): a table of open image pacs, each with the
 * resolution, orientation, pixel format and options its caller chose, and
 * the delivery of rectangles in that orientation. */
#include <pcdlib.h>

#include "internal/dospath.h"
#include "pcdcolor.h"
#include "pcdpac.h"

#include <array>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

using namespace lv::pcd;

constexpr int kMaxOpen = 16;

struct OpenPac {
  Pac pac;
  int resolution = -1; /* selected, with its planes loaded */
  Plane plane;
  WORD orientation = PCD_ORIENT_STORED;
  WORD type = PCD_TYPE_BGR;
  bool smoothChroma = false, clipWhite = false;
};

std::mutex gLock;
std::array<std::unique_ptr<OpenPac>, kMaxOpen> gOpen;

/* Runs an entry's work on the open file of a handle under the lock;
 * PCD_ERR_HANDLE for a handle that names none. */
template <typename Work> WORD WithPac(WORD handle, Work work) {
  std::lock_guard<std::mutex> hold(gLock);
  OpenPac *p = handle >= 1 && handle <= kMaxOpen ? gOpen[handle - 1].get() : nullptr;
  return p ? work(*p) : (WORD)PCD_ERR_HANDLE;
}

WORD OrientationOf(int quarterTurns) {
  static const WORD kByTurns[4] = {PCD_ORIENT_STORED, PCD_ORIENT_TURNLEFT, PCD_ORIENT_HALF,
                                   PCD_ORIENT_TURNRIGHT};
  return kByTurns[quarterTurns & 3];
}

bool Turned(WORD orientation) {
  return orientation == PCD_ORIENT_TURNLEFT || orientation == PCD_ORIENT_TURNRIGHT;
}

/* The delivered extent of the selected resolution. */
void Extent(const OpenPac &p, int *width, int *height) {
  *width = Turned(p.orientation) ? p.plane.height : p.plane.width;
  *height = Turned(p.orientation) ? p.plane.width : p.plane.height;
}

/* The stored pixel that delivered pixel (x, y) shows; W and H are the
 * delivered extent. */
void StoredAt(WORD orientation, int x, int y, int W, int H, int *sx, int *sy) {
  switch (orientation) {
  case PCD_ORIENT_HALF: *sx = W - 1 - x, *sy = H - 1 - y; break;
  case PCD_ORIENT_TURNLEFT: *sx = H - 1 - y, *sy = x; break;
  case PCD_ORIENT_TURNRIGHT: *sx = y, *sy = W - 1 - x; break;
  default: *sx = x, *sy = y; break;
  }
}

/* A chroma value at stored luma position (sx, sy): the sample of each
 * pair of rows and columns sits on the even one; the odd ones between
 * take the mean of their neighbours when smoothing. */
int Chroma(const std::vector<uint8_t> &c, int cw, int ch, int sx, int sy, bool smooth) {
  int cx = sx / 2, cy = sy / 2;
  if (!smooth)
    return c[(size_t)cy * cw + cx];
  int cx1 = (sx & 1) && cx + 1 < cw ? cx + 1 : cx;
  int cy1 = (sy & 1) && cy + 1 < ch ? cy + 1 : cy;
  return (c[(size_t)cy * cw + cx] + c[(size_t)cy * cw + cx1] + c[(size_t)cy1 * cw + cx] +
          c[(size_t)cy1 * cw + cx1] + 2) / 4;
}

int PixelBytes(WORD type) { return type == PCD_TYPE_RGB || type == PCD_TYPE_BGR ? 3 : 1; }

void Deliver(const OpenPac &p, int sx, int sy, LPBYTE out) {
  const Plane &pl = p.plane;
  int y = pl.luma[(size_t)sy * pl.width + sx];
  if (p.type == PCD_TYPE_GRAY) {
    *out = YccToGray(y);
    return;
  }
  int cw = pl.width / 2, ch = pl.height / 2;
  int c1 = Chroma(pl.c1, cw, ch, sx, sy, p.smoothChroma);
  int c2 = Chroma(pl.c2, cw, ch, sx, sy, p.smoothChroma);
  uint8_t rgb[3];
  if (p.type == PCD_TYPE_INDEX) {
    YccToRgb(y, c1, c2, true, rgb);
    *out = RgbToIndex(rgb);
  } else if (p.type == PCD_TYPE_RGB) {
    YccToRgb(y, c1, c2, p.clipWhite, out);
  } else {
    YccToRgb(y, c1, c2, p.clipWhite, rgb);
    out[0] = rgb[2], out[1] = rgb[1], out[2] = rgb[0];
  }
}

} // namespace

extern "C" {

int PASCAL LibMain(HINSTANCE, WORD, WORD, LPSTR) { return 1; }

int WINAPI WEP(int) { return 1; }

WORD WINAPI PCDOPEN(LPCSTR path, WORD FAR *handle) {
  if (!path || !handle)
    return PCD_ERR_ARGUMENT;
  std::string file = lv::DosToLinux(path);
  Pac pac;
  if (file.empty() || !PacOpen(file, &pac))
    return PCD_ERR_OPEN;
  std::lock_guard<std::mutex> hold(gLock);
  for (int i = 0; i < kMaxOpen; i++) {
    if (gOpen[i])
      continue;
    gOpen[i] = std::make_unique<OpenPac>();
    gOpen[i]->pac = pac;
    *handle = (WORD)(i + 1);
    return PCD_OK;
  }
  PacClose(&pac);
  return PCD_ERR_TOOMANY;
}

WORD WINAPI PCDCLOSE(WORD handle) {
  std::lock_guard<std::mutex> hold(gLock);
  if (handle < 1 || handle > kMaxOpen || !gOpen[handle - 1])
    return PCD_ERR_HANDLE;
  PacClose(&gOpen[handle - 1]->pac);
  gOpen[handle - 1].reset();
  return PCD_OK;
}

WORD WINAPI PCDSELECTRESOLUTION(WORD handle, WORD resolution) {
  return WithPac(handle, [&](OpenPac &p) -> WORD {
    if (resolution >= kResolutions || !(PacResolutionMask(p.pac) & (1u << resolution)))
      return PCD_ERR_RESOLUTION;
    if (p.resolution == resolution)
      return PCD_OK;
    Plane plane;
    if (!PacLoad(p.pac, resolution, &plane))
      return PCD_ERR_READ;
    p.plane = std::move(plane);
    p.resolution = resolution;
    return PCD_OK;
  });
}

WORD WINAPI PCDGETORIENTATION(WORD handle, WORD FAR *orientation) {
  return WithPac(handle, [&](OpenPac &p) -> WORD {
    if (!orientation)
      return PCD_ERR_ARGUMENT;
    *orientation = OrientationOf(p.pac.quarterTurns);
    return PCD_OK;
  });
}

WORD WINAPI PCDSETORIENTATION(WORD handle, WORD orientation) {
  return WithPac(handle, [&](OpenPac &p) -> WORD {
    if (orientation != PCD_ORIENT_STORED && orientation != PCD_ORIENT_HALF && !Turned(orientation))
      return PCD_ERR_ARGUMENT;
    p.orientation = orientation;
    return PCD_OK;
  });
}

WORD WINAPI PCDSETOPTION(WORD handle, LONG value, WORD option) {
  return WithPac(handle, [&](OpenPac &p) -> WORD {
    if (value != 0 && value != 1)
      return PCD_ERR_ARGUMENT;
    if (option == PCD_OPT_SMOOTHCHROMA)
      p.smoothChroma = value == 1;
    else if (option == PCD_OPT_CLIPWHITE)
      p.clipWhite = value == 1;
    else
      return PCD_ERR_ARGUMENT;
    return PCD_OK;
  });
}

WORD WINAPI PCDSETIMAGETYPE(WORD handle, WORD type) {
  return WithPac(handle, [&](OpenPac &p) -> WORD {
    if (type > PCD_TYPE_INDEX)
      return PCD_ERR_ARGUMENT;
    p.type = type;
    return PCD_OK;
  });
}

WORD WINAPI PCDGETEXTENT(WORD handle, PCDRECT FAR *extent) {
  return WithPac(handle, [&](OpenPac &p) -> WORD {
    if (!extent)
      return PCD_ERR_ARGUMENT;
    if (p.resolution < 0)
      return PCD_ERR_NOTSELECTED;
    int w, h;
    Extent(p, &w, &h);
    *extent = {0, 0, (short)w, (short)h};
    return PCD_OK;
  });
}

WORD WINAPI PCDGETRESOLUTIONS(WORD handle, DWORD FAR *mask, WORD FAR *count) {
  return WithPac(handle, [&](OpenPac &p) -> WORD {
    if (!mask)
      return PCD_ERR_ARGUMENT;
    *mask = PacResolutionMask(p.pac);
    if (count) {
      WORD n = 0;
      for (DWORD m = *mask; m; m &= m - 1)
        n++;
      *count = n;
    }
    return PCD_OK;
  });
}

WORD WINAPI PCDREADRECT(WORD handle, const PCDRECT FAR *rect, LPBYTE buffer, LONG lineBytes) {
  return WithPac(handle, [&](OpenPac &p) -> WORD {
    if (p.resolution < 0)
      return PCD_ERR_NOTSELECTED;
    int W, H;
    Extent(p, &W, &H);
    if (!rect || !buffer || rect->left < 0 || rect->top < 0 || rect->right > W || rect->bottom > H ||
        rect->left >= rect->right || rect->top >= rect->bottom)
      return PCD_ERR_ARGUMENT;
    int bytes = PixelBytes(p.type);
    if (lineBytes < (LONG)(rect->right - rect->left) * bytes)
      return PCD_ERR_ARGUMENT;
    /* The bottom line of the rectangle comes first. */
    LPBYTE line = buffer;
    for (int y = rect->bottom - 1; y >= rect->top; y--, line += lineBytes) {
      LPBYTE out = line;
      for (int x = rect->left; x < rect->right; x++, out += bytes) {
        int sx, sy;
        StoredAt(p.orientation, x, y, W, H, &sx, &sy);
        Deliver(p, sx, sy, out);
      }
    }
    return PCD_OK;
  });
}

WORD WINAPI PCDMAKECOLORTABLE(WORD reserved1, WORD reserved2, WORD reserved3, WORD reserved4,
                              WORD reserved5, WORD count, WORD reserved6, WORD redBits,
                              WORD greenBits, WORD blueBits, WORD redSpread, WORD greenSpread,
                              WORD blueSpread, HGLOBAL FAR *table) {
  if (!table || reserved1 || reserved2 || reserved3 || reserved4 || reserved5 || reserved6 ||
      count == 0 || count > 256 || redBits != 3 || greenBits != 3 || blueBits != 2 ||
      redSpread != 1 || greenSpread != 1 || blueSpread != 1)
    return PCD_ERR_ARGUMENT;
  HGLOBAL h = GlobalAlloc(GHND, PCD_TABLE_ENTRIES_AT + 4 * (DWORD)count);
  LPBYTE block = h ? (LPBYTE)GlobalLock(h) : nullptr;
  if (!block) {
    if (h)
      GlobalFree(h);
    return PCD_ERR_MEMORY;
  }
  block[0] = (BYTE)count, block[1] = (BYTE)(count >> 8);
  for (int i = 0; i < count; i++) {
    uint8_t rgb[3];
    IndexToRgb(i, rgb);
    LPBYTE e = block + PCD_TABLE_ENTRIES_AT + 4 * i;
    e[0] = rgb[2], e[1] = rgb[1], e[2] = rgb[0], e[3] = 0;
  }
  GlobalUnlock(h);
  *table = h;
  return PCD_OK;
}

WORD WINAPI PCDGETVERSION(WORD FAR *version) {
  if (!version)
    return PCD_ERR_ARGUMENT;
  *version = (WORD)(PCD_VERSION << 8 | PCD_VERSION >> 8);
  return PCD_OK;
}

WORD WINAPI PCDFREEBLOCK(HGLOBAL block) {
  return block && !GlobalFree(block) ? PCD_OK : PCD_ERR_ARGUMENT;
}

} // extern "C"
