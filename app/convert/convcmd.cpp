/* The Convert To commands: each checks the source type, asks its options,
 * starts a new undoable operation, runs the engine with the hourglass up
 * and hands the result document to ConvFinish; errors go to ErrShowCode
 * (Esc and a kit failure already reported show nothing). */
#include "convert.h"

#include "appinstance.h"
#include "cms.h"
#include "cmstable.h"
#include "doc.h"
#include "dlgrun.h"
#include "frame.h"
#include "halftone.h"
#include "msgbox.h"
#include "resample.h"
#include "uisettings.h"
#include "undo.h"
#include "view.h"
#include "viewwnd.h"

// Each command clears ConvSizeChanged before anything else, so that a value from an earlier
// conversion cannot carry over. ConvMaskLinked is cleared and set only by ConvToBlackWhite.
BOOL ConvSizeChanged, ConvMaskLinked;

namespace {

enum {
  kDlgGray16 = 430, kDlgGray256 = 431, kDlgBwToGray = 432, kDlgBw = 433, kDlgRgb16 = 434, kDlgRgb256 = 435,
  kMsgBreakLink = 5921, kHelpOutputDevice = 45075,
};

struct Source {
  HWND view;
  short doc, type;
};

// Fills s from the active view. When it returns false without a view, doc and type are left unset
// and must not be read.
bool Active(Source &s) {
  s.view = ViewActiveWindow();
  if (!s.view)
    return false;
  s.doc = ViewGetDocId(s.view);
  s.type = ViewGetDocType(s.view);
  return s.doc > 0;
}

bool Ask(int id, DLGPROC proc) { return DlgRunModal(AppInstance, id, AppFrameWindow, proc) == IDOK; }

/* The engine's result to the user: ConvFinish for a document, else the
 * error shown. */
LRESULT Finish(const Source &s, short result) {
  if (result > 0)
    return ConvFinish(s.doc, TRUE);
  if (result != CONV_CANCELLED)
    return ErrShowCode(AppFrameWindow, result, 0, 0);
  return 0;
}

// The old cursor is back before the caller goes on to Finish, so an error message does not appear
// under the hourglass.
template <class Engine> short Run(Engine engine) {
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  short r = engine();
  SetCursor(old);
  return r;
}

/* The exact palette, then the fallback unless Esc ended it. */
template <class Fallback> short ExactOr(short exact, Fallback fallback) {
  // exact was already computed as an argument, while the fallback is a callable that runs only
  // when needed. Errors other than Esc also lead to the fallback, so their codes are not reported.
  return exact > 0 || exact == CONV_CANCELLED ? exact : fallback();
}

// Gives 72 when the document cannot be locked.
float Resolution(short doc, bool y) {
  float v = 72;
  if (LPDOCRECORD d = DocLock(doc)) {
    v = y ? d->yRes : d->xRes;
    DocUnlock(doc);
  }
  return v;
}

} // namespace

LRESULT ConvToBlackWhite(void) {
  Source s;
  ConvSizeChanged = ConvMaskLinked = FALSE;
  if (!Active(s) || s.type != DOC_GRAY)
    return 0;
  if (!UiSettings.convertNew && DocSaveOverlayLinks(s.doc, nullptr) > 0) {
    // The question comes before the options and before the undo step, so answering No leaves with
    // nothing started.
    ConvMaskLinked = TRUE;
    if (!MsgAskYes(AppFrameWindow, kMsgBreakLink, 0, 0))
      return 0;
  }
  float xRes = Resolution(s.doc, false), yRes = Resolution(s.doc, true);
  // The dialog opens with the source's horizontal resolution, and the user's choice is read back
  // from the same variable.
  ConvBwResolution = xRes;
  if (!Ask(kDlgBw, (DLGPROC)ConvBwDlgProc))
    return 0;
  float R = ConvBwResolution;
  short width = BufGetInfo(DocGetAttr(s.doc, 16), 1), height = BufGetInfo(DocGetAttr(s.doc, 16), 2);
  short w = width, h = height, r = 0;
  // Both axes must already have the chosen resolution; a scan of 200 x 100 is resampled even when
  // 200 is chosen.
  bool same = xRes == R && yRes == R;
  if (!same) {
    // The printed size is kept: 600 pixels at 300 per inch make 2 inches, which at 150 are 300
    // pixels. Fractions are cut, and a side below 1 becomes 1. The limit is tested on the double,
    // before the cast to short, and a too wide result is reported without looking at the height.
    double nw = (double)width / xRes * R;
    if (nw > CONV_RES_LIMIT) {
      r = CONV_ERR_TOO_WIDE;
    } else {
      double nh = (double)height / yRes * R;
      r = nh > CONV_RES_LIMIT ? (short)CONV_ERR_TOO_TALL : 0;
      w = (short)(nw < 1 ? 1 : nw);
      h = (short)(nh < 1 ? 1 : nh);
    }
    ConvSizeChanged = r == 0 && (w != width || h != height);
  }
  if (r < 0)
    return ErrShowCode(AppFrameWindow, r, 0, 0);
  DocUndoSetState(UNDO_OP_BEGIN);
  short method = ConvChoices.bwMethod;
  r = Run([&]() -> short {
    // Method 1 diffuses, the other methods below 3 use an ordered pattern (order 3 for method 2,
    // otherwise 0), and from 3 on a halftone screen takes the frequency and angle.
    short order = method == 2 ? 3 : 0;
    if (same) {
      if (method == 1)
        return DitherGrayToBwDiffused(s.doc);
      if (method < 3)
        return DitherGrayToBwOrdered(s.doc, order);
      return ConvGrayToBwHalftone(s.doc, (short)R, ConvChoices.bwFrequency, ConvChoices.bwAngle, method);
    }
    if (method == 1)
      return DitherGrayToBwDiffusedScaled(s.doc, w, h, R, R);
    if (method < 3)
      return DitherGrayToBwScaled(s.doc, w, h, R, R, order);
    return HtScreenToBwResampled(s.doc, w, h, R, ConvChoices.bwFrequency, ConvChoices.bwAngle, method);
  });
  return Finish(s, r);
}

LRESULT ConvToGrayscale(void) {
  Source s;
  ConvSizeChanged = FALSE;
  if (!Active(s))
    return 0;
  // Only a black and white source has options; every other type goes straight to ConvToGrayImage.
  if (s.type == DOC_BW && !Ask(kDlgBwToGray, (DLGPROC)ConvGrayDlgProc))
    return 0;
  DocUndoSetState(UNDO_OP_BEGIN);
  short r = Run([&]() -> short {
    if (s.type != DOC_BW)
      return ConvToGrayImage(s.doc, s.type);
    // scaleDown travels in the low word and cellSize in the high word.
    short made = ConvBwToGrayCells(s.doc, MAKELONG(ConvChoices.scaleDown, ConvChoices.cellSize));
    if (made > 0)
      ConvSizeChanged = BufGetInfo(DocGetAttr(made, 16), 1) != BufGetInfo(DocGetAttr(s.doc, 16), 1) ||
                        BufGetInfo(DocGetAttr(made, 16), 2) != BufGetInfo(DocGetAttr(s.doc, 16), 2);
    return made;
  });
  return Finish(s, r);
}

LRESULT ConvToIndexed16(void) {
  Source s;
  ConvSizeChanged = FALSE;
  if (!Active(s) || (s.type != DOC_RGB && s.type != DOC_GRAY))
    return 0;
  bool rgb = s.type == DOC_RGB;
  if (!Ask(rgb ? kDlgRgb16 : kDlgGray16, rgb ? (DLGPROC)ConvIndexed16DlgProc : (DLGPROC)ConvPaletteDlgProc))
    return 0;
  DocUndoSetState(UNDO_OP_BEGIN);
  short r = Run([&]() -> short {
    if (!rgb) {
      // The choices are stored as dialog button ids and turned into small numbers here: palette
      // 400 becomes kind 1, dither 412 becomes 2 (diffused) and 411 becomes 1 (ordered, with 3 as
      // the order).
      short kind = (short)(ConvChoices.gray16Palette - 399), dither = (short)(ConvChoices.gray16Dither - 410);
      return ExactOr(ConvGrayToIndexed16Exact(s.doc, kind), [&] {
        return dither == 2 ? ConvGrayToIndexed16Diffused(s.doc, kind) : ConvGrayToIndexed16(s.doc, dither ? 3 : 0, kind);
      });
    }
    short dither = (short)(ConvChoices.rgb16Dither - 410);
    // Palette 403 is derived from the image: the exact palette is tried first, then a pattern
    // palette for dither 1, or an octree otherwise, diffused for dither 2. The other choices map
    // to the system's 16 colours.
    if (ConvChoices.rgb16Palette == 403)
      return ExactOr(QuantExactPalette(s.doc, 16), [&] {
        return dither == 1 ? QuantPatternPalette(s.doc, 16, 3) : QuantOctreeMap(s.doc, 16, dither == 2);
      });
    return dither == 1 ? DitherRgbToSystem16(s.doc, 3) : ConvRgbToSystem16(s.doc, dither == 2);
  });
  return Finish(s, r);
}

LRESULT ConvToIndexed256(void) {
  Source s;
  ConvSizeChanged = FALSE;
  if (!Active(s) || (s.type != DOC_RGB && s.type != DOC_GRAY))
    return 0;
  bool rgb = s.type == DOC_RGB;
  if (!Ask(rgb ? kDlgRgb256 : kDlgGray256, rgb ? (DLGPROC)ConvIndexed256DlgProc : (DLGPROC)ConvPaletteDlgProc))
    return 0;
  DocUndoSetState(UNDO_OP_BEGIN);
  short r = Run([&]() -> short {
    if (!rgb)
      return ConvGrayToIndexed256(s.doc, (short)(ConvChoices.gray256Palette - 399));
    short dither = (short)(ConvChoices.rgb256Dither - 410);
    // Same scheme as for 16 colours, but a palette other than 403 is a fixed one whose kind is its
    // button id less 399.
    if (ConvChoices.rgb256Palette == 403)
      return ExactOr(QuantExactPalette(s.doc, 256), [&] {
        return dither == 1 ? QuantPatternPalette(s.doc, 256, 3) : QuantOctreeMap(s.doc, 256, dither == 2);
      });
    short kind = (short)(ConvChoices.rgb256Palette - 399);
    return dither == 2 ? DitherRgbToFixedDiffused(s.doc, kind) : DitherRgbToFixedPalette(s.doc, kind, dither ? 3 : 0);
  });
  return Finish(s, r);
}

LRESULT ConvToRgb(void) {
  Source s;
  ConvSizeChanged = FALSE;
  DocUndoSetState(UNDO_OP_BEGIN);
  if (!Active(s))
    return 0;
  return Finish(s, Run([&] { return ConvToRgbImage(s.doc, s.type); }));
}

LRESULT ConvToCmyk(void) {
  Source s;
  ConvSizeChanged = FALSE;
  if (!Active(s) || s.type != DOC_RGB)
    return 0;
  // Kept to see whether the dialog changes the device; the CMYK table is loaded again only in that
  // case.
  BYTE device = CmsDeviceSlots.cmyk;
  WORD help = HelpContext;
  // The help context applies only while the dialog is up and is put back before its result is
  // looked at, so Cancel restores it too.
  HelpContext = kHelpOutputDevice;
  short ok = CmsRunConvertOutputDialog(AppFrameWindow);
  HelpContext = help;
  if (ok != IDOK && ok != 1)
    return 0;
  if (CmsDeviceSlots.cmyk != device)
    CmsLoadCmykTable(TRUE);
  DocUndoSetState(UNDO_OP_BEGIN);
  return Finish(s, Run([&] { return ConvRgbToCmykDocument(s.doc); }));
}
