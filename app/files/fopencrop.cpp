/* The Open dialog's crop fields: each typed value is checked against the
 * image and the other sides at once and kept only when it passes; the
 * rectangle on the preview follows (a new left or top moves it, a new
 * width or height moves its right or bottom edge). */
#include "fopendlg.h"

#include "files.h"
#include "units.h"

namespace {

/* The limits of a field: the lowest and highest value it may take. */
void Limits(int item, float *low, float *high) {
  const FileOpenDlgRec &d = FileOpenDlg;
  BOOL pixels = UnitsCurrent() == UNIT_PIXELS;
  switch (item) {
  case FOD_LEFT: *low = 0; *high = d.imageWidth - d.cropWidth; break;
  case FOD_TOP: *low = 0; *high = d.imageHeight - d.cropHeight; break;
  case FOD_WIDTH: *low = pixels ? 1.0f : 0.01f; *high = d.imageWidth - d.cropLeft; break;
  default: *low = pixels ? 1.0f : 0.01f; *high = d.imageHeight - d.cropTop; break;
  }
}

BOOL Acceptable(HWND dialog, int item, float value) {
  float low, high;
  Limits(item, &low, &high);
  if (UnitsCurrent() == UNIT_PIXELS)
    return UnitsCheckRangeInt((int)value, (int)low, (int)high, dialog, item);
  if (item == FOD_LEFT || item == FOD_TOP)
    return UnitsCheckRangeFloat(value, low, high, dialog, item);
  return UnitsCheckRangeInUnit(value, low, high, dialog, item);
}

/* Canvas pixels of a value in the unit along one axis. */
LONG OnCanvas(float value, float scale) {
  float pixels = 0;
  UnitsToPixels(FileOpenDlg.resolution, value, &pixels);
  return scale > 0 ? (LONG)(pixels / scale) : 0;
}

void MoveRectangle(HWND dialog, int item, float value) {
  RECT &r = FileCropGeom.rect;
  LONG w = r.right - r.left, h = r.bottom - r.top;
  switch (item) {
  case FOD_LEFT: r.left = OnCanvas(value, FileCropGeom.scaleX); r.right = r.left + w; break;
  case FOD_TOP: r.top = OnCanvas(value, FileCropGeom.scaleY); r.bottom = r.top + h; break;
  case FOD_WIDTH: r.right = r.left + OnCanvas(value, FileCropGeom.scaleX); break;
  default: r.bottom = r.top + OnCanvas(value, FileCropGeom.scaleY); break;
  }
  if (HWND canvas = FilePreviewCanvas(dialog)) {
    InvalidateRect(canvas, nullptr, FALSE);
    UpdateWindow(canvas);
  }
}

} // namespace

void FileOpenCropFieldChanged(HWND dialog, int item) {
  FileOpenDlgRec &d = FileOpenDlg;
  float value = 0;
  if (!d.editsLive || FileCropGeom.guard || !DlgGetItemFloat(dialog, item, &value))
    return;
  if (!Acceptable(dialog, item, value))
    return;
  float *fields[] = {&d.cropLeft, &d.cropTop, &d.cropWidth, &d.cropHeight};
  *fields[item - FOD_LEFT] = value;
  if (FilePreviewState.ready && !FilePreviewState.dragging)
    MoveRectangle(dialog, item, value);
  if ((item == FOD_WIDTH || item == FOD_HEIGHT) && OpenMode == OPEN_MODE_CROP)
    FileOpenShowWorkingSize(dialog);
}
