/* Text placement: the rendered mask coloured with the text and shadow
 * colours in the form the view shows, optionally anti-aliased, and
 * entered as the selection, as a floating selection or merged straight
 * into the image (or into the selection's floating image); the text
 * placed last stays updatable and Update replaces it in place. */
#include "texttool.h"

#include "bufstore.h"
#include "color.h"
#include "doc.h"
#include "docrows.h"
#include "edit.h"
#include "memguard.h"
#include "msgbox.h"
#include "paint.h"
#include "progress.h"
#include "ribbon.h"
#include "select.h"
#include "selmask.h"
#include "status.h"
#include "view.h"
#include "viewwnd.h"

#include <cstring>

// Renders the current text into a mask and a colour image and puts them into the active document.
// TextPlace calls TextPlaceRun, which checks the options and runs the dialog for a new text, then
// TextPlaceCurrent, which builds both buffers and hands them to MergeDirect or EnterAsSelection. A
// selection entry gives the buffers to the document, while a direct merge leaves them to be freed
// here. TextPlaced remembers the point, rectangle, document and options for Update; its rect holds
// width and height in right and bottom.
TextPlacedRec TextPlaced = {0, {0, 0}, {0, 0, 0, 0}, {}, -1};
BOOL TextUpdatable;

namespace {

constexpr short kCoordLimit = 32760;
constexpr WORD kIdsAntiAliasing = 1262;

/* The colour's pixel bytes as the active view shows it, and their count. */
short FormOf(DWORD color, BYTE form[4]) {
  HWND view = ViewActiveWindow();
  const short display = view ? ViewGetDisplayType(view) : DOC_RGB;
  const short doc = view ? ViewGetDocId(view) : 0;
  DOCRECORD d{};
  DocCopyRecord(doc, &d);
  form[0] = form[1] = form[2] = form[3] = 0;
  const short type = ColorFormForDisplay(color, display, d.palette, form);
  // The byte count follows the form the colour was converted to: 3 for RGB, 4 for CMYK and 1 for
  // the rest.
  return type == DOC_RGB ? 3 : type == DOC_CMYK ? 4 : 1;
}

/* A buffer of the mask's size in the pixel size of the view, one colour. */
short FilledLike(short image, short mask, DWORD color) {
  short w, h;
  BufGetSize(mask, &w, &h, nullptr);
  BYTE form[4];
  const short bytes = FormOf(color, form);
  // One-byte colours go into a 1-bit buffer when the image itself has 1 bit, otherwise into 8
  // bits; RGB gives 24 and CMYK 32. The caller owns the buffer returned; a negative result is an
  // error and leaves nothing to free.
  const short bits = bytes == 1 ? (BufGetInfo(image, 0) == 1 ? 1 : 8) : (short)(bytes * 8);
  short buffer = BufCreate(bits, w, h, 1, 4, 0);
  if (buffer < 0)
    return buffer;
  short r = BufFill(buffer, form);
  if (r < 0) {
    BufFree(buffer);
    return r;
  }
  return buffer;
}

void MarkModified(short buffer) {
  WORD one = 1;
  BufTag(buffer, 1, &one);
}

// Sets the variable to -1 after freeing, so cleanup paths may call it again on the same buffer, or
// on one that was never made.
void FreeIf(short &buffer) {
  if (buffer > 0)
    BufFree(buffer);
  buffer = -1;
}

/* The current options in the form the last placement keeps. */
void CurrentOptions(TextLastRec &l) {
  const TextOptionsRec &o = RibbonTextOptions;
  // With no face chosen on the ribbon, the name from the current font is kept instead, so that
  // TextSameAsLast compares real names.
  lstrcpyn(l.face, o.face[0] ? o.face : TextState.font.lfFaceName, LF_FACESIZE);
  l.size = o.size;
  l.bold = o.bold, l.italic = o.italic, l.underline = o.underline, l.strikeOut = o.strikeOut;
  l.outline = o.outline, l.shadowX = o.shadowX, l.shadowY = o.shadowY;
  l.color = o.color, l.shadowColor = o.shadowColor;
  l.antiAlias = o.antiAlias, l.align = o.align, l.entry = o.entry;
}

/* The position inside the coordinate limit. */
void Limit(POINT &p, short w, short h) {
  if (p.x + w >= kCoordLimit)
    p.x = kCoordLimit - 1 - w;
  if (p.y + h >= kCoordLimit)
    p.y = kCoordLimit - 1 - h;
}

/* Colour and anti-aliasing (step 6): the colour image, or -1 in mode
 * 1003; mask becomes the placement mask. */
short Colour(short image, short &mask, short entry) {
  const BOOL aa = RibbonTextOptions.antiAlias != 0;
  short color = -1;
  // Unless there is both a shadow and anti-aliasing, a single mask is enough: the colour image is
  // made first, and any smoothing then replaces the mask.
  if (!aa || !TextState.shadow) {
    color = TextMakeColorImage(image, mask);
    if (color < 0 || !aa)
      return color;
    ProgressBegin(MAKEINTRESOURCE(kIdsAntiAliasing), BufGetInfo(mask, 2), FALSE);
    const short soft = MaskAntiAliasEdges(mask, 255);
    ProgressEnd(TRUE);
    if (soft < 0) {
      BufFree(color);
      return soft;
    }
    BufFree(mask);
    mask = soft;
    return color;
  }
  const short h = BufGetInfo(mask, 2);
  // The progress runs over the rows once for each mask to be smoothed: a mask of 120 rows counts
  // to 240 when text and shadow both need one.
  ProgressBegin(MAKEINTRESOURCE(kIdsAntiAliasing), entry == TEXT_ENTRY_MASK ? h : 2L * h, FALSE);
  short textMask = -1, r = 1;
  // The text's own mask has to be taken while the mask still tells text from shadow; the next step
  // brings both to one level for the outline of the whole.
  if (entry != TEXT_ENTRY_MASK && (textMask = MaskAntiAliasEdges(mask, TEXT_MASK_TEXT)) < 0)
    r = textMask;
  if (r > 0)
    r = MaskSetHalfToFull(mask);
  short full = r > 0 ? MaskAntiAliasEdges(mask, 255) : -1;
  ProgressEnd(TRUE);
  if (r > 0 && full < 0)
    r = full;
  // A mask-only entry needs no colours, so color stays -1 here and the caller must not take that
  // for an error.
  if (r > 0 && entry != TEXT_ENTRY_MASK && (color = TextMakeShadowedImage(image, textMask, full)) < 0)
    r = color;
  FreeIf(textMask);
  if (r < 0) {
    FreeIf(full);
    return r;
  }
  BufFree(mask);
  mask = full;
  return color;
}

/* Mode 1005: the text merged into the target (the image, or the
 * selection's floating image) through the document's words for one merge;
 * a selection without a floating image floats a copy of its part. */
short MergeDirect(HWND view, short doc, short mask, short color, POINT p) {
  DOCRECORD before;
  if (!DocCopyRecord(doc, &before))
    return DOC_ERR_INVALID;
  // Without a selection the text goes into the image itself. With one it goes into the floating
  // image, and p then counts from the selection's corner.
  short part = -1, target = before.image;
  if (before.mask > 0) {
    target = before.floating;
    if (target <= 0) {
      part = BufShareRect(before.image, 0, before.selX, before.selY, before.selWidth, before.selHeight);
      if (part < 0)
        return part;
      target = part;
    }
  }
  short w, h;
  BufGetSize(mask, &w, &h, nullptr);
  // Undo is prepared before the merge changes any pixels. The document is still untouched here, so
  // a failure only has to free the part.
  short r = TextSetUndoDirect(target, before.mask > 0 ? target : -1, (short)p.y, (short)p.x, w, h);
  LPDOCRECORD d = r > 0 ? DocLock(doc) : nullptr;
  if (!d) {
    FreeIf(part);
    return r > 0 ? DOC_ERR_INVALID : r;
  }
  // The merge works on what the document record names, so the text takes the place of the
  // selection for this one call; before holds the values to put back.
  d->image = target;
  d->mask = mask;
  d->floating = color;
  d->floatingLifted = 1;
  d->selX = (short)p.x, d->selY = (short)p.y, d->selWidth = w, d->selHeight = h;
  d->mergeSettings = 0;
  DocUnlock(doc);
  MarkModified(color);
  r = DocMergeFloating(doc, 1);
  // The old values go back even when the merge failed: the caller frees mask and color next, and
  // the document must not go on naming them.
  if ((d = DocLock(doc)) != nullptr) {
    d->image = before.image, d->mask = before.mask, d->floating = before.floating;
    d->floatingLifted = before.floatingLifted, d->mergeSettings = before.mergeSettings;
    d->selX = before.selX, d->selY = before.selY, d->selWidth = before.selWidth, d->selHeight = before.selHeight;
    // After a good merge the copied part becomes the selection's floating image and belongs to the
    // document; -1 keeps the FreeIf below from releasing it.
    if (part > 0 && r >= 0) {
      d->floating = part;
      d->floatingLifted = 1;
      part = -1;
    }
    DocUnlock(doc);
  }
  FreeIf(part);
  if (r >= 0) {
    MarkModified(target);
    ViewEnsureChannelMerge(view);
  }
  return r < 0 ? r : 1;
}

/* Modes 1003 and 1004: the text becomes the selection. */
short EnterAsSelection(HWND view, short doc, short mask, short color, POINT p, BOOL update, short entry) {
  LPDOCRECORD d;
  // An update swaps the text in place, without a new undo step or a commit of the floating image.
  // The old buffers are taken out of the record under the lock and freed afterwards, so the
  // document does not name freed ones.
  if (update) {
    if ((d = DocLock(doc)) == nullptr)
      return DOC_ERR_INVALID;
    short m = d->mask, f = d->floating;
    d->mask = d->floating = -1;
    DocUnlock(doc);
    FreeIf(m);
    FreeIf(f);
  } else if (UndoRec.state != UNDO_DISABLED) {
    // When the undo step cannot begin, 0 stops the placement quietly, before the current selection
    // has been changed.
    if (UndoBeginSelectionEdit(view, SEL_EDIT_TEXT) <= 0)
      return 0;
    FloatCommitAndRepaint(view, FLOAT_NOREPAINT | FLOAT_FORGET);
  } else {
    FloatCommitAndRepaint(view, FLOAT_NOREPAINT);
    SelClear((HWND)ViewGetInfo(view, 7), FALSE);
  }
  short w, h;
  BufGetSize(mask, &w, &h, nullptr);
  Limit(p, w, h);
  if ((d = DocLock(doc)) == nullptr)
    return DOC_ERR_INVALID;
  // From here the document owns the mask and, for a floating entry, the colour image; the function
  // can no longer fail, so the caller will not free them as well.
  d->mask = mask;
  d->floating = entry == TEXT_ENTRY_FLOATING ? color : -1;
  d->floatingLifted = entry == TEXT_ENTRY_FLOATING ? 1 : 0;
  d->selX = (short)p.x, d->selY = (short)p.y, d->selWidth = w, d->selHeight = h;
  d->selKind = SEL_KIND_MASK;
  DocUnlock(doc);
  if (entry == TEXT_ENTRY_FLOATING) {
    MarkModified(color);
    ViewEnsureChannelMerge(view);
  }
  MarqueeBuild(view, FALSE);
  MarqueeMarkShown((HWND)ViewGetInfo(view, 7));
  TextPlaced.rect = RECT{p.x, p.y, w, h};
  return 1;
}

} // namespace

// The point clicked is the left edge, the middle or the right edge of the text: for x 200 and
// width 80 the left edge comes to 200, 160 or 120. Note that y comes before x in the parameters.
void TextAlignPoint(short y, short x, POINT FAR *out, short width, short) {
  const short align = RibbonTextOptions.align;
  out->x = align == TEXT_ALIGN_RIGHT ? x - width : align == TEXT_ALIGN_CENTER ? x - width / 2 : x;
  out->y = y;
}

// Tells TextPlaceRun that an update would change nothing. The entry mode is recorded but not
// compared, so changing it alone does not make Update place the text again.
BOOL TextSameAsLast(void) {
  TextLastRec now;
  CurrentOptions(now);
  const TextLastRec &last = TextPlaced.last;
  return lstrcmp(now.face, last.face) == 0 && now.size == last.size && now.bold == last.bold &&
         now.italic == last.italic && now.underline == last.underline && now.strikeOut == last.strikeOut &&
         now.outline == last.outline && now.shadowX == last.shadowX && now.shadowY == last.shadowY &&
         now.color == last.color && now.shadowColor == last.shadowColor && now.antiAlias == last.antiAlias &&
         now.align == last.align;
}

// Starts with a buffer full of the text colour, which is all a text without shadow needs. With a
// shadow, one pass over both buffers gives the shadow's pixels their own colour and raises the
// text's mask bytes to 255, so the mask no longer tells the two apart afterwards.
short TextMakeColorImage(short image, short mask) {
  short buffer = FilledLike(image, mask, RibbonTextOptions.color);
  if (buffer < 0 || !TextState.shadow)
    return buffer;
  BYTE form[4];
  const short bytes = FormOf(RibbonTextOptions.shadowColor, form);
  const short bits = (short)BufGetInfo(buffer, 0);
  ROWCURSOR m, c;
  short r = BufOpenRows(mask, 0, BUF_READWRITE, -1, &m);
  if (r < 0) {
    BufFree(buffer);
    return r;
  }
  r = BufOpenRows(buffer, 0, BUF_READWRITE, -1, &c);
  const short w = BufGetInfo(mask, 1), h = BufGetInfo(mask, 2);
  for (short y = 0; r >= 0 && y < h; y++) {
    LPBYTE mr = BufNextRow(&m), cr = BufNextRow(&c);
    if (!mr || !cr) {
      r = TEXT_ERR_NOMEM;
      break;
    }
    for (short x = 0; x < w; x++) {
      if (mr[x] == TEXT_MASK_TEXT) {
        mr[x] = 255;
      } else if (mr[x] == TEXT_MASK_SHADOW) {
        if (bits == 1) {
          // The leftmost pixel is the highest bit: x 10 is in byte 1 under the bit 0x20. The other
          // bits of the byte must survive, as they belong to neighbouring pixels.
          const BYTE bit = (BYTE)(0x80 >> (x % 8));
          cr[x / 8] = form[0] ? (BYTE)(cr[x / 8] | bit) : (BYTE)(cr[x / 8] & ~bit);
        } else {
          // The offset is computed as a long, since x 9000 at 4 bytes is already 36000, too much
          // for a 16-bit int.
          std::memcpy(cr + (long)x * bytes, form, bytes);
        }
      }
    }
  }
  if (r >= 0)
    BufCloseRows(&c);
  BufCloseRows(&m);
  if (r < 0) {
    BufFree(buffer);
    return r;
  }
  return buffer;
}

// Lets the document merge do the blending: a temporary document gets the shadow colour as its
// image and the text colour as a floating selection under textMask, so soft text edges run into
// the shadow colour. The image merged into is returned and belongs to the caller, who also keeps
// both masks.
short TextMakeShadowedImage(short image, short textMask, short fullMask) {
  short shadow = FilledLike(image, fullMask, RibbonTextOptions.shadowColor);
  if (shadow < 0)
    return shadow;
  short text = FilledLike(image, fullMask, RibbonTextOptions.color);
  if (text < 0) {
    BufFree(shadow);
    return text;
  }
  short w, h;
  BufGetSize(fullMask, &w, &h, nullptr);
  HWND view = ViewActiveWindow();
  const short type = view ? ViewGetDisplayType(view) : DOC_RGB;
  short temp = DocCreate(shadow, TextState.resolution, TextState.resolution, 1, type == DOC_INDEXED16 ? DOC_INDEXED : type);
  if (temp < 0) {
    BufFree(shadow);
    BufFree(text);
    return temp;
  }
  LPDOCRECORD d = DocLock(temp);
  if (d) {
    d->mask = textMask;
    d->floating = text;
    d->floatingLifted = 1;
    d->selX = d->selY = 0, d->selWidth = w, d->selHeight = h;
    d->selKind = SEL_KIND_MASK;
    DocUnlock(temp);
  }
  MarkModified(text);
  short r = d ? DocMergeFloating(temp, 1) : DOC_ERR_INVALID;
  if ((d = DocLock(temp)) != nullptr) {
    // Takes the buffers out of the record before DocClose, since the shadow is the result,
    // textMask is the caller's and text is freed below.
    d->image = d->mask = d->floating = -1;
    d->selKind = SEL_KIND_NONE;
    DocUnlock(temp);
  }
  DocClose(temp);
  BufFree(text);
  if (r < 0) {
    BufFree(shadow);
    return r;
  }
  return shadow;
}

short TextPlaceCurrent(HWND view, POINT at, BOOL update) {
  const short doc = ViewGetDocId(view);
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d) || d.image <= 0)
    return DOC_ERR_INVALID;
  // Resolution and shadow flag must be set before the rendering and colouring steps, which read
  // them from TextState.
  TextState.resolution = d.xRes;
  TextState.shadow = RibbonTextOptions.shadowX != 0 || RibbonTextOptions.shadowY != 0;
  const short entry = RibbonTextOptions.entry;
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  short mask = TextRenderMask(view, doc);
  if (mask < 0) {
    SetCursor(old);
    return mask;
  }
  short w, h;
  BufGetSize(mask, &w, &h, nullptr);
  // An update starts from the point first clicked, not from the old corner, so a text whose width
  // has changed is aligned to that point anew.
  const POINT base = update ? TextPlaced.at : at;
  POINT p;
  TextAlignPoint((short)base.y, (short)base.x, &p, w, h);
  const BOOL direct = entry == TEXT_ENTRY_DIRECT, selected = d.mask > 0;
  // A merge into the selection's floating image counts from the selection's corner: 150 with selX
  // 100 becomes 50. The repaint rectangle gets the offset back further down.
  if (direct && selected)
    p.x -= d.selX, p.y -= d.selY;
  short color = Colour(d.image, mask, entry);
  short r = color;
  // For a mask-only entry -1 means that no colour image was made, not that something failed.
  if (color >= 0 || (entry == TEXT_ENTRY_MASK && color == -1))
    r = 1;
  // Colour may still have built a colour image on its simpler path; a selection without floating
  // pixels has no use for it.
  if (entry == TEXT_ENTRY_MASK)
    FreeIf(color);
  // Kept because the placement overwrites the rectangle, while the repaint must still cover the
  // old text.
  const RECT prev = TextPlaced.rect;
  // The old text leaves the image only once the new mask and colours exist, so a failed rendering
  // leaves it in place.
  if (r > 0 && update && direct)
    TextRemoveLast();
  if (r > 0)
    r = direct ? MergeDirect(view, doc, mask, color, p) : EnterAsSelection(view, doc, mask, color, p, update, entry);
  // A direct merge has already put the pixels into the target, so both buffers are done with.
  // Otherwise they are freed only on failure, as the document holds them after success.
  if (direct || r <= 0) {
    FreeIf(mask);
    FreeIf(color);
  }
  SetCursor(old);
  if (r <= 0)
    return r;
  if (direct)
    TextPlaced.rect = RECT{p.x, p.y, w, h};
  // Turns the stored size into edges: {40, 30, 100, 20} becomes 40, 30, 140, 50.
  RECT area = {TextPlaced.rect.left, TextPlaced.rect.top, TextPlaced.rect.left + w, TextPlaced.rect.top + h};
  if (update) {
    RECT was = {prev.left, prev.top, prev.left + prev.right, prev.top + prev.bottom};
    UnionRect(&area, &area, &was);
  }
  if (direct && selected)
    OffsetRect(&area, d.selX, d.selY);
  InflateRect(&area, 1, 1);
  ViewInvalidateDocRect(view, TRUE, FALSE, &area, FALSE);
  StatusRefresh();
  if (!update)
    TextPlaced.at = at;
  TextPlaced.doc = doc;
  CurrentOptions(TextPlaced.last);
  TextSetUpdatable(RibbonState.window, TRUE);
  return 1;
}

// Returns 1 when the text was placed, 0 when there was nothing to do or the user cancelled, and a
// negative error code, which is the only result TextPlace reports. Update skips the dialog and
// renders the text still held in TextState.
short TextPlaceRun(HWND view, POINT at, BOOL update) {
  if (!TextRibbonValidate(TRUE))
    return 0;
  if (update && TextSameAsLast())
    return 0;
  if (!AppCheckMemory(TRUE))
    return 0;
  if (!update) {
    if (TextDialogRun(AppFrameWindow) != 1) {
      TextSetUpdatable(RibbonState.window, FALSE);
      return 0;
    }
    if (!TextState.text)
      return 0;
  }
  return TextPlaceCurrent(view, at, update);
}

void TextPlace(POINT at, BOOL update) {
  HWND view = ViewActiveWindow();
  if (!view)
    return;
  const short r = TextPlaceRun(view, at, update);
  if (r < 0) {
    TextSetUpdatable(RibbonState.window, FALSE);
    ErrShowCode(AppFrameWindow, r, 0, 0);
  }
}

void TextSetUpdatable(HWND ribbon, BOOL flag) {
  TextUpdatable = flag;
  // The saved part is released when updating ends with undo disabled; while undo is enabled it is
  // left alone.
  if (!flag && UndoRec.state == UNDO_DISABLED)
    FreeIf(TextPlaced.savedPart);
  HWND page = ribbon ? ribbon : RibbonState.window;
  // The button is touched only while the text tool is current.
  if (page && ToolGetCurrent() == TOOL_TEXT)
    EnableWindow(GetDlgItem(page, TEXT_UPDATE_BUTTON), flag);
}

// Also frees the text typed last, so the next dialog opens without it.
void TextFreeKeptImage(void) {
  FreeIf(TextPlaced.savedPart);
  if (TextState.text)
    GlobalFree(TextState.text);
  TextState.text = 0;
}
