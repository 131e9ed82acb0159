/* The View menu (24592 to 24729) and Image > Convert To (4897 to 4911):
 * toggles keep their check marks in step with their settings; the rest
 * calls the view, zoom and conversion areas. */
#include "convert.h"
#include "frame.h"

#include "appstate.h"
#include "colorsettings.h"
#include "msgbox.h"
#include "pal.h"
#include "progstandins.h"
#include "ribbon.h"
#include "toolpal.h"
#include "sysinfo.h"
#include "viewactive.h"
#include "status.h"
#include "uisettings.h"
#include "fullscreen.h"
#include "ruler.h"
#include "viewctl.h"
#include "viewwnd.h"
#include "zoom.h"
#include "zoomcmd.h"
#include "palwin.h"

namespace {

// Carries out View menu and image conversion commands by id, answering each with an LRESULT. The
// settings structures hold whether a part is shown and the frame's menu holds the matching check
// mark; toggle cases must change both. CmdShowHideAll relies on those marks, sending the frame the
// toggle command of each part whose mark differs from the wanted state. Commands that need a view
// do nothing without one.
enum : WORD {
  CMD_ADDVIEW = 24592,
  CMD_RULERS = 24593,
  CMD_ADDCHANNELVIEWS = 24594,
  CMD_SYSTEMINFO = 24595,
  CMD_COLORTABLE = 24659,
  CMD_FULLEDIT = 24660,
  CMD_PRACTICEPAD = 24661,
  CMD_COLORPALETTE = 24663,
  CMD_VIEWONLY = 24664,
  CMD_TOOLPALETTE = 24667,
  CMD_TOOLRIBBON = 24668,
  CMD_STATUSBAR = 24669,
  CMD_SHOWALL = 24670,
  CMD_HIDEALL = 24671,
  CMD_FITFIRST = 24673,
  CMD_FITLAST = 24688,
  CMD_CONVERTNEW = 4904,
};

HMENU FrameMenu(void) { return GetMenu(AppFrameWindow); }

void SetCheck(WORD id, BOOL on) { CheckMenuItem(FrameMenu(), id, on ? MF_CHECKED : MF_UNCHECKED); }

BOOL IsChecked(WORD id) { return (GetMenuState(FrameMenu(), id, MF_BYCOMMAND) & MF_CHECKED) != 0; }

/* A toggle's setting flips with its mark. */
void Flip(short *setting, WORD id) {
  *setting = !*setting;
  SetCheck(id, *setting);
}

BOOL ViewsOpen(void) { return ViewCount() > 0; }

// A minimised active view counts as not shown, so rulers and the default zoom commands leave it
// alone.
BOOL ActiveViewShown(void) {
  HWND view = ViewActiveWindow();
  return ViewsOpen() && view && !IsIconic(view);
}

/* Color Table: indexed images in Partial Edit mode ask first. */
LRESULT ColorTable(void) {
  if (!ViewsOpen())
    return 0;
  if (ViewActivePartialEditIndexed() && !MsgAskYes(AppFrameWindow, 557, 0, 0))
    return 0;
  return ColorTableDialog();
}

} // namespace

LRESULT CmdView(WORD id) {
  if (id >= CMD_FITFIRST && id <= CMD_FITLAST) {
    WndRestoreActiveView();
    // The id becomes a step from 1 to 16: 24673 gives 1 and 24688 gives 16.
    return ZoomApplyReduction(ViewActiveWindow(), (short)(id - 24672));
  }
  switch (id) {
  case CMD_ADDVIEW:
  case CMD_ADDCHANNELVIEWS:
    if (ViewsOpen()) {
      ChanAddViews(id);
      ZoomSyncMagnifierChannel(ViewActiveWindow());
    }
    return 0;
  case CMD_RULERS:
    if (ActiveViewShown())
      RulerCommand(ViewActiveShowsRulers() ? 4617 : 4616);
    return 0;
  case CMD_SYSTEMINFO:
    return CmdSystemInfo(AppFrameWindow);
  case CMD_COLORTABLE:
    return ColorTable();
  case CMD_FULLEDIT:
    return ViewFullScreen(ViewFullScreenEditOn() ? 1 : 0);
  case CMD_PRACTICEPAD:
    // The setting already holds its new value when the toggle call runs.
    Flip(&UiSettings.showPad, id);
    return ViewPadToggle();
  case CMD_COLORPALETTE:
    ColorSettings.paletteShown = !ColorSettings.paletteShown;
    PalToggleWindow();
    SetCheck(id, ColorSettings.paletteShown);
    return 0;
  case CMD_VIEWONLY:
    return ViewsOpen() ? ViewFullScreen(2) : 0;
  case CMD_TOOLPALETTE:
    Flip(&UiSettings.showTools, id);
    ToolPaletteToggle();
    return 0;
  case CMD_TOOLRIBBON:
    Flip(&UiSettings.showPanel, id);
    RibbonToggle();
    return 0;
  case CMD_STATUSBAR:
    // Nothing is flipped here: the mark is read from showStatus after the call, so the order
    // matters.
    WndToggleStatusBar();
    SetCheck(id, UiSettings.showStatus);
    return 0;
  case CMD_SHOWALL:
  case CMD_HIDEALL:
    CmdShowHideAll(id == CMD_SHOWALL);
    return 0;
  // These ids are listed so that they don't fall through to ZoomCommand.
  case 24596:
  case 24597:
  case 24662:
  case 24672:
  case 24705:
    return 0;
  default:
    if (ActiveViewShown())
      return ZoomCommand(ViewActiveWindow(), id);
    return 0;
  }
}

void CmdShowHideAll(BOOL show) {
  static const WORD items[] = {CMD_TOOLPALETTE, CMD_COLORPALETTE, CMD_TOOLRIBBON, CMD_STATUSBAR, CMD_PRACTICEPAD};
  for (WORD id : items) {
    if (id == CMD_COLORPALETTE && ViewActiveDocType() == 4)
      continue;
    // The commands are toggles, so one is sent only on a mismatch: showing all with the tool
    // palette checked and the ribbon unchecked sends just the ribbon's. The comparison needs show
    // to be exactly TRUE or FALSE, as IsChecked answers.
    if (IsChecked(id) != show)
      SendMessage(AppFrameWindow, WM_COMMAND, id, 0);
  }
}

LRESULT CmdConvertTo(WORD id) {
  // Handled before the view test, so this option can be switched with no view open.
  if (id == CMD_CONVERTNEW) {
    Flip(&UiSettings.convertNew, id);
    return 0;
  }
  if (!ViewActiveWindow())
    return 0;
  // Partial Edit asks here for every image type, whereas ColorTable asks only for indexed ones;
  // anything but yes leaves the image unconverted.
  if (ViewActivePartialEdit() && !MsgAskYes(AppFrameWindow, 557, 0, 0))
    return 0;
  switch (id) {
  case 4897:
    return ConvToBlackWhite();
  case 4898:
    return ConvToGrayscale();
  case 4899:
    return ConvToIndexed16();
  case 4900:
    return ConvToIndexed256();
  case 4902:
    return ConvToRgb();
  case 4903:
    return ConvToCmyk();
  default:
    return 0;
  }
}
