/* Dialog 844, "Tile": the overlap between neighbouring tiles, in the Print
 * dialog's unit. The overlap stays at least 0.1 inch below the smaller
 * side of a tile, so that every tile advances. */
#include "printdlgint.h"

#include "appinstance.h"
#include "dlgutil.h"
#include "units.h"

namespace {

/* The largest overlap in the unit. */
float LargestOverlap(void) {
  const PrintGeometryRec &g = PrintGeometry;
  float h = (float)g.clipH / (float)PrintFacts.resY;
  float w = (float)g.clipW / (float)PrintFacts.resX;
  float inches = (h < w ? h : w) - 0.1f;
  if (inches < 0)
    inches = 0;
  return PrintUnitTwips() == PRINT_TWIPS_CM ? inches * 2.54f : inches;
}

BOOL Ok(HWND dialog) {
  char text[40] = "";
  GetDlgItemText(dialog, PRINT_ID_OVERLAP, text, sizeof text);
  if (!DlgCheckNumberText(dialog, PRINT_ID_OVERLAP, text, TRUE))
    return FALSE;
  float v = 0;
  UnitsTextToFloat(text, &v);
  if (!UnitsCheckRangeFloat(v, 0, LargestOverlap(), dialog, PRINT_ID_OVERLAP))
    return FALSE;
  PrintLayout.tileOverlap = (LONG)(v * PrintUnitTwips() + 0.5f);
  return TRUE;
}

} // namespace

BOOL CALLBACK PrintTileDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
  case WM_INITDIALOG: {
    PrintShowLength(dialog, PRINT_ID_OVERLAP, PrintLayout.tileOverlap);
    char name[UNITS_NAME_CHARS];
    LoadString(AppInstance, PrintUnitNameId(), name, sizeof name);
    SetDlgItemText(dialog, PRINT_ID_UNIT, name);
    DlgFocusItem(dialog, PRINT_ID_OVERLAP);
    return FALSE;
  }
  case WM_COMMAND:
    if (wParam == IDOK && Ok(dialog))
      EndDialog(dialog, 1);
    else if (wParam == IDCANCEL)
      EndDialog(dialog, 0);
    return TRUE;
  }
  return FALSE;
}
