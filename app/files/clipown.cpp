/* The program's own clipboard and pattern records, and the [ZWIMAGE]
 * entries of the private INI file that keep the clipboard's file between
 * runs. An entry names a file; since anyone can edit the INI file, only a
 * file the program made itself is ever deleted through one. */
#include "clip.h"
#include "clipint.h"

#include "bufstore.h"
#include "disp.h"
#include "doc.h"
#include "edit.h"
#include "inipaths.h"
#include "filesettings.h"

#include <dos.h>

#include <cstring>

// Keeps the program's own clipboard and pattern in memory and, through the INI entries, finds
// clipboard content left in a file. Questions about the clipboard are answered from its record
// while that holds content, else from the file an entry names. The first request for the image or
// mask reads the file into the record and then clears the entry, so the content moves from disk to
// memory. Setting or clearing an entry also resets the cached look-up, which would otherwise go on
// answering for the old file.
CLIPRECORD ClipBoard;
CLIPRECORD ClipPattern;
BOOL ClipPatternChanged;

namespace {

const char kSection[] = "ZWIMAGE";
constexpr short kMaxEntries = 16;
const char kMagic[] = "ZWIMAGE";

/* The cached answer of the last look-up of the clipboard file. */
enum { kNotLookedUp, kExists, kMissing };
short Availability = kNotLookedUp;

int ReadKey(LPCSTR key, int def) { return GetPrivateProfileInt(kSection, key, def, IniPaths.privateIni); }

void EntryKey(LPSTR key, short entry) { wsprintf(key, "C%d", entry); }

/* The directory part of a path, upper-cased, without its last backslash. */
int DirPart(LPCSTR path, LPSTR out, int size) {
  // cut ends as the index where the file name starts: "C:\WIN\A.TMP" gives cut 7 and len 6, so out
  // is "C:\WIN". The result is cut, or -1 when the directory does not fit.
  int n = lstrlen(path), cut = n;
  while (cut > 0 && path[cut - 1] != '\\' && path[cut - 1] != ':')
    cut--;
  int len = cut > 0 && path[cut - 1] == '\\' ? cut - 1 : cut;
  if (len >= size)
    return -1;
  lstrcpyn(out, path, len + 1);
  AnsiUpper(out);
  return cut;
}

/* "~BUDnnnn.TMP", n four hexadecimal digits. */
bool KeptName(LPCSTR name) {
  // The length is tested first: it keeps name + 8 inside the string and the terminating zero out
  // of the loop, where strchr would accept it as a digit. Only upper case matches, so the caller
  // converts the name beforehand.
  if (lstrlen(name) != 12 || strncmp(name, "~BUD", 4) != 0 || strcmp(name + 8, ".TMP") != 0)
    return false;
  for (int i = 4; i < 8; i++)
    if (!strchr("0123456789ABCDEF", name[i]))
      return false;
  return true;
}

bool SameDir(LPCSTR dir, LPCSTR sample) {
  char other[260];
  return DirPart(sample, other, sizeof other) >= 0 && lstrcmp(dir, other) == 0;
}

} // namespace

HFILE ClipCreateKeptFile(LPSTR path, int size, DWORD bytes) {
  char name[16];
  WORD start = (WORD)GetTickCount();
  for (DWORD i = 0; i < 0x10000; i++) {
    // The WORD sum wraps, so the loop tries each number once from any start: from FFFF it goes to
    // 0, which is skipped, then to 0001.
    WORD n = (WORD)(start + i);
    if (!n)
      continue;
    wsprintf(name, "~BUD%04X.TMP", n);
    char full[260];
    VmWinDirPath(full, name);
    if (lstrlen(full) >= size)
      return HFILE_ERROR;
    HFILE f;
    WORD err = DosCreateNewFile(full, &f);
    // Only a name already taken moves on to the next number; any other error ends the search.
    if (err == DOSERR_FILE_EXISTS)
      continue;
    if (err)
      return HFILE_ERROR;
    lstrcpy(path, full);
    /* Without the room the file is still written; a short write tells. */
    DosReserveFileSpace(f, bytes);
    return f;
  }
  return HFILE_ERROR;
}

BOOL ClipIsKeptFile(LPCSTR path) {
  char upper[260], dir[260], windows[260], temp[260];
  if (!path || lstrlen(path) >= (int)sizeof upper)
    return FALSE;
  lstrcpy(upper, path);
  AnsiUpper(upper);
  int cut = DirPart(upper, dir, sizeof dir);
  if (cut < 0 || !KeptName(upper + cut))
    return FALSE;
  // "X" merely gives DirPart a file name to cut off; only the directory is compared.
  VmWinDirPath(windows, "X");
  // With a number other than 0, GetTempFileName only builds a name and creates no file.
  if (!SameDir(dir, windows) && !(GetTempFileName(0, "BUD", 1, temp) && SameDir(dir, temp)))
    return FALSE;
  if (!DosIsOwnFile(path))
    return FALSE;
  OFSTRUCT of;
  HFILE f = OpenFile(path, &of, OF_READ);
  if (f == HFILE_ERROR)
    return FALSE;
  char head[sizeof kMagic];
  // The comparison includes the terminating zero, so 8 bytes must be read and match; a shorter
  // file fails.
  BOOL ours = _lread(f, head, sizeof head) == sizeof head && memcmp(head, kMagic, sizeof kMagic) == 0;
  _lclose(f);
  return ours;
}

short ClipFullMask(short width, short height) {
  short id = BufCreate(8, width, height, 1, 4, BUF_CREATE_UNIFORM);
  if (id <= 0)
    return id < 0 ? id : -1;
  short r = BufFillByte(id, 255);
  if (r < 0) {
    BufFree(id);
    return r;
  }
  return id;
}

BOOL ClipOwnInUse(void) { return FileSettings.clipTarget != 0; }

short ClipRecordFree(CLIPRECORD *record, BOOL clearEntry) {
  if (!record)
    return -52;
  if (record->image > 0)
    BufFree(record->image);
  if (record->mask > 0)
    BufFree(record->mask);
  if (record->palette)
    DeleteObject(record->palette);
  // The zeroed handles make a second call free nothing and let ClipGetImage see an empty record.
  // Position, size and type keep their old values.
  record->image = record->mask = 0;
  record->palette = 0;
  if (clearEntry)
    ClipEntryClear(1);
  return 1;
}

// The record stores the image and mask ids themselves, so the caller must give them up once this
// returns 1. The palette is a duplicate, and if that fails the record is left untouched.
short ClipRecordFromDoc(CLIPRECORD *record, const DOCRECORD *doc, short image, short mask) {
  HPALETTE palette = 0;
  if (doc->type == DOC_INDEXED || doc->type == DOC_INDEXED16) {
    palette = DispDuplicatePalette(doc->palette);
    if (!palette)
      return -1;
  }
  record->image = image;
  record->mask = mask;
  record->palette = palette;
  record->kind = doc->selKind;
  record->x = doc->selX;
  record->y = doc->selY;
  record->width = doc->selWidth;
  record->height = doc->selHeight;
  record->type = doc->type;
  record->resolution = (short)doc->xRes;
  return 1;
}

short ClipEntryClear(short entry) {
  int num = ReadKey("Num", 1);
  if (num > kMaxEntries)
    num = kMaxEntries;
  for (short i = 1; i <= num; i++) {
    // An entry of -1 clears every entry up to num.
    if (entry != -1 && entry != i)
      continue;
    char key[8], path[260];
    EntryKey(key, i);
    GetPrivateProfileString(kSection, key, "", path, sizeof path, IniPaths.privateIni);
    if (path[0] && ClipIsKeptFile(path))
      DosDeleteFile(path);
    // The entry is emptied even when its file was not the program's and stays on disk.
    WritePrivateProfileString(kSection, key, "", IniPaths.privateIni);
  }
  Availability = kNotLookedUp;
  return 1;
}

short ClipEntrySet(short entry, LPCSTR path, BOOL deleteOld) {
  if (entry < 0)
    return 0;
  char key[8], old[260];
  EntryKey(key, entry);
  // The old entry goes before the new path is written: ClipEntryClear takes the file to delete
  // from the INI file and would otherwise find the new one.
  if (deleteOld && GetPrivateProfileString(kSection, key, "", old, sizeof old, IniPaths.privateIni) > 0)
    ClipEntryClear(entry);
  WritePrivateProfileString(kSection, key, path, IniPaths.privateIni);
  Availability = kNotLookedUp;
  return 1;
}

short ClipEntryGet(short entry, LPSTR out, short size) {
  if (entry < 0)
    entry = (short)ReadKey("Active", 1);
  char key[8];
  EntryKey(key, entry);
  GetPrivateProfileString(kSection, key, "", out, size, IniPaths.privateIni);
  AnsiUpper(out);
  return out[0] ? 1 : 0;
}

short ClipAvailable(short entry) {
  // Entry 0 asks about the own clipboard even while the desktop's is in use.
  if (entry != 0 && !ClipOwnInUse())
    return ClipWindowsHasImage() ? 1 : 0;
  if (ClipBoard.mask > 0 || Availability == kExists)
    return 1;
  if (Availability == kMissing)
    return 0;
  char path[260];
  // Set before the test, so that the early return below leaves the failure cached.
  Availability = kMissing;
  OFSTRUCT of;
  if (ClipEntryGet(entry, path, sizeof path) != 1 || OpenFile(path, &of, OF_EXIST) == HFILE_ERROR)
    return 0;
  Availability = kExists;
  return 1;
}

short ClipHasContent(void) { return ClipBoard.mask > 0 ? 1 : ClipAvailable(0); }

/* The own clipboard's image type and size, from its file while it has not
 * been read. */
static short OwnDescription(short *type, short *width, short *height) {
  if (ClipBoard.image > 0) {
    *type = ClipBoard.type;
    *width = ClipBoard.width;
    *height = ClipBoard.height;
    return 1;
  }
  char path[260];
  if (ClipAvailable(1) != 1 || ClipEntryGet(1, path, sizeof path) != 1)
    return 0;
  return ClipFilePeek(path, type, width, height);
}

short ClipImageType(void) {
  short type = 0, width, height;
  if (!ClipOwnInUse() || OwnDescription(&type, &width, &height) != 1)
    return 0;
  return type;
}

// Unlike ClipImageType, this describes an image held in ClipBoard even while the desktop's
// clipboard is in use.
short ClipRecordImageSize(short *width, short *height) {
  short type;
  return OwnDescription(&type, width, height);
}

short ClipGetImage(short which, CLIPRECORD *record) {
  if (which != 0 && which != 1)
    return -52;
  if (record->image <= 0 && ClipAvailable(1) == 1) {
    short r = ClipFileRead(nullptr, record, CMD_CLIP_LOAD);
    if (r < 0)
      return r;
    // The content is now in memory, so the entry is emptied and its file, if the program made it,
    // deleted. A failed read keeps both.
    if (r == 1)
      ClipEntryClear(1);
  }
  return which ? record->image : record->mask;
}

// Nothing is loaded on demand here, unlike in ClipGetImage: an empty pattern record just gives its
// stored id.
short PatternGetImage(short which, CLIPRECORD *record) {
  if (which != 0 && which != 1)
    return -52;
  return which ? record->image : record->mask;
}
