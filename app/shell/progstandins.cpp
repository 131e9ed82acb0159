/* Least stand-ins; see progstandins.h. */
#include "progstandins.h"

#include "appinstance.h"
#include "appstate.h"
#include "frame.h"
#include "inihelpers.h"
#include "inipaths.h"
#include "docstandins.h"
#include "select.h"

#include <shellapi.h>

#include "undo.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace {

/* The names called so far and how often. */
struct CallCount {
  LPCSTR name;
  int count;
};
CallCount gCalls[256];
int gCallCount;

} // namespace


void StandinNote(LPCSTR name) {
  for (int i = 0; i < gCallCount; i++)
    if (std::strcmp(gCalls[i].name, name) == 0) {
      gCalls[i].count++;
      return;
    }
  if (gCallCount < (int)(sizeof gCalls / sizeof gCalls[0]))
    gCalls[gCallCount++] = CallCount{name, 1};
}

int StandinCalls(LPCSTR name) {
  for (int i = 0; i < gCallCount; i++)
    if (std::strcmp(gCalls[i].name, name) == 0)
      return gCalls[i].count;
  return 0;
}


/* opening, saving, plug-in host, new images, clipboard, OLE, scanning, companion and partner programs (files) */

short IacDispatchCommand(HWND frame, WORD id, LPARAM lParam, LRESULT *result) {
  StandinNote("IacDispatchCommand");
  if (IacServeRows(frame, id, lParam, result))
    return 1;
  LONG answer = 0;
  short r = IacServeOpenFile(frame, id, lParam, &answer);
  *result = answer;
  return r;
}

void IacOnImportResult(HGLOBAL, BOOL) {
  StandinNote("IacOnImportResult");
}

BOOL CompanionFromOwnTask(HWND) {
  StandinNote("CompanionFromOwnTask");
  return FALSE;
}

short IacProgramExists(LPCSTR name) {
  StandinNote("IacProgramExists");
  char path[INI_PATH_MAX];
  if (lstrlen(IniPaths.programDir) + 1 + lstrlen(name) >= INI_PATH_MAX)
    return 0;
  wsprintf(path, "%s\\%s", (LPSTR)IniPaths.programDir, (LPSTR)name);
  OFSTRUCT of;
  return OpenFile(path, &of, OF_EXIST) != HFILE_ERROR;
}

void IacChangeDirectory(void) {
  StandinNote("IacChangeDirectory");
}

LRESULT ScanAcquireCommand(HWND) {
  StandinNote("ScanAcquireCommand");
  return 0;
}

LRESULT ScanSelectScannerCommand(HWND) {
  StandinNote("ScanSelectScannerCommand");
  return 0;
}

LRESULT ScanPostProcessAcquired(HWND, LPARAM) {
  StandinNote("ScanPostProcessAcquired");
  return 0;
}

void ScanLoadSettings(void) {
  StandinNote("ScanLoadSettings");
}

void ScanInitTwainIdentity(void) {
  StandinNote("ScanInitTwainIdentity");
}

BOOL ScanTwainFilterMessage(HWND, MSG *) {
  StandinNote("ScanTwainFilterMessage");
  return FALSE;
}

void ScanCloseHelperWindow(void) {
  StandinNote("ScanCloseHelperWindow");
}

void ScanTwainCloseSession(void) {
  StandinNote("ScanTwainCloseSession");
}

/* painting tools */


BOOL StrokeHoldsBuffers(void) {
  StandinNote("StrokeHoldsBuffers");
  return FALSE;
}

/* colour models, choosers and colour management */

void CmsRestart(void) {
  StandinNote("CmsRestart");
}

void CmsComputeGammaRatio(float a, float b, float *out) {
  StandinNote("CmsComputeGammaRatio");
  *out = (float)(std::log10(std::pow(0.5, 1.0 / a)) / std::log10(std::pow(0.5, 1.0 / b)));
}

LRESULT CmsRunMonitorGammaDialog(HWND) {
  StandinNote("CmsRunMonitorGammaDialog");
  return 0;
}

LRESULT CmsSoftProof(HWND) {
  StandinNote("CmsSoftProof");
  return 0;
}

short ColorCreateSwatchWindow(HWND) {
  StandinNote("ColorCreateSwatchWindow");
  return 1;
}

void ColorSwatchPaletteMessage(UINT, WPARAM, LPARAM) {
  StandinNote("ColorSwatchPaletteMessage");
}

/* printing */

void PrintDetectPrinter(void) {
  StandinNote("PrintDetectPrinter");
}

short PrintInit(void) {
  StandinNote("PrintInit");
  return 1;
}

void PrintShutdown(void) {
  StandinNote("PrintShutdown");
}

void PrintNoteTitle(void) {
  StandinNote("PrintNoteTitle");
}

LRESULT PrintCommand(HWND) {
  StandinNote("PrintCommand");
  return 0;
}

LRESULT PrintSetupCommand(HWND) {
  StandinNote("PrintSetupCommand");
  return 0;
}

LRESULT PrintOptionsCommand(HWND) {
  StandinNote("PrintOptionsCommand");
  return 0;
}
