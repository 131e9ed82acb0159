/* View > System Information (Shift+F12, dialog 818): a report on Windows,
 * memory, the display, the printer, the scanner and the swap space, or
 * the lines of a configuration file, in a list box in the report font.
 * The type chosen last is shown again at the next opening.
 *
 * A listed file is held whole in memory: its length is taken in 64 bits,
 * so a length near the 32-bit limit is refused (-1) rather than given a
 * block that wraps round to a few bytes. */
#include "sysinfo.h"

#include "appinstance.h"
#include "bufint.h"
#include "bufstore.h"
#include "dlgrun.h"
#include "dlgutil.h"
#include "filecopy.h"
#include "inipaths.h"
#include "msgbox.h"
#include "units.h"

#include <cstdarg>
#include <cstdlib>

namespace {

// Fills a list box either with a report built line by line or with the lines of a text file. The
// position chosen in the combo box is the type number: DlgSysInfoShowType builds the report for 0
// and works out a path for the rest, so DlgSysInfoFillTypes must add its entries in that same
// order. Both ways of filling switch redraw off, measure each line through a DC from ListDC, and
// end in FinishList, which releases the DC and shows the result.
enum : int { IDD_SYSTEMINFO = 818, IDC_TYPE = 81, IDC_REPORT = 91 };
// Some of these ids start a run reached by adding to them: five from IDS_TYPESYSTEM, two each from
// IDS_WININI and IDS_CONFIGSYS. The neighbouring ids must stay in place.
enum : UINT {
  IDS_REPORTFONT = 484,
  IDS_TYPESYSTEM = 5545,
  IDS_TYPEAUTOEXEC = 5501,
  IDS_BLANKLINE = 6003,
  IDS_WININI = 6065,
  IDS_CONFIGSYS = 6067,
  IDS_ENHANCED = 5889,
  IDS_STANDARD = 5890,
  IDS_NONE = 5561,
};
const short kErrNoMemory = -1, kErrShortRead = -3, kErrNoFile = -8;
const short kTypeFixed = 6;          /* types 0 to 5 before the [LXReadme] ones */
// Below the limit of a signed 32-bit number, so a length that passes the test also fits the LONG
// given to _hread.
const long long kMostHeld = 0x7FFFFFF0LL; /* the largest text held */
const char kReadmeSection[] = "LXReadme";

/* The type shown last, kept while the program runs. */
short gLastType;

// The string table picks the font by number. A missing or unreadable number gives 0 and with it
// the fixed ANSI font, as does 3. Stock fonts must not be deleted, so no one has to own the
// result.
HFONT ReportFont(void) {
  char text[8] = "";
  LoadString(AppInstance, IDS_REPORTFONT, text, sizeof text);
  switch (atoi(text)) {
  case 1: return (HFONT)GetStockObject(SYSTEM_FIXED_FONT);
  case 2: return (HFONT)GetStockObject(OEM_FIXED_FONT);
  case 4: return (HFONT)GetStockObject(ANSI_VAR_FONT);
  case 5: return (HFONT)GetStockObject(SYSTEM_FONT);
  case 6: return (HFONT)GetStockObject(DEVICE_DEFAULT_FONT);
  default: return (HFONT)GetStockObject(ANSI_FIXED_FONT);
  }
}

/* The [LXReadme] key of number n ("File%d" or "Name%d"); 0 when empty. */
int ReadmeKey(LPCSTR format, int n, LPSTR out, int size) {
  char key[16];
  wsprintf(key, format, n);
  return GetPrivateProfileString(kReadmeSection, key, "", out, size, IniPaths.privateIni);
}

/* dir joined with name, no second backslash after a root such as "C:\". */
void JoinDir(LPSTR out, LPCSTR dir, LPCSTR name) {
  lstrcpy(out, dir);
  int n = lstrlen(out);
  if (n && out[n - 1] != '\\')
    lstrcat(out, "\\");
  lstrcat(out, name);
}

/* Adds lines to the list, the widest extent kept in widest. */
void AddLine(HWND list, HDC dc, LPCSTR line, int *widest) {
  SendMessage(list, LB_ADDSTRING, 0, (LPARAM)line);
  // The width counts only if the DC has the list's font selected, which ListDC sees to.
  DWORD extent = GetTextExtent(dc, line, lstrlen(line));
  if ((int)LOWORD(extent) > *widest)
    *widest = LOWORD(extent);
}

// Ends what ListDC and the switched-off redraw began. A list box does not work out its own
// horizontal extent, so the widest line is passed to it with 4 pixels to spare. Turning redraw on
// does not paint by itself, hence the invalidation.
void FinishList(HWND list, HDC dc, int widest) {
  ReleaseDC(list, dc);
  SendMessage(list, LB_SETHORIZONTALEXTENT, (WPARAM)(widest + 4), 0);
  SendMessage(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

// A fresh DC has the system font selected, so the list's own font is put in before anything is
// measured. The caller must hand the DC to FinishList.
HDC ListDC(HWND list) {
  HDC dc = GetDC(list);
  SelectObject(dc, (HFONT)SendMessage(list, WM_GETFONT, 0, 0));
  return dc;
}

// Formats a line and passes it to AddLine, so it counts towards the widest extent. The arguments
// are not type-checked, which is why callers cast their strings to LPSTR.
void Line(HWND list, HDC dc, int *widest, LPCSTR format, ...) {
  char text[160];
  va_list args;
  va_start(args, format);
  wvsprintf(text, format, args);
  va_end(args);
  AddLine(list, dc, text, widest);
}

void Bytes(LPSTR out, LPCSTR label, DWORD count) {
  char amount[32];
  UnitsFormatBytes(count, amount, sizeof amount);
  wsprintf(out, "%s%s", label, (LPSTR)amount);
}

} // namespace

void DlgSysInfoWindows(HWND list) {
  // Called first because the free memory line below reads the pool's figures.
  VmPoolCreate();
  SendMessage(list, WM_SETREDRAW, FALSE, 0);
  HDC dc = ListDC(list);
  int widest = 0;
  char blank[16], text[160], none[16];
  LoadString(AppInstance, IDS_BLANKLINE, blank, sizeof blank);
  LoadString(AppInstance, IDS_NONE, none, sizeof none);
  DWORD version = GetVersion();
  DWORD flags = GetWinFlags();
  char mode[32] = "";
  // Enhanced mode is tested before standard; with neither flag set the mode stays empty.
  if (flags & WF_ENHANCED)
    LoadString(AppInstance, IDS_ENHANCED, mode, sizeof mode);
  else if (flags & WF_STANDARD)
    LoadString(AppInstance, IDS_STANDARD, mode, sizeof mode);
  Line(list, dc, &widest, "[Windows Information]");
  // The low byte of the low word is the major version, the high byte the minor: 0x0A03 is shown as
  // 3.10.
  Line(list, dc, &widest, "Version = %d.%d", LOBYTE(LOWORD(version)), HIBYTE(LOWORD(version)));
  Line(list, dc, &widest, "Mode = %s", (LPSTR)mode);
  AddLine(list, dc, blank, &widest);
  Line(list, dc, &widest, "[System Resource]");
  Bytes(text, "Global Heap = ", GetFreeSpace(0));
  AddLine(list, dc, text, &widest);
  Line(list, dc, &widest, "Free Resource = %d%%", GetFreeSystemResources(GFSR_SYSTEMRESOURCES));
  AddLine(list, dc, blank, &widest);
  Line(list, dc, &widest, "[Free Memory]");
  // The pool counts blocks of 65536 bytes: 10 blocks with 4 in use give 6 * 65536 = 393216 bytes.
  // More in use than present counts as 0.
  Bytes(text, "Lumivex Free Memory = ", (DWORD)((VmPool.blocks - VmPool.inUse > 0 ? VmPool.blocks - VmPool.inUse : 0) * 65536L));
  AddLine(list, dc, text, &widest);
  Bytes(text, "Windows Free Memory = ", GetFreeSpace(0));
  AddLine(list, dc, text, &widest);
  AddLine(list, dc, blank, &widest);
  HDC screen = GetDC(0);
  Line(list, dc, &widest, "[Display]");
  Line(list, dc, &widest, "Width = %d Pixels", GetDeviceCaps(screen, HORZRES));
  Line(list, dc, &widest, "Height = %d Pixels", GetDeviceCaps(screen, VERTRES));
  Line(list, dc, &widest, "X Resolution = %d Pixels/Inch", GetDeviceCaps(screen, LOGPIXELSX));
  Line(list, dc, &widest, "Y Resolution = %d Pixels/Inch", GetDeviceCaps(screen, LOGPIXELSY));
  Line(list, dc, &widest, "Bits per Pixel = %d", GetDeviceCaps(screen, BITSPIXEL));
  Line(list, dc, &widest, "Plane = %d", GetDeviceCaps(screen, PLANES));
  Line(list, dc, &widest, "Aspect Ratio = %d:%d", GetDeviceCaps(screen, ASPECTX), GetDeviceCaps(screen, ASPECTY));
  ReleaseDC(0, screen);
  AddLine(list, dc, blank, &widest);
  Line(list, dc, &widest, "[Active Printer]");
  AddLine(list, dc, none, &widest);
  AddLine(list, dc, blank, &widest);
  Line(list, dc, &widest, "[Active Scanner]");
  AddLine(list, dc, none, &widest);
  AddLine(list, dc, blank, &widest);
  Line(list, dc, &widest, "[Virtual Memory]");
  char dirs[4][128];
  VmSwapDirs(2, dirs[0]);
  for (auto &dir : dirs) {
    // An entry of one character or none names no directory and is left out.
    if (lstrlen(dir) <= 1)
      continue;
    // Letters are raised to capitals for the drive number, where A is 1: 'c' becomes 'C', and 'C'
    // - 'A' + 1 is 3.
    char drive = dir[0] >= 'a' && dir[0] <= 'z' ? (char)(dir[0] - 32) : dir[0];
    LONG free = VmGetDiskFree((short)(drive - 'A' + 1));
    // A negative result means no figure is to be had; the directory is still listed, with nothing
    // after the equals sign.
    if (free >= 0)
      Bytes(text, "", (DWORD)free);
    else
      text[0] = 0;
    Line(list, dc, &widest, "%s = %s", (LPSTR)dir, (LPSTR)text);
  }
  AddLine(list, dc, "", &widest);
  FinishList(list, dc, widest);
}

// Returns 1, or a negative code once the error has been shown over the list's parent. The file is
// closed and the block freed on each way out.
short DlgSysInfoListFile(HWND list, LPCSTR path) {
  OFSTRUCT of;
  HFILE f = OpenFile(path, &of, OF_READ | OF_SHARE_DENY_NONE);
  if (f == HFILE_ERROR) {
    ErrShowFileCode(GetParent(list), kErrNoFile, path);
    return kErrNoFile;
  }
  // The step through DWORD keeps a length above 2 GB from turning negative. An error value of -1
  // becomes 4294967295, which is over the limit and refused below; in 32 bits, adding 4 would have
  // wrapped it to 3.
  long long length = (long long)(DWORD)AppFileLength(f);
  long long bytes = length + 4;
  HGLOBAL block = bytes <= kMostHeld ? GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (DWORD)bytes) : 0;
  LPSTR text = block ? (LPSTR)GlobalLock(block) : nullptr;
  // Reached for a length over the limit, a failed allocation and a failed lock alike; only the
  // last has a block to free.
  if (!text) {
    if (block)
      GlobalFree(block);
    _lclose(f);
    ErrShowCode(GetParent(list), kErrNoMemory, 0, 0);
    return kErrNoMemory;
  }
  LONG got = _hread(f, text, (LONG)length);
  _lclose(f);
  // A read error, returned as -1, also differs from the length and is handled here.
  if (got != (LONG)length) {
    GlobalUnlock(block);
    GlobalFree(block);
    ErrShowCode(GetParent(list), kErrShortRead, 0, 0);
    return kErrShortRead;
  }
  SendMessage(list, WM_SETREDRAW, FALSE, 0);
  HDC dc = ListDC(list);
  int widest = 0;
  // The lines are cut in place: each line break is overwritten with a zero, and line points at the
  // start of the text not yet added.
  LPSTR line = text, end = text + length;
  for (LPSTR p = text; p < end; p++) {
    if (*p != '\r' && *p != '\n')
      continue;
    // CR and LF together count as one break, while either alone also ends a line. Without this,
    // each pair would add an empty line. The test against end keeps the look ahead within the text
    // read.
    BOOL pair = *p == '\r' && p + 1 < end && p[1] == '\n';
    *p = 0;
    AddLine(list, dc, line, &widest);
    if (pair)
      p++;
    line = p + 1;
  }
  FinishList(list, dc, widest);
  GlobalUnlock(block);
  GlobalFree(block);
  return 1;
}

void DlgSysInfoShowType(HWND list, short type) {
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  char path[INI_PATH_MAX], name[INI_PATH_MAX];
  if (type == 0) {
    DlgSysInfoWindows(list);
    return;
  }
  if (type == 1 || type == 2) {
    char windows[INI_PATH_MAX];
    // Types 1 and 2 are file names from the string table, looked up in the Windows directory;
    // types 4 and 5 load a complete path instead.
    GetWindowsDirectory(windows, sizeof windows);
    LoadString(AppInstance, IDS_WININI + (UINT)(type - 1), name, sizeof name);
    JoinDir(path, windows, name);
  } else if (type == 3) {
    lstrcpy(path, IniPaths.privateIni);
  } else if (type == 4 || type == 5) {
    LoadString(AppInstance, IDS_CONFIGSYS + (UINT)(type - 4), path, sizeof path);
  } else {
    // Type 6 reads File1, type 7 File2 and so on. If the key is missing, the list stays empty,
    // having been cleared above.
    if (!ReadmeKey("File%d", type - kTypeFixed + 1, name, sizeof name))
      return;
    JoinDir(path, IniPaths.programDir, name);
  }
  DlgSysInfoListFile(list, path);
}

short DlgSysInfoFillTypes(HWND dialog, short selection) {
  HWND combo = GetDlgItem(dialog, IDC_TYPE);
  char text[INI_PATH_MAX];
  // These five become types 0 to 4, the entry after them type 5, and the ones from the ini file
  // follow from 6.
  for (UINT id = IDS_TYPESYSTEM; id < IDS_TYPESYSTEM + 5; id++)
    if (LoadString(AppInstance, id, text, sizeof text) > 0)
      SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)text);
  if (LoadString(AppInstance, IDS_TYPEAUTOEXEC, text, sizeof text) > 0)
    SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)text);
  char file[INI_PATH_MAX];
  // Stops at the first number without both a file and a name, so a gap hides all later entries:
  // with File2 missing, File3 is not listed.
  for (int n = 1; ReadmeKey("File%d", n, file, sizeof file) && ReadmeKey("Name%d", n, text, sizeof text); n++)
    SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)text);
  short count = (short)SendMessage(combo, CB_GETCOUNT, 0, 0);
  // The remembered type may lie past the end when the ini file now has fewer entries; the first
  // type is then chosen and returned, so the caller's copy stays in step.
  if (selection < 0 || selection >= count)
    selection = 0;
  SendMessage(combo, CB_SETCURSEL, (WPARAM)selection, 0);
  return selection;
}

BOOL CALLBACK DlgProcSystemInfo(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_INITDIALOG:
    // The font must be set before the list is filled, because ListDC asks the list for it to
    // measure the lines.
    SendDlgItemMessage(dialog, IDC_REPORT, WM_SETFONT, (WPARAM)ReportFont(), 0);
    gLastType = DlgSysInfoFillTypes(dialog, gLastType);
    DlgSysInfoShowType(GetDlgItem(dialog, IDC_REPORT), gLastType);
    WndCenterPopup(dialog, POPUP_CENTRE);
    return TRUE;
  case WM_COMMAND:
    // In this message layout wParam is the control id alone and the notification code is the high
    // word of lParam.
    if (wParam == IDC_TYPE && HIWORD(lParam) == CBN_SELCHANGE) {
      short type = (short)SendDlgItemMessage(dialog, IDC_TYPE, CB_GETCURSEL, 0, 0);
      // No selection gives -1 and is ignored; choosing the same type again does not read it anew.
      if (type >= 0 && type != gLastType) {
        gLastType = type;
        DlgSysInfoShowType(GetDlgItem(dialog, IDC_REPORT), type);
      }
    } else if (wParam == IDOK || wParam == IDCANCEL) {
      EndDialog(dialog, wParam == IDOK);
    }
    return TRUE;
  }
  return FALSE;
}

LRESULT CmdSystemInfo(HWND owner) { return DlgRunModal(AppInstance, IDD_SYSTEMINFO, owner, DlgProcSystemInfo); }
