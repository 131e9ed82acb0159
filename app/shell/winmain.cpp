/* The program's entry. A second instance hands its command line to the
 * running one and ends. The first refuses to run in unsuitable
 * conditions, initialises every area in a fixed order (each step relies on
 * the ones before it), posts itself the deferred start-up command and runs
 * the main loop; when the loop ends it releases everything once. */
#include "appinit.h"
#include "appinstance.h"
#include "appstate.h"
#include "mainloop.h"
#include "msgbox.h"
#include "progstandins.h"
#include "iac.h"
#include "stroke.h"

int PASCAL WinMain(HINSTANCE instance, HINSTANCE prevInstance, LPSTR cmdLine, int show) {
  AppInstance = instance;
  AppRegisterIacMessage();
  if (prevInstance)
    return AppRunSecondInstance(prevInstance, cmdLine);
  if (!AppCheckStartConditions(GetWinFlags(), SetMessageQueue))
    return 0;
  AppTakeStockObjects();
  if (!AppInitBasics(instance, cmdLine)) {
    MsgFatalStartup(403);
    AppReleaseAll();
    return 0;
  }
  int result = 0;
  if (AppInitMain(instance, prevInstance, cmdLine, show) && BrushEngineInit() >= 0 &&
      AppStartFrame(instance, cmdLine)) {
    result = AppRunMainLoop();
    IacRestoreDirectory();
  } else if (IsWindow(AppFrameWindow)) {
    DestroyWindow(AppFrameWindow);
  }
  AppReleaseAll();
  return result;
}
