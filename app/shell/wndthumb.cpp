/* Thumbnails of documents: a reduced copy of the image, with the floating
 * image merged in at its reduced place, kept in the document's
 * attachedBuffer1 with the stamp of the buffers it came from, so that
 * minimised windows, Image Information and Save As share one copy until
 * the image, the floating image, its place or the channel changes. */
#include "resample.h"
#include "wndlayout.h"

#include "bufstore.h"
#include "color.h"
#include "doc.h"
#include "docrows.h"
#include "progstandins.h"
#include "render.h"
#include "rowops.h"
#include "standins.h"

namespace {

const DWORD kChannelStep = 10000;

/* What the thumbnail is built from, read under one lock. */
struct ThumbSource {
  short thumb, image, floating, mask, type;
  short selX, selY;
  HGLOBAL mergeSettings;
  HPALETTE palette;
  DWORD stamp;
};

BOOL ReadSource(short doc, ThumbSource *s) {
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return FALSE;
  s->thumb = d->attachedBuffer1;
  s->image = d->image;
  s->floating = d->floating;
  s->mask = d->mask;
  s->type = d->type == DOC_INDEXED16 ? (short)DOC_INDEXED : d->type;
  s->selX = d->selX;
  s->selY = d->selY;
  s->mergeSettings = d->mergeSettings;
  s->palette = d->palette;
  s->stamp = d->thumbStamp;
  DocUnlock(doc);
  return TRUE;
}

void SetThumb(short doc, short thumb, DWORD stamp) {
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return;
  d->attachedBuffer1 = thumb;
  d->thumbStamp = stamp;
  DocUnlock(doc);
}

DWORD StampNow(const ThumbSource &s, short channel) {
  const BOOL floating = s.floating > 0;
  return WndThumbStamp(channel, BufGetStamp(s.image), floating, floating ? BufGetStamp(s.floating) : 0, s.selX,
                       s.selY);
}

/* A buffer of the size with the bits, planes and row alignment of the
 * model, resampled from the source while the quick method is on. */
short ResampledLike(short model, short source, short width, short height, short type, short *out) {
  short made = BufCreate(BufGetInfo(model, 0), width, height, BufGetInfo(model, 3), BufGetInfo(model, 4), 0);
  if (made <= 0)
    return made;
  ResampleQuietMode = 1;
  short r = ResampleImage(source, made, type);
  ResampleQuietMode = 0;
  if (r < 0) {
    BufFree(made);
    return r;
  }
  *out = made;
  return 1;
}

/* The floating image reduced and merged into the thumbnail at its reduced
 * place through a temporary document on the thumbnail; on any failure the
 * thumbnail stays without it. */
void MergeFloating(const ThumbSource &s, short thumb, short w, short h) {
  short iw = 0, ih = 0, fw = 0, fh = 0, bpp = 0;
  if (BufGetSize(s.image, &iw, &ih, &bpp) != 1 || BufGetSize(s.floating, &fw, &fh, &bpp) != 1 || iw <= 0 || ih <= 0)
    return;
  const LONG rw = ((LONG)fw * w + iw - 1) / iw, rh = ((LONG)fh * h + ih - 1) / ih;
  const LONG rx = ((LONG)s.selX * w + iw / 2) / iw, ry = ((LONG)s.selY * h + ih / 2) / ih;
  if (rw <= 1 || rh <= 1)
    return;
  short floating = 0, mask = 0;
  if (ResampledLike(s.floating, s.floating, (short)rw, (short)rh, s.type, &floating) != 1)
    return;
  mask = BufCreate(8, (short)rw, (short)rh, 1, 4, 0);
  ResampleQuietMode = 1;
  const BOOL maskMade = mask > 0 && s.mask > 0 && ResampleImage(s.mask, mask, DOC_GRAY) >= 0;
  ResampleQuietMode = 0;
  short temp = maskMade ? DocCreate(thumb, 72.0f, 72.0f, 0, s.type) : (short)-1;
  if (temp > 0) {
    LPDOCRECORD t = DocLock(temp);
    if (t) {
      t->floating = floating;
      t->mask = mask;
      t->selX = (short)rx;
      t->selY = (short)ry;
      t->selWidth = (short)rw;
      t->selHeight = (short)rh;
      t->mergeSettings = s.mergeSettings;
      DocUnlock(temp);
      DocMergeFloating(temp, 1);
      if ((t = DocLock(temp)) != nullptr) {
        t->image = 0;
        t->mask = t->floating = -1;
        t->mergeSettings = 0;
        DocUnlock(temp);
        DocClose(temp);
      }
    }
  }
  if (mask > 0)
    BufFree(mask);
  BufFree(floating);
}

/* One channel of the thumbnail as an 8-bit buffer, copied row by row up
 * to the first row that cannot be had; 0 when none can be made. */
short ChannelCopy(short thumb, short channel, short width, short height) {
  short gray = BufCreate(8, width, height, 1, 4, 0);
  if (gray <= 0)
    return 0;
  ROWCURSOR in{}, out{};
  if (BufOpenRows(thumb, 0, BUF_READ, channel, &in) != 1) {
    BufFree(gray);
    return 0;
  }
  if (BufOpenRows(gray, 0, BUF_WRITEONLY, -1, &out) == 1) {
    for (short y = 0; y < height; y++) {
      LPBYTE src = BufSeekRow(&in, y);
      LPBYTE dst = src ? BufSeekRow(&out, y) : nullptr;
      if (!dst)
        break;
      MemCopyFar(dst, src, (WORD)width);
    }
    BufCloseRows(&out);
  }
  BufCloseRows(&in);
  return gray;
}

void DrawFrame(HDC dc, const RECT &r, short frame) {
  if (frame == 2) {
    const RECT grown = {r.left - 1, r.top - 1, r.right + 2, r.bottom + 2};
    ColorDrawSunkenFrame(&grown, dc);
  } else if (frame == 1) {
    MoveTo(dc, r.left, r.top);
    LineTo(dc, r.right - 1, r.top);
    LineTo(dc, r.right - 1, r.bottom - 1);
    LineTo(dc, r.left, r.bottom - 1);
    LineTo(dc, r.left, r.top);
  }
}

} // namespace

DWORD WndThumbStamp(short channel, LONG imageStamp, BOOL floating, LONG floatingStamp, short selX, short selY) {
  DWORD stamp = (DWORD)(LONG)(channel + 1) * kChannelStep + (DWORD)imageStamp;
  if (floating)
    stamp += (DWORD)floatingStamp + (DWORD)(LONG)selX + 100u * (DWORD)(LONG)selY;
  return stamp;
}

short WndBuildThumbnail(short doc, short width, short height, short channel) {
  ThumbSource s{};
  if (!ReadSource(doc, &s))
    return DOC_ERR_INVALID;
  if (s.image <= 0)
    return DOC_ERR_NOIMAGE;
  const DWORD stamp = StampNow(s, channel);
  if (s.thumb > 0) {
    if (BufGetInfo(s.thumb, 1) == width && BufGetInfo(s.thumb, 2) == height && stamp == s.stamp)
      return s.thumb;
    BufFree(s.thumb);
    SetThumb(doc, 0, s.stamp);
  }
  short thumb = 0;
  short r = ResampledLike(s.image, s.image, width, height, s.type, &thumb);
  if (r != 1)
    return r < 0 ? r : DOC_ERR_NOMEM;
  if (s.floating > 0)
    MergeFloating(s, thumb, width, height);
  SetThumb(doc, thumb, stamp);
  return thumb;
}

short WndDrawThumbnail(HDC dc, short doc, const RECT *rect, short width, short height, BOOL background,
                       short frame, short channel) {
  const short thumb = WndBuildThumbnail(doc, width, height, channel);
  if (thumb <= 0)
    return thumb;
  short type = DocGetAttr(doc, 36);
  HPALETTE palette = (HPALETTE)DocGetAttr(doc, 15);
  short drawn = thumb, gray = 0;
  if (channel >= 0) {
    short bpp = 0;
    BufGetSize(thumb, &width, &height, &bpp);
    if (bpp > channel && (gray = ChannelCopy(thumb, channel, width, height)) > 0) {
      drawn = gray;
      type = DOC_GRAY;
      palette = 0;
    }
  }
  RECT r = *rect;
  if (r.right - r.left != width || r.bottom - r.top != height) {
    FillRect(dc, &r, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
    const int dy = (r.bottom - height - r.top) / 2, dx = (r.right - width - r.left) / 2;
    r.top += dy > 0 ? dy : 0;
    r.left += dx > 0 ? dx : 0;
    r.right = r.left + width;
    r.bottom = r.top + height;
  }
  const short result =
      RenderBuffer(dc, (short)r.left, (short)r.top, (short)r.right, (short)r.bottom, type, drawn, palette, background);
  DrawFrame(dc, r, frame);
  if (gray > 0)
    BufFree(gray);
  return result;
}
