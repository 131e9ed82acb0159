/* GetOpenFileName and GetSaveFileName: the file dialog over the standard
 * template or the caller's own, which keeps the standard control ids.
 *
 * The dialog works on the caller's OPENFILENAME itself, so that a hook
 * that enlarges lpstrFile while it handles OK is honoured. Moving through
 * directories and drives changes the task's current drive and directory,
 * as the old dialog did; with OFN_NOCHANGEDIR every drive's directory is
 * put back when the dialog ends. The hook sees each message first; a
 * non-zero answer means it handled the message. */
#include "filepath.h"
#include "internal.h"

#include <dos.h>

#include <array>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace cd {

namespace {

struct FileDlg {
  OPENFILENAME *ofn = nullptr;
  bool save = false;
  std::vector<Filter> filters; /* combo item i is filter i + first */
  bool custom = false;         /* the custom filter is item 0 */
  std::string pattern;         /* the files listed */
  HWND hwnd = 0;
};

std::unordered_map<HWND, FileDlg *> &Dialogs() {
  static std::unordered_map<HWND, FileDlg *> m;
  return m;
}

FileDlg *Of(HWND h) {
  auto it = Dialogs().find(h);
  return it == Dialogs().end() ? nullptr : it->second;
}

bool Hooked(const FileDlg *d) { return (d->ofn->Flags & OFN_ENABLEHOOK) && d->ofn->lpfnHook; }

UINT CallHook(FileDlg *d, UINT msg, WPARAM wp, LPARAM lp) {
  return Hooked(d) ? d->ofn->lpfnHook(d->hwnd, msg, wp, lp) : 0;
}

std::string ItemText(HWND dlg, int id) {
  HWND c = GetDlgItem(dlg, id);
  if (!c)
    return "";
  std::string s((size_t)GetWindowTextLength(c) + 1, '\0');
  GetWindowText(c, s.data(), (int)s.size());
  s.resize(std::strlen(s.c_str()));
  return s;
}

void SetName(FileDlg *d, const std::string &s) {
  SetDlgItemText(d->hwnd, edt1, s.c_str());
  SendDlgItemMessage(d->hwnd, edt1, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
}

/* The current directory as the path text can show it: the directories
 * next to the root give way to "..." until the rest fits. */
std::string FitPath(HWND text, const std::string &path) {
  RECT rc;
  GetClientRect(text, &rc);
  HDC dc = GetDC(text);
  HGDIOBJ old = SelectObject(dc, (HFONT)SendMessage(text, WM_GETFONT, 0, 0));
  auto fits = [&](const std::string &t) {
    SIZE sz{0, 0};
    GetTextExtentPoint(dc, t.c_str(), (int)t.size(), &sz);
    return sz.cx <= rc.right;
  };
  std::string out = path;
  for (size_t cut = 3; !fits(out);) {
    size_t next = path.find('\\', cut);
    if (next == std::string::npos)
      break;
    cut = next + 1;
    out = path.substr(0, 3) + "...\\" + path.substr(cut);
  }
  SelectObject(dc, old);
  ReleaseDC(text, dc);
  return out;
}

/* The directory list: the drive's root, each directory down to the
 * current one, then its subdirectories. Item data is the depth, with
 * 0x100 on the open directories so that they draw open. */
void FillDirs(FileDlg *d) {
  HWND list = GetDlgItem(d->hwnd, lst2);
  std::string cur = CurrentDir();
  if (list) {
    SendMessage(list, WM_SETREDRAW, FALSE, 0);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    std::vector<std::string> parts{cur.substr(0, 3)};
    for (size_t i = 3, j; i < cur.size(); i = j + 1) {
      j = cur.find('\\', i);
      if (j == std::string::npos)
        j = cur.size();
      parts.push_back(cur.substr(i, j - i));
    }
    int depth = 0;
    for (const std::string &p : parts) {
      LRESULT at = SendMessage(list, LB_ADDSTRING, 0, (LPARAM)p.c_str());
      SendMessage(list, LB_SETITEMDATA, (WPARAM)at, 0x100 | depth++);
    }
    SendMessage(list, LB_SETCURSEL, (WPARAM)(depth - 1), 0);
    for (const std::string &s : ListSubdirs()) {
      LRESULT at = SendMessage(list, LB_ADDSTRING, 0, (LPARAM)s.c_str());
      SendMessage(list, LB_SETITEMDATA, (WPARAM)at, depth);
    }
    SendMessage(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
  }
  if (HWND text = GetDlgItem(d->hwnd, stc1))
    SetWindowText(text, FitPath(text, cur).c_str());
  if (HWND drives = GetDlgItem(d->hwnd, cmb2)) {
    std::string drive = cur.substr(0, 2);
    SendMessage(drives, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)drive.c_str());
  }
}

void FillFiles(FileDlg *d) {
  HWND list = GetDlgItem(d->hwnd, lst1);
  if (!list)
    return;
  SendMessage(list, WM_SETREDRAW, FALSE, 0);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  for (const std::string &n : ListFiles("", d->pattern))
    SendMessage(list, LB_ADDSTRING, 0, (LPARAM)n.c_str());
  SendMessage(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

void Refill(FileDlg *d) {
  FillDirs(d);
  FillFiles(d);
}

/* Makes dir (with its drive) current; false, with nothing changed, when
 * it is not a directory. */
bool ChangeTo(const std::string &dir) {
  std::string full = FullPath(dir);
  if (full.empty() || !IsDirectory(full))
    return false;
  BYTE drive = (BYTE)(full[0] - 'a' + 1);
  char was[64] = "", now[64] = "";
  DosGetCurrentDir(drive, was);
  if (DosChangeDir(full.c_str()) != 0)
    return false;
  /* A directory deeper than DOS can name as current is refused, so that
   * no name is ever taken relative to the wrong one. */
  if (DosGetCurrentDir(drive, now) != 0) {
    DosChangeDir((full.substr(0, 3) + was).c_str());
    return false;
  }
  DosSelectDisk((WORD)(drive - 1));
  return true;
}

/* The filter of combo item i. */
const Filter *FilterAt(FileDlg *d, int i) {
  if (i < 0)
    return nullptr;
  if (d->custom && i == 0)
    return nullptr;
  size_t k = (size_t)(i - (d->custom ? 1 : 0));
  return k < d->filters.size() ? &d->filters[k] : nullptr;
}

/* The pattern of the custom filter, read within its buffer. */
std::string CustomPattern(const OPENFILENAME *ofn) {
  const char *f = ofn->lpstrCustomFilter;
  size_t max = ofn->nMaxCustFilter;
  if (!f || max == 0)
    return "";
  size_t lead = strnlen(f, max) + 1;
  return lead >= max ? "" : std::string(f + lead, strnlen(f + lead, max - lead));
}

void TypeChosen(FileDlg *d, int item) {
  if (const Filter *f = FilterAt(d, item))
    d->pattern = f->pattern;
  else if (d->custom && item == 0)
    d->pattern = CustomPattern(d->ofn);
  if (d->pattern.empty())
    d->pattern = "*.*";
  FillFiles(d);
}

/* The standard list of files allows one choice; multiple selection needs
 * a list that extends its selection, so one is made in its place. */
void MakeMultiSelect(HWND dlg) {
  HWND old = GetDlgItem(dlg, lst1);
  if (!old)
    return;
  DWORD style = (DWORD)GetWindowLong(old, GWL_STYLE);
  if (style & (LBS_EXTENDEDSEL | LBS_MULTIPLESEL))
    return;
  RECT rc;
  GetWindowRect(old, &rc);
  MapWindowPoints(0, dlg, (POINT *)&rc, 2);
  HWND list = CreateWindowEx((DWORD)GetWindowLong(old, GWL_EXSTYLE), "LISTBOX", "",
                             (style | LBS_EXTENDEDSEL) & ~(DWORD)LBS_MULTIPLESEL, rc.left, rc.top,
                             rc.right - rc.left, rc.bottom - rc.top, dlg, (HMENU)lst1,
                             (HINSTANCE)GetWindowWord(dlg, GWW_HINSTANCE), nullptr);
  if (!list)
    return;
  SetWindowPos(list, old, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SendMessage(list, WM_SETFONT, (WPARAM)SendMessage(dlg, WM_GETFONT, 0, 0), FALSE);
  DestroyWindow(old);
}

void Show(HWND dlg, int id, bool show) {
  if (HWND c = GetDlgItem(dlg, id))
    ShowWindow(c, show ? SW_SHOW : SW_HIDE);
}

void Init(FileDlg *d) {
  HWND h = d->hwnd;
  OPENFILENAME *ofn = d->ofn;
  if (ofn->lpstrTitle)
    SetWindowText(h, ofn->lpstrTitle);
  if (ofn->Flags & OFN_ALLOWMULTISELECT)
    MakeMultiSelect(h);
  SendDlgItemMessage(h, edt1, EM_LIMITTEXT, 4096, 0);
  Show(h, chx1, !(ofn->Flags & OFN_HIDEREADONLY));
  CheckDlgButton(h, chx1, (ofn->Flags & OFN_READONLY) ? 1 : 0);
  Show(h, pshHelp, (ofn->Flags & OFN_SHOWHELP) != 0);

  /* The types: the custom filter first when it has a pattern. */
  d->filters = ParseFilters(ofn->lpstrFilter);
  d->custom = !CustomPattern(ofn).empty();
  if (HWND types = GetDlgItem(h, cmb1)) {
    if (d->custom)
      SendMessage(types, CB_ADDSTRING, 0, (LPARAM)ofn->lpstrCustomFilter);
    for (const Filter &f : d->filters)
      SendMessage(types, CB_ADDSTRING, 0, (LPARAM)f.text.c_str());
  }
  int item = 0;
  if (ofn->nFilterIndex == 0 && d->custom)
    item = 0;
  else if (ofn->nFilterIndex >= 1 && ofn->nFilterIndex <= d->filters.size())
    item = (int)ofn->nFilterIndex - 1 + (d->custom ? 1 : 0);
  else
    item = d->custom ? 1 : 0;
  if (d->custom && item == 1 && d->filters.empty())
    item = 0;
  SendDlgItemMessage(h, cmb1, CB_SETCURSEL, (WPARAM)item, 0);

  if (HWND drives = GetDlgItem(h, cmb2))
    for (int i = 0; i < 26; ++i)
      if (GetDriveType(i)) {
        char s[3] = {(char)('a' + i), ':', 0};
        SendMessage(drives, CB_ADDSTRING, 0, (LPARAM)s);
      }

  /* The first directory: the initial one, else one the given name holds. */
  /* The caller's name is read no further than its buffer. */
  std::string name(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
  if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir)
    ChangeTo(ofn->lpstrInitialDir);
  std::string dir = DirPart(name);
  if (!dir.empty() && ChangeTo(dir))
    name = NamePart(name);
  if (HasWild(name)) {
    d->pattern = name;
    FillDirs(d);
    FillFiles(d);
  } else {
    TypeChosen(d, item);
    FillDirs(d);
  }
  SetName(d, name.empty() ? d->pattern : name);
}

/* The file list's selection into the name field, as the hook is told. */
void FilesSelected(FileDlg *d) {
  HWND list = GetDlgItem(d->hwnd, lst1);
  DWORD style = (DWORD)GetWindowLong(list, GWL_STYLE);
  UINT selMsg = Registered(LBSELCHSTRING);
  if (style & (LBS_EXTENDEDSEL | LBS_MULTIPLESEL)) {
    std::string text;
    int n = (int)SendMessage(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i)
      if (SendMessage(list, LB_GETSEL, (WPARAM)i, 0) > 0) {
        char s[260] = "";
        SendMessage(list, LB_GETTEXT, (WPARAM)i, (LPARAM)s);
        text += (text.empty() ? "" : " ") + std::string(s);
      }
    if (!text.empty())
      SetDlgItemText(d->hwnd, edt1, text.c_str());
    int caret = (int)SendMessage(list, LB_GETCARETINDEX, 0, 0);
    WORD code = text.empty() ? (WORD)CD_LBSELNOITEMS
                : SendMessage(list, LB_GETSEL, (WPARAM)caret, 0) > 0 ? (WORD)CD_LBSELADD
                                                                      : (WORD)CD_LBSELSUB;
    CallHook(d, selMsg, lst1, MAKELONG(caret, code));
    return;
  }
  int i = (int)SendMessage(list, LB_GETCURSEL, 0, 0);
  if (i >= 0) {
    char s[260] = "";
    SendMessage(list, LB_GETTEXT, (WPARAM)i, (LPARAM)s);
    SetDlgItemText(d->hwnd, edt1, s);
  }
  CallHook(d, selMsg, lst1, MAKELONG(i, i < 0 ? (WORD)CD_LBSELNOITEMS : (WORD)CD_LBSELCHANGE));
}

/* The directory list's selected entry opened. */
void OpenDirEntry(FileDlg *d) {
  HWND list = GetDlgItem(d->hwnd, lst2);
  int i = (int)SendMessage(list, LB_GETCURSEL, 0, 0);
  if (i < 0)
    return;
  LRESULT data = SendMessage(list, LB_GETITEMDATA, (WPARAM)i, 0);
  std::string path;
  if (data & 0x100) {
    /* The open directories down to this one, by depth: a template's list
     * may sort its entries. */
    int depth = (int)(data & 0xFF);
    std::vector<std::string> parts((size_t)depth + 1);
    int n = (int)SendMessage(list, LB_GETCOUNT, 0, 0);
    for (int k = 0; k < n; ++k) {
      LRESULT kd = SendMessage(list, LB_GETITEMDATA, (WPARAM)k, 0);
      if ((kd & 0x100) && (kd & 0xFF) <= depth) {
        char s[260] = "";
        SendMessage(list, LB_GETTEXT, (WPARAM)k, (LPARAM)s);
        parts[(size_t)(kd & 0xFF)] = s;
      }
    }
    for (size_t k = 0; k < parts.size(); ++k)
      path += (k > 1 ? "\\" : "") + parts[k];
  } else {
    char s[260] = "";
    SendMessage(list, LB_GETTEXT, (WPARAM)i, (LPARAM)s);
    path = s;
  }
  if (ChangeTo(path))
    Refill(d);
  SetName(d, d->pattern);
}

void DriveChosen(FileDlg *d) {
  HWND drives = GetDlgItem(d->hwnd, cmb2);
  int i = (int)SendMessage(drives, CB_GETCURSEL, 0, 0);
  char s[16] = "";
  if (i < 0 || SendMessage(drives, CB_GETLBTEXT, (WPARAM)i, (LPARAM)s) < 2)
    return;
  if (!ChangeTo(std::string(s, 2))) {
    std::string text = std::string(s, 2) + "\nCannot read from this drive.\nCheck that it is still mapped.";
    Ask(d->hwnd, text.c_str(), MB_OK | MB_ICONEXCLAMATION);
  }
  Refill(d);
}

/* Writes the result, or answers false with FNERR_BUFFERTOOSMALL and the
 * size needed in the first WORD of the buffer. */
bool WriteResult(FileDlg *d, const std::string &result, WORD offset, WORD ext) {
  OPENFILENAME *ofn = d->ofn;
  size_t need = result.size() + 1;
  if (!ofn->lpstrFile || need > ofn->nMaxFile) {
    if (ofn->lpstrFile && ofn->nMaxFile >= 2) {
      ofn->lpstrFile[0] = (char)(need & 0xFF);
      ofn->lpstrFile[1] = (char)(need >> 8);
    }
    SetError(FNERR_BUFFERTOOSMALL);
    return false;
  }
  std::memcpy(ofn->lpstrFile, result.c_str(), need);
  ofn->nFileOffset = offset;
  ofn->nFileExtension = ext;
  return true;
}

/* The checks a single chosen path goes through; false keeps the dialog
 * open, the user told why. */
bool Acceptable(FileDlg *d, const std::string &full) {
  DWORD fl = d->ofn->Flags;
  std::string msg;
  if (full.size() > kMaxPath) {
    msg = full.substr(0, 60) + "...\nThe path is too long.\nPlease choose a shorter name.";
  } else if (!(fl & OFN_NOVALIDATE) && !ValidName(NamePart(full))) {
    msg = full + "\nThis filename is not valid.";
  } else if (!IsDirectory(DirPart(full))) {
    if (fl & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST))
      msg = full + "\nPath does not exist.\nPlease verify that the correct path was given.";
  } else if (IsFile(full)) {
    if (d->save && (fl & OFN_OVERWRITEPROMPT)) {
      std::string q = full + "\nThis file already exists.\n\nReplace existing file?";
      return Ask(d->hwnd, q.c_str(), MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
    }
  } else if (fl & OFN_CREATEPROMPT) {
    std::string q = full + "\nThis file does not exist.\n\nCreate the file?";
    return Ask(d->hwnd, q.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES;
  } else if (!d->save && (fl & OFN_FILEMUSTEXIST)) {
    msg = full + "\nFile not found.\nPlease verify the correct filename was given.";
  }
  if (msg.empty())
    return true;
  Ask(d->hwnd, msg.c_str(), MB_OK | MB_ICONEXCLAMATION);
  return false;
}

std::string WithDefExt(const FileDlg *d, const std::string &name) {
  const char *ext = d->ofn->lpstrDefExt;
  if (!ext || !*ext || HasExtension(name) || (!name.empty() && name.back() == '.'))
    return name;
  return name + "." + ext;
}

/* A typed pattern lists the files it matches and is kept as the custom
 * filter. */
void PatternTyped(FileDlg *d, const std::string &text) {
  std::string dir = DirPart(text);
  if (!dir.empty() && !ChangeTo(dir)) {
    std::string msg = text + "\nPath does not exist.\nPlease verify that the correct path was given.";
    Ask(d->hwnd, msg.c_str(), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  d->pattern = NamePart(text);
  OPENFILENAME *ofn = d->ofn;
  if (ofn->lpstrCustomFilter) {
    size_t lead = strnlen(ofn->lpstrCustomFilter, ofn->nMaxCustFilter) + 1;
    if (lead + d->pattern.size() + 2 <= ofn->nMaxCustFilter) {
      std::memcpy(ofn->lpstrCustomFilter + lead, d->pattern.c_str(), d->pattern.size() + 1);
      ofn->lpstrCustomFilter[lead + d->pattern.size() + 1] = '\0';
    }
  }
  Refill(d);
  SetName(d, d->pattern);
}

void Finish(FileDlg *d, bool ok) {
  OPENFILENAME *ofn = d->ofn;
  if (ok) {
    int item = (int)SendDlgItemMessage(d->hwnd, cmb1, CB_GETCURSEL, 0, 0);
    if (item >= 0)
      ofn->nFilterIndex = (DWORD)(d->custom ? item : item + 1);
    if (IsDlgButtonChecked(d->hwnd, chx1))
      ofn->Flags |= OFN_READONLY;
    else
      ofn->Flags &= ~(DWORD)OFN_READONLY;
  }
  EndDialog(d->hwnd, ok ? 1 : 0);
}

void Ok(FileDlg *d) {
  HWND focus = GetFocus();
  if (focus && focus == GetDlgItem(d->hwnd, lst2)) {
    OpenDirEntry(d);
    return;
  }
  std::string text = ItemText(d->hwnd, edt1);
  size_t a = text.find_first_not_of(' '), b = text.find_last_not_of(' ');
  text = a == std::string::npos ? "" : text.substr(a, b - a + 1);
  if (text.empty())
    return;
  OPENFILENAME *ofn = d->ofn;
  std::vector<std::string> names = SplitNames(text);
  if ((ofn->Flags & OFN_ALLOWMULTISELECT) && names.size() > 1) {
    std::string dir = CurrentDir();
    std::string result = dir;
    for (const std::string &n : names) {
      if (!DirPart(n).empty() || HasWild(n) || !ValidName(n)) {
        Ask(d->hwnd, (n + "\nThis filename is not valid.").c_str(), MB_OK | MB_ICONEXCLAMATION);
        return;
      }
      std::string full = FullPath(WithDefExt(d, n));
      if (!Acceptable(d, full))
        return;
      result += " " + NamePart(full);
    }
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle)
      ofn->lpstrFileTitle[0] = '\0';
    if (!WriteResult(d, result, (WORD)(dir.size() + 1), 0)) {
      EndDialog(d->hwnd, 0);
      return;
    }
  } else {
    if (HasWild(text)) {
      PatternTyped(d, text);
      return;
    }
    std::string full = FullPath(text);
    if (full.empty()) {
      Ask(d->hwnd, (text + "\nThe path is not valid.").c_str(), MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    if (full.size() <= kMaxPath && IsDirectory(full)) {
      if (!ChangeTo(full)) {
        Ask(d->hwnd, (text + "\nThe path is too long.\nPlease choose a shorter name.").c_str(),
            MB_OK | MB_ICONEXCLAMATION);
        return;
      }
      Refill(d);
      SetName(d, d->pattern);
      return;
    }
    full = FullPath(WithDefExt(d, text));
    if (!Acceptable(d, full)) {
      SetFocus(GetDlgItem(d->hwnd, edt1));
      SendDlgItemMessage(d->hwnd, edt1, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
      return;
    }
    std::string title = NamePart(full);
    size_t dot = title.rfind('.');
    WORD offset = (WORD)(full.size() - title.size());
    WORD ext = dot == std::string::npos || dot + 1 >= title.size() ? 0 : (WORD)(offset + dot + 1);
    if (!WriteResult(d, full, offset, ext)) {
      EndDialog(d->hwnd, 0);
      return;
    }
    const char *defExt = ofn->lpstrDefExt;
    if (defExt && *defExt && (!ext || lstrcmpi(full.c_str() + ext, defExt) != 0))
      ofn->Flags |= OFN_EXTENSIONDIFFERENT;
    else
      ofn->Flags &= ~(DWORD)OFN_EXTENSIONDIFFERENT;
    if (ofn->lpstrFileTitle && title.size() < ofn->nMaxFileTitle)
      std::memcpy(ofn->lpstrFileTitle, title.c_str(), title.size() + 1);
  }
  if (CallHook(d, Registered(FILEOKSTRING), 0, (LPARAM)ofn))
    return;
  Finish(d, true);
}

/* Owner-drawn lists of a template: the directory list indents by depth
 * and marks the open directories. */
void DrawItem(const DRAWITEMSTRUCT *di) {
  if (di->itemID == (UINT)-1)
    return;
  HDC dc = di->hDC;
  bool sel = di->itemState & ODS_SELECTED;
  HBRUSH ground = CreateSolidBrush(GetSysColor(sel ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  FillRect(dc, &di->rcItem, ground);
  DeleteObject(ground);
  char s[260] = "";
  UINT getText = di->CtlType == ODT_COMBOBOX ? CB_GETLBTEXT : LB_GETTEXT;
  SendMessage(di->hwndItem, getText, (WPARAM)di->itemID, (LPARAM)s);
  int x = di->rcItem.left + 2;
  if (di->CtlID == lst2) {
    int depth = (int)(di->itemData & 0xFF);
    bool open = di->itemData & 0x100;
    x += depth * 6;
    /* A small folder: tab and body, white when open. */
    int h = di->rcItem.bottom - di->rcItem.top;
    int top = di->rcItem.top + (h - 9) / 2;
    RECT tab{x, top, x + 6, top + 2}, body{x, top + 2, x + 14, top + 10};
    HBRUSH fill = CreateSolidBrush(open ? RGB(255, 255, 255) : RGB(192, 192, 192));
    FillRect(dc, &tab, (HBRUSH)GetStockObject(BLACK_BRUSH));
    FrameRect(dc, &body, (HBRUSH)GetStockObject(BLACK_BRUSH));
    InflateRect(&body, -1, -1);
    FillRect(dc, &body, fill);
    DeleteObject(fill);
    x += 18;
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(sel ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT rc = di->rcItem;
  rc.left = x;
  DrawText(dc, s, -1, &rc, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (di->itemState & ODS_FOCUS)
    DrawFocusRect(dc, &di->rcItem);
}

void Command(FileDlg *d, WPARAM id, WORD code) {
  switch (id) {
  case IDOK:
    Ok(d);
    break;
  case IDCANCEL:
    SetError(0);
    Finish(d, false);
    break;
  case pshHelp:
    Help(d->ofn->hwndOwner, d->hwnd, d->ofn);
    break;
  case chx1: /* a plain check box in the templates: the dialog turns it */
    if (code == BN_CLICKED && (GetWindowLong(GetDlgItem(d->hwnd, chx1), GWL_STYLE) & 0x0F) == BS_CHECKBOX)
      CheckDlgButton(d->hwnd, chx1, !IsDlgButtonChecked(d->hwnd, chx1));
    break;
  case lst1:
    if (code == LBN_SELCHANGE)
      FilesSelected(d);
    else if (code == LBN_DBLCLK)
      PostMessage(d->hwnd, WM_COMMAND, IDOK, MAKELONG(GetDlgItem(d->hwnd, IDOK), BN_CLICKED));
    break;
  case lst2:
    if (code == LBN_DBLCLK)
      OpenDirEntry(d);
    break;
  case cmb1:
    if (code == CBN_SELCHANGE) {
      TypeChosen(d, (int)SendDlgItemMessage(d->hwnd, cmb1, CB_GETCURSEL, 0, 0));
      SetName(d, d->pattern);
    }
    break;
  case cmb2:
    if (code == CBN_SELCHANGE)
      DriveChosen(d);
    break;
  }
}

BOOL CALLBACK FileDlgProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    auto *d = (FileDlg *)lp;
    d->hwnd = h;
    Dialogs()[h] = d;
    Init(d);
    if (Hooked(d))
      return (BOOL)CallHook(d, WM_INITDIALOG, wp, (LPARAM)d->ofn);
    SetFocus(GetDlgItem(h, edt1));
    SendDlgItemMessage(h, edt1, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
    return FALSE;
  }
  FileDlg *d = Of(h);
  if (!d)
    return FALSE;
  if (msg == WM_NCDESTROY) {
    CallHook(d, msg, wp, lp);
    Dialogs().erase(h);
    return FALSE;
  }
  if (UINT r = CallHook(d, msg, wp, lp))
    return msg == WM_CTLCOLOR ? (BOOL)r : TRUE;
  switch (msg) {
  case WM_COMMAND:
    Command(d, wp, HIWORD(lp));
    return TRUE;
  case WM_MEASUREITEM: {
    auto *mi = (MEASUREITEMSTRUCT *)lp;
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, (HFONT)SendMessage(h, WM_GETFONT, 0, 0));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    mi->itemHeight = (UINT)(tm.tmHeight > 12 ? tm.tmHeight : 12);
    return TRUE;
  }
  case WM_DRAWITEM:
    DrawItem((const DRAWITEMSTRUCT *)lp);
    return TRUE;
  }
  return FALSE;
}

/* Every drive's directory and the current drive, to put back. */
struct SavedDirs {
  WORD drive = 0;
  std::array<std::string, 26> dirs;
  void Take() {
    drive = DosGetCurrentDisk();
    for (int i = 0; i < 26; ++i) {
      char dir[64] = "";
      if (GetDriveType(i) && DosGetCurrentDir((BYTE)(i + 1), dir) == 0)
        dirs[(size_t)i] = std::string(1, (char)('A' + i)) + ":\\" + dir;
    }
  }
  void Restore() const {
    for (const std::string &d : dirs)
      if (!d.empty())
        DosChangeDir(d.c_str());
    DosSelectDisk(drive);
  }
};

BOOL Run(OPENFILENAME *ofn, bool save) {
  SetError(0);
  if (!ofn || !CheckRecord(ofn->lStructSize, sizeof(OPENFILENAME), ofn->Flags & OFN_ENABLEHOOK,
                           (const void *)ofn->lpfnHook))
    return FALSE;
  if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
    SetError(CDERR_INITIALIZATION);
    return FALSE;
  }
  FileDlg d;
  d.ofn = ofn;
  d.save = save;
  SavedDirs saved;
  saved.Take();
  int r = RunDialog(save ? "SAVEDLG" : "OPENDLG", ofn->Flags & OFN_ENABLETEMPLATE,
                    ofn->Flags & OFN_ENABLETEMPLATEHANDLE, ofn->hInstance, ofn->lpTemplateName,
                    ofn->hwndOwner, FileDlgProc, (LPARAM)&d);
  if (ofn->Flags & OFN_NOCHANGEDIR)
    saved.Restore();
  return r == 1;
}

} // namespace

} // namespace cd

extern "C" {

BOOL WINAPI GetOpenFileName(OPENFILENAME FAR *ofn) { return cd::Run(ofn, false); }

BOOL WINAPI GetSaveFileName(OPENFILENAME FAR *ofn) { return cd::Run(ofn, true); }

} // extern "C"
