/* Image > Shift: the floating image, or the whole image, moves inside its
 * own rectangle; the vacated area takes a colour, the old boundary pixels
 * or the content shifted out on the other side. In a view of one channel
 * only that channel moves: the destination starts as a copy of the target
 * for every fill, so the channels the user cannot see keep their values. */
#include "convert.h"

#include "bufstore.h"
#include "doc.h"
#include "docrows.h"
#include "edit.h"
#include "appinstance.h"
#include "dlgrun.h"
#include "msgbox.h"
#include "undo.h"
#include "view.h"
#include "viewwnd.h"

#include <cstdlib>
#include <cstring>
#include <vector>

// Moves an image's pixels by whole-pixel amounts into a second buffer, then puts that buffer in
// the document. XformShiftCommand runs the dialog, which leaves its result in ShiftSettings, has
// XformShiftDestination prepare the buffer, and passes it to the fill, replicate or wrap engine.
// Each engine first reads the whole source into memory; positive dx moves toward higher columns,
// positive dy toward higher rows. The replaced buffer goes to the undo record, or is freed when
// undo is disabled.
ShiftSettingsRec ShiftSettings = {-10.0f, -10.0f, 0, 0, 0};

namespace {

const WORD kCmdShift = 8277;
const int kDlgShift = 124;

/* Both buffers' rows in the same form: the channel's bytes, or whole
 * pixels (1-bit as bytes). */
struct Rows {
  ROWCURSOR c{};
  bool open = false;
  short Open(short id, WORD mode, short channel) {
    // A 1-bit buffer is opened widened and without a channel. PixelBytes answers 1 for the same
    // case; the two must agree, or the row sizes used for copying would be wrong.
    WORD widen = BufGetInfo(id, 0) == 1 ? BUF_ROWS_WIDEN : 0;
    short r = BufOpenRows(id, 0, (WORD)(mode | widen), widen ? -1 : channel, &c);
    open = r >= 0;
    return r;
  }
  LPBYTE At(short y) { return BufSeekRow(&c, y); }
  // Closes the cursor on every way out, so the engines can return early on a failed row.
  ~Rows() {
    if (open)
      BufCloseRows(&c);
  }
};

short PixelBytes(short id, short channel) {
  short bits = BufGetInfo(id, 0);
  return bits == 1 || channel >= 0 ? 1 : (short)(bits / 8);
}

/* The source rows copied out, so that destination and source may share
 * strips without one cursor's write-back hiding the other's reads. */
short ReadAll(short id, short channel, std::vector<BYTE> &out, short &W, short &H, short &p) {
  W = BufGetInfo(id, 1);
  H = BufGetInfo(id, 2);
  p = PixelBytes(id, channel);
  Rows in;
  short r = in.Open(id, BUF_READ, channel);
  if (r < 0)
    return r;
  size_t row = (size_t)W * p;
  out.resize(row * H);
  for (short y = 0; y < H; y++) {
    LPBYTE s = in.At(y);
    if (!s)
      return -3;
    std::memcpy(out.data() + row * y, s, row);
  }
  return 1;
}

} // namespace

// The mask travels in the low word and the source in the high word, and a mask of 0 or less means
// none. The destination must already hold the fill, because only the area the shifted content
// lands on is written.
short XformShiftFill(short dest, DWORD maskAndSource, short dx, short dy, short channel) {
  short mask = (short)LOWORD(maskAndSource), source = (short)HIWORD(maskAndSource);
  std::vector<BYTE> src, m;
  short W, H, p, mw, mh, mp;
  short r = ReadAll(source, channel, src, W, H, p);
  if (r < 0)
    return r;
  if (mask > 0 && (r = ReadAll(mask, -1, m, mw, mh, mp)) < 0)
    return r;
  // Everything has moved out of the rectangle, so the prepared destination is already the result.
  if (std::abs(dx) >= W || std::abs(dy) >= H)
    return 1;
  Rows out;
  if ((r = out.Open(dest, BUF_READWRITE, channel)) < 0)
    return r;
  short w = (short)(W - std::abs(dx)), rows = (short)(H - std::abs(dy));
  // sx, sy is where reading starts and tx, ty where writing starts. With W = 100 and dx = -10, w
  // is 90, sx is 10 and tx is 0: columns 10..99 land on 0..89.
  short sx = dx < 0 ? (short)-dx : 0, tx = dx < 0 ? 0 : dx, sy = dy > 0 ? 0 : (short)-dy, ty = dy > 0 ? dy : 0;
  for (short i = 0; i < rows; i++) {
    LPBYTE d = out.At((short)(ty + i));
    if (!d)
      return -3;
    const BYTE *s = src.data() + ((size_t)(sy + i) * W + sx) * p;
    if (m.empty()) {
      std::memcpy(d + (size_t)tx * p, s, (size_t)w * p);
      continue;
    }
    // The mask is read at the source position, so it travels with the pixels. It has to cover the
    // whole source.
    const BYTE *mr = m.data() + (size_t)(sy + i) * mw + sx;
    for (short x = 0; x < w; x++) {
      BYTE a = mr[x];
      for (short k = 0; k < p; k++) {
        BYTE &t = d[(size_t)(tx + x) * p + k];
        // Blends over the fill by the mask value: a = 128 with source 200 over 100 gives (25600 +
        // 12700) / 255 = 150.
        t = a == 255 ? s[x * p + k] : (BYTE)((a * s[x * p + k] + (255 - a) * t) / 255);
      }
    }
  }
  return 1;
}

short XformShiftReplicate(short dest, short source, short dx, short dy, short channel) {
  std::vector<BYTE> src;
  short W, H, p;
  short r = ReadAll(source, channel, src, W, H, p);
  if (r < 0)
    return r;
  // Limits the shift to the image size, so the run of n edge pixels never exceeds a row. At dx = W
  // the whole row is its first pixel repeated.
  dx = (short)(dx < -W ? -W : dx > W ? W : dx);
  dy = (short)(dy < -H ? -H : dy > H ? H : dy);
  Rows out;
  if ((r = out.Open(dest, BUF_WRITEONLY, channel)) < 0)
    return r;
  size_t row = (size_t)W * p;
  std::vector<BYTE> boundary(row);
  /* The row kept for the rows shifted in: its first or last pixel is the
   * corner the horizontal fill takes. */
  if (dy != 0)
    std::memcpy(boundary.data(), src.data() + row * (dy < 0 ? H - 1 : 0), row);
  for (short i = 0; i < H; i++) {
    LPBYTE d = out.At(i);
    if (!d)
      return -3;
    // The source row for output row i. Outside the image the kept boundary row stands in, and the
    // horizontal step below treats it like any other row.
    int y = i - dy;
    bool inside = y >= 0 && y < H;
    const BYTE *s = inside ? src.data() + row * y : boundary.data();
    short n = (short)std::abs(dx);
    if (dx > 0) {
      for (short x = 0; x < n; x++)
        std::memcpy(d + (size_t)x * p, s, (size_t)p);
      std::memcpy(d + (size_t)n * p, s, (size_t)(W - n) * p);
    } else if (dx < 0) {
      std::memcpy(d, s + (size_t)n * p, (size_t)(W - n) * p);
      for (short x = (short)(W - n); x < W; x++)
        std::memcpy(d + (size_t)x * p, s + (size_t)(W - 1) * p, (size_t)p);
    } else {
      std::memcpy(d, s, row);
    }
  }
  return 1;
}

short XformShiftWrap(short dest, short source, short dx, short dy, short channel) {
  std::vector<BYTE> src;
  short W, H, p;
  short r = ReadAll(source, channel, src, W, H, p);
  if (r < 0)
    return r;
  Rows out;
  if ((r = out.Open(dest, BUF_WRITEONLY, channel)) < 0)
    return r;
  size_t row = (size_t)W * p;
  // Shifts beyond the image size wrap around, so a multiple of W leaves h at 0 and the rows are
  // copied whole.
  int h = std::abs(dx) % W, v = (dy > 0 ? dy : -(std::abs(dy) % H)) % H;
  for (short i = 0; i < H; i++) {
    LPBYTE d = out.At(i);
    if (!d)
      return -3;
    // The % operator keeps the sign of its left operand, hence the added H. With H = 10 and v =
    // -3, row 9 takes row 2 and row 0 takes row 3; with v = 3, row 0 takes row 7.
    int y = ((i - v) % H + H) % H;
    const BYTE *s = src.data() + row * y;
    if (h == 0) {
      std::memcpy(d, s, row);
    } else if (dx > 0) {
      std::memcpy(d, s + (size_t)(W - h) * p, (size_t)h * p);
      std::memcpy(d + (size_t)h * p, s, (size_t)(W - h) * p);
    } else {
      std::memcpy(d, s + (size_t)h * p, (size_t)(W - h) * p);
      std::memcpy(d + (size_t)(W - h) * p, s, (size_t)h * p);
    }
  }
  return 1;
}

// Hands the buffer saved over to the undo record. With undo disabled it does nothing, and the
// buffer remains the caller's to free.
void XformShiftUndoBegin(short doc, short saved) {
  if (UndoRec.state == UNDO_DISABLED)
    return;
  DocUndoSetState(UNDO_OP_BEGIN);
  UndoRec.docId = doc;
  UndoRec.state = UNDO_AVAILABLE;
  UndoRec.kind = UNDO_KIND_OWNER;
  UndoRec.saved = saved;
  UndoRec.ownerProc = XformShiftUndoProc;
  UndoRec.label = kCmdShift;
}

namespace {

void Repaint(short doc, bool floating) {
  HWND view = ViewActiveWindow();
  if (!view || ViewGetDocId(view) != doc)
    return;
  DOCRECORD d;
  if (floating && DocCopyRecord(doc, &d)) {
    RECT r = {d.selX, d.selY, d.selX + d.selWidth + 1, d.selY + d.selHeight + 1};
    ViewInvalidateDocRect(view, TRUE, FALSE, &r, TRUE);
  } else {
    ViewInvalidateDocRect(view, TRUE, FALSE, nullptr, TRUE);
  }
}

/* The fill colour's pixel, from a 1 x 1 image of it. */
short FillPixel(BOOL background, short target, LPBYTE px) {
  // Going through the fill routine yields the colour in the target's own pixel format, so no
  // conversion is needed here.
  short one = FillMakeColorImage(background, target, FALSE, 1, 1);
  if (one < 0)
    return one;
  short r = -3;
  {
    // The inner block ends the cursor's life before BufFree releases the buffer it reads.
    Rows in;
    LPBYTE row = in.Open(one, BUF_READ, -1) >= 0 ? in.At(0) : nullptr;
    if (row) {
      std::memcpy(px, row, (size_t)PixelBytes(one, -1));
      r = 1;
    }
  }
  BufFree(one);
  return r;
}

} // namespace

short CALLBACK XformShiftUndoProc(WORD message, UNDORECORD FAR *record, WORD, LONG) {
  if (record->saved <= 0)
    return 0;
  // The record owns its saved buffer, so discarding the step frees it; zeroing the field makes a
  // later call return at the test above.
  if (message == UNDO_MSG_DISCARD) {
    BufFree(record->saved);
    record->saved = 0;
    return 1;
  }
  LPDOCRECORD d = DocLock(record->docId);
  if (!d)
    return 1;
  bool floating = d->floating > 0;
  short &slot = floating ? d->floating : d->image;
  short old = slot;
  // Exchanges the two buffers, so the same call undoes the shift and, run again, redoes it.
  // Whether the floating image or the document image is exchanged depends on the document's state
  // at this moment.
  slot = record->saved;
  record->saved = old;
  DocUnlock(record->docId);
  Repaint(record->docId, floating);
  return 1;
}

short XformShiftDestination(short target, short fill, short channel, const BYTE FAR *colour) {
  short W = BufGetInfo(target, 1), H = BufGetInfo(target, 2);
  // Replicate and wrap write every row in full, so a new buffer without prepared content is
  // enough. The colour fills need the colour in place, as XformShiftFill leaves the vacated area
  // alone.
  if (channel < 0 && fill >= 2)
    return BufCreate(BufGetInfo(target, 0), W, H, 1, 4, 0);
  if (channel < 0)
    return FillMakeColorImage(fill == 0, target, FALSE, W, H);
  // For a single channel the copy carries the other channels over; a colour fill then overwrites
  // just this channel with its byte of the fill pixel.
  short dest = BufCopy(0, target, 0);
  if (dest <= 0 || fill >= 2)
    return dest;
  Rows out;
  short r = out.Open(dest, BUF_READWRITE, channel);
  for (short y = 0; r > 0 && y < H; y++) {
    LPBYTE row = out.At(y);
    if (!row)
      r = -3;
    else
      std::memset(row, colour[channel & 3], (size_t)W);
  }
  if (r < 0) {
    BufFree(dest);
    return r;
  }
  return dest;
}

short XformShiftCommand(void) {
  HWND view = ViewActiveWindow();
  if (!view)
    return 0;
  short doc = ViewGetDocId(view);
  int ok = DlgRunModal(AppInstance, kDlgShift, AppFrameWindow, (DLGPROC)XformShiftDlgProc);
  if (ok != IDOK)
    return 0;
  if (ShiftSettings.dx == 0 && ShiftSettings.dy == 0)
    return 1;
  DocUndoSetState(UNDO_OP_BEGIN);
  short channel = ViewGetChannel(view);
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d))
    return 0;
  bool floating = d.floating > 0;
  short target = floating ? d.floating : d.image;
  short mask = d.mask > 0 && d.selKind != 1 ? d.mask : 0;
  short fill = ShiftSettings.fill;
  BYTE colour[4] = {};
  // The colour's bytes are needed only when a single channel is filled; in the other cases r
  // starts at 1 so that the next step runs.
  short r = fill <= 1 && channel >= 0 ? FillPixel(fill == 0, target, colour) : 1;
  // A negative code passes through dest into r, so one test below handles a failure of any step,
  // and dest > 0 there tells whether a buffer has to be freed.
  short dest = r > 0 ? XformShiftDestination(target, fill, channel, colour) : r;
  r = dest;
  if (r > 0)
    r = fill == 2   ? XformShiftReplicate(dest, target, ShiftSettings.dx, ShiftSettings.dy, channel)
        : fill == 3 ? XformShiftWrap(dest, target, ShiftSettings.dx, ShiftSettings.dy, channel)
                    : XformShiftFill(dest, MAKELONG(mask, target), ShiftSettings.dx, ShiftSettings.dy, channel);
  if (r < 0) {
    if (dest > 0)
      BufFree(dest);
    return ErrShowCode(AppFrameWindow, r, 0, 0);
  }
  // Noted before the undo record is rewritten; it decides who gets the old buffer.
  bool undo = UndoRec.state != UNDO_DISABLED;
  XformShiftUndoBegin(doc, target);
  WORD tag = 1;
  BufTag(dest, 1, &tag);
  if (LPDOCRECORD p = DocLock(doc)) {
    (floating ? p->floating : p->image) = dest;
    DocUnlock(doc);
  }
  // Freed only after the document points at the new buffer; with undo on, the record holds the old
  // one.
  if (!undo)
    BufFree(target);
  Repaint(doc, floating);
  return 1;
}
