/* The text tool's ribbon page (dialog 112): the installed faces and their
 * sizes (raster sizes converted to points at the image's resolution), the
 * five style buttons, the shadow offsets with their ranges, the text and
 * shadow colour wells, anti-aliasing, Update, and the page menu of
 * alignment, entry mode and colour presets. */
#include "ribbon.h"

#include "appinstance.h"
#include "color.h"
#include "doc.h"
#include "docrows.h"
#include "kvui.h"
#include "msgbox.h"
#include "paint.h"
#include "status.h"
#include "texttool.h"
#include "view.h"
#include "viewwnd.h"

#include <cstdlib>
#include <cstring>

// Runs the text tool's options page, keeping the shared text options, the list of sizes and the
// controls in step. Choosing a face enumerates its fonts into the global size list, which then
// fills one of two size boxes and sets the limits of the shadow offsets. That order matters,
// because filling the list can change the size and the offsets may not exceed it. Fields the page
// writes itself are marked by a flag so their change notifications are ignored. TextRibbonValidate
// reads the typed values back into the options before they are used.
TextSizeListRec TextSizes = {0, 0, TRUE, 0};
short TextScalableSizes;

namespace {

enum : int {
  ID_FACE = 400, ID_RASTER_SIZE = 401, ID_SIZE = 402, ID_BOLD = 403, ID_UNDERLINE = 404, ID_ITALIC = 405,
  ID_STRIKEOUT = 406, ID_OUTLINE = 407, ID_X = 430, ID_Y = 431, ID_SPIN_X = 432, ID_SPIN_Y = 433,
  ID_TEXT_COLOR = 437, ID_SHADOW_COLOR = 438, ID_ANTIALIAS = 439,
};
enum : WORD { CMD_TEXT_PRESET = 1006, CMD_SHADOW_PRESET = 1013, CMD_LAST = 1019 };
constexpr short kMenuPopup = 17, kMaxSize = 32767;

LOGFONT FirstFont; /* the face's first enumerated font */
BOOL Filling;      /* the page sets its own fields */

// Locks the size list for reading or writing; each successful call must be paired with Done. The
// pointer is good only until then, and ENUMALLSIZE resizes the block before locking it.
LPLOGFONT Entries(void) { return TextSizes.block ? (LPLOGFONT)GlobalLock(TextSizes.block) : nullptr; }
void Done(void) {
  if (TextSizes.block)
    GlobalUnlock(TextSizes.block);
}

short FieldNumber(HWND dialog, int id, BOOL &number, BOOL &blank) {
  char text[16];
  GetDlgItemText(dialog, id, text, sizeof text);
  // A lone minus sign counts as blank, so that someone starting to type a negative offset is not
  // stopped by an error message.
  blank = text[0] == 0 || (text[0] == '-' && text[1] == 0);
  char *end = nullptr;
  const long v = std::strtol(text, &end, 10);
  // The whole text must be a number, so 12a is refused even though strtol reads 12 from it. The
  // limits make sure the value fits a short.
  number = !blank && end && *end == 0 && v >= -kMaxSize && v <= kMaxSize;
  return number ? (short)v : (short)0;
}

// The page has two size boxes, one for raster sizes and one for scalable ones. TextFillSizeList
// shows the one this function names and hides the other.
int SizeField(void) { return TextSizes.raster ? ID_RASTER_SIZE : ID_SIZE; }

void ShowWell(HWND dialog, int id, DWORD color) { ColorWellSet(GetDlgItem(dialog, id), 0, color); }

DWORD ReadWell(HWND dialog, int id, DWORD fallback) {
  WORD style = 0;
  DWORD color = fallback;
  HWND well = GetDlgItem(dialog, id);
  if (well)
    ColorWellGet(well, &style, &color);
  // Drops the top byte and keeps the three colour bytes. If the control is missing, the caller's
  // own colour comes back.
  return color & 0xFFFFFF;
}

short ImageResolution(void) {
  HWND view = ViewActiveWindow();
  DOCRECORD d;
  if (view && DocCopyRecord(ViewGetDocId(view), &d))
    return (short)d.xRes;
  return DocScreenResX;
}

void ShowStyles(HWND dialog) {
  const TextOptionsRec &o = RibbonTextOptions;
  // The order must match the consecutive button ids from ID_BOLD on, since the index is added to
  // that id. ToggleStyle relies on the same order.
  const short styles[5] = {o.bold, o.underline, o.italic, o.strikeOut, o.outline};
  for (int i = 0; i < 5; i++)
    SendDlgItemMessage(dialog, ID_BOLD + i, KVIBM_SETSTATE, styles[i] ? 1 : 0, 0);
}

void ToggleStyle(HWND dialog, int id) {
  TextOptionsRec &o = RibbonTextOptions;
  short *styles[5] = {&o.bold, &o.underline, &o.italic, &o.strikeOut, &o.outline};
  short &s = *styles[id - ID_BOLD];
  s = s ? 0 : 1;
  SendDlgItemMessage(dialog, id, KVIBM_SETSTATE, s, 0);
}

/* Anti-aliasing cannot be had on black-and-white or indexed images. */
void RefreshForImage(HWND dialog) {
  HWND view = ViewActiveWindow();
  // With no image open the page behaves as for an RGB image, so the box stays available. Once
  // switched off here, anti-aliasing is not switched back on for a later image.
  const short type = view ? ViewGetInfo(view, 5) : (short)DOC_RGB;
  const BOOL allowed = type != DOC_BW && type != DOC_INDEXED && type != DOC_INDEXED16;
  if (!allowed)
    RibbonTextOptions.antiAlias = 0;
  CheckDlgButton(dialog, ID_ANTIALIAS, RibbonTextOptions.antiAlias ? 1 : 0);
  EnableWindow(GetDlgItem(dialog, ID_ANTIALIAS), allowed);
}

void EnumFaceSizes(HWND dialog, LPCSTR face) {
  HDC dc = GetDC(dialog);
  // The resolution has to be set first, because the enumeration callback uses it to turn pixel
  // heights into points.
  TextState.resolution = ImageResolution();
  TextEnumSizes(dc, face);
  ReleaseDC(dialog, dc);
}

void Init(HWND dialog) {
  Filling = TRUE;
  TextSetUpdatable(dialog, FALSE);
  // Worked out once per run from the height of the screen's default font. A height of 16 gives 16
  // * 68 / 8 - 20 = 116 sizes.
  if (!TextScalableSizes) {
    HDC screen = GetDC(0);
    TEXTMETRIC tm;
    GetTextMetrics(screen, &tm);
    ReleaseDC(0, screen);
    TextScalableSizes = (short)((tm.tmHeight * 68) / 8 - 20);
  }
  RefreshForImage(dialog);
  ShowWell(dialog, ID_TEXT_COLOR, RibbonTextOptions.color);
  ShowWell(dialog, ID_SHADOW_COLOR, RibbonTextOptions.shadowColor);
  ShowStyles(dialog);
  HDC dc = GetDC(dialog);
  EnumFontFamilies(dc, nullptr, ENUMALLFACES, (LPARAM)dialog);
  ReleaseDC(dialog, dc);
  // The remembered face may not be installed. The first list entry is then taken instead, and its
  // name is written back so that the options name a face from the list.
  LRESULT at = SendDlgItemMessage(dialog, ID_FACE, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)RibbonTextOptions.face);
  if (at == CB_ERR)
    at = 0;
  SendDlgItemMessage(dialog, ID_FACE, CB_SETCURSEL, (WPARAM)at, 0);
  SendDlgItemMessage(dialog, ID_FACE, CB_GETLBTEXT, (WPARAM)at, (LPARAM)RibbonTextOptions.face);
  EnumFaceSizes(dialog, RibbonTextOptions.face);
  TextFillSizeList(dialog);
  TextSetOffsetRanges(dialog);
  Filling = FALSE;
}

void OnFace(HWND dialog) {
  BOOL number, blank;
  // A size typed by hand is saved before the list is refilled, or it would be lost when the box is
  // emptied.
  const short typed = FieldNumber(dialog, SizeField(), number, blank);
  if (number && typed > 0)
    RibbonTextOptions.size = typed;
  LRESULT at = SendDlgItemMessage(dialog, ID_FACE, CB_GETCURSEL, 0, 0);
  if (at == CB_ERR)
    at = SendDlgItemMessage(dialog, ID_FACE, CB_GETCOUNT, 0, 0) - 1;
  SendDlgItemMessage(dialog, ID_FACE, CB_GETLBTEXT, (WPARAM)at, (LPARAM)RibbonTextOptions.face);
  EnumFaceSizes(dialog, RibbonTextOptions.face);
  Filling = TRUE;
  TextFillSizeList(dialog);
  TextSetOffsetRanges(dialog);
  Filling = FALSE;
}

void OnSize(HWND dialog, int id) {
  LRESULT at = SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0);
  if (at == CB_ERR)
    at = SendDlgItemMessage(dialog, id, CB_GETCOUNT, 0, 0) - 1;
  if (at < 0)
    return;
  // Kept counting from 1, so that 0 can mean no list entry.
  TextSizes.selected = (short)(at + 1);
  if (TextSizes.raster) {
    LPLOGFONT e = Entries();
    if (e && at < TextSizes.count) {
      TextState.font = e[at];
      RibbonTextOptions.size = e[at].lfHeight;
    }
    Done();
  } else {
    TextState.font = FirstFont;
    // A width of 0 lets GDI pick the width that suits the height.
    TextState.font.lfWidth = 0;
    // The scalable list holds 1, 2, 3 and so on, so the index plus one is the size itself.
    RibbonTextOptions.size = (short)(at + 1);
  }
  Filling = TRUE;
  TextSetOffsetRanges(dialog);
  Filling = FALSE;
}

void OnOffset(HWND dialog, int id) {
  // The page's own writes to the offset fields also raise change notifications, and checking those
  // could bring up messages while the page is being filled.
  if (Filling)
    return;
  BOOL number, blank;
  const short size = FieldNumber(dialog, SizeField(), number, blank);
  if (!number || size == 0) {
    MsgBoxById(dialog, RIBBON_IDS_NOTNUMBER, 0, 0);
    SetFocus(GetDlgItem(dialog, id));
    return;
  }
  // An offset may be at most the text size in either direction. With size 12 the range is -12 to
  // 12; a value outside it is reported and the stored offset stays as it was.
  const short limit = (short)std::abs(size);
  const short v = FieldNumber(dialog, id, number, blank);
  short &offset = id == ID_X ? RibbonTextOptions.shadowX : RibbonTextOptions.shadowY;
  if (blank) {
    offset = 0;
  } else if (!number) {
    MsgBoxById(dialog, RIBBON_IDS_NOTNUMBER, 0, 0);
    SetFocus(GetDlgItem(dialog, id));
  } else if (v < -limit || v > limit) {
    MsgBoxById(dialog, RIBBON_IDS_RANGEINT, -limit, limit);
    SetFocus(GetDlgItem(dialog, id));
  } else {
    offset = v;
  }
}

void OnUpdate(void) {
  HWND view = ViewActiveWindow();
  // The placed text can be redone only while the image it was placed on is the active one.
  if (view && TextUpdatable && ViewGetDocId(view) == TextPlaced.doc)
    TextPlace(TextPlaced.at, TRUE);
}

HMENU PrepareMenu(void) {
  HMENU menu = RibbonState.menu ? GetSubMenu(RibbonState.menu, kMenuPopup) : 0;
  if (!menu)
    return 0;
  // One loop serves both groups of the menu because their ids follow each other. Ids up to the
  // centre alignment are compared with the alignment, the rest with the entry mode.
  for (WORD id = TEXT_ALIGN_LEFT; id <= TEXT_ENTRY_DIRECT; id++) {
    const BOOL on = id <= TEXT_ALIGN_CENTER ? id == RibbonTextOptions.align : id == RibbonTextOptions.entry;
    CheckMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
  }
  return menu;
}

BOOL OnCommand(HWND dialog, WORD id, WORD notify) {
  switch (id) {
  case IDOK: return TextRibbonValidate(TRUE);
  case ID_FACE:
    if (notify == CBN_SELCHANGE)
      OnFace(dialog);
    return TRUE;
  case ID_RASTER_SIZE:
  case ID_SIZE:
    // Only a choice from the list is handled here. A typed size is picked up when the face changes
    // or the page is validated.
    if (notify == CBN_SELCHANGE)
      OnSize(dialog, id);
    return TRUE;
  case ID_BOLD:
  case ID_UNDERLINE:
  case ID_ITALIC:
  case ID_STRIKEOUT:
  case ID_OUTLINE: ToggleStyle(dialog, id); return TRUE;
  case ID_X:
  case ID_Y:
    if (notify == EN_CHANGE)
      OnOffset(dialog, id);
    return TRUE;
  case ID_ANTIALIAS:
    RibbonTextOptions.antiAlias = RibbonTextOptions.antiAlias ? 0 : 1;
    CheckDlgButton(dialog, ID_ANTIALIAS, RibbonTextOptions.antiAlias);
    return TRUE;
  case TEXT_UPDATE_BUTTON: OnUpdate(); return TRUE;
  default: break;
  }
  if (id >= TEXT_ALIGN_LEFT && id <= TEXT_ALIGN_CENTER) {
    RibbonTextOptions.align = (short)id;
    return TRUE;
  }
  if (id >= TEXT_ENTRY_MASK && id <= TEXT_ENTRY_DIRECT) {
    // A real change of entry mode ends the chance to update the placed text; choosing the same
    // mode again does not.
    if (RibbonTextOptions.entry != (short)id)
      TextSetUpdatable(dialog, FALSE);
    RibbonTextOptions.entry = (short)id;
    return TRUE;
  }
  if (id >= CMD_TEXT_PRESET && id <= CMD_LAST) {
    // The ids form two runs of seven, 1006 to 1012 for the text and 1013 to 1019 for the shadow.
    // Id 1015 is therefore shadow preset 2, black.
    const BOOL text = id < CMD_SHADOW_PRESET;
    const DWORD color = TextPresetColor((short)(id - (text ? CMD_TEXT_PRESET : CMD_SHADOW_PRESET)));
    (text ? RibbonTextOptions.color : RibbonTextOptions.shadowColor) = color;
    ShowWell(dialog, text ? ID_TEXT_COLOR : ID_SHADOW_COLOR, color);
    return TRUE;
  }
  return FALSE;
}

} // namespace

int CALLBACK ENUMALLFACES(const LOGFONT FAR *lf, const TEXTMETRIC FAR *, int, LPARAM data) {
  HWND dialog = (HWND)data;
  // The same face name can be reported more than once, so it is added only if the list does not
  // have it yet.
  if (SendDlgItemMessage(dialog, ID_FACE, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)lf->lfFaceName) == CB_ERR)
    SendDlgItemMessage(dialog, ID_FACE, CB_ADDSTRING, 0, (LPARAM)lf->lfFaceName);
  return 1;
}

int CALLBACK ENUMALLSIZE(const LOGFONT FAR *lf, const TEXTMETRIC FAR *, int type, LPARAM) {
  // Room for one more entry is made before anything is inserted. If that fails, the old block and
  // its entries remain and returning 0 ends the enumeration.
  const DWORD bytes = (DWORD)(TextSizes.count + 1) * sizeof(LOGFONT);
  HGLOBAL grown = TextSizes.block ? GlobalReAlloc(TextSizes.block, bytes, GMEM_MOVEABLE)
                                  : GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!grown)
    return 0;
  TextSizes.block = grown;
  // A single font that is not raster is enough to make the face scalable, which switches the page
  // to the other size box.
  if (!(type & RASTER_FONTTYPE))
    TextSizes.raster = FALSE;
  const long res = (long)TextState.resolution;
  const long height = std::labs((long)lf->lfHeight);
  // Points are pixels * 72 / resolution, rounded down: 16 pixels at 96 dots per inch give 12
  // points.
  const short points = (short)(res > 0 ? height * 72 / res : height * 72);
  LOGFONT entry = *lf;
  entry.lfHeight = points;
  LPLOGFONT e = Entries();
  if (!e)
    return 0;
  if (TextSizes.count == 0 && FirstFont.lfFaceName[0] == 0)
    FirstFont = *lf;
  short at = 0;
  // Keeps the list in rising order without duplicates. At 96 dots per inch, heights of 12 and 13
  // pixels both give 9 points, and only the first one met is kept.
  while (at < TextSizes.count && e[at].lfHeight < points)
    at++;
  if (points != 0 && (at == TextSizes.count || e[at].lfHeight != points)) {
    std::memmove(e + at + 1, e + at, (size_t)(TextSizes.count - at) * sizeof(LOGFONT));
    e[at] = entry;
    TextSizes.count++;
  }
  Done();
  return 1;
}

short TextEnumSizes(HDC dc, LPCSTR face) {
  TextSizes.count = 0;
  // Starts as raster and is cleared by the callback. FirstFont is emptied too, since the callback
  // fills it only while its face name is blank.
  TextSizes.raster = TRUE;
  TextSizes.selected = 0;
  FirstFont = LOGFONT{};
  EnumFonts(dc, face, ENUMALLSIZE, 0);
  if (FirstFont.lfFaceName[0] == 0)
    lstrcpyn(FirstFont.lfFaceName, face, LF_FACESIZE);
  // With no sizes found there is nothing to list, so the page falls back to the scalable range.
  if (TextSizes.count == 0)
    TextSizes.raster = FALSE;
  return TextSizes.count;
}

void TextFillSizeList(HWND dialog) {
  const int shown = SizeField(), hidden = shown == ID_SIZE ? ID_RASTER_SIZE : ID_SIZE;
  ShowWindow(GetDlgItem(dialog, hidden), SW_HIDE);
  ShowWindow(GetDlgItem(dialog, shown), SW_SHOW);
  SendDlgItemMessage(dialog, shown, CB_RESETCONTENT, 0, 0);
  char text[16];
  if (TextSizes.raster) {
    LPLOGFONT e = Entries();
    // Picks the smallest size not below the wanted one, or the largest if none is big enough. From
    // 8, 10 and 12, a wanted 9 becomes 10 and a wanted 20 becomes 12, and the option is changed to
    // match.
    short pick = (short)(TextSizes.count - 1);
    for (short i = 0; e && i < TextSizes.count; i++) {
      wsprintf(text, "%d", e[i].lfHeight);
      SendDlgItemMessage(dialog, shown, CB_ADDSTRING, 0, (LPARAM)(LPSTR)text);
    }
    for (short i = 0; e && i < TextSizes.count; i++)
      if (e[i].lfHeight >= RibbonTextOptions.size) {
        pick = i;
        break;
      }
    if (e && pick >= 0) {
      TextState.font = e[pick];
      RibbonTextOptions.size = e[pick].lfHeight;
      SendDlgItemMessage(dialog, shown, CB_SETCURSEL, (WPARAM)pick, 0);
      TextSizes.selected = (short)(pick + 1);
    }
    Done();
    return;
  }
  for (short n = 1; n <= TextScalableSizes; n++) {
    wsprintf(text, "%d", n);
    SendDlgItemMessage(dialog, shown, CB_ADDSTRING, 0, (LPARAM)(LPSTR)text);
  }
  TextState.font = FirstFont;
  TextState.font.lfWidth = 0;
  // A size beyond the end of the list has no entry to select, so it is written into the box as
  // text.
  if (RibbonTextOptions.size > TextScalableSizes) {
    wsprintf(text, "%d", RibbonTextOptions.size);
    SetDlgItemText(dialog, shown, text);
    TextSizes.selected = 0;
  } else {
    SendDlgItemMessage(dialog, shown, CB_SETCURSEL, (WPARAM)(RibbonTextOptions.size - 1), 0);
    TextSizes.selected = RibbonTextOptions.size;
  }
}

void TextSetOffsetRanges(HWND dialog) {
  TextOptionsRec &o = RibbonTextOptions;
  const short size = o.size;
  // Offsets left over from a larger size are pulled in: with size 12 an offset of 20 becomes 12,
  // and -20 becomes -12.
  o.shadowX = o.shadowX > size ? size : o.shadowX < -size ? (short)-size : o.shadowX;
  o.shadowY = o.shadowY > size ? size : o.shadowY < -size ? (short)-size : o.shadowY;
  // The flag is saved and restored rather than cleared, because callers may have set it already
  // and still have fields to fill.
  const BOOL was = Filling;
  Filling = TRUE;
  SetDlgItemInt(dialog, ID_X, (UINT)(int)o.shadowX, TRUE);
  SetDlgItemInt(dialog, ID_Y, (UINT)(int)o.shadowY, TRUE);
  if (HWND s = GetDlgItem(dialog, ID_SPIN_X))
    SETSPINBUTTONATTR(s, (short)-size, size, MAKELONG(o.shadowX, ID_X));
  if (HWND s = GetDlgItem(dialog, ID_SPIN_Y))
    SETSPINBUTTONATTR(s, (short)-size, size, MAKELONG(o.shadowY, ID_Y));
  Filling = was;
}

DWORD TextPresetColor(short index) {
  DWORD color = 0;
  switch (index) {
  case 0: ColorAccessFgBg(COLOR_GET_FG, &color); return color & 0xFFFFFF;
  case 1: ColorAccessFgBg(COLOR_GET_BG, &color); return color & 0xFFFFFF;
  case 2: return 0x000000;
  case 3: return 0x404040;
  case 4: return 0x808080;
  case 5: return 0xC0C0C0;
  default: return 0xFFFFFF;
  }
}

short TextRibbonValidate(BOOL report) {
  HWND dialog = RibbonState.window;
  // When the page is not in use its fields are not read. The stored options stand, and only the
  // shadow flag is brought up to date from them.
  if (!dialog || !RibbonShownHeight() || ToolGetCurrent() != TOOL_TEXT) {
    TextState.shadow = RibbonTextOptions.shadowX != 0 || RibbonTextOptions.shadowY != 0;
    return 1;
  }
  BOOL number, blank;
  const int sizeId = SizeField();
  const short size = FieldNumber(dialog, sizeId, number, blank);
  if (!number || size <= 0) {
    if (report) {
      char text[16];
      GetDlgItemText(dialog, sizeId, text, sizeof text);
      // FieldNumber refuses both overlong numbers and plain text, so the field is read again to
      // choose the message: 40000 gets the range message, abc the one for not a number.
      const long big = std::strtol(text, nullptr, 10);
      if (big > kMaxSize)
        MsgBoxById(dialog, RIBBON_IDS_RANGEINT, 0, kMaxSize);
      else
        MsgBoxById(dialog, RIBBON_IDS_NOTNUMBER, 0, 0);
      SetFocus(GetDlgItem(dialog, sizeId));
    }
    return 0;
  }
  RibbonTextOptions.size = size;
  const int ids[2] = {ID_X, ID_Y};
  short values[2];
  for (int i = 0; i < 2; i++) {
    values[i] = FieldNumber(dialog, ids[i], number, blank);
    if (blank) {
      values[i] = 0;
      continue;
    }
    // Both offsets must pass before either is stored, while the size has already been taken over
    // by then. A blank offset counts as 0.
    if (!number || values[i] < -size || values[i] > size) {
      if (report) {
        if (number)
          MsgBoxById(dialog, RIBBON_IDS_RANGEINT, -size, size);
        else
          MsgBoxById(dialog, RIBBON_IDS_NOTNUMBER, 0, 0);
        SetFocus(GetDlgItem(dialog, ids[i]));
      }
      return 0;
    }
  }
  RibbonTextOptions.shadowX = values[0], RibbonTextOptions.shadowY = values[1];
  TextState.shadow = values[0] != 0 || values[1] != 0;
  RibbonTextOptions.color = ReadWell(dialog, ID_TEXT_COLOR, RibbonTextOptions.color);
  RibbonTextOptions.shadowColor = ReadWell(dialog, ID_SHADOW_COLOR, RibbonTextOptions.shadowColor);
  return 1;
}

void TextRescaleForResolution(float oldRes, float newRes) {
  if (ToolGetCurrent() != TOOL_TEXT || newRes <= 0)
    return;
  HWND dialog = RibbonState.window;
  if (dialog && RibbonShownHeight() && !TextSizes.raster) {
    BOOL number, blank;
    const short typed = FieldNumber(dialog, ID_SIZE, number, blank);
    if (number && typed > 0)
      RibbonTextOptions.size = typed;
  }
  // Keeps the text's height in pixels when the resolution changes. 12 points at 72 dots per inch
  // are 12 pixels, and at 144 that takes 12 / 144 * 72 = 6 points. The result never drops below 1.
  short size = (short)((float)RibbonTextOptions.size / newRes * oldRes);
  RibbonTextOptions.size = size < 1 ? (short)1 : size;
  if (!dialog)
    return;
  // Uses the resolution passed in, where EnumFaceSizes would ask the active image for it.
  TextState.resolution = newRes;
  HDC dc = GetDC(dialog);
  TextEnumSizes(dc, RibbonTextOptions.face);
  ReleaseDC(dialog, dc);
  Filling = TRUE;
  TextFillSizeList(dialog);
  TextSetOffsetRanges(dialog);
  Filling = FALSE;
}

BOOL CALLBACK TextRibbonProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG: Init(dialog); return TRUE;
  case WM_COMMAND: return OnCommand(dialog, (WORD)wParam, HIWORD(lParam));
  case WM_INITMENU: return (BOOL)PrepareMenu();
  case WM_MDIACTIVATE:
    // Another image may be active now, so Update is withdrawn and anti-aliasing is checked against
    // the new image type.
    TextSetUpdatable(dialog, FALSE);
    RefreshForImage(dialog);
    return TRUE;
  case WM_MOUSEMOVE: StatusShowRect(0, 0, 0, 0, -1); return FALSE;
  // The last moment to save what was typed. It runs without messages, since the page is already
  // going away.
  case WM_DESTROY: TextRibbonValidate(FALSE); return FALSE;
  default: return FALSE;
  }
}
