/* Whole-buffer copies and copy-on-write sharing. A share lets a target
 * show a rectangle of its source without copying: its strips are marked
 * shared and get their own copy only when either side is about to change
 * them. A source has at most two targets; a target shares from one source;
 * a buffer is never source and target at once. */
#include "bufint.h"
#include "slottable.h"

#include <cstring>

namespace {

bool InShare(const BUFHEADER *h) { return h->srcId || h->tgtId[0] || h->tgtId[1]; }

/* Gives a target strip its own copy by a write lock and unlock. */
short OwnCopy(BUFHEADER *t, short strip, short mode) {
  short err;
  if (!BufLockStripAt(t, strip, mode, &err))
    return err;
  BufUnlockStripAt(t, strip);
  return 1;
}

void Unlink(BUFHEADER *t) {
  BUFHEADER *s = BufLockHdr(t->srcId);
  if (s) {
    for (short &tid : s->tgtId)
      if (tid == t->id)
        tid = 0;
    BufUnlockHdr(s->id);
  } else {
    BufTrace(73);
  }
  t->srcId = 0;
}

bool SameGeometry(const BUFHEADER *a, const BUFHEADER *b) {
  return a->strips == b->strips && a->stripBytes == b->stripBytes && a->rowsPerStrip == b->rowsPerStrip &&
         a->rowsLast == b->rowsLast && a->stride == b->stride;
}

} // namespace

short VmMaterialiseShared(BUFHEADER *h, short strip) {
  BUFHEADER *s = BufLockHdr(h->srcId);
  if (!s)
    return 0;
  LPBYTE dst = h->a[strip].addr;
  short r = 1;
  if (h->shareWhole) {
    short err;
    LPBYTE src = BufLockStripAt(s, strip, BUF_READ, &err);
    if (src) {
      memcpy(dst, src, BufStripSize(h, strip));
      BufUnlockStripAt(s, strip);
    } else {
      BufTrace(61);
      r = err;
    }
  } else {
    WORD stride;
    r = BufReadRect(s->id, h->shareLeft, (short)(h->shareTop + strip * h->rowsPerStrip), h->width,
                    BufRowsIn(h, strip), dst, &stride, h->align);
    if (r != 1)
      BufTrace(62);
  }
  BufUnlockHdr(s->id);
  if (r == 1) {
    h->a[strip].swapState = SWAP_DIRTY;
    VmStats.sharedCopies++;
  }
  return r;
}

short VmCopyFromParent(BUFHEADER *src, short strip) {
  long r0 = (long)strip * src->rowsPerStrip, r1 = r0 + BufRowsIn(src, strip);
  for (short tid : src->tgtId) {
    BUFHEADER *t = BufLockHdr(tid);
    if (!t)
      continue;
    long a = r0 > t->shareTop ? r0 : t->shareTop;
    long b = r1 < (long)t->shareTop + t->shareHeight ? r1 : (long)t->shareTop + t->shareHeight;
    short first = t->shareWhole ? strip : (short)((a - t->shareTop) / t->rowsPerStrip);
    short last = t->shareWhole ? strip : (short)((b - 1 - t->shareTop) / t->rowsPerStrip);
    if (!t->shareWhole && a >= b)
      first = 1, last = 0;
    for (short i = first; i <= last; i++)
      if (t->a[i].swapState == SWAP_SHARED && OwnCopy(t, i, BUF_WRITEONLY) != 1)
        BufTrace(t->shareWhole ? 64 : 65);
    BufUnlockHdr(tid);
  }
  return 1;
}

short VmEndShare(BUFHEADER *t) {
  if (!t->srcId)
    return 1;
  for (short i = 0; i < t->strips; i++)
    if (t->a[i].swapState == SWAP_SHARED && OwnCopy(t, i, BUF_READWRITE) != 1)
      BufTrace(63);
  Unlink(t);
  return 1;
}

void VmDetachShares(BUFHEADER *h) {
  for (short &tid : h->tgtId) {
    BUFHEADER *t = BufLockHdr(tid);
    if (t) {
      VmEndShare(t);
      BufUnlockHdr(t->id);
    }
    tid = 0;
  }
  if (h->srcId) {
    for (short i = 0; i < h->strips; i++)
      if (h->a[i].swapState == SWAP_SHARED)
        h->a[i].swapState = SWAP_NONE;
    Unlink(h);
  }
}

void VmEndSharesIfCopied(BUFHEADER *h) {
  if (!h->srcId)
    return;
  for (short i = 0; i < h->strips; i++)
    if (h->a[i].swapState == SWAP_SHARED)
      return;
  Unlink(h);
}

void VmEndSharesOf(BUFHEADER *h) {
  for (short tid : h->tgtId) {
    BUFHEADER *t = BufLockHdr(tid);
    if (t) {
      VmEndShare(t);
      BufUnlockHdr(t->id);
    }
  }
  VmEndShare(h);
}

short BufShareRect(short source, short target, short left, short top, short width, short height) {
  if (source <= 0)
    return -51;
  short bits = BufGetInfo(source, 0);
  if (bits < 0)
    return -52;
  if (bits == 1 || BufGetInfo(source, 12) == BUF_KIND_UNIFORM)
    return BufCopyRectNew(source, target, left, top, width, height);
  bool made = false;
  if (BufGetInfo(target, 0) <= 0) {
    target = BufCreate(bits, width, height, BufGetInfo(source, 3), BufGetInfo(source, 4), 0);
    if (target < 0)
      return target;
    made = true;
  }
  BufSetOrigin(target, source);
  if (BufCopyIfUniform(target, source) == 1)
    return target;
  BUFHEADER *s = BufLockHdr(source);
  BUFHEADER *t = BufLockHdr(target);
  short r = target;
  bool inside = left >= 0 && top >= 0 && width == t->width && height == t->height &&
                (long)left + width <= s->width && (long)top + height <= s->height &&
                s->bits == t->bits && s->planes == t->planes && s->align == t->align;
  bool worth = InShare(s) || InShare(t) ||
               (s->strips >= 8 && t->strips >= 4 && (s->swapFile > 0 || t->swapFile > 0 || s->strips >= 16));
  if (!inside || !worth || t->kind != BUF_KIND_PAGED) {
    if (!inside) {
      VmEndShare(t);
      VmEndShare(s);
    }
    BufUnlockHdr(target);
    BufUnlockHdr(source);
    r = BufCopyRectNew(source, target, left, top, width, height);
    if (r < 0 && made)
      BufDestroy(target);
    return r;
  }
  VmDetachShares(t);
  if (s->srcId) {
    /* The source is itself a target: share from its own source while
     * none of its strips has been copied, else make it whole first. */
    bool pristine = true;
    for (short i = 0; i < s->strips && pristine; i++)
      pristine = s->a[i].swapState == SWAP_SHARED;
    if (pristine) {
      short up = s->srcId;
      left = (short)(left + s->shareLeft);
      top = (short)(top + s->shareTop);
      BufUnlockHdr(source);
      source = up;
      s = BufLockHdr(source);
    } else {
      BufTrace(71);
      VmEndShare(s);
    }
  }
  if (s->tgtId[0] && s->tgtId[1]) {
    BUFHEADER *second = BufLockHdr(s->tgtId[1]);
    if (!VmTempBuffers)
      BufTrace(68);
    if (second) {
      VmEndShare(second);
      BufUnlockHdr(second->id);
    }
  }
  /* Rows written through a row table would pass the copy-on-write. */
  VmDropRowTable(t);
  VmDropRowTable(s);
  BufDropFillStrip(t);
  t->fillPending = FALSE;
  for (short i = 0; i < t->strips; i++) {
    if (t->b[i].locks == 0)
      BufGiveBlock(t, i);
    t->b[i].content = STRIP_DATA;
    t->a[i].swapState = SWAP_SHARED;
  }
  t->materialised = t->strips;
  t->srcId = source;
  t->shareLeft = left;
  t->shareTop = top;
  t->shareWidth = width;
  t->shareHeight = height;
  t->shareWhole = left == 0 && top == 0 && width == s->width && height == s->height && SameGeometry(s, t);
  s->tgtId[s->tgtId[0] ? 1 : 0] = target;
  BufUnlockHdr(target);
  BufUnlockHdr(source);
  return r;
}

short BufCopyWhole(short target, short source) {
  BUFHEADER *s = BufLockHdr(source);
  BUFHEADER *t = BufLockHdr(target);
  if (!s || !t || s->kind == BUF_KIND_UNIFORM || t->kind == BUF_KIND_UNIFORM || !SameGeometry(s, t)) {
    if (s)
      BufUnlockHdr(source);
    if (t)
      BufUnlockHdr(target);
    return -52;
  }
  BYTE v[6];
  bool lazy = (s->fillStrip || s->fillPending) && s->materialised == 0;
  bool share = (!s->fillStrip || t->materialised * 2 >= s->strips) &&
               (InShare(s) || (s->strips >= 8 && (s->swapFile > 0 || t->swapFile > 0 || s->strips >= 16)));
  bool hasFill = s->fillStrip != 0;
  memcpy(v, s->fillValue, sizeof v);
  BufUnlockHdr(target);
  BufUnlockHdr(source);
  if (lazy)
    return BufFill(target, v);
  if (share) {
    short r = BufShareRect(source, target, 0, 0, BufGetInfo(source, 1), BufGetInfo(source, 2));
    return r < 0 ? r : 1;
  }
  if (hasFill) {
    short r = BufFill(target, v);
    if (r != 1) {
      BufTrace(60);
      return r;
    }
  }
  s = BufLockHdr(source);
  t = BufLockHdr(target);
  short r = 1;
  for (short i = 0; i < s->strips && r == 1; i++) {
    if (s->b[i].content == STRIP_FILL)
      continue;
    short err;
    LPBYTE from = BufLockStripAt(s, i, BUF_READ, &err);
    if (!from) {
      BufTrace(55);
      r = err;
      break;
    }
    LPBYTE to = BufLockStripAt(t, i, BUF_WRITEONLY, &err);
    if (to)
      memcpy(to, from, BufStripSize(s, i));
    else {
      BufTrace(59);
      r = err;
    }
    if (to)
      BufUnlockStripAt(t, i);
    BufUnlockStripAt(s, i);
  }
  BufUnlockHdr(target);
  BufUnlockHdr(source);
  return r;
}

short BufDuplicate(short source, short flag) {
  WORD hdr[14];
  if (BufGetHeader(source, hdr) != 1)
    return -52;
  short id = BufCreate((short)hdr[0], (short)hdr[1], (short)hdr[2], (short)hdr[3], (short)hdr[4],
                       hdr[12] == BUF_KIND_UNIFORM ? BUF_CREATE_UNIFORM : 0);
  if (id < 0 || flag == -1)
    return id;
  short r;
  if (hdr[12] == BUF_KIND_UNIFORM) {
    BYTE v[6];
    BufUniformColor(source, 1, v);
    r = BufUniformColor(id, 0, v);
  } else {
    r = BufCopyWhole(id, source);
  }
  if (r != 1) {
    BufDestroy(id);
    return r < 0 ? r : -52;
  }
  return id;
}

short BufCopyInto(short target, short source) {
  if (target <= 0 || source <= 0)
    return -51;
  BYTE v[6];
  if (BufGetUniformValue(source, v))
    return BufFill(target, v);
  if (BufCopyWhole(target, source) == 1)
    return 1;
  if (BufGetInfo(target, 1) != BufGetInfo(source, 1) || BufGetInfo(target, 2) != BufGetInfo(source, 2))
    BufTrace(72);
  ROWCURSOR rs, rt;
  short r = BufOpenRows(source, 0, BUF_READ, -1, &rs);
  if (r != 1)
    return r;
  r = BufOpenRows(target, 0, BUF_WRITEONLY, -1, &rt);
  if (r != 1) {
    BufCloseRows(&rs);
    return r;
  }
  WORD n = rs.stride < rt.stride ? rs.stride : rt.stride;
  short rows = rs.height < rt.height ? rs.height : rt.height;
  for (short y = 0; y < rows && r == 1; y++) {
    LPBYTE a = BufNextRow(&rs), b = BufNextRow(&rt);
    if (!a || !b)
      r = -82;
    else
      memcpy(b, a, n);
  }
  BufCloseRows(&rt);
  BufCloseRows(&rs);
  return r;
}

short BufCopy(short target, short source, short flag) {
  if (source <= 0)
    return -52;
  if (target > 0) {
    short r = BufCopyInto(target, source);
    return r == 1 ? target : r;
  }
  return BufDuplicate(source, flag);
}

short BufUnshare(short id) {
  BUFHEADER *h = BufLockHdr(id);
  if (!h)
    return -52;
  VmEndShare(h);
  BufUnlockHdr(id);
  return 1;
}

short BufIsPristineShare(short source, short target) {
  BUFHEADER *t = BufLockHdr(target);
  if (!t)
    return 0;
  short r = 0;
  if (t->srcId == source && source > 0) {
    r = t->shareWhole ? 2 : 1;
    for (short i = 0; i < t->strips && r; i++)
      if (t->a[i].swapState != SWAP_SHARED)
        r = 0;
  }
  BufUnlockHdr(target);
  if (r)
    BufSetKeep(source, 1);
  return r;
}

short VmEndAllShares(void) {
  HGLOBAL rec;
  for (short id = SlotNext(SLOT_KIND_BUFFERS, 0, &rec); id > 0; id = SlotNext(SLOT_KIND_BUFFERS, id, &rec)) {
    BUFHEADER *h = BufLockHdr(id);
    if (!h)
      continue;
    if (h->srcId)
      VmEndShare(h);
    BufUnlockHdr(id);
  }
  return 1;
}
