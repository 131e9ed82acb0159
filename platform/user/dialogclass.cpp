/* The system classes of the dialog manager: the dialog class "#32770"
 * and the standard controls, found by name like any other class
 * so that programs can read them with GetClassInfo and subclass them. */
#include "internal/dialog.h"
#include "internal/wnd.h"

namespace lv {

TEXTMETRIC FontMetricsOf(HFONT font) {
  HDC dc = GetDC(0);
  HGDIOBJ old = font ? SelectObject(dc, font) : 0;
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  if (old)
    SelectObject(dc, old);
  ReleaseDC(0, dc);
  return tm;
}

void DialogRegisterClasses() {
  struct Sys {
    LPCSTR name;
    WNDPROC proc;
    int extra;
    UINT style;
    int background;
  };
  const Sys kClasses[] = {
      {"#32770", DefDlgProc, DLGWINDOWEXTRA, CS_SAVEBITS, COLOR_WINDOW + 1},
      {"BUTTON", ButtonProc, 4, CS_DBLCLKS, 0},
      {"STATIC", StaticProc, 4, 0, 0},
      {"EDIT", EditProc, 4, CS_DBLCLKS, 0},
      {"SCROLLBAR", ScrollBarCtlProc, 4, CS_DBLCLKS, 0},
      {"LISTBOX", ListBoxProc, 4, CS_DBLCLKS, 0},
      {"COMBOBOX", ComboBoxProc, 4, CS_DBLCLKS, 0},
      {"ComboLBox", ComboLBoxProc, 4, CS_DBLCLKS | CS_SAVEBITS, 0},
  };
  for (const Sys &s : kClasses) {
    WNDCLASS wc{};
    wc.style = s.style;
    wc.lpfnWndProc = s.proc;
    wc.cbWndExtra = s.extra;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(uintptr_t)s.background;
    wc.lpszClassName = s.name;
    ClassRegisterSystem(wc);
  }
}

} // namespace lv
