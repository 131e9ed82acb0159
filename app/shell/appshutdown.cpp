/* What the program holds of every area, released in order after the main
 * loop: the status bar, the display layer's objects, palettes, undo,
 * clipboard, work buffers, shapes, the ribbon, window classes, plug-in
 * caches, then each area's exit settings; and the release steps that
 * follow the loop or WM_ENDSESSION, once. */
#include "addon.h"
#include "cmstable.h"
#include "appinit.h"
#include "fsave.h"

#include "appinstance.h"
#include "appstate.h"
#include "color.h"
#include "fhost.h"
#include "fopendlg.h"
#include "clip.h"
#include "pick.h"
#include "print.h"
#include "progstandins.h"
#include "scan.h"
#include "ribbon.h"
#include "shapedb.h"
#include "paint.h"
#include "uihelpers.h"
#include "status.h"

#include "bufstore.h"
#include "disp.h"
#include "docstandins.h"
#include "wandtool.h"
#include "undo.h"
#include "kvui.h"
#include "lvhelp.h"
#include "msgbox.h"
#include "smallheap.h"
#include "plugin.h"
#include "tuneeng.h"
#include "palwin.h"

namespace {

void FreeWorkBlocks(void) {
  for (int i = 0; i < 3; i++)
    if (PaintWorkHandles[i]) {
      GlobalUnlock(PaintWorkHandles[i]);
      GlobalFree(PaintWorkHandles[i]);
      PaintWorkHandles[i] = 0;
      PaintWorkBlocks[i] = nullptr;
    }
}

} // namespace

BOOL AppHookInstalled, AppUiRegistered;
LPBYTE PaintWorkBlocks[3];
HGLOBAL PaintWorkHandles[3];

void AppReleaseAll(void) {
  static BOOL released;
  if (released)
    return;
  released = TRUE;
  if (AppUiRegistered) {
    UIUNREGISTER(AppInstance);
    AppUiRegistered = FALSE;
  }
  ScanCloseHelperWindow();
  if (AppHookInstalled) {
    UNHOOKKBHOOK();
    AppHookInstalled = FALSE;
  }
  MenuAddonTablesFree();
  PluginFreeTable();
  AppShutdown();
  FreeWorkBlocks();
  VmShutdown();
  MsgRelease();
  AppHeapRelease();
}

void AppShutdown(void) {
  StatusDestroy();
  DispFreeDisplay();
  PalFreeResources(TRUE);
  PickFreeFieldImages();
  DocUndoSetState(UNDO_OP_BEGIN);
  ClipRecordFree(&ClipBoard, FALSE);
  VmCancelPasteInto();
  if (ToolShapeImage > 0)
    BufFree(ToolShapeImage);
  ToolShapeImage = 0;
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
  ColorUnregisterWellClass(AppInstance);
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
