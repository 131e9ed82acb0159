/* Small colour services of the editing commands: an image of the
 * foreground or background colour in the form of an image's type, the
 * luminance of a colour, the exact look-up of a colour in a palette, the
 * filling of the channel a view shows, and Edit > Clear built on them. */
#include "edit.h"

#include "color.h"
#include "docrows.h"
#include "msgbox.h"
#include "view.h"
#include "viewwnd.h"

#include <cstring>

FillTypeContextRec FillTypeContext;

namespace {

enum : short { SEL_BG = 2, SEL_FG = 1 };

/* The colour form of an image of that depth for the context's type. */
short FormFor(short bits, short contextType) {
  switch (bits) {
  case 32: return DOC_CMYK;
  case 8: return contextType == DOC_GRAY ? DOC_GRAY : DOC_INDEXED;
  case 1: return DOC_BW;
  default: return DOC_RGB;
  }
}

/* The type and palette the colour is converted for. */
void Context(short *type, HPALETTE *palette) {
  if (FillTypeContext.kind != FILL_CONTEXT_VIEW) {
    *type = FillTypeContext.type == DOC_INDEXED16 ? DOC_INDEXED : FillTypeContext.type;
    *palette = FillTypeContext.palette;
    return;
  }
  HWND view = ViewActiveWindow();
  *type = view ? ViewGetInfo(view, 11) : 0;
  *palette = view ? (HPALETTE)ViewGetInfo(view, 17) : 0;
}

} // namespace

short FillLuminance(short r, short g, short b) {
  return (short)((299L * (BYTE)r + 587L * (BYTE)g + 114L * (BYTE)b) / 1000);
}

short FillMakeColorImage(BOOL background, short image, BOOL inPlace, short width, short height) {
  short bits = image > 0 ? BufGetInfo(image, 0) : -1;
  if (bits <= 0 || (!inPlace && (width < 1 || height < 1)))
    return EDIT_ERR_INVALID;
  short type;
  HPALETTE palette;
  Context(&type, &palette);
  short form = FormFor(bits, type);
  short which = background ? SEL_BG : SEL_FG;
  if (inPlace) {
    short r = ColorFillImage(which, image, form, palette, nullptr);
    return r > 0 ? image : r < 0 ? r : EDIT_ERR_INVALID;
  }
  short made = 0;
  short r = ColorCreateFilledImage(which, width, height, 0, form, palette, &made, 0, 0);
  if (made > 0) {
    if (r == EDIT_ERR_CANCELLED) {
      BufFree(made);
      return EDIT_ERR_CANCELLED;
    }
    return made;
  }
  return r < 0 ? r : made < 0 ? made : EDIT_ERR_INVALID;
}

short FillMakeBackgroundImage(short image, BOOL inPlace, short width, short height) {
  return FillMakeColorImage(TRUE, image, inPlace, width, height);
}

short FillMakeForegroundImage(short image, BOOL inPlace, short width, short height) {
  return FillMakeColorImage(FALSE, image, inPlace, width, height);
}

short FillFindPaletteEntry(HPALETTE palette, BYTE blue, WORD redGreen) {
  if (!palette)
    return -1;
  WORD count = 0;
  if (!GetObject(palette, sizeof count, &count) || count == 0)
    return -1;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (DWORD)count * sizeof(PALETTEENTRY));
  PALETTEENTRY *entries = block ? (PALETTEENTRY *)GlobalLock(block) : nullptr;
  if (!entries) {
    if (block)
      GlobalFree(block);
    return -1;
  }
  WORD n = (WORD)GetPaletteEntries(palette, 0, count, entries);
  short found = -1;
  for (WORD i = 0; i < n && found < 0; i++)
    if (entries[i].peRed == LOBYTE(redGreen) && entries[i].peGreen == HIBYTE(redGreen) && entries[i].peBlue == blue)
      found = (short)i;
  GlobalUnlock(block);
  GlobalFree(block);
  return found;
}

short FillChannelRows(short image, HWND view, BYTE value) {
  short w, h;
  if (BufGetSize(image, &w, &h, nullptr) != 1)
    return EDIT_ERR_INVALID;
  ROWCURSOR c;
  short r = EditOpenViewRows(image, 0, BUF_READWRITE, &c, view);
  if (r < 1)
    return r;
  short bytes = c.channel >= 0 || BufGetInfo(image, 0) == 1 ? w : (short)(((long)w * BufGetInfo(image, 0) + 7) / 8);
  for (short y = 0; y < h; y++) {
    LPBYTE row = BufNextRow(&c);
    if (!row) {
      r = EDIT_ERR_INVALID;
      break;
    }
    std::memset(row, value, (size_t)bytes);
  }
  BufCloseRows(&c);
  return r;
}

void FillClear(WORD command, short) {
  HWND view = ViewActiveWindow();
  short doc = view ? ViewGetDocId(view) : 0;
  DOCRECORD d;
  if (!DocCopyRecord(doc, &d))
    return;
  bool channel = ViewGetChannel(view) >= 0;
  short w = d.mask > 0 ? d.selWidth : ViewGetInfo(view, 1);
  short h = d.mask > 0 ? d.selHeight : ViewGetInfo(view, 2);
  short result;
  if (!channel) {
    result = FillMakeColorImage(TRUE, d.image, FALSE, w, h);
  } else {
    short source = d.image;
    if (d.mask > 0) {
      source = d.floating;
    } else if (d.floating > 0) {
      DocDropFloating(doc);
    }
    result = BufCopy(-1, source, 0);
    if (result > 0) {
      BYTE gray = 0;
      ColorGetForImageType(FALSE, DOC_GRAY, d.palette, &gray);
      short r = FillChannelRows(result, view, gray);
      if (r < 0) {
        BufFree(result);
        result = r;
      }
    }
  }
  if (result < 0) {
    ErrShowCode(AppFrameWindow, result, 0, 0);
    return;
  }
  EditReplaceImage(result, command);
}
