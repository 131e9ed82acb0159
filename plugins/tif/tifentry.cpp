/* KF2TIF's entry, format record, the stubs, and the escape through which
 * the host keeps a colour-transform block (tag 34391) and its device name
 * (tag 34392) in the first image file directory. */
#include "tif.h"

#include "plugfile.h"
#include "kmisc.h"
#include "plugdlg.h"

#include <cstring>
#include <new>

namespace {

const PLUGDESC kDesc = {
    602, 601, 0x207F, 0x207F, 1, 1, 1, 0x6C, TIF_MOD_SKELETON, TIF_MOD_FALLBACK, 6, 1, 4, 5, 6,
};

/* The smallest text buffer the host hands to code 4 without its size. */
const LONG kDefaultTextBuffer = 300;

LPTIFFIMAGE LockMain(HGLOBAL fileData, LPFILEDATA *fd) {
  *fd = PlugLockFileData(fileData);
  if (!*fd)
    return nullptr;
  LPTIFFTAIL tail = (LPTIFFTAIL)PlugTail(fileData, *fd, sizeof(TIFFTAIL));
  if (!tail)
    GlobalUnlock(fileData);
  return tail ? &tail->slot[0] : nullptr;
}

/* Bytes of the private data that the file really holds. */
DWORD HeldBytes(HFILE file, DWORD offset, DWORD size) {
  LONG end = PlugFileSize(file);
  if (end < 0 || offset >= (DWORD)end)
    return 0;
  return size < (DWORD)end - offset ? size : (DWORD)end - offset;
}

/* Adds the private entry {tag, type, n} to the first directory, or
 * replaces it: the data go inside the entry when they fit in 4 bytes,
 * else to the file's end; the directory is written anew behind them with
 * the entry in its place among the ascending tags, and the header points
 * to it. Answers where the data lie, 0 on failure. */
DWORD WritePrivate(HFILE file, TIFFIMAGE &rec, WORD tag, WORD type, const BYTE FAR *data, DWORD n) {
  BOOL big = rec.bigEndian;
  DWORD base = rec.baseOffset;
  BYTE b[4];
  if (!PlugReadAt(file, (LONG)(base + 4), b, 4))
    return 0;
  DWORD ifd = base + TifGet32(b, big);
  if (!PlugReadAt(file, (LONG)ifd, b, 2))
    return 0;
  WORD count = TifGet16(b, big);
  DWORD oldBytes = 12u * count + 4;
  LPBYTE dir = new (std::nothrow) BYTE[2 + oldBytes + 12];
  if (!dir)
    return 0;
  DWORD result = 0;
  LONG end = PlugReadAt(file, (LONG)(ifd + 2), dir + 2, oldBytes) ? _llseek(file, 0, 2) : -1;
  BYTE pad = 0;
  if (end >= 0 && end % 2 && PlugWrite(file, &pad, 1))
    end++;
  DWORD dataPos = (DWORD)end;
  if (end >= 0 && end % 2 == 0 && (n <= 4 || (PlugWrite(file, data, n) && (n % 2 == 0 || PlugWrite(file, &pad, 1))))) {
    /* The entries without the old one of this tag, the new one in place. */
    BYTE entry[12] = {};
    TifPut16(entry, tag, big);
    TifPut16(entry + 2, type, big);
    TifPut32(entry + 4, n, big);
    WORD kept = 0, at = 0;
    LPBYTE e = dir + 2;
    for (WORD i = 0; i < count; i++) {
      WORD t = TifGet16(e + 12 * i, big);
      if (t == tag)
        continue;
      if (t < tag)
        at = (WORD)(kept + 1);
      memmove(e + 12 * kept, e + 12 * i, 12);
      kept++;
    }
    BYTE next[4];
    memcpy(next, e + 12 * count, 4);
    memmove(e + 12 * (at + 1), e + 12 * at, 12u * (kept - at));
    DWORD newIfd = dataPos + (n > 4 ? (n + 1) / 2 * 2 : 0);
    DWORD dataAt = n <= 4 ? newIfd + 2 + 12u * at + 8 : dataPos;
    if (n <= 4)
      memcpy(entry + 8, data, n);
    else
      TifPut32(entry + 8, dataPos - base, big);
    memcpy(e + 12 * at, entry, 12);
    memcpy(e + 12 * (kept + 1), next, 4);
    TifPut16(dir, (WORD)(kept + 1), big);
    TifPut32(b, newIfd - base, big);
    if (PlugSeek(file, (LONG)newIfd) && PlugWrite(file, dir, 2 + 12u * (kept + 1) + 4) && PlugSeek(file, (LONG)(base + 4)) &&
        PlugWrite(file, b, 4)) {
      result = dataAt;
      /* The other private tag's data, when they stand inside their entry,
       * moved with the directory. */
      for (WORD i = 0; i <= kept; i++) {
        LPBYTE p = e + 12 * i;
        WORD t = TifGet16(p, big);
        if (t != tag && (t == TIF_TAG_BLOB || t == TIF_TAG_TEXT) && TifGet32(p + 4, big) <= 4)
          (t == TIF_TAG_BLOB ? rec.blobOffset : rec.textOffset) = newIfd + 2 + 12u * i + 8;
      }
    }
  }
  delete[] dir;
  return result;
}

} // namespace

extern "C" {

/* Every TIFF dialog paints the light-grey face. A text the entry cannot
 * load keeps the library from loading, with a record that names it. */
int PASCAL LibMain(HINSTANCE instance, WORD, WORD, LPSTR) {
  PlugSetGreyDialogs(TRUE);
  if (PlugLibEntry(instance, &kDesc))
    return 1;
  KXERRSETERRINFO(instance, TIF_MOD_SKELETON, 1, 1, PLUG_MSG_NOSTRING);
  return 0;
}

int WEP(int) { return 1; }

short KFDLLGETFILEFMTNUM(void) { return 1; }

short ABOUT(void) { return 1; }

HGLOBAL KFTIFGETFORMATINFO(void) {
  HGLOBAL h = PlugGetFormatInfo();
  LPFORMATINFO fi = h ? (LPFORMATINFO)GlobalLock(h) : nullptr;
  if (fi) {
    fi->CanWritePreview = 1;
    fi->PreviewType = -1;
    GlobalUnlock(h);
  }
  return h;
}

HPALETTE KFFILECREATESTANDARDPALETTE(WORD entries) { return TifStandardPalette(entries); }

short KFTIFSHOWDLGOPENOPTION(void) { return 1; }
short KFTIFFILEREADVECTOR(void) { return 0; }
short KFTIFFILEWRITEVECTOR(void) { return 0; }
short KFTIFGETOFFSETTABLE(void) { return 0; }
short KFTIFGETPREVIEWIMAGE(void) { return 0; }

short KFESCAPE(HFILE file, HGLOBAL fileData, WORD code, LONG value, LPVOID pointer, WORD, WORD) {
  if (code > KF_ESC_WRITEDEVICE || !pointer)
    return 0;
  LPFILEDATA fd;
  LPTIFFIMAGE rec = LockMain(fileData, &fd);
  if (!rec)
    return 0;
  short result = 0;
  switch (code) {
  case KF_ESC_QUERY: {
    WORD yes = LOWORD(value) >= 1 && LOWORD(value) <= 5;
    memcpy(pointer, &yes, 2);
    result = 1;
    break;
  }
  case KF_ESC_PROFILESIZE: {
    DWORD n = rec->blobOffset ? HeldBytes(file, rec->blobOffset, rec->blobSize) : 0;
    memcpy(pointer, &n, 4);
    result = 1;
    break;
  }
  case KF_ESC_READPROFILE: {
    DWORD n = rec->blobOffset ? HeldBytes(file, rec->blobOffset, rec->blobSize) : 0;
    result = n && PlugReadAt(file, (LONG)rec->blobOffset, pointer, n) ? 1 : 0;
    break;
  }
  case KF_ESC_READDEVICE: {
    /* value is the buffer's size; the text is cut to fit with its NUL. */
    DWORD room = (DWORD)(value > 0 ? value : kDefaultTextBuffer);
    DWORD n = rec->textOffset ? HeldBytes(file, rec->textOffset, rec->textLength) : 0;
    if (n > room - 1)
      n = room - 1;
    LPSTR text = (LPSTR)pointer;
    if (n && PlugReadAt(file, (LONG)rec->textOffset, text, n)) {
      text[n] = '\0';
      result = 1;
    }
    break;
  }
  case KF_ESC_WRITEPROFILE:
  case KF_ESC_WRITEDEVICE: {
    bool blob = code == KF_ESC_WRITEPROFILE;
    DWORD n = blob ? (DWORD)(value > 0 ? value : 0) : (DWORD)strlen((LPCSTR)pointer) + 1;
    if (!blob && n > 0xFFFF)
      break;
    DWORD at = WritePrivate(file, *rec, blob ? TIF_TAG_BLOB : TIF_TAG_TEXT, blob ? 1 : 2, (const BYTE FAR *)pointer, n);
    if (at) {
      if (blob)
        rec->blobOffset = at, rec->blobSize = n;
      else
        rec->textOffset = at, rec->textLength = (WORD)n;
      result = 1;
    }
    break;
  }
  default:
    break;
  }
  GlobalUnlock(fileData);
  return result;
}
}
