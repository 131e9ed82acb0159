/* OK and Cancel of the Open dialog. OK refuses an empty crop rectangle,
 * notes the filter's extension and the directory for the open, grows the
 * record's names buffer for many names (the system's dialog writes every
 * chosen name into it) and leaves the crop rectangle in pixels. Cancel
 * puts the filter back as it was when the dialog opened. */
#include "fopendlg.h"

#include "filesettings.h"
#include "files.h"
#include "kmisc.h"
#include "units.h"

#include <commdlg.h>

namespace {

const int kNamesLimit = 16380;
const int kBytesPerName = 128;
const int kNamesWithoutGrowth = 16;
/* The open directory's buffer is 100 bytes when the dialog made it. */
const int kOpenDirChars = 100;

void EndOfRun() {
  FileOpenDlgRec &d = FileOpenDlg;
  if (d.names)
    GlobalFree(d.names);
  d.names = 0;
  FileFreeLoadedPreview();
  d.profileInFile = FALSE;
  d.photoCd = FALSE;
}

/* A crop side of 0 or less refuses OK with the range from the smallest
 * side to the image's. */
BOOL SidePositive(HWND dialog, int item, float side, float image, short pixels) {
  if (side > 0)
    return TRUE;
  if (UnitsCurrent() == UNIT_PIXELS)
    UnitsCheckRangeInt(0, 1, pixels, dialog, item);
  else
    UnitsCheckRangeInUnit(side, 0.01f, image, dialog, item);
  return FALSE;
}

/* Room for count names in the record's buffer. */
void GrowNames(short count) {
  if (count <= kNamesWithoutGrowth || !FileOpenNames)
    return;
  OPENFILENAME *ofn = (OPENFILENAME *)FileOpenDlg.record;
  DWORD want = (DWORD)(count + kNamesWithoutGrowth) * kBytesPerName;
  if (want > (DWORD)kNamesLimit)
    want = kNamesLimit;
  if (!ofn || GlobalSize(FileOpenNames) >= want)
    return;
  GlobalUnlock(FileOpenNames);
  HGLOBAL grown = GlobalReAlloc(FileOpenNames, want, GMEM_MOVEABLE | GMEM_ZEROINIT);
  if (grown)
    FileOpenNames = grown;
  ofn->lpstrFile = (LPSTR)GlobalLock(FileOpenNames);
  ofn->nMaxFile = (DWORD)GlobalSize(FileOpenNames);
}

} // namespace

BOOL FileOpenOnOk(HWND dialog) {
  FileOpenDlgRec &d = FileOpenDlg;
  if (!d.okAllowed)
    return FALSE;
  if (d.nameCount == 1 && (!SidePositive(dialog, FOD_WIDTH, d.cropWidth, d.imageWidth, d.pixelWidth) ||
                           !SidePositive(dialog, FOD_HEIGHT, d.cropHeight, d.imageHeight, d.pixelHeight)))
    return FALSE;
  d.defaultExt[0] = '\0';
  if (FilterIndex <= d.formats)
    if (LPSTR ext = FileFilterExt(FilterIndex)) {
      lstrcpyn(d.defaultExt, ext, sizeof d.defaultExt);
      AnsiLower(d.defaultExt);
    }
  if (FileSettings.openDir) {
    char dir[128] = "";
    KXMISCDOSGETCURPATH(dir);
    lstrcpyn(FileSettings.openDir, dir, kOpenDirChars);
  }
  if (d.nameCount > 1) {
    GrowNames(d.nameCount);
    OpenMode = OPEN_MODE_FULL;
  }
  if (OpenMode == OPEN_MODE_CROP) {
    UnitsToPixels(d.resolution, d.cropLeft, &OpenCropRect.left);
    UnitsToPixels(d.resolution, d.cropTop, &OpenCropRect.top);
    UnitsToPixels(d.resolution, d.cropWidth, &OpenCropRect.width);
    UnitsToPixels(d.resolution, d.cropHeight, &OpenCropRect.height);
  }
  EndOfRun();
  return TRUE;
}

void FileOpenOnCancel(HWND) {
  EndOfRun();
  FilterIndex = FileOpenDlg.filterAtStart;
}
