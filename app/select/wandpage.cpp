/* The magic wand's ribbon page (template 326): the selection mode, the
 * sample kind, the "Compared By:" model of the active image's class with
 * its similarity slider or, for the range models, the range texts and the
 * "Range..." button, "Anti-aliasing", and "Update", which re-runs the last
 * wand result with the settings changed since. */
#include "seltools.h"
#include "wandtool.h"

#include "select.h"
#include "selmask.h"

#include "doc.h"
#include "paint.h"
#include "toolopts.h"
#include "view.h"
#include "viewwnd.h"

#include "kvui.h"

#include "appinstance.h"
#include "dlgrun.h"

#include <initializer_list>

namespace {

// The mode, sample and text ids must stay consecutive, as the code adds or subtracts an index:
// sample button 37 minus ID_SAMPLE gives areaMode 2.
enum : int {
  ID_MODE = 31,   /* 31..34 */
  ID_SAMPLE = 35, /* 35..38 */
  ID_ANTIALIAS = 51,
  ID_EDIT = 71,
  ID_COMBO = 81,
  ID_RANGE = 102,
  ID_COMPARED = 121,
  ID_SAMPLELABEL = 122,
  ID_TEXT = 123, /* 123..126 */
  ID_SIMILARITY = 127,
  ID_SLIDER = 151,
  ID_SPIN = 161,
};
// Each is the first of a run of strings, one per combo entry: 5850 and 5851 for gray, 5852 and
// 5853 for CMYK, 5854 to 5860 for color. Their order must match the compared-by values, since the
// combo index is stored as that value.
enum : UINT { IDS_GRAY = 5850, IDS_CMYK = 5852, IDS_RGB = 5854 };

struct WandPageRec {
  short imageClass;
  BOOL range;   /* a range model is chosen */
  short texts;  /* range texts of the class */
  BOOL filling; /* the page writes its own fields */
};
// Set by Refresh for the active view; the helpers below read the class from here instead of asking
// the view again.
WandPageRec Page;

/* The compared-by word of a class. */
short &ComparedBy(short imageClass) {
  WANDSETTINGS &w = WandSettings;
  // Returned by reference, so the combo handler can store through it. RGB and indexed images share
  // the color word.
  return imageClass == DOC_GRAY ? w.grayComparedBy : imageClass == DOC_CMYK ? w.cmykComparedBy : w.colorComparedBy;
}

BOOL IsRange(short imageClass) {
  const short c = ComparedBy(imageClass);
  // Gray and CMYK offer two models, the second being the range, hence 1. In the color list the
  // range models come last, from WAND_CMP_RGBRANGE on.
  return imageClass == DOC_RGB || imageClass == DOC_INDEXED ? c >= WAND_CMP_RGBRANGE : c == 1;
}

/* The slider's model: its tolerance word (null for the range models) and
 * range. */
struct Model {
  short *tolerance;
  short maximum;
};
// The pointer is null only for the color range models. Gray and CMYK return their tolerance even
// when their range model is chosen, so callers test Page.range first.
Model ModelOf(short imageClass) {
  WANDSETTINGS &w = WandSettings;
  if (imageClass == DOC_GRAY)
    return Model{&w.grayTolerance, 255};
  if (imageClass == DOC_CMYK)
    return Model{&w.cmykTolerance, 100};
  switch (w.colorComparedBy) {
  case WAND_CMP_RGB: return Model{&w.rgbTolerance, 255};
  case WAND_CMP_HSB: return Model{&w.hsbTolerance, 100};
  case WAND_CMP_HUE: return Model{&w.hueTolerance, 359};
  case WAND_CMP_SAT: return Model{&w.satTolerance, 100};
  case WAND_CMP_BRI: return Model{&w.briTolerance, 100};
  default: return Model{nullptr, 255};
  }
}

void Show(HWND page, int id, BOOL show) { ShowWindow(GetDlgItem(page, id), show ? SW_SHOWNA : SW_HIDE); }
void Enable(HWND page, int id, BOOL enable) { EnableWindow(GetDlgItem(page, id), enable); }
void Press(HWND page, int id, BOOL down) { SendDlgItemMessage(page, id, WM_USER + 3, down ? 1 : 0, 0); }

void SetSlider(HWND page) {
  const Model m = ModelOf(Page.imageClass);
  const short value = m.tolerance ? *m.tolerance : (short)0;
  HWND slider = GetDlgItem(page, ID_SLIDER);
  // Setting the controls can change the edit field, and its EN_CHANGE would run Typed; the flag
  // makes Typed ignore the page's own writes.
  Page.filling = TRUE;
  SETSLIDERRANGE(slider, 0, m.maximum);
  SETSLIDERPOS(slider, 0, value, ID_EDIT);
  SETSPINBUTTONATTR(GetDlgItem(page, ID_SPIN), 0, m.maximum, MAKELONG(value, ID_EDIT));
  Page.filling = FALSE;
  InvalidateRect(slider, nullptr, FALSE);
}

void RangeTexts(HWND page) {
  for (short i = 0; i < Page.texts; i++) {
    char text[32];
    WandRangeText(Page.imageClass, i, text, sizeof text);
    SetDlgItemText(page, ID_TEXT + i, text);
  }
}

// Switches between the two layouts: range button and texts, or slider, field and spin button.
// Black and white shows neither.
void ShowRange(HWND page, BOOL range) {
  Show(page, ID_RANGE, range);
  if (range)
    RangeTexts(page);
  // Texts beyond the class's count are hidden: gray shows one, RGB three, CMYK four.
  for (short i = 0; i < 4; i++)
    Show(page, ID_TEXT + i, range && i < Page.texts);
  const BOOL slider = !range && Page.imageClass != DOC_BW;
  for (int id : {ID_SIMILARITY, ID_SLIDER, ID_EDIT, ID_SPIN})
    Show(page, id, slider);
  if (!range)
    SetSlider(page);
}

/* The combo's entries for the class. */
void FillCombo(HWND page) {
  HWND combo = GetDlgItem(page, ID_COMBO);
  SendMessage(combo, CB_RESETCONTENT, 0, 0);
  UINT first = 0, count = 0;
  switch (Page.imageClass) {
  case DOC_GRAY: first = IDS_GRAY, count = 2; break;
  case DOC_CMYK: first = IDS_CMYK, count = 2; break;
  case DOC_BW: break;
  default: first = IDS_RGB, count = 7; break;
  }
  for (UINT i = 0; i < count; i++) {
    char text[40];
    LoadString(AppInstance, first + i, text, sizeof text);
    SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)(LPSTR)text);
  }
  // The stored word serves directly as the list index. For black and white the list stays empty
  // and nothing is selected.
  if (count)
    SendMessage(combo, CB_SETCURSEL, (WPARAM)ComparedBy(Page.imageClass), 0);
}

// Tells whether the active view still matches the recorded run in document, type, class and
// channel. Refresh forgets the result when it does not.
BOOL SameAsLastRun(void) {
  HWND view = ViewActiveWindow();
  if (!view || !WandHasResult || ViewGetInfo(view, 3) != WandLastRun.doc)
    return FALSE;
  // A negative channel means whole pixels, which the run recorded as 0, so it is mapped to 0
  // before comparing.
  return ViewGetInfo(view, 11) == WandLastRun.type && Page.imageClass == WandLastRun.imageClass &&
         (ViewGetChannel(view) < 0 ? 0 : ViewGetChannel(view)) == WandLastRun.channel;
}

void Refresh(HWND page) {
  // Stored in Page first, because SameAsLastRun, FillCombo and ShowRange all read it.
  const short cls = Page.imageClass = WandPageClass();
  // While a view is being created the result is kept, even though the comparison may fail at that
  // moment.
  if (WandHasResult && !ViewWnd.creating && !SameAsLastRun())
    WandForgetLastSelection();
  const BOOL bw = cls == DOC_BW;
  const BOOL tone = cls == DOC_GRAY || cls == DOC_RGB || cls == DOC_CMYK;
  Enable(page, WAND_PAGE_UPDATE, SameAsLastRun() && WandLastRun.changed);
  Enable(page, ID_ANTIALIAS, tone);
  // For classes without anti-aliasing the box is shown unchecked, but RibbonAntiAlias keeps its
  // value for the next image that has it.
  if (RibbonAntiAlias)
    CheckDlgButton(page, ID_ANTIALIAS, tone);
  for (int id : {(int)ID_COMPARED, (int)ID_COMBO, ID_SAMPLE + 1, ID_SAMPLE + 2, ID_SAMPLE + 3, (int)ID_SAMPLELABEL})
    Enable(page, id, !bw);
  Show(page, WAND_PAGE_UPDATE, !bw);
  FillCombo(page);
  Page.range = !bw && IsRange(cls);
  Page.texts = cls == DOC_CMYK ? 4 : cls == DOC_GRAY ? 1 : bw ? 0 : 3;
  // Black and white shows the first mode as pressed; SelInput.ribbonMode itself is not changed.
  if (bw)
    for (short m = 0; m < 4; m++)
      Press(page, ID_MODE + m, m == 0);
  ShowRange(page, Page.range);
  // Likewise display only: WandSettings.areaMode survives a visit to a black-and-white image.
  const short area = bw ? (short)0 : WandSettings.areaMode;
  for (short s = 0; s < 4; s++)
    Press(page, ID_SAMPLE + s, s == area);
}

void Init(HWND page) {
  // Set before Refresh, so that EnableUpdateButton can reach the page.
  WandPageWindow = page;
  for (short m = 0; m < 4; m++)
    Press(page, ID_MODE + m, m == SelInput.ribbonMode);
  // Three characters are enough for the largest maximum, the hue's 359.
  SendDlgItemMessage(page, ID_EDIT, EM_LIMITTEXT, 3, 0);
  Refresh(page);
}

/* Command 1: the similarity field is a usable tolerance; stored. */
BOOL Validate(HWND page) {
  // With no similarity field in use there is nothing to check, and the command counts as valid.
  if (Page.imageClass == DOC_BW || Page.range)
    return TRUE;
  const Model m = ModelOf(Page.imageClass);
  short v;
  if (!WandCheckField(page, ID_EDIT, 0, m.maximum, TRUE, &v))
    return FALSE;
  if (m.tolerance)
    *m.tolerance = v;
  return TRUE;
}

/* The field as typed: a valid value moves the slider and is stored; a bad
 * one is reported and keeps the stored value. */
void Typed(HWND page) {
  char text[8];
  // An empty field also ends here, so deleting the text to type a new number brings up no error
  // message.
  if (Page.filling || Page.range || !GetDlgItemText(page, ID_EDIT, text, sizeof text))
    return;
  const Model m = ModelOf(Page.imageClass);
  short v;
  if (!WandCheckField(page, ID_EDIT, 0, m.maximum, TRUE, &v))
    return;
  // Passes 0 where SetSlider passes the field's id, as the value has just come from that field.
  SETSLIDERPOS(GetDlgItem(page, ID_SLIDER), 0, v, 0);
  // Only a real change marks the result as changed: retyping 32 over a stored 32 leaves Update as
  // it was.
  if (m.tolerance && *m.tolerance != v) {
    *m.tolerance = v;
    WandNoteSettingChanged();
  }
}

void OpenRange(HWND page) {
  const short cls = Page.imageClass;
  int id;
  DLGPROC proc;
  if (cls == DOC_GRAY)
    id = WAND_DLG_GRAYRANGE, proc = WandGrayRangeProc;
  else if (cls == DOC_CMYK)
    id = WAND_DLG_CMYKRANGE, proc = WandCmykRangeProc;
  else if (WandSettings.colorComparedBy == WAND_CMP_RGBRANGE)
    id = WAND_DLG_RGBRANGE, proc = WandRgbRangeProc;
  else
    id = WAND_DLG_HSBRANGE, proc = WandHsbRangeProc;
  // The help context is swapped for the time of the modal dialog and put back whichever way it
  // ends.
  const WORD help = HelpContext;
  HelpContext = (WORD)(ToolGetCurrent() + 100);
  const int r = DlgRunModal(AppInstance, id, page, proc);
  HelpContext = help;
  // 1 means that OK was pressed and all fields were valid and stored. Cancel returns 0 and leaves
  // texts and result untouched.
  if (r == 1) {
    RangeTexts(page);
    WandNoteSettingChanged();
  }
}

BOOL Command(HWND page, WORD id, WORD code) {
  if (id >= ID_MODE && id < ID_MODE + 4) {
    SelSetRibbonMode((short)(id - ID_MODE));
    // Update repeats the run with the mode recorded in WandLastRun, so a newly chosen mode ends
    // the result instead of marking it changed.
    if (WandHasResult)
      WandForgetLastSelection();
    return TRUE;
  }
  if (id >= ID_SAMPLE && id < ID_SAMPLE + 4) {
    WandSettings.areaMode = (short)(id - ID_SAMPLE);
    // A new sample kind also ends the result; it takes effect with the next click.
    if (WandHasResult)
      WandForgetLastSelection();
    return TRUE;
  }
  switch (id) {
  case IDOK: return Validate(page);
  case ID_RANGE: OpenRange(page); return TRUE;
  case ID_ANTIALIAS:
    RibbonAntiAlias = RibbonAntiAlias ? 0 : 1;
    CheckDlgButton(page, ID_ANTIALIAS, RibbonAntiAlias);
    WandNoteSettingChanged();
    return TRUE;
  case ID_EDIT:
    if (code == EN_CHANGE)
      Typed(page);
    return TRUE;
  case ID_SLIDER:
    /* The end of a drag: the field takes the value and stores it. */
    SetDlgItemInt(page, ID_EDIT, (UINT)GETSLIDERPOS(GetDlgItem(page, ID_SLIDER), 0), FALSE);
    return TRUE;
  case ID_COMBO:
    if (code == CBN_SELCHANGE) {
      const LRESULT sel = SendDlgItemMessage(page, ID_COMBO, CB_GETCURSEL, 0, 0);
      // CB_GETCURSEL gives a negative value when nothing is selected; the stored model is then
      // kept.
      if (sel >= 0)
        ComparedBy(Page.imageClass) = (short)sel;
      Page.range = IsRange(Page.imageClass);
      ShowRange(page, Page.range);
      WandNoteSettingChanged();
    }
    return TRUE;
  case WAND_PAGE_UPDATE:
    // Validate comes first so that the number in the field is stored before the re-run reads it; a
    // bad number stops the Update.
    if (WandHasResult && Validate(page))
      WandRunUpdate(page);
    return TRUE;
  default: return FALSE;
  }
}

} // namespace

// The class whose settings the page shows. An RGB or CMYK image viewed by a single channel counts
// as gray; without a view, or with a negative type, RGB is assumed.
short WandPageClass(void) {
  HWND view = ViewActiveWindow();
  if (!view)
    return DOC_RGB;
  const short type = ViewGetInfo(view, 11);
  if ((type == DOC_RGB || type == DOC_CMYK) && ViewGetChannel(view) >= 0)
    return DOC_GRAY;
  return type < 0 ? (short)DOC_RGB : type;
}

BOOL CALLBACK WandPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG: Init(page); return TRUE;
  case WM_MDIACTIVATE: Refresh(page); return TRUE;
  // The notification code is taken from the high word of lParam, the 16-bit Windows layout of
  // WM_COMMAND.
  case WM_COMMAND: return Command(page, LOWORD(wParam), HIWORD(lParam));
  case WM_DESTROY:
    // Cleared only if it still names this page, so a page created in the meantime is not lost.
    if (WandPageWindow == page)
      WandPageWindow = 0;
    return TRUE;
  default: return FALSE;
  }
}
