/* The plug-in skeleton: entry, format record, error reports and dialog
 * parameter blocks. One copy of this state lives in each loaded library. */
#include "plugskel.h"

#include "kmisc.h"

#include <cstring>

namespace {

HINSTANCE gInstance;
const PLUGDESC *gDesc;
char gExtension[4];
/* Loaded at entry so that an out-of-memory report needs no resource. */
char gNoGlobalMem[50];
char gNoLocalMem[50];
char gNoString[30];

struct DlgSlot {
  HGLOBAL handle; /* 0 = free */
  LPBYTE block;
  WORD size;
};
DlgSlot gDlgSlots[PLUG_DLGPARAM_SLOTS];

} // namespace

int PlugLibEntry(HINSTANCE instance, const PLUGDESC *desc) {
  gInstance = instance;
  gDesc = desc;
  memset(gDlgSlots, 0, sizeof gDlgSlots);
  int ok = LoadString(instance, desc->extensionId, gExtension, sizeof gExtension) > 0;
  ok &= LoadString(instance, PLUG_MSG_NOGLOBALMEM, gNoGlobalMem, sizeof gNoGlobalMem) > 0;
  ok &= LoadString(instance, PLUG_MSG_NOLOCALMEM, gNoLocalMem, sizeof gNoLocalMem) > 0;
  ok &= LoadString(instance, PLUG_MSG_NOSTRING, gNoString, sizeof gNoString) > 0;
  return ok;
}

HINSTANCE PlugInstance(void) { return gInstance; }

WORD PlugSkeletonModule(void) { return gDesc->module; }

LPCSTR PlugExtension(void) { return gExtension; }

short PlugReportError(WORD module, WORD place, WORD detail, WORD id) {
  char text[128];
  if (id == PLUG_MSG_NOGLOBALMEM) {
    lstrcpy(text, gNoGlobalMem);
  } else if (id == PLUG_MSG_NOLOCALMEM) {
    lstrcpy(text, gNoLocalMem);
  } else if (LoadString(gInstance, id, text, sizeof text) <= 0) {
    lstrcpy(text, gNoString);
    module = gDesc->fallbackModule;
    place = gDesc->fallbackPlace;
    detail = 1;
    id = PLUG_MSG_NOSTRING;
  }
  KXERRSETERRSTRING(module, place, detail, id, text);
  return 0;
}

HGLOBAL PlugGetFormatInfo(void) {
  HGLOBAL h = GlobalAlloc(GHND, sizeof(FORMATINFO));
  LPFORMATINFO fi = h ? (LPFORMATINFO)GlobalLock(h) : nullptr;
  if (!fi) {
    if (h)
      GlobalFree(h);
    return (HGLOBAL)PlugReportError(gDesc->module, gDesc->placeFormatInfo, 1, PLUG_MSG_NOGLOBALMEM);
  }
  fi->ReadMask = gDesc->readMask;
  fi->WriteMask = gDesc->writeMask;
  fi->Word4 = gDesc->word4;
  fi->HasSaveOptions = gDesc->hasSaveOptions;
  fi->CanSaveMask = gDesc->canSaveMask;
  memcpy(fi->Extension, gExtension, sizeof fi->Extension);
  LoadString(gInstance, gDesc->descriptionId, fi->Description, sizeof fi->Description);
  fi->Word68 = 1;
  fi->MaskTypes = gDesc->maskTypes;
  GlobalUnlock(h);
  return h;
}

LPVOID PlugDlgParamAlloc(WORD size) {
  for (DlgSlot &s : gDlgSlots) {
    if (s.handle)
      continue;
    HGLOBAL h = GlobalAlloc(GPTR, size);
    LPBYTE p = h ? (LPBYTE)GlobalLock(h) : nullptr;
    if (!p) {
      if (h)
        GlobalFree(h);
      PlugReportError(gDesc->module, gDesc->placeAlloc, 1, PLUG_MSG_NOGLOBALMEM);
      return nullptr;
    }
    s = {h, p, size};
    return p;
  }
  PlugReportError(gDesc->module, gDesc->placeAlloc, 2, PLUG_MSG_TABLEFULL);
  return nullptr;
}

short PlugDlgParamFree(LPVOID block) {
  for (DlgSlot &s : gDlgSlots) {
    if (s.handle && s.block == block) {
      GlobalUnlock(s.handle);
      GlobalFree(s.handle);
      s = {};
      return 1;
    }
  }
  return PlugReportError(gDesc->module, gDesc->placeFree, 1, PLUG_MSG_BADPARAM);
}

LPVOID PlugDlgParamFind(WORD value, WORD offset) {
  for (const DlgSlot &s : gDlgSlots) {
    if (!s.handle || (DWORD)offset + 2 > s.size)
      continue;
    WORD w;
    memcpy(&w, s.block + offset, 2);
    if (w == value)
      return s.block;
  }
  PlugReportError(gDesc->module, gDesc->placeFind, 1, PLUG_MSG_BADPARAM);
  return nullptr;
}

HGLOBAL PlugNewFileData(WORD tailSize) {
  HGLOBAL h = GlobalAlloc(GHND, (DWORD)FILEDATA_SIZE + tailSize);
  LPFILEDATA fd = h ? (LPFILEDATA)GlobalLock(h) : nullptr;
  if (!fd) {
    if (h)
      GlobalFree(h);
    return 0;
  }
  fd->TailSize = tailSize;
  GlobalUnlock(h);
  return h;
}

LPFILEDATA PlugLockFileData(HGLOBAL fileData) {
  if (!fileData || GlobalSize(fileData) < FILEDATA_SIZE)
    return nullptr;
  return (LPFILEDATA)GlobalLock(fileData);
}

LPBYTE PlugTail(HGLOBAL fileData, LPFILEDATA fd, WORD size) {
  if (fd->TailSize != size || GlobalSize(fileData) < (DWORD)FILEDATA_SIZE + size)
    return nullptr;
  return (LPBYTE)fd + FILEDATA_SIZE;
}

void PlugFileDataWritten(LPFILEDATA fd, WORD compression, WORD rowOrder) {
  fd->HasMainImage = 1;
  fd->HasPreview = fd->CanReadRegion = fd->CanWriteRegion = 0;
  fd->Compression = compression;
  fd->RowOrder = rowOrder;
}

BOOL PlugResizeFileData(HGLOBAL fileData, WORD tailSize) {
  DWORD want = (DWORD)FILEDATA_SIZE + tailSize;
  if (GlobalSize(fileData) != want && !GlobalReAlloc(fileData, want, GMEM_MOVEABLE | GMEM_ZEROINIT))
    return FALSE;
  LPFILEDATA fd = (LPFILEDATA)GlobalLock(fileData);
  if (!fd)
    return FALSE;
  fd->TailSize = tailSize;
  GlobalUnlock(fileData);
  return TRUE;
}
