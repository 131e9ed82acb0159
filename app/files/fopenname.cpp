/* The core of the Open dialog's hook: the name field changed. One name is
 * identified; a readable file gives the working size, the image size in
 * the unit, the centred half as the default crop rectangle and, in the
 * open preview area, its thumbnail or the button that asks for one. Every
 * other text (none, several names, a pattern, a file no plug-in reads)
 * clears the crop values and tells the panel why it shows nothing. */
#include "fopendlg.h"

#include "fhost.h"
#include "filedata.h"
#include "files.h"
#include "fiotype.h"
#include "units.h"

#include <cmath>

namespace {

/* Cut to two decimals. */
float TwoDecimals(float v) { return (float)(std::floor((double)v * 100.0) * 0.01); }

// Uses FileOpenDlg.resolution, so the record's resolution must be set for the current file before
// this is called.
float ToUnit(float pixels) {
  float v = 0;
  UnitsFromPixels(FileOpenDlg.resolution, pixels, &v);
  return v;
}

void Enable(HWND dialog, int item, BOOL on) {
  if (HWND c = GetDlgItem(dialog, item))
    EnableWindow(c, on);
}

void Frame(HWND dialog) { FileDrawItemFrame(dialog, FOD_PANEL, FRAME_SUNKEN, 1, 0, FALSE); }

// The filter entry behind the last format stands for all of them; with 20 formats, FilterIndex 21
// gives TRUE.
BOOL AllFormats() { return FilterIndex > FileOpenDlg.formats; }

/* A TIFF file of an indexed or colour type asks its plug-in whether it
 * holds a colour profile. */
BOOL ProfileInFile(HGLOBAL fileData, FioType type, LPCSTR path) {
  // d.tiff must already describe this file, which is why TakeReadableFile calls this after it has
  // read the format's extension.
  if (!FileOpenDlg.tiff || (type != FIO_INDEX16 && type != FIO_INDEX256 && type != FIO_TRUECOLOR))
    return FALSE;
  OFSTRUCT of;
  HFILE file = OpenFile(path, &of, OF_READ | OF_SHARE_DENY_NONE);
  if (file == HFILE_ERROR)
    return FALSE;
  static char device[300];
  short r = FioEscape(file, fileData, KF_ESC_READDEVICE, 0, device, 0, 0);
  _lclose(file);
  return r > 0;
}

/* The identified file's facts into the dialog; 0 when its preview failed
 * to load (the handling ends there). */
BOOL TakeReadableFile(HWND dialog, HGLOBAL fileData, LPCSTR path) {
  // The order matters here: the resolution comes before any ToUnit call, and the crop values come
  // before FileOpenWriteCrop shows them.
  FileOpenDlgRec &d = FileOpenDlg;
  LPFILEDATA f = (LPFILEDATA)GlobalLock(fileData);
  if (!f)
    return FALSE;
  // The facts are copied so that the block is unlocked again before its handle goes to the preview
  // loader and the plug-in.
  FILEDATA facts = *f;
  GlobalUnlock(fileData);

  d.mainReadable = facts.HasMainImage != 0;
  if (AllFormats()) {
    // With all formats listed the filter does not tell the format. The flag was cleared just
    // before this name was identified, so finding it set means that the options format belongs to
    // this file.
    if (FioOptionsIdentified) {
      d.optionsIdentified = TRUE;
      d.optionsFormat = FioOptionsFormat;
      FileOpenFormatState(dialog, FioOptionsFormat, d.formats);
    } else {
      Enable(dialog, FOD_COPY, TRUE);
      Enable(dialog, FOD_OPTIONS, FALSE);
    }
  }
  d.pixelWidth = (short)facts.Image.Width;
  d.pixelHeight = (short)facts.Image.Height;
  // The file data holds the resolution in ten-thousandths, so 3000000 becomes 300.
  d.resolution = (float)((double)facts.Image.XResolution * 0.0001);
  d.docType = FioTypeToDocType(facts.Image.Type);
  d.hasPreview = facts.HasPreview != 0;
  UnitsImageBytes(&d.fullBytes, d.docType, facts.Image.Height, facts.Image.Width);
  char text[UNITS_TEXT_CHARS];
  UnitsFormatBytes(d.fullBytes, text, sizeof text);
  SetDlgItemText(dialog, FOD_SIZE, text);
  // The size is cut, not rounded: 3.339 becomes 3.33, so the stored side does not exceed the real
  // one.
  d.imageWidth = TwoDecimals(ToUnit((float)facts.Image.Width));
  d.imageHeight = TwoDecimals(ToUnit((float)facts.Image.Height));
  // A quarter is left free on each side: an image 800 pixels wide gets left 200 and width 400,
  // which leaves 200 on the right. The values are kept in the current unit and turned back into
  // pixels on OK.
  d.cropLeft = ToUnit((float)(facts.Image.Width * 0.25));
  d.cropTop = ToUnit((float)(facts.Image.Height * 0.25));
  d.cropWidth = ToUnit((float)(facts.Image.Width * 0.5));
  d.cropHeight = ToUnit((float)(facts.Image.Height * 0.5));

  // When the format cannot be looked up, info stays zeroed and both flags below become FALSE.
  FORMATINFO info = {};
  if (HGLOBAL h = FioGetFormatInfo((short)facts.FormatNumber)) {
    if (LPFORMATINFO p = (LPFORMATINFO)GlobalLock(h)) {
      info = *p;
      GlobalUnlock(h);
    }
    GlobalFree(h);
  }
  d.tiff = !lstrcmpi(info.Extension, "TIF");
  d.photoCd = !lstrcmpi(info.Extension, "PCD");

  if (d.expanded) {
    FileOpenCropState(dialog, TRUE, 1, OpenMode);
    FileOpenWriteCrop(dialog);
    HWND panel = GetDlgItem(dialog, FOD_PANEL);
    // A file without a preview of its own gets the button instead of the canvas, so that the main
    // image is not read until the user asks.
    if (!d.hasPreview) {
      FilePreviewState.messageMode = FALSE;
      FilePreviewState.ready = FALSE;
      if (HWND canvas = FilePreviewCanvas(dialog))
        ShowWindow(canvas, SW_HIDE);
      ShowWindow(GetDlgItem(dialog, FOD_SHOW), SW_SHOW);
      Enable(dialog, FOD_SHOW, TRUE);
      FilePreviewState.buttonShown = TRUE;
    } else if (!FilePreviewState.loaded) {
      ShowWindow(GetDlgItem(dialog, FOD_SHOW), SW_HIDE);
      FilePreviewState.buttonShown = FALSE;
      // A failed load leaves before profileInFile is set, and the caller then skips its own update
      // of the buttons.
      if (!FileLoadPreview(dialog, FilePreviewCanvas(dialog), panel, TRUE, fileData))
        return FALSE;
    }
  }
  d.profileInFile = ProfileInFile(fileData, facts.Image.Type, path);
  return TRUE;
}

} // namespace

// editsLive is off while the four fields are filled, because setting an edit's text sends change
// notifications just as typing does. It goes back to its former value, so a call made while it is
// off leaves it off.
void FileOpenWriteCrop(HWND dialog) {
  FileOpenDlgRec &d = FileOpenDlg;
  BOOL live = d.editsLive;
  d.editsLive = FALSE;
  DlgSetItemUnits(dialog, FOD_LEFT, d.cropLeft);
  DlgSetItemUnits(dialog, FOD_TOP, d.cropTop);
  DlgSetItemUnits(dialog, FOD_WIDTH, d.cropWidth);
  DlgSetItemUnits(dialog, FOD_HEIGHT, d.cropHeight);
  d.editsLive = live;
}

// In crop mode the stored sides are converted back to pixels and their fractions dropped;
// otherwise the full size found at identification is shown.
void FileOpenShowWorkingSize(HWND dialog) {
  FileOpenDlgRec &d = FileOpenDlg;
  DWORD bytes = d.fullBytes;
  if (OpenMode == OPEN_MODE_CROP) {
    float w = 0, h = 0;
    UnitsToPixels(d.resolution, d.cropWidth, &w);
    UnitsToPixels(d.resolution, d.cropHeight, &h);
    UnitsImageBytes(&bytes, d.docType, (int)h, (int)w);
  }
  char text[UNITS_TEXT_CHARS];
  UnitsFormatBytes(bytes, text, sizeof text);
  SetDlgItemText(dialog, FOD_SIZE, text);
}

void FileOpenNoSingleName(HWND dialog) {
  FileOpenDlgRec &d = FileOpenDlg;
  // FileOpenPreviewState allows OK only with a readable main image, so TRUE here leaves that
  // decision to nameState alone.
  d.mainReadable = TRUE;
  if (d.nameCount > 1) {
    Enable(dialog, FOD_CMS, FALSE);
    FilePreviewState.frameShown = FALSE;
    Enable(dialog, FOD_COPY, TRUE);
    if (AllFormats())
      Enable(dialog, FOD_OPTIONS, FALSE);
  }
  // Cleared before FileOpenPreviewState, which writes these values into the fields when the dialog
  // is expanded and there is not exactly one name.
  d.cropLeft = d.cropTop = d.cropWidth = d.cropHeight = 0;
  SetDlgItemText(dialog, FOD_SIZE, "");
  FileOpenCropState(dialog, d.expanded, d.nameCount, OpenMode);
  FileOpenPreviewState(dialog, d.expanded, d.nameCount, d.nameState, d.hasPreview);
  Frame(dialog);
}

void FileOpenNameChanged(HWND dialog) {
  FileOpenDlgRec &d = FileOpenDlg;
  d.messageState = FOD_MSG_SELECT;
  HGLOBAL names = FileSplitNames(d.names, dialog, 1152, &d.nameCount, &d.nameState);
  if (!names)
    return;
  d.names = names;
  Enable(dialog, FOD_CMS, TRUE);
  LPSTR first = (LPSTR)GlobalLock(names);
  if (!first)
    return;
  // A pattern such as "*.pcd" sets the flag before any file is chosen.
  if (first[0] == '*' && first[1] == '.')
    d.photoCd = !lstrcmpi(first + 2, "PCD");
  if (d.nameCount != 1) {
    GlobalUnlock(names);
    FileOpenNoSingleName(dialog);
    return;
  }
  FileFreeLoadedPreview();
  int len = lstrlen(first);
  d.nameEndsWithDot = len > 0 && first[len - 1] == '.';
  d.optionsIdentified = FALSE;
  // Cleared before the identification, so that a flag left by an earlier name is not taken for
  // this one's.
  FioOptionsIdentified = FALSE;
  HGLOBAL fileData = FioIdentifyFile(first);
  LPFILEDATA f = fileData ? (LPFILEDATA)GlobalLock(fileData) : nullptr;
  // A file that cannot be identified or locked gives zeros here and is refused below.
  WORD bits = f ? f->Image.Bits : 0, main = f ? f->HasMainImage : 0;
  if (f)
    GlobalUnlock(fileData);
  if (!fileData || bits == 0) {
    // A count of 0 also turns "&Info..." off. A file that has image bits but no readable main
    // image keeps its count of 1, so its information can still be shown.
    d.nameCount = 0;
    d.messageState = fileData ? FOD_MSG_NOMAIN : FOD_MSG_UNKNOWN;
    d.nameState = FOD_NAME_REFUSED;
  } else if (!main) {
    d.messageState = FOD_MSG_UNREADABLE;
    d.nameState = FOD_NAME_REFUSED;
  }
  if (!fileData || bits == 0 || !main) {
    FileDataFree(fileData);
    GlobalUnlock(names);
    FileOpenNoSingleName(dialog);
    return;
  }
  BOOL shown = TakeReadableFile(dialog, fileData, first);
  // The names stay locked until here because first points into their block.
  GlobalUnlock(names);
  FileDataFree(fileData);
  if (!shown)
    return;
  FileOpenPreviewState(dialog, d.expanded, 1, d.nameState, d.hasPreview);
  Frame(dialog);
}
