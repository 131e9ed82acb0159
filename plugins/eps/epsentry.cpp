/* KF2EPS's entry, format record, the resource loader the reader and the
 * writer share, and the stubs. */
#include "eps.h"

#include "plugskel.h"

namespace {

const PLUGDESC kDesc = {
    EPS_STR_EXTENSION, EPS_STR_DESCRIPTION, 0x29, 0x29, 1, 1, 1, 0x29, EPS_MOD_SKELETON, EPS_MOD_FALLBACK, 6, 4, 6, 7, 8,
};

} // namespace

LPEPSTAIL EpsTail(HGLOBAL fileData, LPFILEDATA fd) {
  LPBYTE tail = PlugTail(fileData, fd, EPS_TAIL_SIZE);
  if (!tail)
    tail = PlugTail(fileData, fd, EPS_TAIL_PREVIEW_SIZE);
  return (LPEPSTAIL)tail;
}

const char FAR *EpsLoadData(WORD id, HGLOBAL *handle, DWORD *size) {
  HRSRC info = FindResource(PlugInstance(), MAKEINTRESOURCE(id), RT_RCDATA);
  *handle = info ? LoadResource(PlugInstance(), info) : 0;
  const char FAR *data = *handle ? (const char FAR *)LockResource(*handle) : nullptr;
  *size = data ? SizeofResource(PlugInstance(), info) : 0;
  if (!data && *handle) {
    FreeResource(*handle);
    *handle = 0;
  }
  return data;
}

void EpsFreeData(HGLOBAL handle) {
  if (handle) {
    UnlockResource(handle);
    FreeResource(handle);
  }
}

extern "C" {

int PASCAL LibMain(HINSTANCE instance, WORD, WORD, LPSTR) { return PlugLibEntry(instance, &kDesc); }

int WEP(int) { return 1; }

short KFDLLGETFILEFMTNUM(void) { return 1; }

HGLOBAL KFEPSGETFORMATINFO(void) {
  HGLOBAL h = PlugGetFormatInfo();
  LPFORMATINFO fi = h ? (LPFORMATINFO)GlobalLock(h) : nullptr;
  if (fi) {
    fi->CanWritePreview = 1;
    fi->PreviewType = -1;
    GlobalUnlock(h);
  }
  return h;
}

short KFEPSSHOWDLGOPENOPTION(void) { return 0; }
short KFEPSFILEREADVECTOR(void) { return 0; }
short KFEPSFILEWRITEVECTOR(void) { return 0; }
short KFEPSGETOFFSETTABLE(void) { return 0; }
short KFEPSGETPREVIEWIMAGE(void) { return 0; }
}
