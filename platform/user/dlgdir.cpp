/* Directory lists: LB_DIR (and so CB_DIR) over the DOS directory search,
 * and DlgDirList, DlgDirListComboBox, DlgDirSelect and
 * DlgDirSelectComboBox.
 *
 * Entries read as the old lists showed them: file names in upper case
 * 8.3 form, directories as "[NAME]" (with "[..]" below a drive's root),
 * drives as "[-c-]". Files come first in the order of the search, then
 * every subdirectory whatever the file pattern, then the drives. Without
 * DDL_EXCLUSIVE normal files are always listed and the DDL_ bits add the
 * kinds they name; with it only those kinds are listed. */
#include "internal/lists.h"

#include <dos.h>

#include <cctype>
#include <cstring>
#include <string>
#include <unordered_map>

namespace lv {

namespace {

constexpr UINT kFileKinds = DDL_READONLY | DDL_HIDDEN | DDL_SYSTEM | DDL_ARCHIVE;
constexpr size_t kSelectMax = 128; /* the size DlgDirSelect's buffer is taken to have */

bool HasWild(const std::string &s) { return s.find_first_of("*?") != std::string::npos; }

/* The directory part of a pattern, with its last backslash or colon. */
std::string DirPart(const std::string &spec) {
  size_t cut = spec.find_last_of("\\:");
  return cut == std::string::npos ? std::string() : spec.substr(0, cut + 1);
}

struct Adder {
  HWND list;
  LRESULT last = LB_ERR;
  bool full = false;
  void operator()(const std::string &s) {
    if (full)
      return;
    LRESULT r = SendMessage(list, LB_ADDSTRING, 0, (LPARAM)s.c_str());
    if (r == LB_ERRSPACE)
      full = true;
    else if (r >= 0)
      last = r;
  }
};

/* Spec, as DlgDirList takes it apart: the directory to change to (empty
 * for the current one) and the file pattern. */
struct Parsed {
  std::string dir, pattern;
};

Parsed Parse(const std::string &spec) {
  Parsed p;
  WORD attrib = 0;
  bool isDir = !spec.empty() && !HasWild(spec) &&
               (spec.back() == '\\' || spec.back() == ':' ||
                (DosGetFileAttributes(spec.c_str(), &attrib) == 0 && (attrib & DOSATTR_DIRECTORY)));
  if (isDir) {
    p.dir = spec;
    p.pattern = "*.*";
  } else {
    p.dir = DirPart(spec);
    p.pattern = spec.substr(p.dir.size());
  }
  if (p.pattern.empty())
    p.pattern = "*.*";
  return p;
}

/* Makes dir (with its drive, when it names one) the task's current
 * directory; false, with nothing changed, when it is not valid. */
bool ChangeTo(const std::string &dir) {
  if (dir.empty())
    return true;
  int drive = -1;
  if (dir.size() >= 2 && dir[1] == ':') {
    drive = std::toupper((unsigned char)dir[0]) - 'A';
    if (drive < 0 || drive >= 26 || !GetDriveType(drive))
      return false;
  }
  std::string cd = dir;
  bool driveOnly = drive >= 0 && cd.size() == 2;
  if (!driveOnly && cd.size() > 1 && cd.back() == '\\' && cd[cd.size() - 2] != ':')
    cd.pop_back();
  if (!driveOnly && DosChangeDir(cd.c_str()) != 0)
    return false;
  if (drive >= 0)
    DosSelectDisk((WORD)drive);
  return true;
}

std::string CurrentDir() {
  char dir[64] = "";
  WORD drive = DosGetCurrentDisk();
  DosGetCurrentDir(0, dir);
  std::string s = std::string(1, (char)('A' + drive)) + ":\\" + dir;
  AnsiUpper(s.data());
  return s;
}

/* Patterns handed to a posted LB_DIR or CB_DIR stay here until the
 * control has read them. */
std::unordered_map<HWND, std::string> &Posted() {
  static std::unordered_map<HWND, std::string> m;
  return m;
}

int DirList(HWND hDlg, LPSTR path, int idCtl, int idStatic, UINT type, UINT resetMsg, UINT dirMsg) {
  std::string spec = path && *path ? path : "*.*";
  Parsed p = Parse(spec);
  HWND ctl = idCtl ? GetDlgItem(hDlg, idCtl) : 0;
  if (idCtl && !ctl)
    return 0;
  if (!ChangeTo(p.dir))
    return 0;
  /* The pattern is written back only where it fits the caller's string. */
  if (path && *path && p.pattern.size() <= std::strlen(path))
    std::memcpy(path, p.pattern.c_str(), p.pattern.size() + 1);
  if (ctl) {
    UINT kinds = type & ~(UINT)DDL_POSTMSGS;
    if (type & DDL_POSTMSGS) {
      std::string &held = Posted()[ctl];
      held = p.pattern;
      PostMessage(ctl, resetMsg, 0, 0);
      PostMessage(ctl, dirMsg, (WPARAM)kinds, (LPARAM)held.c_str());
    } else {
      SendMessage(ctl, resetMsg, 0, 0);
      SendMessage(ctl, dirMsg, (WPARAM)kinds, (LPARAM)p.pattern.c_str());
    }
  }
  if (idStatic)
    if (HWND st = GetDlgItem(hDlg, idStatic))
      SetWindowText(st, CurrentDir().c_str());
  return 1;
}

BOOL DirSelect(HWND hDlg, LPSTR out, int id, UINT curMsg, UINT lenMsg, UINT textMsg) {
  HWND ctl = GetDlgItem(hDlg, id);
  if (!ctl || !out)
    return FALSE;
  if (curMsg == LB_GETCURSEL && (GetWindowLong(ctl, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)))
    return FALSE;
  int i = (int)SendMessage(ctl, curMsg, 0, 0);
  if (i < 0)
    return FALSE;
  int len = (int)SendMessage(ctl, lenMsg, (WPARAM)i, 0);
  if (len < 0)
    return FALSE;
  std::string t((size_t)len + 1, '\0');
  SendMessage(ctl, textMsg, (WPARAM)i, (LPARAM)t.data());
  t.resize(std::strlen(t.c_str()));
  BOOL dir = FALSE;
  if (t.size() == 5 && t[0] == '[' && t[1] == '-' && t[3] == '-' && t[4] == ']') {
    t = std::string(1, t[2]) + ":";
    dir = TRUE;
  } else if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
    t = t.substr(1, t.size() - 2) + "\\";
    dir = TRUE;
  }
  lstrcpyn(out, t.c_str(), (int)kSelectMax);
  return dir;
}

} // namespace

LRESULT ListDir(HWND list, UINT attrs, LPCSTR pattern) {
  std::string spec = pattern && *pattern ? pattern : "*.*";
  Adder add{list};
  bool exclusive = attrs & DDL_EXCLUSIVE;
  bool bad = false;
  if (!exclusive || (attrs & kFileKinds)) {
    DOSFINDDATA f;
    WORD find = (WORD)(attrs & (DDL_HIDDEN | DDL_SYSTEM));
    WORD err = DosFindFirst(spec.c_str(), find, &f);
    bad = err == DOSERR_PATH_NOT_FOUND || err == DOSERR_INVALID_DRIVE;
    for (; !err; err = DosFindNext(&f)) {
      if (f.attrib & (DOSATTR_DIRECTORY | DOSATTR_VOLUME))
        continue;
      if (exclusive && !(f.attrib & attrs & kFileKinds))
        continue;
      add(f.name);
    }
  }
  if (attrs & DDL_DIRECTORY) {
    DOSFINDDATA f;
    std::string all = DirPart(spec) + "*.*";
    WORD find = (WORD)(DOSATTR_DIRECTORY | (attrs & (DDL_HIDDEN | DDL_SYSTEM)));
    WORD err = DosFindFirst(all.c_str(), find, &f);
    bad = bad || err == DOSERR_PATH_NOT_FOUND || err == DOSERR_INVALID_DRIVE;
    for (; !err; err = DosFindNext(&f))
      if ((f.attrib & DOSATTR_DIRECTORY) && std::strcmp(f.name, ".") != 0)
        add(std::string("[") + f.name + "]");
  }
  if (attrs & DDL_DRIVES)
    for (int d = 0; d < 26; ++d)
      if (GetDriveType(d))
        add(std::string("[-") + (char)('a' + d) + "-]");
  if (add.full)
    return LB_ERRSPACE;
  if (bad && add.last == LB_ERR)
    return LB_ERR;
  return add.last;
}

} // namespace lv

using namespace lv;

extern "C" {

int DlgDirList(HWND hDlg, LPSTR path, int idList, int idStatic, UINT fileType) {
  return DirList(hDlg, path, idList, idStatic, fileType, LB_RESETCONTENT, LB_DIR);
}

int DlgDirListComboBox(HWND hDlg, LPSTR path, int idCombo, int idStatic, UINT fileType) {
  return DirList(hDlg, path, idCombo, idStatic, fileType, CB_RESETCONTENT, CB_DIR);
}

BOOL DlgDirSelect(HWND hDlg, LPSTR out, int idList) {
  return DirSelect(hDlg, out, idList, LB_GETCURSEL, LB_GETTEXTLEN, LB_GETTEXT);
}

BOOL DlgDirSelectComboBox(HWND hDlg, LPSTR out, int idCombo) {
  return DirSelect(hDlg, out, idCombo, CB_GETCURSEL, CB_GETLBTEXTLEN, CB_GETLBTEXT);
}

} // extern "C"
