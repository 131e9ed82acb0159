/* The look-up tables of the Tune commands: the editable MapLutSet (master
 * first), the applied WorkLut (channels first, master last, the master
 * folded in by SyncWorkLut) and PreviewLut, the channel tables as the
 * redraw preview shows them. Every block ends in 4 spare bytes. */
#include "tune.h"
#include "tuneeng.h"
#include "tuneint.h"

#include "doc.h"
#include "msgbox.h"
#include "view.h"
#include "viewwnd.h"

#include <cstring>

HGLOBAL MapLutSet;
BOOL LutKeepSecondSet;
HGLOBAL WorkLut;
HGLOBAL PreviewLut;
BOOL TunePreviewActive;
short TuneLutDoc;
BOOL TuneStoreOnly;

namespace {

const DWORD kSpare = 4;

void FreeBlock(HGLOBAL *block) {
  if (*block)
    GlobalFree(*block);
  *block = 0;
}

/* A block of count identity tables (sets times), 0 when none can be had. */
HGLOBAL IdentityTables(short count, short sets) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 256UL * count * sets + kSpare);
  if (!block)
    return 0;
  LPBYTE t = (LPBYTE)GlobalLock(block);
  for (long k = 0; k < (long)count * sets; k++)
    for (int v = 0; v < 256; v++)
      t[256 * k + v] = (BYTE)v;
  GlobalUnlock(block);
  return block;
}

short TablesFor(BOOL single) { return single ? 1 : TuneContext.type == DOC_CMYK ? 5 : 4; }

} // namespace

short LutChannelCount(short type) { return type == DOC_GRAY || type == DOC_BW ? 1 : type == DOC_CMYK ? 4 : 3; }

short LutTableCount(HGLOBAL block) { return block ? (short)((GlobalSize(block) - kSpare) / 256) : 0; }

short LutAllocMap(BOOL single) {
  LutFreeMap();
  MapLutSet = IdentityTables(TablesFor(single), LutKeepSecondSet ? 2 : 1);
  if (MapLutSet)
    return 1;
  ErrShowCode(AppFrameWindow, TUNE_ERR_NOMEM, 0, 0);
  return 0;
}

void LutFreeMap(void) { FreeBlock(&MapLutSet); }

short LutAllocWork(BOOL single) {
  FreeBlock(&WorkLut);
  FreeBlock(&PreviewLut);
  short tables = TablesFor(single);
  WorkLut = IdentityTables(tables, 1);
  PreviewLut = WorkLut ? IdentityTables(tables > 1 ? (short)(tables - 1) : 1, 1) : 0;
  TunePreviewActive = FALSE;
  short doc = ViewGetDocId(ViewActiveWindow());
  TuneLutDoc = doc > 0 ? doc : 0;
  if (PreviewLut)
    return 1;
  FreeBlock(&WorkLut);
  ErrShowCode(AppFrameWindow, TUNE_ERR_NOMEM, 0, 0);
  return 0;
}

void SyncWorkLut(BOOL single) {
  if (!MapLutSet || !WorkLut)
    return;
  short work = LutTableCount(WorkLut), map = LutTableCount(MapLutSet) / (LutKeepSecondSet ? 2 : 1);
  LPBYTE w = (LPBYTE)GlobalLock(WorkLut);
  const BYTE *m = (const BYTE *)GlobalLock(MapLutSet);
  if (single || work == 1 || map == 1) {
    memcpy(w, m, 256);
  } else {
    short channels = (short)((work < map ? work : map) - 1);
    for (short k = 0; k < channels; k++)
      memcpy(w + 256 * k, m + 256 * (k + 1), 256);
    memcpy(w + 256 * (work - 1), m, 256);
  }
  GlobalUnlock(MapLutSet);
  GlobalUnlock(WorkLut);
  if (!single && work > 1)
    LutComposeMaster();
}

void LutComposeMaster(void) {
  short tables = LutTableCount(WorkLut);
  if (tables < 2)
    return;
  LPBYTE w = (LPBYTE)GlobalLock(WorkLut);
  const BYTE *master = w + 256 * (tables - 1);
  for (short k = 0; k < tables - 1; k++)
    for (int v = 0; v < 256; v++)
      w[256 * k + v] = master[w[256 * k + v]];
  GlobalUnlock(WorkLut);
}

void LutFreeWork(void) {
  FreeBlock(&WorkLut);
  FreeBlock(&PreviewLut);
  TuneFreeTestBlocks();
  if (TunePreviewActive) {
    TunePreviewActive = FALSE;
    TuneInvalidateContext(FALSE);
  }
}

void TuneInvalidateContext(BOOL erase) {
  HWND view = ViewActiveWindow();
  if (!IsWindow(view))
    return;
  RECT r{TuneContext.left, TuneContext.top, TuneContext.right, TuneContext.bottom};
  ViewInvalidateDocRect(view, TRUE, erase, IsRectEmpty(&r) ? nullptr : &r, FALSE);
}
