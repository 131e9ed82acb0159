/* The source window of a SANE device: a modeless dialog captioned with the
 * device's name. Mode, resolution and the scan area in millimetres start
 * from the device's options (after TWAIN.INI's); Scan sets them and reads
 * the device on the worker, showing its progress; Close asks the
 * application to close the source. */
#include "sanescan.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tw {
namespace {

// Shows the dialog from which a user sets up and starts a scan. SourceWindowOpen creates it and
// Fill loads the device's options into the fields; the OK button runs Scan, which writes them back
// through Apply and starts the worker, and a timer then polls the progress. Closing the dialog
// only posts MSG_CLOSEDSREQ to src->events; the window goes when SourceWindowClose is called.
// After a change of src->state or src->work, SourceWindowSync has to be called to bring the
// controls into line.
constexpr char kProgressClass[] = "LvTwainProgress";
constexpr UINT kProgressTimer = 1;
const char *const kModes[] = {"Lineart", "Gray", "Color"};

/* The progress bar: its window word holds the share done, 0 to 100. */
LRESULT CALLBACK ProgressProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != WM_PAINT)
    return DefWindowProc(hwnd, msg, wp, lp);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT rc;
  GetClientRect(hwnd, &rc);
  FillRect(dc, &rc, (HBRUSH)GetStockObject(WHITE_BRUSH));
  // The bar covers its share of the width: 200 pixels at 40 percent give 80. The whole area has
  // been painted white first, so a shrinking bar leaves nothing behind.
  rc.right = rc.right * GetWindowWord(hwnd, 0) / 100;
  HBRUSH bar = CreateSolidBrush(RGB(0, 0, 128));
  FillRect(dc, &rc, bar);
  DeleteObject(bar);
  EndPaint(hwnd, &ps);
  return 0;
}

void RegisterProgress() {
  WNDCLASS wc{};
  if (GetClassInfo(Instance(), kProgressClass, &wc))
    return;
  wc.lpfnWndProc = ProgressProc;
  wc.hInstance = Instance();
  // Room for the word at offset 0, where SetProgress keeps the percentage.
  wc.cbWndExtra = 2;
  wc.lpszClassName = kProgressClass;
  RegisterClass(&wc);
}

void SetProgress(HWND dlg, int percent) {
  HWND bar = GetDlgItem(dlg, kIdProgress);
  // Repaints only when the number changes, which keeps the timer from making the bar flicker.
  if (GetWindowWord(bar, 0) != percent) {
    SetWindowWord(bar, 0, (WORD)percent);
    InvalidateRect(bar, nullptr, FALSE);
  }
}

// A value left empty reads as 0 when Fill passes it to atof.
std::string Option(const OpenSource *src, const char *name) {
  std::string v;
  SaneGetOption(src->device, name, &v);
  return v;
}

void SetNumber(HWND dlg, int id, double v) {
  char text[32];
  // Rounded to two decimals, and %g drops trailing zeros: 215.8999 shows as 215.9.
  snprintf(text, sizeof text, "%g", std::round(v * 100) / 100);
  SetDlgItemText(dlg, id, text);
}

/* A field's number, which must be finite and at least low. */
bool GetNumber(HWND dlg, int id, double low, double *v) {
  char text[32];
  GetDlgItemText(dlg, id, text, sizeof text);
  char *end = nullptr;
  *v = strtod(text, &end);
  // Spaces after the number are allowed, other text is not: "12 " passes, "12mm" and an empty
  // field fail. The finite test is needed because strtod also accepts "inf" and "nan".
  while (end && *end == ' ')
    ++end;
  return end != text && end && !*end && std::isfinite(*v) && *v >= low;
}

void Fill(HWND dlg, OpenSource *src) {
  SetWindowText(dlg, src->entry.name.c_str());
  for (const char *m : kModes)
    SendDlgItemMessage(dlg, kIdMode, CB_ADDSTRING, 0, (LPARAM)m);
  std::string mode = Option(src, "mode");
  // The numbers are positions in kModes; a mode of any other name shows as Gray.
  int sel = !strcasecmp(mode.c_str(), "Color") ? 2 : !strcasecmp(mode.c_str(), "Lineart") ? 0 : 1;
  // Gray at depth 1 is how Apply sets line art on a device without a Lineart mode, so it is shown
  // as Lineart again.
  if (sel == 1 && Option(src, "depth") == "1")
    sel = 0;
  SendDlgItemMessage(dlg, kIdMode, CB_SETCURSEL, (WPARAM)sel, 0);
  SetNumber(dlg, kIdResolution, atof(Option(src, "resolution").c_str()));
  double l = atof(Option(src, "tl-x").c_str()), t = atof(Option(src, "tl-y").c_str());
  SetNumber(dlg, kIdLeft, l);
  SetNumber(dlg, kIdTop, t);
  // The device holds two corners, the window a corner and a size: tl-x 10 and br-x 110 show a
  // width of 100.
  SetNumber(dlg, kIdWidth, atof(Option(src, "br-x").c_str()) - l);
  SetNumber(dlg, kIdHeight, atof(Option(src, "br-y").c_str()) - t);
}

/* Sets the device's options from the fields; false (with the focus on
 * the field) when one is not a fit number. */
bool Apply(HWND dlg, OpenSource *src) {
  const struct {
    int id;
    double low;
  } fields[] = {{kIdResolution, 1}, {kIdLeft, 0}, {kIdTop, 0}, {kIdWidth, 0.01}, {kIdHeight, 0.01}};
  double v[5];
  // All the fields are read before any option is set, so a bad one leaves the device unchanged.
  for (int i = 0; i < 5; ++i)
    if (!GetNumber(dlg, fields[i].id, fields[i].low, &v[i])) {
      MessageBeep(0);
      SetFocus(GetDlgItem(dlg, fields[i].id));
      return false;
    }
  SANE_Handle h = src->device;
  int mode = (int)SendDlgItemMessage(dlg, kIdMode, CB_GETCURSEL, 0, 0);
  if (mode == 0 && !SaneHasChoice(h, "mode", "Lineart")) {
    SaneSetOption(h, "mode", "Gray");
    SaneSetOption(h, "depth", "1");
  } else {
    // With nothing selected the index is negative, and Gray is used.
    SaneSetOption(h, "mode", kModes[mode < 0 || mode > 2 ? 1 : mode]);
    // A depth of 1 may remain from line art made out of Gray; without this, a gray scan would
    // still come out in two levels.
    if (mode != 0 && Option(src, "depth") == "1")
      SaneSetOption(h, "depth", "8");
  }
  char text[32];
  const struct {
    const char *name;
    double value;
  } options[] = {{"resolution", v[0]}, {"tl-x", v[1]}, {"tl-y", v[2]}, {"br-x", v[1] + v[3]}, {"br-y", v[2] + v[4]}};
  // Mode and depth are set before these, since in SANE setting one option can alter others. The
  // size is turned back into the far corner: left 10 and width 100 give br-x 110.
  for (const auto &o : options) {
    snprintf(text, sizeof text, "%.4f", o.value);
    SaneSetOption(h, o.name, text);
  }
  return true;
}

void Scan(HWND dlg, OpenSource *src) {
  // Apply stands last because it changes the device; it must not run while a scan is under way or
  // the source is not enabled.
  if (src->state != kStateEnabled || src->work || !Apply(dlg, src))
    return;
  if (!SaneStartScan(src)) {
    MessageBeep(0);
    return;
  }
  SetProgress(dlg, 0);
  SetTimer(dlg, kProgressTimer, 100, nullptr);
  // Comes after the start so that the controls are disabled while src->work is set.
  SourceWindowSync(src);
}

BOOL CALLBACK SourceProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  // Until WM_INITDIALOG has stored the handle in src->window, the source cannot be found by its
  // window, so that message carries the source's id instead. Messages that arrive earlier find no
  // source and get the default handling.
  OpenSource *src = msg == WM_INITDIALOG ? FindOpenById((TW_UINT32)lp) : FindOpenByWindow(dlg);
  if (!src)
    return FALSE;
  switch (msg) {
  case WM_INITDIALOG:
    src->window = dlg;
    Fill(dlg, src);
    return TRUE;
  case WM_TIMER:
    // A negative progress is raised to 0, as the window word is unsigned and would read it as a
    // huge percentage.
    SetProgress(dlg, std::max(SaneProgress(src), 0));
    return TRUE;
  case WM_COMMAND:
    if (wp == IDOK)
      Scan(dlg, src);
    else if (wp == IDCANCEL)
      PostMessage(src->events, kMsgEvent, MSG_CLOSEDSREQ, 0);
    return TRUE;
  case WM_CLOSE:
    PostMessage(src->events, kMsgEvent, MSG_CLOSEDSREQ, 0);
    return TRUE;
  }
  return FALSE;
}

} // namespace

bool SourceWindowOpen(OpenSource *src) {
  // The class must be registered before a dialog with a control of that class can be created.
  RegisterProgress();
  HWND dlg = CreateDialogParam(Instance(), "TWSOURCE", src->parent, SourceProc, (LPARAM)src->identity.Id);
  if (!dlg)
    return false;
  src->window = dlg;
  ShowWindow(dlg, SW_SHOW);
  SetActiveWindow(dlg);
  return true;
}

void SourceWindowClose(OpenSource *src) {
  if (src->window)
    DestroyWindow(src->window);
  // Cleared so that another close or a later SourceWindowSync does nothing.
  src->window = 0;
}

void UnregisterProgressClass() { UnregisterClass(kProgressClass, Instance()); }

void SourceWindowSync(OpenSource *src) {
  HWND dlg = src->window;
  if (!dlg)
    return;
  bool idle = src->state == kStateEnabled && !src->work;
  if (!src->work) {
    KillTimer(dlg, kProgressTimer);
    // With no worker left, the bar returns to 0 if the source is still enabled and can scan again;
    // in any other state it stays full.
    SetProgress(dlg, src->state == kStateEnabled ? 0 : 100);
  }
  EnableWindow(GetDlgItem(dlg, IDOK), idle);
  // Relies on the ids from kIdMode to kIdHeight being consecutive; a control added between them is
  // switched along with the rest.
  for (int id = kIdMode; id <= kIdHeight; ++id)
    EnableWindow(GetDlgItem(dlg, id), idle);
}

} // namespace tw
