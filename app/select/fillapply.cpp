/* The fill itself: the selection (or the whole image) filled with a
 * colour or the tiled pattern and blended over the image with a merge mode
 * and an opacity, as one undoable step. A fill without a selection that
 * blends at all works through a temporary whole-image selection. */
#include "edit.h"
#include "editint.h"
#include "fill.h"

#include "clip.h"
#include "color.h"
#include "docrows.h"
#include "msgbox.h"
#include "progress.h"
#include "select.h"
#include "view.h"
#include "viewwnd.h"

#include <cstring>
#include <initializer_list>

FillStateRec FillState;

namespace {

enum : WORD { CMD_FILL = 8273, IDS_APPLYINGFILL = 639 };

HWND ActiveView(void) { return ViewActiveWindow(); }

/* The pixel bytes of a colour choice in the document's form. */
void ChoiceBytes(const FILLSETTINGS &s, short type, BYTE out[4]) {
  out[0] = out[1] = out[2] = out[3] = 0;
  if (type == DOC_INDEXED) {
    out[0] = (BYTE)(s.choice == 103 ? s.blackIndex : s.choice == 104 ? s.whiteIndex : s.paletteIndex);
    return;
  }
  BYTE rgb[3] = {GetRValue(s.color), GetGValue(s.color), GetBValue(s.color)};
  if (s.choice == 103)
    rgb[0] = rgb[1] = rgb[2] = 0;
  else if (s.choice == 104)
    rgb[0] = rgb[1] = rgb[2] = 255;
  else if (s.choice == 109)
    rgb[0] = rgb[1] = rgb[2] = s.gray;
  if (type == DOC_CMYK) {
    if (s.choice == 108)
      for (int k = 0; k < 4; k++)
        out[k] = FillPercentToByte(s.cmyk[k]);
    else
      ColorRgbToCmykBytes(out, rgb);
    return;
  }
  if (type == DOC_RGB) {
    out[0] = rgb[0], out[1] = rgb[1], out[2] = rgb[2];
    return;
  }
  /* Gray and black and white: one byte (0x00 black, 0xFF white rows). */
  out[0] = s.choice == 109 ? s.gray : (BYTE)FillLuminance(rgb[0], rgb[1], rgb[2]);
  if (type == DOC_BW)
    out[0] = out[0] > 127 ? 0xFF : 0x00;
}

/* A buffer for the fill: the target in place, a full copy of it for a
 * single-channel view, else a new one of its depth and the area's size. */
short FillBuffer(short target, short depthOf, bool inPlace, bool channel, short w, short h) {
  if (inPlace)
    return target;
  if (channel)
    return BufCopy(-1, target, 0);
  return BufCreate(BufGetInfo(depthOf, 0), w, h, 1, 4, 0);
}

/* The merge settings of the fill; with undo on, the former ones are what
 * the step keeps (moved, not copied, when the fill removes them). */
short SetMergeSettings(short doc, const FILLSETTINGS &s, short image) {
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return EDIT_ERR_INVALID;
  bool undo = UndoRec.state != UNDO_DISABLED;
  HGLOBAL current = d->mergeSettings;
  FillState.savedSettings = 0;
  if (s.mode == 2 && s.opacity == 100) {
    if (undo)
      FillState.savedSettings = current;
    else if (current)
      GlobalFree(current);
    d->mergeSettings = 0;
    DocUnlock(doc);
    return 1;
  }
  if (undo && current) {
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, sizeof(MERGESETTINGS));
    void *from = GlobalLock(current), *to = copy ? GlobalLock(copy) : nullptr;
    if (from && to)
      std::memcpy(to, from, sizeof(MERGESETTINGS));
    if (to)
      GlobalUnlock(copy);
    if (from)
      GlobalUnlock(current);
    if (to) {
      ((LPMERGESETTINGS)GlobalLock(copy))->madeFor[0] = -2;
      GlobalUnlock(copy);
      FillState.savedSettings = copy;
    } else if (copy) {
      GlobalFree(copy);
    }
  }
  if (!current) {
    current = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(MERGESETTINGS));
    LPMERGESETTINGS m = current ? (LPMERGESETTINGS)GlobalLock(current) : nullptr;
    if (!m) {
      if (current)
        GlobalFree(current);
      DocUnlock(doc);
      return EDIT_ERR_NOMEM;
    }
    MergeSettingsInit(m);
    GlobalUnlock(current);
    d->mergeSettings = current;
  }
  LPMERGESETTINGS m = (LPMERGESETTINGS)GlobalLock(current);
  if (m) {
    m->mode = (WORD)s.mode;
    m->opacity = (WORD)s.opacity;
    m->madeFor[0] = -2;
    m->madeFor[1] = image;
    GlobalUnlock(current);
  }
  DocUnlock(doc);
  return 1;
}

/* A whole-image selection of one value 255 without pixel storage. */
short MakeTemporarySelection(short doc) {
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d))
    return EDIT_ERR_INVALID;
  short w = BufGetInfo(d.image, 1), h = BufGetInfo(d.image, 2);
  short mask = BufCreate(8, w, h, 1, 4, BUF_CREATE_UNIFORM);
  if (mask < 0)
    return mask;
  const BYTE full = 255;
  BufFill(mask, &full);
  LPDOCRECORD p = DocLock(doc);
  if (!p) {
    BufFree(mask);
    return EDIT_ERR_INVALID;
  }
  p->mask = mask;
  p->selX = p->selY = 0;
  p->selWidth = w, p->selHeight = h;
  p->selKind = SEL_KIND_RECT;
  p->floating = -1;
  DocUnlock(doc);
  FillState.tempSelection = TRUE;
  ShowMarquee = FALSE;
  return 1;
}

void Replace(short doc, bool mask, short buffer) {
  LPDOCRECORD p = DocLock(doc);
  if (!p)
    return;
  if (mask)
    p->floating = buffer;
  else
    p->image = buffer;
  DocUnlock(doc);
}

} // namespace

BYTE FillPercentToByte(short percent) { return (BYTE)(255 - (255 * percent + 50) / 100); }
short FillByteToPercent(BYTE value) { return (short)((25627 - 100 * value) / 255); }

short FillApply(FILLSETTINGS FAR *s, BOOL madeByCommand) {
  HWND view = ActiveView();
  short doc = view ? ViewGetDocId(view) : 0;
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d))
    return 0;
  if (d.mask <= 0 && (s->mode != 2 || s->opacity != 100) && MakeTemporarySelection(doc) < 0)
    return 0;
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  if (d.floating > 0 && !d.floatingLifted && !madeByCommand)
    FloatCommitAndRepaint(view, FLOAT_NOREPAINT | FLOAT_STAMP);
  DocCopyRecord(doc, &d);
  const bool undo = UndoRec.state != UNDO_DISABLED, temp = FillState.tempSelection != FALSE;
  const bool mask = d.mask > 0, wasFloating = d.floatingLifted != 0;
  short part = 0;
  if (temp || (d.floating > 0 && (wasFloating || undo))) {
    part = BufShareRect(d.image, 0, d.selX, d.selY, d.selWidth, d.selHeight);
    if (part < 0) {
      SetCursor(old);
      ErrShowCode(AppFrameWindow, part, 0, 0);
      return 0;
    }
  }
  short type = d.type == DOC_INDEXED16 ? DOC_INDEXED : d.type;
  FillState.savedSettings = 0;
  short r = 1;
  if (type == DOC_RGB || type == DOC_GRAY || type == DOC_CMYK)
    r = SetMergeSettings(doc, *s, d.image);
  DocCopyRecord(doc, &d);
  short target = mask ? d.floating : d.image;
  short w = mask ? d.selWidth : BufGetInfo(d.image, 1), h = mask ? d.selHeight : BufGetInfo(d.image, 2);
  const bool inPlace = !undo && target > 0;
  const bool channel = FillState.channelView != FALSE;
  const short bpp = type == DOC_BW || channel ? 1 : (short)(BufGetInfo(d.image, 0) / 8);
  short depthOf = target > 0 ? target : d.image;
  short result = r < 0 ? r : 0;
  if (r >= 0) {
    switch (s->choice) {
    case 101:
    case 102:
      if (!channel) {
        result = FillMakeColorImage(s->choice == 102, depthOf, inPlace, w, h);
      } else {
        BYTE gray = 0;
        ColorGetForImageType(s->choice == 101, DOC_GRAY, d.palette, &gray);
        result = FillBuffer(target, depthOf, inPlace, true, w, h);
        if (result > 0 && (r = FillChannelRows(result, view, gray)) < 0) {
          if (result != target)
            BufFree(result);
          result = r;
        }
      }
      break;
    case 105:
    case 106:
      result = FillPattern(s, temp ? part : depthOf, inPlace && !temp, d.selX, d.selY, w, h, bpp);
      break;
    default: {
      BYTE bytes[4];
      ChoiceBytes(*s, channel ? DOC_GRAY : type, bytes);
      result = FillBuffer(target, depthOf, inPlace, channel, w, h);
      if (result > 0) {
        r = channel ? FillChannelRows(result, view, bytes[0]) : BufFill(result, bytes);
        if (r < 0) {
          if (result != target)
            BufFree(result);
          result = r;
        }
      }
      break;
    }
    }
  }
  if (result < 0) {
    if (wasFloating && part > 0) {
      BufCopyRect(d.image, d.selX, d.selY, part, 0, 0, d.selWidth, d.selHeight);
      LPDOCRECORD p = DocLock(doc);
      if (p) {
        p->floatingLifted = 1;
        DocUnlock(doc);
      }
      ViewEnsureChannelMerge(view);
    }
    if (part > 0)
      BufFree(part);
    SetCursor(old);
    ErrShowCode(AppFrameWindow, result, 0, 0);
    return 0;
  }
  WORD modified = 1;
  BufTag(result, 1, &modified);
  short replaced = target;
  Replace(doc, mask, result);
  DocCopyRecord(doc, &d);
  if (temp || (!wasFloating && d.mergeSettings && mask)) {
    if (FloatCommitAndRepaint(view, FLOAT_NOREPAINT | FLOAT_STAMP) <= 0) {
      if (result != replaced)
        BufFree(result);
      Replace(doc, mask, replaced);
      if (part > 0)
        BufFree(part);
      SetCursor(old);
      return 0;
    }
    LPDOCRECORD p = DocLock(doc);
    if (p) {
      if (p->mergeSettings)
        GlobalFree(p->mergeSettings);
      p->mergeSettings = 0;
      DocUnlock(doc);
    }
  }
  if (mask && !temp) {
    RECT area = {d.selX, d.selY, d.selX + d.selWidth - 1, d.selY + d.selHeight - 1};
    EditRepaintDoc(view, &area, TRUE);
  } else {
    EditRepaintDoc(view, nullptr, FALSE);
  }
  if (undo) {
    if (temp && !FillState.dialogOpen) {
      /* The fill result goes now: the floating word forgets it, so that
       * removing the temporary selection does not free it again. */
      LPDOCRECORD p = DocLock(doc);
      if (p) {
        if (p->floating > 0)
          BufFree(p->floating);
        p->floating = -1;
        DocUnlock(doc);
      }
      FillSetUndo(doc, part, 0);
    } else {
      FillSetUndo(doc, replaced != result ? replaced : 0, part);
    }
  } else {
    if (part > 0)
      BufFree(part);
    if (replaced > 0 && replaced != result)
      BufFree(replaced);
  }
  SetCursor(old);
  return 1;
}

short FillPattern(FILLSETTINGS FAR *s, short buffer, BOOL inPlace, short x, short y, short width, short height,
                  short bytesPerPixel) {
  if (ClipPattern.image <= 0 || width < 1 || height < 1)
    return EDIT_ERR_INVALID;
  HWND view = ActiveView();
  short type = ViewGetInfo(view, 11);
  short pattern = ClipConvertForPaste(type, &ClipPattern);
  if (pattern < 0)
    return pattern;
  short pw, ph;
  BufGetSize(pattern, &pw, &ph, nullptr);
  bool masked = ClipPattern.kind != SEL_KIND_RECT && ClipPattern.mask > 0;
  bool channel = FillState.channelView != FALSE;
  short target = !masked && inPlace ? buffer : FillBuffer(buffer, buffer, false, channel, width, height);
  short tiledMask = masked ? BufCreate(8, width, height, 1, 4, 0) : 0;
  if (target < 0 || tiledMask < 0) {
    BufFree(pattern);
    if (target > 0 && target != buffer)
      BufFree(target);
    return target < 0 ? target : tiledMask;
  }
  short sx = 0, sy = 0;
  if (s->choice == 105) {
    sx = (short)(x % pw), sy = (short)(y % ph);
    if (sx < 0)
      sx = (short)(sx + pw);
    if (sy < 0)
      sy = (short)(sy + ph);
  }
  ROWCURSOR pc, tc, pm{}, tm{};
  pm.id = tm.id = -1;
  short r = BufOpenRows(pattern, 0, BUF_READ, -1, &pc);
  if (r == 1 && (r = EditOpenViewRows(target, 0, BUF_READWRITE, &tc, channel ? view : 0)) != 1)
    BufCloseRows(&pc);
  if (r == 1 && masked) {
    r = BufOpenRows(ClipPattern.mask, 0, BUF_READ, -1, &pm);
    if (r == 1)
      r = BufOpenRows(tiledMask, 0, BUF_WRITEONLY, -1, &tm);
  }
  ProgressBegin(MAKEINTRESOURCE(IDS_APPLYINGFILL), height, TRUE);
  short py = sy;
  BufSeekRow(&pc, py);
  if (pm.id > 0)
    BufSeekRow(&pm, py);
  for (short row = 0; r == 1 && row < height; row++) {
    const BYTE *prow = BufSeekRow(&pc, py);
    const BYTE *mrow = pm.id > 0 ? BufSeekRow(&pm, py) : nullptr;
    LPBYTE trow = BufNextRow(&tc);
    LPBYTE mt = tm.id > 0 ? BufNextRow(&tm) : nullptr;
    if (!prow || !trow) {
      r = EDIT_ERR_INVALID;
      break;
    }
    for (short col = 0, px = sx; col < width;) {
      short run = (short)(pw - px < width - col ? pw - px : width - col);
      std::memcpy(trow + (long)col * bytesPerPixel, prow + (long)px * bytesPerPixel, (size_t)run * bytesPerPixel);
      if (mt && mrow)
        std::memcpy(mt + col, mrow + px, (size_t)run);
      col = (short)(col + run);
      px = 0;
    }
    py = (short)(py + 1 == ph ? 0 : py + 1);
    if (ProgressStep(row + 1))
      r = EDIT_ERR_CANCELLED;
  }
  ProgressEnd(TRUE);
  if (pc.id > 0)
    BufCloseRows(&pc);
  if (tc.id > 0)
    BufCloseRows(&tc);
  if (pm.id > 0)
    BufCloseRows(&pm);
  if (tm.id > 0)
    BufCloseRows(&tm);
  if (r == 1 && masked) {
    /* The tiled pattern merged through its tiled mask over a copy of the
     * buffer (or the buffer itself). */
    short under = inPlace ? buffer : BufCopy(-1, buffer, 0);
    short temp = under > 0 ? DocCreate(under, 72.0f, 72.0f, 0, type) : under;
    if (temp > 0) {
      LPDOCRECORD t = DocLock(temp);
      t->mask = tiledMask, t->floating = target;
      t->selX = t->selY = 0, t->selWidth = width, t->selHeight = height, t->selKind = SEL_KIND_MASK;
      DocUnlock(temp);
      r = DocMergeFloating(temp, 0);
      t = DocLock(temp);
      t->image = t->mask = t->floating = -1;
      DocUnlock(temp);
      DocClose(temp);
      BufFree(target);
      target = under;
    } else {
      r = temp;
    }
  }
  BufFree(pattern);
  if (tiledMask > 0)
    BufFree(tiledMask);
  if (r < 0) {
    if (target > 0 && target != buffer)
      BufFree(target);
    return r;
  }
  return target;
}

void FillSetUndo(short doc, short saved, short part) {
  if (UndoRec.state == UNDO_DISABLED)
    return;
  DocUndoSetState(UNDO_OP_BEGIN);
  UndoRec.docId = doc;
  UndoRec.state = UNDO_AVAILABLE;
  UndoRec.kind = UNDO_KIND_OWNER;
  UndoRec.saved = saved > 0 ? saved : 1;
  UndoRec.ownerBuffer = saved;
  UndoRec.ownerProc = FillUndoProc;
  UndoRec.label = CMD_FILL;
  FillState.undoSettings = FillState.savedSettings;
  FillState.savedSettings = 0;
  FillState.undoPart = part;
  DocUndoUpdateMenu(doc, AppFrameWindow ? GetMenu(AppFrameWindow) : 0, UNDO_ITEM);
}

short CALLBACK FillUndoProc(WORD message, UNDORECORD FAR *record, WORD, LONG) {
  if (!record->saved)
    return 0;
  if (message == UNDO_MSG_DISCARD) {
    if (record->ownerBuffer > 0)
      BufFree(record->ownerBuffer);
    if (FillState.undoPart > 0)
      BufFree(FillState.undoPart);
    if (FillState.undoSettings)
      GlobalFree(FillState.undoSettings);
    record->ownerBuffer = 0;
    record->saved = 0;
    FillState.undoPart = 0;
    FillState.undoSettings = 0;
    return 1;
  }
  if (message != UNDO_MSG_SWAP)
    return 1;
  short doc = record->docId;
  LPDOCRECORD d = DocLock(doc);
  if (!d)
    return 0;
  HGLOBAL settings = d->mergeSettings;
  d->mergeSettings = FillState.undoSettings;
  FillState.undoSettings = settings;
  DOCRECORD now = *d;
  short r = 1;
  if (now.mask > 0) {
    short f = d->floating;
    d->floating = record->ownerBuffer > 0 ? record->ownerBuffer : -1;
    record->ownerBuffer = f > 0 ? f : 0;
    if (!now.floatingLifted && FillState.undoPart > 0) {
      short iw = BufGetInfo(now.image, 1), ih = BufGetInfo(now.image, 2);
      if (now.selX == 0 && now.selY == 0 && now.selWidth == iw && now.selHeight == ih) {
        d->image = FillState.undoPart;
        FillState.undoPart = now.image;
      } else {
        DocUnlock(doc);
        short aside = BufShareRect(now.image, 0, now.selX, now.selY, now.selWidth, now.selHeight);
        r = aside < 0 ? aside
                      : BufCopyRect(now.image, now.selX, now.selY, FillState.undoPart, 0, 0, now.selWidth,
                                    now.selHeight);
        if (r < 0) {
          if (aside > 0)
            BufFree(aside);
          ErrShowCode(AppFrameWindow, r, 0, 0);
          return 0;
        }
        BufFree(FillState.undoPart);
        FillState.undoPart = aside;
        d = DocLock(doc);
        if (!d)
          return 0;
      }
    }
  } else {
    short image = d->image;
    d->image = record->ownerBuffer;
    record->ownerBuffer = image;
  }
  DocUnlock(doc);
  HWND view = ViewActiveWindow();
  if (now.mask > 0 && !FillState.tempSelection) {
    RECT area = {now.selX, now.selY, now.selX + now.selWidth - 1, now.selY + now.selHeight - 1};
    EditRepaintDoc(view, &area, TRUE);
  } else {
    EditRepaintDoc(view, nullptr, FALSE);
  }
  return 1;
}
