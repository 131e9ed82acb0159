/* File > Soft Proof (command 4179): the active image shown as the output
 * device would print it. Dialog 843 chooses Fit on Screen or 1:1 Actual
 * Size (kept for the run) and, through "CMS...", the device; the proof is
 * a new document (a copy that fits the screen, or one at full size, the
 * floating selection merged) in a new view. Indexed images get a palette
 * through the CMYK device's monitor transform; the proof views of other
 * images are painted through it, while the original beside them shows as
 * it is. */
#include "cms.h"

#include "appinstance.h"
#include "bufstore.h"
#include "docrows.h"
#include "dlgrun.h"
#include "dlgutil.h"
#include "files.h"
#include "msgbox.h"
#include "resample.h"
#include "view.h"
#include "viewwnd.h"
#include "zoom.h"

namespace {

enum { kDialog = 843 };
enum { kFit = 31, kActual = 32, kDevice = 101 };
enum : WORD { kIdsUntitled = 6 };
const short kErrNoMemory = -1, kErrInvalid = -52;
const int kMaxProofViews = 16;

short gMode;                           /* 0 Fit on Screen, 1 1:1 Actual Size */
struct {
  HWND view;
  short doc;
} gProofViews[kMaxProofViews];

BOOL ProofViewAlive(int i) {
  return gProofViews[i].view && IsWindow(gProofViews[i].view) &&
         ViewGetDocId(gProofViews[i].view) == gProofViews[i].doc;
}

void RememberProofView(HWND view, short doc) {
  int free = -1;
  for (int i = 0; i < kMaxProofViews && free < 0; i++)
    if (!ProofViewAlive(i))
      free = i;
  if (free >= 0)
    gProofViews[free] = {view, doc};
  CmsPaintToMonitor = TRUE;
}

BOOL CALLBACK DLGPROCSOFTPROOF(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
  case WM_INITDIALOG:
    CheckRadioButton(dialog, kFit, kActual, kFit + gMode);
    WndCenterPopup(dialog, POPUP_CENTRE);
    return TRUE;
  case WM_COMMAND:
    switch (wParam) {
    case kDevice: CmsRunProofDeviceDialog(dialog); return TRUE;
    case IDOK:
      gMode = IsDlgButtonChecked(dialog, kActual) ? 1 : 0;
      EndDialog(dialog, 1);
      return TRUE;
    case IDCANCEL: EndDialog(dialog, 0); return TRUE;
    default: return FALSE;
    }
  default: return FALSE;
  }
}

/* The proof's size: the image's, or with Fit on Screen a size within the
 * screen at the image's proportions. */
void ProofSize(short width, short height, short *w, short *h) {
  *w = width, *h = height;
  long sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  if (gMode != 0 || sw <= 0 || sh <= 0 || (width <= sw && height <= sh))
    return;
  if ((long)width * sh >= (long)height * sw) {
    *w = (short)sw;
    *h = (short)((long)height * sw / width);
  } else {
    *h = (short)sh;
    *w = (short)((long)width * sh / height);
  }
  if (*w < 1)
    *w = 1;
  if (*h < 1)
    *h = 1;
}

/* A new document of the work buffer at the proof's size; its id or an
 * error. */
short MakeProof(short doc, short work) {
  DOCRECORD d;
  short width, height;
  if (!DocCopyRecord(doc, &d) || BufGetSize(work, &width, &height, nullptr) != 1)
    return kErrInvalid;
  short w, h;
  ProofSize(width, height, &w, &h);
  short made = DocCreateWithBuffer(BufGetInfo(work, 0), w, h, 1, 4, 0, d.xRes, d.yRes, 0, d.type);
  if (made < 0)
    return made;
  ResampleQuietMode++;
  short r = ResampleImage(work, DocGetAttr(made, 16), d.type);
  ResampleQuietMode--;
  if (r >= 0 && (d.type == DOC_INDEXED || d.type == DOC_INDEXED16)) {
    CmsBuildingProof = TRUE;
    HPALETTE palette = CmsPaletteToMonitor(d.palette);
    CmsBuildingProof = FALSE;
    if (palette)
      DocSetPalette(made, palette);
    else
      r = kErrNoMemory;
  }
  if (r < 0) {
    DocClose(made);
    return r;
  }
  return made;
}

HWND OpenProof(short made) {
  char format[64] = "Untitled - %d", title[80];
  LoadString(AppInstance, kIdsUntitled, format, sizeof format);
  wsprintf(title, format, (int)(FileTitleCounter + 1));
  DocCurrent = made;
  HWND view = ViewCreateForDoc(title);
  if (!view || view == VIEW_QUEUED)
    return 0;
  FileTitleCounter++;
  short n = CmsProofZoom(made);
  LPVIEWRECORD v = ViewLock(view);
  BOOL other = v && !(n == 1 ? v->zoomMode == ZOOM_ACTUAL : v->zoomMode == ZOOM_REDUCE && v->zoomFactor == n);
  if (v)
    ViewUnlock(view);
  if (other)
    ZoomApplyReduction(view, n);
  return view;
}

} // namespace

BOOL CmsPaintingCmykForms;

BOOL CmsMonitorShownFor(short doc) {
  if (CmsPaintingCmykForms)
    return TRUE;
  if (!CmsPaintToMonitor)
    return FALSE;
  BOOL any = FALSE, shown = FALSE;
  for (int i = 0; i < kMaxProofViews; i++)
    if (ProofViewAlive(i)) {
      any = TRUE;
      shown = shown || gProofViews[i].doc == doc;
    }
  CmsPaintToMonitor = any;
  return shown;
}

short CmsProofZoom(short doc) {
  short image = DocCheckId(doc) == 0 ? DocGetAttr(doc, 16) : 0;
  return image > 0 ? ZoomFitReduction(image) : (short)ZOOM_MAX_FACTOR;
}

LRESULT CmsSoftProof(HWND owner) {
  CmsReleaseMonitorXform();
  HWND active = ViewActiveWindow();
  short doc = active ? ViewGetDocId(active) : 0;
  if (doc <= 0)
    return 0;
  if (DlgRunModal(AppInstance, kDialog, owner, (DLGPROC)DLGPROCSOFTPROOF) != 1)
    return 0;
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  WORKCOPY work{};
  short buffer = 0;
  short r = DocWorkBegin(&work, doc, -1, &buffer);
  short made = r >= 0 ? MakeProof(doc, buffer) : r;
  if (r >= 0)
    DocWorkEnd(&work);
  HWND view = 0;
  if (made > 0) {
    const short type = DocGetAttr(made, 35);
    view = OpenProof(made);
    if (!view)
      DocClose(made);
    else if (type != DOC_INDEXED && type != DOC_INDEXED16)
      RememberProofView(view, made);
  }
  SetCursor(old);
  if (made < 0)
    ErrShowCode(owner, made, 0, 0);
  if (view)
    InvalidateRect(view, nullptr, TRUE);
  return view != 0;
}
