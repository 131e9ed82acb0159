/* The option pages of the brush tools on the Tool Ribbon: paintbrush,
 * eraser, smudge, line, clone, lighten and darken, blur and sharpen, and
 * the airbrush and spray can. One table describes each page's value rows,
 * list, continuation and brush words and its popup; the shared procedure
 * fills the page from the tool's record, stores every accepted edit at
 * once and adapts the controls to the active image (full tone, indexed,
 * black and white). */
#include "brushpage.h"

#include "clone.h"

#include "doc.h"
#include "kvui.h"
#include "paint.h"
#include "shapedefine.h"
#include "shapeedit.h"
#include "standins.h"
#include "stroke.h"
#include "view.h"
#include "viewwnd.h"

#include <initializer_list>

/* The block is enabled in the page templates until a page disables it. */
BOOL BrushBlockEnabled = TRUE;

namespace {

// The order must match kPagesDesc, which Desc indexes by this value; a new kind needs its entry at
// the same position.
enum PageKind { kAir, kBrush, kEraser, kSmudge, kLine, kClone, kLighten, kBlur };

// One value row: its three control ids, the index of its value in the record's w array and its
// limits. min bounds what is accepted from the edit field, sliderMin is the slider's low end, and
// the two may differ: the line page's first row accepts 0 while its slider starts at 1.
struct Row {
  WORD edit, slider, spin;
  short word, min, max, sliderMin;
};
// The word fields are indexes into ToolOptionRecord::w. shapeWord is the first of three
// neighbours, shape, width and height, so a record layout that separates them breaks the brush
// block on that page.
struct PageDesc {
  PageKind kind;
  short rowCount;
  Row rows[3];
  short listWord, listKind;  /* -1: no list */
  short contWord, shapeWord, pressureWord;  /* -1: none */
  short menuPos;
};

constexpr Row kRow1 = {71, 151, 111, 0, 1, 100, 1};
// Rows need not follow the record's order: the blur page shows word 1 in its first row and word 0,
// with a range of 1 to 5, in its second. The airbrush has no fixed rows because its two rows
// choose their quantity at run time.
const PageDesc kPagesDesc[] = {
    {kAir, 0, {}, 5, 9, 6, 7, 13, 4},
    {kBrush, 2, {kRow1, {72, 152, 112, 1, 0, 100, 0}}, 2, 9, 3, 4, 7, 4},
    {kEraser, 2, {kRow1, {72, 152, 112, 3, 0, 100, 0}}, 5, 10, 4, 6, 9, 4},
    {kSmudge, 3, {kRow1, {72, 152, 112, 1, 0, 100, 0}, {73, 153, 113, 3, 0, 100, 0}}, 2, 3, 4, 5, 8, 4},
    {kLine, 3, {{71, 151, 111, 0, 0, 100, 1}, {72, 152, 112, 1, 1, 100, 1}, {73, 153, 113, 2, 0, 100, 0}}, 3, 9, 4, 6, -1,
     13},
    {kClone, 3, {kRow1, {72, 152, 112, 1, 0, 100, 0}, {73, 153, 113, 2, 0, 100, 0}}, 3, 3, 8, 9, 14, 5},
    {kLighten, 2, {kRow1, {72, 152, 112, 2, 0, 100, 0}}, -1, -1, 3, 4, 7, 4},
    {kBlur, 2, {{71, 151, 111, 1, 0, 100, 0}, {72, 152, 112, 0, 1, 5, 1}}, 2, 3, 3, 4, 7, 4},
};

const PageDesc &Desc(PageKind kind) { return kPagesDesc[kind]; }

// Control 102 has two meanings: the joined button on the line page, the pressure button on the
// others. Code handling it has to look at the page kind first.
constexpr WORD kLineJoined = 102, kPressure = 102, kContinue = 101, kFloatButton = 103;
constexpr WORD kCloneHMirror = 561, kCloneVMirror = 562, kCloneAlignFirst = 564, kCloneAlignLast = 566;
constexpr WORD kCloneImageCopy = 567, kClonePatternCopy = 568;
constexpr WORD kEraseToLastSaved = 3;
constexpr WORD kAirRow1 = 10, kAirRow2 = 11, kAirFloatFlag = 12;
constexpr short kAirOpacity = 0;
/* The words behind the airbrush quantities 0 opacity, 1 rate of flow,
 * 2 soft edge, 3 spacing, 4 stroke length. */
constexpr short kAirWords[5] = {0, 3, 2, 1, 4};
/* The float's value items of the same quantities. */
constexpr WORD kFloatItems[5] = {122, 124, 123, 121, 125};

/* The eraser page shows the four-entry "Erase To:" list. */
BOOL EraserFourEntries;

// Looked up afresh for each message, so an edit goes to the record of the tool current at that
// moment. The result may be null, and the callers test for that.
ToolOptionRecord *Record(void) { return ToolOptionsOf(ToolGetCurrent()); }

void Enable(HWND dialog, WORD id, BOOL on) {
  if (HWND item = GetDlgItem(dialog, id))
    EnableWindow(item, on);
}
void EnableIds(HWND dialog, std::initializer_list<WORD> ids, BOOL on) {
  for (WORD id : ids)
    Enable(dialog, id, on);
}
void Show(HWND dialog, WORD id, BOOL on) {
  if (HWND item = GetDlgItem(dialog, id))
    ShowWindow(item, on ? SW_SHOWNA : SW_HIDE);
}
void SetButton(HWND dialog, WORD id, BOOL down) { SendMessage(GetDlgItem(dialog, id), KVIBM_SETSTATE2, down ? 1 : 0, 0); }

/* A row's word set from the program: the slider writes its field, whose
 * notification stores the value. */
void SetRowValue(HWND dialog, const Row &row, short *word, short value) {
  *word = value;
  if (HWND s = GetDlgItem(dialog, row.slider))
    SETSLIDERPOS(s, 0, value, row.edit);
  else
    SetDlgItemInt(dialog, row.edit, (UINT)(int)value, TRUE);
}

void FillList(HWND dialog, short kind, short *word) {
  WORD ids[RIBBON_LIST_MAX];
  short count = RibbonListStringIds(kind, ids);
  if (kind == 9 && !RibbonPageAllModes())
    count = 3;
  // The clamp writes through the pointer into the tool's record. A mode of 6 chosen on an RGB
  // image becomes 2 once a view with the short list is active, and it stays 2 after going back to
  // RGB.
  if (count == 3 && kind == 9 && (*word < 0 || *word > 2))
    *word = 2;
  if (kind == 3 && (*word < 0 || *word > 2))
    *word = 2;
  RibbonFillListFromStrings(dialog, 83, ids, count, *word, RIBBON_NO_SKIP);
}

/* The "Erase To:" list follows whether the document has a file to read. */
void EraserList(HWND dialog, short *eraseTo, BOOL opening) {
  HWND view = ViewActiveWindow();
  if (!view) {
    if (opening)
      EraserFourEntries = TRUE;
    return;
  }
  char path[DOC_PATH_BYTES];
  const BOOL file = DocGetPath(path, ViewGetDocId(view)) > 0;
  // The list is refilled on opening or when the file state has changed, with EraserFourEntries
  // remembering which version is shown.
  if (file && (!EraserFourEntries || opening)) {
    EraserFourEntries = TRUE;
    FillList(dialog, 10, eraseTo);
  } else if (!file && (EraserFourEntries || opening)) {
    EraserFourEntries = FALSE;
    // Entry 3 does not exist in the shorter list, so a record still holding it falls back to entry
    // 0 before the fill selects it.
    if (*eraseTo == (short)kEraseToLastSaved)
      *eraseTo = 0;
    FillList(dialog, 11, eraseTo);
  }
}

// The row's quantity decides which record word it edits: quantity 3 in the second row means
// controls 72, 152 and 112 working on kAirWords[3], word 1. A quantity outside 0 to 4 leaves the
// row untouched, which also keeps the table index in range.
void AirRowSetup(HWND dialog, int row, ToolOptionRecord *rec) {
  const Row r = {(WORD)(71 + row), (WORD)(151 + row), (WORD)(111 + row), 0, 0, 100, 0};
  const short quantity = rec->w[kAirRow1 + row];
  if (quantity < 0 || quantity > 4)
    return;
  // Opacity and soft edge start at 1, the other quantities at 0. AirRowCheck repeats this rule for
  // typed values, so both must change together.
  const short min = quantity == 0 || quantity == 2 ? 1 : 0;
  RibbonSetSliderField(dialog, r.edit, r.slider, min, 100, rec->w[kAirWords[quantity]], r.spin);
  const BOOL on = quantity != kAirOpacity || rec->air.pressure.control != 2;
  EnableIds(dialog, {r.edit, r.slider, r.spin}, on);
}

// Each list leaves out the quantity the other row holds, so the two rows cannot be set to the same
// one from the lists.
void AirLists(HWND dialog, ToolOptionRecord *rec) {
  WORD ids[RIBBON_LIST_MAX];
  const short count = RibbonListStringIds(0, ids);
  RibbonFillListFromStrings(dialog, 81, ids, count, rec->w[kAirRow1], rec->w[kAirRow2]);
  RibbonFillListFromStrings(dialog, 82, ids, count, rec->w[kAirRow2], rec->w[kAirRow1]);
}

void AirSigns(HWND dialog, ToolOptionRecord *rec) {
  Show(dialog, 131, rec->w[kAirRow1] == kAirOpacity);
  Show(dialog, 132, rec->w[kAirRow2] == kAirOpacity);
}

void ShowSize(HWND dialog, const PageDesc &d, ToolOptionRecord *rec) {
  BrushPageShowSize(dialog, rec->w[d.shapeWord + 1], rec->w[d.shapeWord + 2]);
}

short Target(const PageDesc &d, ToolOptionRecord *rec) { return d.pressureWord >= 0 ? rec->w[d.pressureWord] : 0; }

// Adapts the page to the active image; it runs at the end of Init, on a view change and when the
// float asks for it. Group calls set the broad state and single calls then make exceptions, so
// their order matters. Values forced here are stored in the record and are not brought back when a
// full tone image returns.
void Refresh(HWND dialog, const PageDesc &d, ToolOptionRecord *rec) {
  const short cls = RibbonPageClass();
  const BOOL full = cls == PAGE_FULL_TONE;
  const short t = Target(d, rec);
  switch (d.kind) {
  case kAir:
    AirRowSetup(dialog, 0, rec);
    AirRowSetup(dialog, 1, rec);
    BrushPageEnableGroups(dialog, 0x0F, full);
    if (full) {
      // Must follow the group call: 0x0F includes the brush block, which would switch the size
      // fields on again.
      BrushPageEnableSize(dialog, t);
      ShowSize(dialog, d, rec);
    }
    FillList(dialog, 9, &rec->w[d.listWord]);
    AirSigns(dialog, rec);
    break;
  case kBrush:
    FillList(dialog, 9, &rec->w[d.listWord]);
    Enable(dialog, kPressure, FALSE);
    if (!full)
      SetRowValue(dialog, d.rows[0], &rec->w[0], 100);
    EnableIds(dialog, {83, 121, 130, 71, 151, 111}, full);
    ShowSize(dialog, d, rec);
    break;
  case kEraser:
    BrushPageEnableSize(dialog, t);
    ShowSize(dialog, d, rec);
    if (cls == PAGE_BW) {
      BrushPageEnableGroups(dialog, 0x55, FALSE);
      EnableIds(dialog, {kContinue, kPressure}, FALSE);
    } else {
      BrushPageEnableGroups(dialog, 0x55, TRUE);
      // On an indexed image the first row is fixed at 100 and the second at 0. Their rows are then
      // disabled again, after the wider 0x55 call has enabled them along with the block and the
      // list.
      if (!full) {
        SetRowValue(dialog, d.rows[0], &rec->w[0], 100);
        SetRowValue(dialog, d.rows[1], &rec->w[3], 0);
        BrushPageEnableGroups(dialog, BRUSH_GROUP_ROWS | BRUSH_GROUP_PERCENT, FALSE);
      }
      Enable(dialog, kContinue, TRUE);
      Enable(dialog, kPressure, PressureAvailable);
    }
    EraserList(dialog, &rec->w[d.listWord], FALSE);
    break;
  case kSmudge:
    if (full) {
      // 0xB4 is list, rows 1 to 3 and buttons, without the brush block. The block's preview is
      // enabled by itself and its size fields by the target, whereas the branch for other images
      // uses 0xB5 to disable the block as well.
      BrushPageEnableGroups(dialog, 0xB4, TRUE);
      Enable(dialog, 105, TRUE);
      BrushPageEnableSize(dialog, t);
      ShowSize(dialog, d, rec);
    } else {
      BrushPageEnableGroups(dialog, 0xB5, FALSE);
    }
    break;
  case kLine:
    BrushPageEnableGroups(dialog, 0xF5, full);
    // 0xF5 contains the buttons group, which always turns 102 off, so the joined button gets its
    // state after that call.
    Enable(dialog, kLineJoined, full);
    if (full)
      ShowSize(dialog, d, rec);
    FillList(dialog, 9, &rec->w[d.listWord]);
    break;
  case kClone:
    BrushPageEnableSize(dialog, t);
    if (cls == PAGE_BW) {
      BrushPageEnableGroups(dialog, 0xF5, FALSE);
    } else {
      // Indexed images fix the list at entry 2 and the first and third rows at 100 and 0. The
      // group call then enables everything and the list below it takes those controls away again,
      // which leaves the second row and the brush block usable.
      if (!full) {
        rec->w[3] = 2;
        SetRowValue(dialog, d.rows[0], &rec->w[0], 100);
        SetRowValue(dialog, d.rows[2], &rec->w[2], 0);
      }
      BrushPageEnableGroups(dialog, 0xF5, TRUE);
      if (!full)
        EnableIds(dialog, {83, 125, 123, 153, 73, 113, 121, 71, 151, 111, 130}, FALSE);
      ShowSize(dialog, d, rec);
    }
    FillList(dialog, 3, &rec->w[d.listWord]);
    break;
  case kLighten:
    if (full) {
      BrushPageEnableGroups(dialog, 0x90, TRUE);
      Enable(dialog, 105, TRUE);
      BrushPageEnableSize(dialog, t);
      ShowSize(dialog, d, rec);
    } else {
      BrushPageEnableGroups(dialog, 0x91, FALSE);
    }
    break;
  case kBlur:
    if (full) {
      BrushPageEnableGroups(dialog, 0x94, TRUE);
      Enable(dialog, 105, TRUE);
      BrushPageEnableSize(dialog, t);
    } else {
      BrushPageEnableGroups(dialog, 0x95, FALSE);
    }
    EnableIds(dialog, {122, 152, 72, 112}, full);
    break;
  }
}

BOOL Init(HWND dialog, const PageDesc &d) {
  ToolOptionRecord *rec = Record();
  if (!rec)
    return TRUE;
  RibbonPageWindow = dialog;
  // The target starts from 0 each time the page opens, whatever the record held before.
  if (d.pressureWord >= 0)
    rec->w[d.pressureWord] = 0;
  if (d.kind == kLine) {
    SetButton(dialog, kLineJoined, rec->line.joined);
    LineTool.cont = FALSE;
  } else {
    Enable(dialog, kPressure, FALSE);
    SetButton(dialog, kPressure, ToolWacomWindow);
  }
  for (short i = 0; i < d.rowCount; i++) {
    const Row &r = d.rows[i];
    RibbonSetSliderField(dialog, r.edit, r.slider, r.sliderMin, r.max, rec->w[r.word], r.spin);
  }
  BrushBlockInit(dialog, (WORD)rec->w[d.shapeWord], rec->w[d.shapeWord + 1], rec->w[d.shapeWord + 2]);
  SetButton(dialog, kContinue, rec->w[d.contWord]);
  if (d.kind == kAir) {
    AirLists(dialog, rec);
    SetButton(dialog, kFloatButton, rec->w[kAirFloatFlag]);
    OptionsFloatRecord = rec;
  } else if (d.kind == kEraser) {
    // This fill stands when there is no active view, since EraserList then returns without
    // filling. With a view, the call below picks the list that fits the document.
    FillList(dialog, 10, &rec->w[d.listWord]);
    EraserFourEntries = TRUE;
    EraserList(dialog, &rec->w[d.listWord], TRUE);
  } else if (d.listWord >= 0) {
    FillList(dialog, d.listKind, &rec->w[d.listWord]);
  }
  // Comes last because it overrides enabling, list entries and some values that the set-up above
  // has just put in place.
  Refresh(dialog, d, rec);
  return TRUE;
}

void AirListChanged(HWND dialog, ToolOptionRecord *rec, int row) {
  const short other = rec->w[kAirRow1 + 1 - row];
  short index = (short)SendDlgItemMessage(dialog, 81 + row, CB_GETCURSEL, 0, 0);
  if (index < 0)
    return;
  // The list lacks the other row's quantity, so positions from there on are one too low. If the
  // other row holds 1, the list shows 0, 2, 3, 4, and picking position 1 means quantity 2.
  if (index >= other)
    index++;
  rec->w[kAirRow1 + row] = index;
  WORD ids[RIBBON_LIST_MAX];
  const short count = RibbonListStringIds(0, ids);
  // The other row's list (82 - row) is rebuilt without the quantity just taken; its own selection
  // does not change.
  RibbonFillListFromStrings(dialog, 82 - row, ids, count, other, index);
  AirRowSetup(dialog, row, rec);
  AirSigns(dialog, rec);
}

void AirRowCheck(HWND dialog, ToolOptionRecord *rec, int row) {
  const short quantity = rec->w[kAirRow1 + row];
  if (quantity < 0 || quantity > 4)
    return;
  const short min = quantity == 0 || quantity == 2 ? 1 : 0;
  short *word = &rec->w[kAirWords[quantity]];
  RibbonCheckSpinField(dialog, 71 + row, 151 + row, min, 100, 0, word, FALSE, TRUE);
  // Sends the stored value on to the Painting Options float, so that the same quantity reads alike
  // in both places.
  OptionsFloatSetItem(kFloatItems[quantity], *word);
}

void CloneMenuCommand(ToolOptionRecord *rec, WORD id) {
  CloneOptions &c = rec->clone;
  if (id == kCloneHMirror)
    c.hMirror = !c.hMirror;
  else if (id == kCloneVMirror)
    c.vMirror = !c.vMirror;
  else if (id >= kCloneAlignFirst && id <= kCloneAlignLast)
    c.align = (short)(id - kCloneAlignFirst);
  else if (id == kCloneImageCopy || id == kClonePatternCopy)
    c.source = (short)(id - kCloneImageCopy);
  // Choosing the pattern copy while align is 1 puts align back to 0.
  if (id == kClonePatternCopy && c.align == 1)
    c.align = 0;
  // These two choices drop the clone source point and erase its markers, so a new start does not
  // show marks of the old point.
  if (id == kCloneAlignLast || id == kClonePatternCopy) {
    CloneEraseMarkers();
    CloneSource.source = POINT{0, 0};
  }
}

// The brush block sees each command first, then the table's rows, then the switch. Returning TRUE
// means the command was taken; a missing record or an unknown id gives FALSE.
BOOL Command(HWND dialog, const PageDesc &d, WORD id, WORD code) {
  ToolOptionRecord *rec = Record();
  if (!rec)
    return FALSE;
  if (BrushBlockCommand(dialog, id, code, &rec->w[d.shapeWord], &rec->w[d.shapeWord + 1],
                        &rec->w[d.shapeWord + 2]))
    return TRUE;
  for (short i = 0; i < d.rowCount; i++) {
    const Row &r = d.rows[i];
    if (id == r.edit && code == EN_CHANGE) {
      RibbonCheckSpinField(dialog, r.edit, r.slider, r.min, r.max, 0, &rec->w[r.word], FALSE, TRUE);
      return TRUE;
    }
  }
  switch (id) {
  // Reached by the airbrush, whose descriptor has no rows, and by the other pages' notifications
  // that are not EN_CHANGE. The latter are swallowed without effect.
  case 71:
  case 72:
    if (d.kind == kAir && code == EN_CHANGE)
      AirRowCheck(dialog, rec, id - 71);
    return TRUE;
  case 81:
  case 82:
    if (d.kind == kAir && code == CBN_SELCHANGE)
      AirListChanged(dialog, rec, id - 81);
    return TRUE;
  case 83:
    if (code == CBN_SELCHANGE && d.listWord >= 0) {
      short index = (short)SendDlgItemMessage(dialog, 83, CB_GETCURSEL, 0, 0);
      // List 83 is filled without a skipped entry, so the position is the value to store, unlike
      // the airbrush lists. A negative index means no selection and leaves the record alone.
      if (index >= 0)
        rec->w[d.listWord] = index;
    }
    return TRUE;
  case kContinue: rec->w[d.contWord] = !rec->w[d.contWord]; return TRUE;
  case kPressure:
    if (d.kind == kLine) {
      rec->line.joined = code ? 1 : 0;
      // Turning joined lines off also ends the running chain, so the next line does not continue
      // from the last one.
      if (!rec->line.joined)
        LineTool.cont = FALSE;
    } else {
      ToolWacomWindow = 0;
    }
    return TRUE;
  case kFloatButton:
    if (d.kind != kAir)
      return FALSE;
    rec->w[kAirFloatFlag] = code ? 1 : 0;
    if (code)
      OptionsFloatShow(rec);
    else
      OptionsFloatHide();
    return TRUE;
  case STROKE_CMD_LAST_ENABLED:
  case STROKE_CMD_UNDO_LAST: StrokeUndoLastStroke(id); return TRUE;
  case SHAPE_CMD_DEFINE:
    // The size pointers come before the shape here, while BrushBlockCommand takes the shape first.
    // Both write straight into the record.
    ShapeDefineForPage(dialog, BRUSH_PREVIEW_BUTTON, &rec->w[d.shapeWord + 1], &rec->w[d.shapeWord + 2],
                       &rec->w[d.shapeWord]);
    return TRUE;
  case SHAPE_CMD_EDIT:
    ShapeEditForPage(dialog, BRUSH_PREVIEW_BUTTON, &rec->w[d.shapeWord + 1], &rec->w[d.shapeWord + 2],
                     &rec->w[d.shapeWord]);
    return TRUE;
  case RIBBON_CMD_FLOAT:
    // Code 0 releases the float button on the page; code 2 reloads the page from the record.
    if (code == 0)
      SetButton(dialog, kFloatButton, FALSE);
    else if (code == 2)
      Refresh(dialog, d, rec);
    return TRUE;
  default:
    if (d.kind == kClone && id >= kCloneHMirror && id <= kClonePatternCopy) {
      CloneMenuCommand(rec, id);
      return TRUE;
    }
    return FALSE;
  }
}

BOOL PageProc(const PageDesc &d, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG: return Init(dialog, d);
  // The notification code sits in the high word of lParam, as in 16-bit Windows messages, and
  // wParam holds the control id alone.
  case WM_COMMAND: return Command(dialog, d, (WORD)wParam, HIWORD(lParam));
  case WM_MDIACTIVATE:
    if (ToolOptionRecord *rec = Record())
      Refresh(dialog, d, rec);
    return TRUE;
  // The BOOL result carries the prepared popup's handle, 0 when there is no menu, so it must not
  // be reduced to TRUE or FALSE.
  case WM_INITMENU: return (BOOL)ToolMenuPrepare(d.menuPos);
  case RIBBON_DRAWPREVIEW:
    if (ToolOptionRecord *rec = Record())
      BrushPreviewDraw(dialog, (int)wParam, (const PAINTSTRUCT FAR *)lParam, (WORD)rec->w[d.shapeWord],
                       rec->w[d.shapeWord + 1], rec->w[d.shapeWord + 2]);
    return TRUE;
  default: return FALSE;
  }
}

} // namespace

short RibbonPageClass(void) {
  HWND view = ViewActiveWindow();
  if (!view)
    return PAGE_FULL_TONE;
  const short type = ViewGetInfo(view, 11);
  // A single channel is edited as full tone whatever the document type, so this test has to come
  // before the type tests. No active view counts as full tone too, which leaves the controls
  // enabled.
  if (ViewGetChannel(view) >= 0)
    return PAGE_FULL_TONE;
  if (type == DOC_INDEXED)
    return PAGE_INDEXED;
  if (type == DOC_BW)
    return PAGE_BW;
  return PAGE_FULL_TONE;
}

BOOL RibbonPageAllModes(void) {
  HWND view = ViewActiveWindow();
  // Viewing one channel of an RGB or CMYK image gives FALSE, and FillList then offers three modes
  // instead of the full list.
  if (!view || ViewGetChannel(view) >= 0)
    return FALSE;
  const short type = ViewGetInfo(view, 11);
  return type == DOC_RGB || type == DOC_CMYK;
}

BOOL CALLBACK AirbrushPageProc(HWND d, UINT m, WPARAM w, LPARAM l) { return PageProc(Desc(kAir), d, m, w, l); }
BOOL CALLBACK PaintbrushPageProc(HWND d, UINT m, WPARAM w, LPARAM l) { return PageProc(Desc(kBrush), d, m, w, l); }
BOOL CALLBACK EraserPageProc(HWND d, UINT m, WPARAM w, LPARAM l) { return PageProc(Desc(kEraser), d, m, w, l); }
BOOL CALLBACK SmudgePageProc(HWND d, UINT m, WPARAM w, LPARAM l) { return PageProc(Desc(kSmudge), d, m, w, l); }
BOOL CALLBACK LinePageProc(HWND d, UINT m, WPARAM w, LPARAM l) { return PageProc(Desc(kLine), d, m, w, l); }
BOOL CALLBACK ClonePageProc(HWND d, UINT m, WPARAM w, LPARAM l) { return PageProc(Desc(kClone), d, m, w, l); }
BOOL CALLBACK LightenDarkenPageProc(HWND d, UINT m, WPARAM w, LPARAM l) {
  return PageProc(Desc(kLighten), d, m, w, l);
}
BOOL CALLBACK BlurSharpenPageProc(HWND d, UINT m, WPARAM w, LPARAM l) { return PageProc(Desc(kBlur), d, m, w, l); }
