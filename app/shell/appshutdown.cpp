/* What the program holds of every area, released in order after the main
 * loop: the status bar, the display layer's objects, palettes, undo,
 * clipboard, work buffers, shapes, the ribbon, window classes, plug-in
 * caches, then each area's exit settings. */
#include "appinit.h"

#include "appinstance.h"
#include "appstate.h"
#include "progstandins.h"
#include "pendingshell.h"
#include "modalrun.h"
#include "standins.h"
#include "status.h"

#include "bufstore.h"

void AppShutdown(void) {
  StatusDestroy();
  PalFreeResources(TRUE);
  PickFreeFieldImages();
  DocUndoSetState(1);
  ClipRecordFree();
  VmCancelPasteInto();
  ShapeFreeDatabase();
  if (AppIdentityTables) {
    HGLOBAL h = GlobalHandle(AppIdentityTables);
    GlobalUnlock(h);
    GlobalFree(h);
    AppIdentityTables = nullptr;
  }
  if (AppBrushes.pattern) {
    DeleteObject(AppBrushes.pattern);
    AppBrushes.pattern = 0;
  }
  if (AppViewBlock) {
    LocalFree(AppViewBlock);
    AppViewBlock = 0;
  }
  RibbonDestroy();
  UnregisterClass("KVDBOneColor", AppInstance);
  UnregisterClass("OpenView1", AppInstance);
  UnregisterClass("OpenPaint1", AppInstance);
  FioFreeCachedLibrary();
  FileFreeFilterLists();
  WandForgetLastSelection();
  PreviewSaveSettings();
  CmsShutdown();
  PrintShutdown();
  FileSaveFormatIndex();
  TuneSaveOutputRange();
  IacFreeAlbumLibrary();
  WndFreeCursors();
}
