/* The acquire host: runs an acquire module (a File > Import item) through
 * its selectors and makes a new document and view of every image it
 * delivers, rectangle by rectangle, through the acquire record.
 *
 * The module is not trusted: its mode, depth and planes must describe an
 * image the program has, every rectangle is clipped to the image, plane
 * numbers outside the plane map and channels outside the image are
 * skipped, and the title is read by its length byte within its field. */
#include "plugin.h"

#include "appinstance.h"
#include "appstate.h"
#include "files.h"
#include "msgbox.h"
#include "progress.h"
#include "pshost.h"

#include "bufstore.h"
#include "doc.h"
#include "docrows.h"
#include "view.h"
#include "viewwnd.h"
#include "xform.h"
#include "zoom.h"

#include <algorithm>
#include <cstring>

// Holds the one record through which host and acquire module talk; the functions below read the
// module's answers from it and write the host's offers into it. PluginRunAcquire sends PREPARE
// once, then for each image START, CONTINUE until no data comes back, and FINISH. After START the
// announced format is checked and a document and view are made; each CONTINUE leaves a rectangle
// that PluginAcquireStoreRect copies into the document's image. After FINISH the image is
// transposed if the module asked for it, and marked modified or not. Since the record is global,
// one run must end before another begins.
PluginAcquireRecord PluginAcquire;

namespace {

enum : short { ERR_NOMEM = -1, ERR_NODOC = -52, ERR_CREATE = -59, ERR_PARAMS = -30000 };
// PREPARE has the highest number but is sent first.
enum : int16_t { SEL_START = 1, SEL_CONTINUE = 2, SEL_FINISH = 3, SEL_PREPARE = 4 };
constexpr int32_t kReserve = 1000000;
// Resolutions in the record are 16.16 fixed point, so 72 is stored as 4718592.
constexpr int32_t kFixed72 = 72 << 16;
constexpr UINT IDS_UNTITLED = 6, IDS_ROTATING = 1078;

void CallModule(PSENTRYPOINT entry, int16_t selector, int32_t *data, int16_t *result) {
  PluginCall(entry, selector, &PluginAcquire, data, result);
}

/* The DocType of the announced mode, depth and planes; -30000 for a
 * combination the program has no image for. */
short TypeOfRecord(const PluginAcquireRecord &a) {
  static const int16_t kPlanes[5] = {1, 1, 1, 3, 4};
  // The range test must come first, because the mode indexes kPlanes.
  if (a.imageMode < PS_MODE_BITMAP || a.imageMode > PS_MODE_CMYK || a.planes != kPlanes[a.imageMode])
    return ERR_PARAMS;
  if (a.depth != (a.imageMode == PS_MODE_BITMAP ? 1 : 8))
    return ERR_PARAMS;
  if (a.imageSize.h < 1 || a.imageSize.v < 1)
    return ERR_PARAMS;
  return PluginDocTypeFromMode(a.imageMode);
}

/* The title the module put in the file name field, else "Untitled - n";
 * TRUE when the untitled counter is to advance. */
BOOL TitleOf(const PluginAcquireRecord &a, LPSTR out, int size) {
  int length = a.filename[0];
  if (length > 0) {
    // The length byte can claim up to 255 characters, so it is cut to the field and then to the
    // caller's buffer, leaving room for the final 0.
    length = std::min<int>(length, (int)sizeof a.filename - 1);
    length = std::min<int>(length, size - 1);
    std::memcpy(out, a.filename + 1, (size_t)length);
    out[length] = 0;
    return FALSE;
  }
  char format[64] = "Untitled - %d";
  LoadString(AppInstance, IDS_UNTITLED, format, sizeof format);
  // The number shown is one ahead of the counter, which the caller advances only once the view
  // exists.
  wsprintf(out, format, (int)(FileTitleCounter + 1));
  return TRUE;
}

/* Rows run top to bottom-1 of the image, columns left to right-1. */
struct Span {
  long top, bottom, left, right;
};

/* One plane's rows into channel (-1: the whole 1-bit rows) of the image. */
short StorePlane(short image, short channel, const BYTE *from, const Span &s, long rectLeft, long rectTop,
                 BOOL bits) {
  const PluginAcquireRecord &a = PluginAcquire;
  ROWCURSOR c{};
  if (BufOpenRows(image, (short)s.top, BUF_READWRITE, channel, &c) != 1)
    return ERR_NODOC;
  for (long y = s.top; y < s.bottom; y++) {
    LPBYTE row = BufNextRow(&c);
    if (!row) {
      BufCloseRows(&c);
      return ERR_NODOC;
    }
    // Source rows count from the unclipped top: with rectTop -2 the first stored row, y = 0, lies
    // two rows into the block.
    const BYTE *src = from + (y - rectTop) * (int64_t)a.rowBytes;
    for (long x = s.left; x < s.right; x++) {
      long i = x - rectLeft;
      if (bits) {
        /* Bits keep their positions: bit 7 of a byte is its first pixel. */
        BYTE bit = (BYTE)(0x80 >> (x & 7));
        if (src[i >> 3] & (0x80 >> (i & 7)))
          row[x >> 3] |= bit;
        else
          row[x >> 3] &= (BYTE)~bit;
      } else {
        // colBytes is the distance between neighbouring samples of one plane, so interleaved and
        // planar data both work.
        row[x] = src[i * a.colBytes];
      }
    }
  }
  BufCloseRows(&c);
  return 0;
}

/* The mirror of every row, left to right. */
short MirrorRows(short image) {
  short width = BufGetInfo(image, 1), height = BufGetInfo(image, 2);
  short bytes = (short)(BufGetInfo(image, 0) / 8);
  ROWCURSOR c{};
  // Fewer than 8 bits a pixel gives 0 bytes and is refused, because the swap below moves whole
  // bytes.
  if (bytes < 1 || BufOpenRows(image, 0, BUF_READWRITE, -1, &c) != 1)
    return ERR_NODOC;
  for (short y = 0; y < height; y++) {
    LPBYTE row = BufNextRow(&c);
    if (!row) {
      BufCloseRows(&c);
      return ERR_NODOC;
    }
    // Pixels change places but their bytes keep their order, so channels are not exchanged. The
    // middle pixel of an odd width stays.
    for (long l = 0, r = width - 1; l < r; l++, r--)
      for (short b = 0; b < bytes; b++)
        std::swap(row[l * bytes + b], row[r * bytes + b]);
  }
  BufCloseRows(&c);
  return 0;
}

} // namespace

short PluginAcquirePalette(HPALETTE *palette) {
  const PluginAcquireRecord &a = PluginAcquire;
  // LOGPALETTE already contains one entry, hence 255 more for 256.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
  LOGPALETTE *lp = block ? (LOGPALETTE *)GlobalLock(block) : nullptr;
  if (!lp) {
    if (block)
      GlobalFree(block);
    return ERR_NOMEM;
  }
  lp->palVersion = 0x300;
  lp->palNumEntries = 256;
  for (int i = 0; i < 256; i++)
    lp->palPalEntry[i] = PALETTEENTRY{a.redLUT[i], a.greenLUT[i], a.blueLUT[i], 0};
  *palette = CreatePalette(lp);
  GlobalUnlock(block);
  GlobalFree(block);
  return *palette ? 0 : ERR_NOMEM;
}

short PluginAcquireStoreRect(const DOCRECORD *doc) {
  PluginAcquireRecord &a = PluginAcquire;
  const short image = doc->image;
  const long width = BufGetInfo(image, 1), height = BufGetInfo(image, 2);
  const PSRECT16 &r = a.theRect;
  // A rectangle wholly past the right or bottom edge, an empty one, or a reversed plane range ends
  // the run with an error. One that ends exactly at 0 passes and stores nothing.
  if (r.top >= height || r.left >= width || r.bottom < 0 || r.top >= r.bottom || r.right < 0 || r.left >= r.right ||
      a.hiPlane < a.loPlane)
    return ERR_PARAMS;
  if (a.loPlane == a.hiPlane)
    a.planeBytes = 1;
  const Span s{std::max<long>(r.top, 0), std::min<long>(r.bottom, height), std::max<long>(r.left, 0),
               std::min<long>(r.right, width)};
  const BOOL bits = a.depth == 1;
  const short bytes = bits ? 1 : (short)(BufGetInfo(image, 0) / 8);
  // planeMap has 16 entries, so p is kept within 0 to 15.
  for (long p = std::max<int16_t>(a.loPlane, 0); p <= std::min<int16_t>(a.hiPlane, 15); p++) {
    short channel = a.planeMap[p];
    if (channel < 0 || channel >= bytes)
      continue;
    // The offset counts from the unclipped loPlane: if that is -1, plane 0 starts planeBytes into
    // the data.
    const BYTE *from = (const BYTE *)a.data + (p - a.loPlane) * (int64_t)a.planeBytes;
    short r2 = StorePlane(image, bits || bytes == 1 ? (short)-1 : channel, from, s, r.left, r.top, bits);
    if (r2 < 0)
      return r2;
  }
  return 0;
}

short PluginAcquireTranspose(short doc, const DOCRECORD *record) {
  WORD header[14];
  short r = BufGetHeader(record->image, header);
  if (r < 0)
    return r;
  ProgressBegin(MAKEINTRESOURCE(IDS_ROTATING), 2L * (short)header[2], TRUE);
  // The new image has width and height exchanged. A quarter turn followed by a left-right mirror
  // is a reflection about a diagonal, which is what swaps rows with columns.
  short turned = BufCreate((short)header[0], (short)header[2], (short)header[1], (short)header[3], (short)header[4], 0);
  r = turned < 0 ? turned : XformRotateQuarter(turned, record->image, TRUE, 0, header);
  if (r >= 0)
    r = MirrorRows(turned);
  if (r >= 0) {
    LPDOCRECORD d = DocLock(doc);
    if (d) {
      // The document takes over the turned image and its old one is freed. Setting turned to 0
      // keeps the cleanup below from freeing what the document now owns.
      BufFree(d->image);
      d->image = turned;
      DocUnlock(doc);
      turned = 0;
    } else {
      r = ERR_NODOC;
    }
  }
  if (turned > 0)
    BufFree(turned);
  ProgressEnd(TRUE);
  return r < 0 ? r : 0;
}

short PluginRunAcquire(PSENTRYPOINT entry) {
  PluginAcquireRecord &a = PluginAcquire;
  int32_t data = 0;
  const BOOL savedLive = PluginTakeSaved(&data);
  PluginPlatformWord = AppFrameWindow;
  a.serialNumber = 0;
  a.abortProc = TESTABORT;
  a.progressProc = UPDATEPROGRESS;
  a.maxData = (int32_t)GetFreeSpace(0) - kReserve;
  a.filename[0] = a.filename[1] = 0;
  std::memcpy(a.hostSig, "KVLX", 4);
  a.hostProc = PluginHostProc;
  // Five bits, one for each of the modes 0 to 4.
  a.hostModes = PluginCurrent.modeMask & 0x1F;
  a.canTranspose = 1;
  a.needTranspose = 0;
  a.duotoneInfo = nullptr;
  a.diskSpace = -1;
  a.spaceProc = nullptr;
  std::memset(a.monitor, 0, sizeof a.monitor);
  a.platformData = &PluginPlatformWord;
  a.bufferProcs = a.resourceProcs = a.handleProcs = nullptr;
  a.processEvent = PROCESSEVENT;
  a.flags[0] = a.flags[1] = a.acquireAgain = a.flag = 0;
  a.displayPixels = DISPLAYPIXELS;

  int16_t result = 0;
  short host = 0;
  CallModule(entry, SEL_PREPARE, &data, &result);
  for (BOOL again = !result; again;) {
    again = FALSE;
    // The map is reset before each START, so a reordering made for one image does not carry over
    // to the next.
    for (short p = 0; p < 16; p++)
      a.planeMap[p] = p;
    // A module that leaves this alone gets a document marked as modified.
    a.dirty = 1;
    CallModule(entry, SEL_START, &data, &result);
    if (result)
      break;
    if (a.imageHRes <= 0)
      a.imageHRes = kFixed72;
    if (a.imageVRes <= 0)
      a.imageVRes = kFixed72;
    HWND view = 0;
    short type = TypeOfRecord(a);
    HPALETTE palette = 0;
    if (type < 0)
      host = type;
    else if (type == DOC_INDEXED && PluginAcquirePalette(&palette) < 0)
      host = ERR_NOMEM;
    short doc = -1;
    if (!host) {
      // For RGB this asks for 8 * 3 = 24 bits a pixel; the division turns the fixed-point
      // resolution back into a float.
      doc = DocCreateWithBuffer((short)(a.depth * a.planes), a.imageSize.h, a.imageSize.v, 1, 4, BUF_CREATE_ZERO,
                                a.imageHRes / 65536.0f, a.imageVRes / 65536.0f, 0, type);
      if (doc <= 0) {
        host = ERR_CREATE;
        if (palette)
          DeleteObject(palette);
      } else if (LPDOCRECORD d = DocLock(doc)) {
        // From here the palette belongs to the document; only a failed creation deletes it above.
        d->palette = palette;
        DocUnlock(doc);
      }
    }
    HCURSOR cursor = 0;
    BOOL started = FALSE;
    if (!host) {
      char title[PLUG_STRING_BYTES];
      BOOL counted = TitleOf(a, title, sizeof title);
      // Must be set before the view is made, since ViewCreateForDoc is given only the title.
      DocCurrent = doc;
      view = ViewCreateForDoc(title);
      if (!view) {
        DocClose(doc);
        host = ERR_CREATE;
      } else if (counted) {
        FileTitleCounter++;
      }
    }
    if (!host) {
      cursor = PluginBeginProgress();
      started = TRUE;
      if ((int32_t)GetFreeSpace(0) < a.maxData)
        VmShrinkPool();
      for (;;) {
        // Cleared before every call, so a null afterwards means the module had nothing more to
        // deliver.
        a.data = nullptr;
        CallModule(entry, SEL_CONTINUE, &data, &result);
        if (result || !a.data || PluginAbortFlag)
          break;
        DOCRECORD rec{};
        if (!DocCopyRecord(doc, &rec)) {
          host = ERR_NODOC;
          break;
        }
        if ((host = PluginAcquireStoreRect(&rec)) != 0)
          break;
      }
    }
    int16_t remembered = result, finished = 0;
    // FINISH follows every successful START, even if the host failed in between. Its own result
    // counts only when no earlier one is remembered.
    CallModule(entry, SEL_FINISH, &data, &finished);
    result = remembered ? remembered : finished;
    if (started)
      ProgressEnd(TRUE);
    if (cursor)
      SetCursor(cursor);
    if (PluginAbortFlag && !result && !host)
      host = -10;
    // Any module result, even a positive one, discards the image by closing its view.
    if (result || host < 0) {
      if (view && IsWindow(view))
        SendMessage(view, WM_CLOSE, 0, 0);
      break;
    }
    DOCRECORD rec{};
    if (a.needTranspose && DocCopyRecord(doc, &rec)) {
      if ((host = PluginAcquireTranspose(doc, &rec)) < 0) {
        if (IsWindow(view))
          SendMessage(view, WM_CLOSE, 0, 0);
        break;
      }
      ViewSetScrollRanges(view);
    }
    // The record is copied again because a transposition has given the document a different image.
    if (DocCopyRecord(doc, &rec)) {
      WORD modified = a.dirty ? 1 : 0;
      BufTag(rec.image, 1, &modified);
    }
    if (IsWindow(view))
      InvalidateRect(view, nullptr, TRUE);
    // The request is cleared before the loop returns to START; PREPARE is not repeated.
    if (a.acquireAgain) {
      a.acquireAgain = 0;
      again = TRUE;
    }
  }
  PluginKeepSaved(savedLive, data);
  // The module's own result takes precedence over a host error.
  return result ? result : host;
}
