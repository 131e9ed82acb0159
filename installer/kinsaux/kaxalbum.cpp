/* KINSAUX's album services: the paths of an album file and of the album
 * configuration file ("album.cfg") moved into a new folder, and an album
 * registered in the album program's INI file ("vantrel.ini").
 *
 * Album file: a 190-byte header (signature D6 C5 6F 4D, the entry count at
 * 18, the album name at 20, the gap before the first entry at 186, at 188
 * the exclusive-or of the 94 words before it), then entries of 336 bytes
 * (word 0 -1 when deleted, the image's path in the 128 bytes from 2, at 300
 * the gap after the entry, at 306 a word set to 1, four DOS time stamps at
 * 316, at 334 the exclusive-or of the 167 words before it). Configuration
 * file: a 172-byte header (signature "<oF{", the entry count at 30, at 170
 * the exclusive-or of the 85 words before it), then entries of 246 bytes
 * (the path in the first 128 bytes, at 244 the gap after the entry).
 *
 * The whole file is checked, and every new path made, before anything is
 * written, so that a damaged file or a path that does not fit its 128
 * bytes with the zero leaves the file as it was. */
#include "kaxint.h"

#include <dos.h>

#include <cstring>

namespace {

constexpr int kPathField = 128;
constexpr int kMaxFolder = 115;

/* Results of the two modify services. */
enum KaxModify { KAX_DONE, KAX_NO_FILE, KAX_BAD_CHECK, KAX_SHORT, KAX_WRITE_FAILED, KAX_TOO_LONG };

struct RecordKind {
  int headerSize;
  BYTE signature[4];
  int headerCheck;  /* offset of the header's check word */
  int countAt;
  int gapAt;        /* offset of the gap before the first entry; -1 none */
  int entrySize;
  int pathAt;
  int entryGapAt;   /* offset of the gap after each entry */
  BOOL album;       /* deleted entries, entry check words and time stamps */
};

const RecordKind kAlbum = {190, {0xD6, 0xC5, 0x6F, 0x4D}, 188, 18, 186, 336, 2, 300, TRUE};
const RecordKind kConfig = {172, {0x3C, 0x6F, 0x46, 0x7B}, 170, 30, -1, 246, 0, 244, FALSE};

BOOL ReadAt(HFILE f, LONG at, BYTE *buf, int n) {
  return _llseek(f, at, 0) == at && _lread(f, buf, (UINT)n) == (UINT)n;
}

BOOL WriteAt(HFILE f, LONG at, const BYTE *buf, int n) {
  return _llseek(f, at, 0) == at && _lwrite(f, buf, (UINT)n) == (UINT)n;
}

/* The entry's new path: the folder, "\" and the old path's file name, in
 * lower case; FALSE when it does not fit the field with its zero. */
BOOL NewPath(const BYTE *entry, const RecordKind &kind, const char *folder, char *out) {
  char old[kPathField + 1];
  std::memcpy(old, entry + kind.pathAt, kPathField);
  old[kPathField] = 0;
  if (!KaxJoinPath(out, kPathField, folder, KaxFilePart(old)))
    return FALSE;
  KaxLower(out);
  return TRUE;
}

BOOL IsDeleted(const BYTE *entry, const RecordKind &kind) {
  return kind.album && KaxGetWord(entry) == 0xFFFF;
}

/* One pass over the entries: checks each, and with write set rewrites it.
 * *stamp gets the time stamp last read from an image file. */
int Pass(HFILE f, const RecordKind &kind, const BYTE *header, const char *folder, BOOL write,
         DWORD *stamp, BOOL *stamped) {
  WORD count = KaxGetWord(header + kind.countAt);
  LONG at = kind.headerSize + (kind.gapAt >= 0 ? KaxGetWord(header + kind.gapAt) : 0);
  BYTE entry[336];
  char path[kPathField];
  for (WORD done = 0; done < count;) {
    if (!ReadAt(f, at, entry, kind.entrySize))
      return KAX_SHORT;
    LONG next = at + kind.entrySize + KaxGetWord(entry + kind.entryGapAt);
    if (IsDeleted(entry, kind)) {
      at = next;
      continue;
    }
    if (kind.album && KaxXorWords(entry, 167) != KaxGetWord(entry + 334))
      return KAX_BAD_CHECK;
    if (!NewPath(entry, kind, folder, path))
      return KAX_TOO_LONG;
    if (write) {
      std::memset(entry + kind.pathAt, 0, kPathField);
      std::memcpy(entry + kind.pathAt, path, (size_t)lstrlen(path));
      if (kind.album) {
        KaxPutWord(entry + 306, 1);
        OFSTRUCT of;
        HFILE image = OpenFile(path, &of, OF_READ | OF_SHARE_DENY_NONE);
        WORD date, time;
        if (image != HFILE_ERROR && DosGetFileTime(image, &date, &time) == 0) {
          for (int i = 0; i < 4; ++i) {
            KaxPutWord(entry + 316 + 4 * i, time);
            KaxPutWord(entry + 318 + 4 * i, date);
          }
          *stamp = (DWORD)date << 16 | time;
          *stamped = TRUE;
        }
        if (image != HFILE_ERROR)
          _lclose(image);
        KaxPutWord(entry + 334, KaxXorWords(entry, 167));
      }
      if (!WriteAt(f, at, entry, kind.entrySize))
        return KAX_WRITE_FAILED;
    }
    ++done;
    at = next;
  }
  return KAX_DONE;
}

int Modify(LPCSTR file, LPCSTR folder, const RecordKind &kind) {
  if (!file || !folder)
    return KAX_NO_FILE;
  if (lstrlen(folder) > kMaxFolder)
    return KAX_TOO_LONG;
  OFSTRUCT of;
  HFILE f = OpenFile(file, &of, OF_READWRITE | OF_SHARE_EXCLUSIVE);
  if (f == HFILE_ERROR)
    return KAX_NO_FILE;
  WORD oldDate = 0, oldTime = 0;
  BOOL dated = DosGetFileTime(f, &oldDate, &oldTime) == 0;
  BYTE header[190];
  DWORD stamp = 0;
  BOOL stamped = FALSE;
  int r;
  if (!ReadAt(f, 0, header, kind.headerSize))
    r = KAX_SHORT;
  else if (std::memcmp(header, kind.signature, 4) != 0 ||
           KaxXorWords(header, kind.headerCheck / 2) != KaxGetWord(header + kind.headerCheck))
    r = KAX_BAD_CHECK;
  else if ((r = Pass(f, kind, header, folder, FALSE, &stamp, &stamped)) == KAX_DONE)
    r = Pass(f, kind, header, folder, TRUE, &stamp, &stamped);
  _lclose(f);
  /* An album takes the date of the last image found, else keeps its own. */
  if (kind.album && r == KAX_DONE && (stamped || dated)) {
    f = OpenFile(file, &of, OF_WRITE | OF_SHARE_EXCLUSIVE);
    if (f != HFILE_ERROR) {
      DosSetFileTime(f, stamped ? HIWORD(stamp) : oldDate, stamped ? LOWORD(stamp) : oldTime);
      _lclose(f);
    }
  }
  return r;
}

short Answer(int r, LPSTR result) {
  char text[2] = {(char)('0' + r), 0};
  KaxSetValue(result, text);
  return r == KAX_DONE ? 1 : 0;
}

} // namespace

extern "C" {

short KAXMODIFYALBUMFILE(LPCSTR albumFile, LPCSTR folder, LPSTR result) {
  return Answer(Modify(albumFile, folder, kAlbum), result);
}

short KAXMODIFYCONFIGFILE(LPCSTR configFile, LPCSTR folder, LPSTR result) {
  return Answer(Modify(configFile, folder, kConfig), result);
}

short KAXUPDATEINI(LPCSTR albumFile, LPCSTR albumDir) {
  const char *ini = KaxString(KAX_S_VANTREL_INI);
  if (albumDir && *albumDir) {
    char dir[KAX_VALUE_SIZE], config[260];
    lstrcpyn(dir, albumDir, sizeof dir);
    KAXDELSLASH(dir);
    WritePrivateProfileString(KaxString(KAX_S_VANTREL_ALBUM), KaxString(KAX_S_DEFABMDIR), dir, ini);
    if (KaxJoinPath(config, sizeof config, dir, KaxString(KAX_S_ALBUM_CFG)))
      WritePrivateProfileString(KaxString(KAX_S_VANTREL_ALBUM), KaxString(KAX_S_CONFIG), config, ini);
  }
  if (!albumFile)
    return 1;
  char name[24];
  {
    OFSTRUCT of;
    BYTE header[190];
    HFILE f = OpenFile(albumFile, &of, OF_READ | OF_SHARE_DENY_NONE);
    BOOL ok = f != HFILE_ERROR && ReadAt(f, 0, header, sizeof header) &&
              std::memcmp(header, kAlbum.signature, 4) == 0;
    if (f != HFILE_ERROR)
      _lclose(f);
    if (!ok)
      return 1;
    std::memcpy(name, header + 20, 23);
    name[23] = 0;
  }
  for (int n = 1; n < 1000; ++n) {
    char key[16], value[KAX_VALUE_SIZE * 2];
    wsprintf(key, "%s%d", KaxString(KAX_S_ALBUM), n);
    if (!GetPrivateProfileString(KaxString(KAX_S_ALBUMS), key, "", value, sizeof value, ini)) {
      char entry[300];
      if (lstrlen(albumFile) + 12 > (int)sizeof entry)
        return 1;
      wsprintf(entry, KaxString(KAX_S_ALBUM_ENTRY), albumFile);
      WritePrivateProfileString(KaxString(KAX_S_ALBUMS), key, entry, ini);
      return 1;
    }
    char *blank = std::strchr(value, ' ');
    if (blank)
      *blank = 0;
    OFSTRUCT of;
    BYTE header[190];
    HFILE f = OpenFile(value, &of, OF_READ | OF_SHARE_DENY_NONE);
    BOOL same = f != HFILE_ERROR && ReadAt(f, 0, header, sizeof header) &&
                std::memcmp(header, kAlbum.signature, 4) == 0 && std::strncmp((const char *)header + 20, name, 23) == 0;
    if (f != HFILE_ERROR)
      _lclose(f);
    if (same)
      return 1;
  }
  return 1;
}

} // extern "C"
