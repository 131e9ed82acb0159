/* BRVLEARN's start and end, its messages (FVERROR), the program path and
 * the tutorial directory from the settings, the report of a program that
 * would not start, the bounded waits for a started program's window, and
 * the display's scale. */
#include "brvint.h"

#include <cstring>

BrvState Brv;

namespace {

const char kCaption[] = "Learning Folvary 5.0";

// FVERROR finds an entry by its kind, not by its place in the table, and hands both texts to the
// format, which may use fewer. The swap serves BRV_UNEXPECTED, whose callers pass the program
// first while its message names the error first.
struct BrvMessage {
  WORD kind;
  UINT flags;
  const char *format;
  BOOL swapTexts; /* text 2 comes first */
};

const BrvMessage kMessages[] = {
    {BRV_NO_MEMORY, MB_OK | MB_ICONEXCLAMATION,
     "Insufficient memory to launch %s.\r\nQuit one or more Windows applications and try the "
     "\"Demonstration\" button again.",
     FALSE},
    {BRV_NO_FILE, MB_OK | MB_ICONEXCLAMATION,
     "Cannot find file %s.\r\nIf this file has been moved return it to the %s directory.\r\nIf this file "
     "has been deleted run Brenvik Setup to reinstall.",
     FALSE},
    {BRV_NO_DIR, MB_OK | MB_ICONEXCLAMATION,
     "Cannot find the directory %s.\r\nIf this directory has been moved return it to %s. If this "
     "directory has been deleted run Brenvik Setup to reinstall.",
     FALSE},
    {BRV_NO_SECTION, MB_OK | MB_ICONEXCLAMATION,
     "Cannot find section %s in file %s. Learning Folvary 5.0 is not installed correctly.\r\nRun Brenvik "
     "Setup to reinstall.",
     FALSE},
    {BRV_UNEXPECTED, MB_OK | MB_ICONEXCLAMATION,
     "Error %s.\r\nAn unexpected error has occurred launching %s.\r\nClose the tutorial and try again. It "
     "may be necessary to reinstall Learning Folvary 5.0 using BrvSetup.",
     TRUE},
    {BRV_ASK_REMOVE, MB_OKCANCEL | MB_ICONEXCLAMATION,
     "This will delete all the Learning Folvary 5.0 files from your hard drive, including this program. "
     "\nThe jumps to this Tutorial in Folvary's Help system will no longer funtion. \nNote: this will not "
     "delete Folvary's Help system.",
     FALSE},
    {BRV_NOT_REMOVED, MB_OK | MB_ICONEXCLAMATION, "Could not find or remove all the Learning Folvary 5.0 files.",
     FALSE},
    {BRV_REMOVED, MB_OK | MB_ICONEXCLAMATION,
     "All files removed from hard drive.\r\nUse Brenvik Setup to reinstall the tutorial.", FALSE},
    {BRV_PRACTICE, MB_OK | MB_ICONINFORMATION,
     "After you are finished Practicing, close the \"Untitled\" template to conserve memory.", FALSE},
    {BRV_ASK_LOAD, MB_YESNO, "Load %s to continue?", FALSE},
    {BRV_NEED_VGA, MB_OK | MB_ICONINFORMATION,
     "The self-running demonstrations require a \nstandard VGA or SuperVGA display driver. \n\nUse the "
     "\"Windows Setup\" application to switch \nto VGA or \"small fonts\" Super VGA before \nrunning another "
     "demonstration. \n\nRefer to the README.WRI file in your \nFolvary directory for instructions on "
     "\nchanging your display driver.",
     FALSE},
    {BRV_NEED_FONTS, MB_OK | MB_ICONINFORMATION,
     "The self-running demonstrations require the \n\"Arial\" and \"Times New Roman\" TrueType fonts. "
     "\n\nRefer to the README.WRI file in your \nFolvary directory for instructions on \nenabling or "
     "reinstalling TrueType fonts with \nthe \"Fonts\" Control Panel.",
     FALSE},
    {BRV_NEED_BORDER, MB_OK | MB_ICONINFORMATION,
     "The self-running demonstrations require that \nthe \"Border Width\" option in the Windows "
     "\n\"Desktop\" Control Panel be set to 3. \n\nPlease make this change and try running the "
     "\ndemonstration again. The Control Panel \napplication is normally located in the \n\"Main\" "
     "Program Manager group.",
     FALSE},
};

/* A text argument cut to what a message can hold. */
void Cut(LPCSTR text, char *out) { lstrcpyn(out, text ? text : "", BRV_PATH_MAX); }

} // namespace

extern "C" {

int PASCAL LibMain(HINSTANCE hInstance, WORD, WORD, LPSTR) {
  Brv.instance = hInstance;
  // Three nulls make Windows drop its cached copy of WIN.INI, so the settings read later come from
  // the file.
  WriteProfileString(nullptr, nullptr, nullptr);
  return 1;
}

// RegisterWindowMessage gives the same number to each program that registers this name. The
// message is sent, not posted, so the player has handled it before this function returns.
int WEP(int) {
  if (HWND player = FindWindow("PKW_Tutor", nullptr))
    SendMessage(player, RegisterWindowMessage("PKW_Command"), 0, (LPARAM)(LPCSTR) "/X");
  return 1;
}

short FVERROR(HWND owner, WORD kind, LPCSTR text1, LPCSTR text2) {
  const BrvMessage *m = nullptr;
  for (const BrvMessage &e : kMessages)
    if (e.kind == kind)
      m = &e;
  // The texts are cut to 255 characters each, so that two of them and the longest format that
  // takes them fit the 1024 bytes. A kind missing from the table leaves the text empty and still
  // shows a box.
  char a[BRV_PATH_MAX], b[BRV_PATH_MAX], text[1024] = "";
  Cut(text1, a);
  Cut(text2, b);
  if (m)
    wsprintf(text, m->format, m->swapTexts ? b : a, m->swapTexts ? a : b);
  UINT flags = m ? m->flags : MB_OK | MB_ICONEXCLAMATION;
  const char *caption = kind == BRV_ASK_REMOVE ? "Remove Learning Folvary 5.0 files" : kCaption;
  int button = MessageBox(owner, text, caption, flags);
  // Only the two questions report the button; for the other kinds the caller gets 0.
  return kind == BRV_ASK_REMOVE || kind == BRV_ASK_LOAD ? (short)button : 0;
}

} // extern "C"

BOOL BrvBuildProgramPath(HWND owner, BOOL report) {
  char dir[BRV_PATH_MAX * 2], lang[BRV_PATH_MAX * 2];
  if (!GetProfileString("Brenvik", "BrenvikDirectory", "", dir, sizeof dir)) {
    if (report)
      FVERROR(owner, BRV_NO_SECTION, "BrenvikDirectory", "WIN.INI");
    return FALSE;
  }
  // A missing FV5LangDir does not stop the build: the path then ends in a backslash. A missing
  // BrenvikDirectory returns above without touching the stored path.
  if (!GetProfileString("Brenvik", "FV5LangDir", "", lang, sizeof lang) && report)
    FVERROR(owner, BRV_NO_SECTION, "FV5LangDir", "WIN.INI");
  // The 1 is the backslash between the parts: 200 and 54 characters make 255 and pass, 200 and 55
  // are refused.
  if (lstrlen(dir) + 1 + lstrlen(lang) >= BRV_PATH_MAX) {
    Brv.programPath[0] = 0;
    if (report)
      FVERROR(owner, BRV_NO_SECTION, "BrenvikDirectory", "WIN.INI");
    return FALSE;
  }
  wsprintf(Brv.programPath, "%s\\%s", dir, lang);
  return TRUE;
}

void BrvIniPath(char *out, int size) {
  if (!Brv.programPath[0])
    BrvBuildProgramPath(0, FALSE);
  out[0] = 0;
  // The file name with its backslash is 12 characters, and the zero makes 13. The path has at most
  // 255, so the 272 bytes that BrvTutorialDir passes are enough.
  if (Brv.programPath[0] && lstrlen(Brv.programPath) + 13 <= size)
    wsprintf(out, "%s\\BRENVIK.INI", Brv.programPath);
}

BOOL BrvTutorialDir(HWND owner, LPCSTR section, LPCSTR key, LPCSTR shownKey, char *out, int size, BOOL report) {
  char ini[BRV_PATH_MAX + 16];
  BrvIniPath(ini, sizeof ini);
  out[0] = 0;
  // An empty value counts as missing, since the call then returns 0.
  if (ini[0] && GetPrivateProfileString(section, key, "", out, size, ini))
    return TRUE;
  if (report)
    FVERROR(owner, BRV_NO_SECTION, shownKey, ini);
  return FALSE;
}

// WinExec returns 0 or 8 for lack of memory, 2 for a missing file and 3 for a missing path; the
// last two share one message here. Other codes are shown as a number.
void BrvExecFailed(HWND owner, UINT code, LPCSTR program, LPCSTR where) {
  if (code == 0 || code == 8) {
    FVERROR(owner, BRV_NO_MEMORY, program, "");
  } else if (code == 2 || code == 3) {
    FVERROR(owner, BRV_NO_FILE, program, where);
  } else {
    wsprintf(Brv.number, "%u", code);
    FVERROR(owner, BRV_UNEXPECTED, program, Brv.number);
  }
}

HWND BrvWaitForWindow(HWND owner, LPCSTR className, LPCSTR title, LPCSTR program) {
  DWORD start = GetTickCount();
  for (;;) {
    if (HWND h = FindWindow(className, title))
      return h;
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is
    // 32 ms.
    if (GetTickCount() - start >= BRV_WAIT_MS) {
      FVERROR(owner, BRV_UNEXPECTED, program, "time-out");
      return 0;
    }
    // Tasks take turns, so the started program can create its window only when this loop gives up
    // its own.
    Yield();
  }
}

// A dialog of 341 by 219 pixels gives scales of about 1.0. Under the limits of BrvScalesSuit,
// widths from 324 to 358 and heights from 209 to 229 pass.
void BrvScalesOf(int width, int height, float *x, float *y) {
  *x = (float)width * 0.0029325513f;
  *y = (float)height * 0.0045662099f;
}

BOOL BrvScalesSuit(float x, float y) { return x >= 0.95f && x <= 1.05f && y >= 0.95f && y <= 1.05f; }

// The longest name added takes 13 characters and the zero, so with 272 bytes in path tutorialDir
// may have at most 258 characters. LastDir is written with a closing backslash, the other two as
// full file paths.
void BrvWritePlayerFiles(const char *tutorialDir) {
  char path[BRV_PATH_MAX + 16];
  wsprintf(path, "%s\\LEARNFV5.PKW", tutorialDir);
  WritePrivateProfileString("ProKey", "ScriptFile", path, "PKWTUTOR.INI");
  wsprintf(path, "%s\\", tutorialDir);
  WritePrivateProfileString("ProKey", "LastDir", path, "PKWTUTOR.INI");
  wsprintf(path, "%s\\LEARNFV5.TRL", tutorialDir);
  WritePrivateProfileString("ProKey", "ResourceLibFile", path, "PKWTUTOR.INI");
}
