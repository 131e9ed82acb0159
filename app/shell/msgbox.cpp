/* MsgBoxById and the boxes it puts up: the text by id, formatted with its
 * declared arguments, file names shortened, the buttons and icon by id,
 * then one box at a time through MsgBoxShow. */
#include "msgbox.h"
#include "msgboxint.h"

#include "appinstance.h"
#include "bufstore.h"
#include "dlgutil.h"
#include "doc.h"
#include "kvui.h"
#include "../res/resource.h"
#include "smallheap.h"
#include "standins.h"
#include "view.h"
#include "viewwnd.h"
#include "select.h"

#include <algorithm>
#include <cstring>

MsgShowProc MsgShowOverride;

namespace {

const int kMessageChars = 385; /* the finished text, with its zero */
const int kFormatBytes = 372;  /* a loaded format */
const int kFormatChars = 360;  /* at most this much of it */
const int kPathChars = 45;     /* file names in messages */
const int kFatalChars = 119;

char gTitle[32];        /* the program's name, the caption of every box */
char gNoMemory[64];     /* the out-of-memory text, loaded before it is needed */
LPSTR gMessage;         /* kMessageChars from the small-block heap */
LPSTR gFormat;          /* kFormatBytes from the small-block heap, on first use */
BOOL gFileContext;
char gFileName[260];

void LoadTitle() {
  if (!gTitle[0])
    LoadString(AppInstance, IDS_APPTITLE, gTitle, sizeof gTitle);
}

void LoadNoMemory() {
  if (!gNoMemory[0])
    LoadString(AppInstance, IDS_NOMEMORY, gNoMemory, sizeof gNoMemory);
}

bool TakeBuffers() {
  if (!gMessage)
    gMessage = (LPSTR)AppHeapAlloc(kMessageChars);
  if (!gFormat)
    gFormat = (LPSTR)AppHeapAlloc(kFormatBytes);
  return gMessage && gFormat;
}

/* The frame owns the boxes, unless a dialog or a companion program has
 * the user's attention or there is no frame. */
HWND ChooseOwner(HWND) {
  if (ModalDepth > 0 || CompanionBusy || !IsWindow(AppFrameWindow))
    return GetActiveWindow();
  return AppFrameWindow;
}

bool AnywhereModal() { return InSendMessage() || !IsWindow(AppFrameWindow); }

/* While a box is up the active view's marquee stops: its document's
 * marquee-shown mark is cleared for the box's time. */
struct MarqueeHeld {
  HWND paint = 0;
  MarqueeHeld() {
    HWND v = ViewActivePaintWindow();
    if (IsWindow(v) && ViewGetInfo(GetParent(v), 10) > 0) {
      paint = v;
      MarqueeMarkHidden(v, 0);
    }
  }
  ~MarqueeHeld() {
    if (paint && IsWindow(paint))
      MarqueeMarkShown(paint);
  }
};

/* The one box that needs no memory: the text loaded at start-up. */
short OutOfMemoryBox(HWND owner) {
  MsgResourceFlag = MsgOutOfMemoryFlag = TRUE;
  LoadNoMemory();
  UINT style = MB_OK | MB_ICONEXCLAMATION | (AnywhereModal() ? MB_SYSTEMMODAL : 0);
  MarqueeHeld held;
  MsgBusyBegin();
  MsgBoxShow(owner, gNoMemory, gTitle, style);
  MsgBusyEnd();
  return IDOK;
}

/* A text argument that is a full path is shown shortened. */
LPARAM ShortenIfPath(LPARAM arg, char *buf) {
  if (!arg || !MsgLooksLikePath((LPCSTR)arg))
    return arg;
  AppShortenPath(buf, (LPCSTR)arg, kPathChars + 1);
  return (LPARAM)buf;
}

/* The finished text of id in gMessage; its length, 0 when the id has no
 * text. */
int BuildText(UINT id, LPARAM arg1, LPARAM arg2) {
  gMessage[0] = 0;
  if (id == 0) {
    lstrcpyn(gMessage, arg1 ? (LPCSTR)arg1 : "", kMessageChars);
    return lstrlen(gMessage);
  }
  MsgArgKinds kinds = MsgArgKindsOf(id);
  if (id == 3922) {
    BOOL enable = FALSE, limit = FALSE;
    DWORD maxK = 0;
    VmGetSettings(&enable, &limit, &maxK);
    arg1 = (LPARAM)(maxK / 1024);
    MsgResourceFlag = TRUE;
  }
  bool numbers = kinds.first != MA_NONE && kinds.first != MA_TEXT;
  bool texts = kinds.first == MA_TEXT && arg1;
  if (numbers || texts) {
    if (!LoadString(AppInstance, id, gFormat, kFormatChars + 1))
      return 0;
    char short1[kPathChars + 1], short2[kPathChars + 1];
    if (texts && id != 730) {
      short which = MsgFindStringArg(gFormat);
      if (which == 1)
        arg1 = ShortenIfPath(arg1, short1);
      else if (which == 2 && kinds.second == MA_TEXT)
        arg2 = ShortenIfPath(arg2, short2);
    }
    return MsgFormat(gMessage, kMessageChars, gFormat, kinds, arg1, arg2);
  }
  if (gFileContext && gFileName[0]) {
    if (!LoadString(AppInstance, id, gFormat, kFormatChars + 1))
      return 0;
    char name[kPathChars + 1];
    AppShortenPath(name, gFileName, sizeof name);
    /* The name goes in as text, never as a format. */
    return MsgFormat(gMessage, kMessageChars, "%s [%s]", MsgArgKinds{MA_TEXT, MA_TEXT},
                     (LPARAM)gFormat, (LPARAM)name);
  }
  return LoadString(AppInstance, id, gMessage, kMessageChars);
}

} // namespace

/* The library's box holds 255 characters of message and as many of
 * detail: a longer text goes on in the detail from a blank, so that its
 * end, with the bracketed code, is still shown. */
void MsgSplitForBox(LPCSTR text, KVMSGBLOCK *block) {
  const int room = (int)sizeof block->Text - 1;
  int len = lstrlen(text);
  block->DetailInstance = AppInstance;
  if (len <= room) {
    lstrcpyn(block->Text, text, sizeof block->Text);
    block->DetailId = KV_NODETAIL;
    return;
  }
  int cut = room;
  while (cut > room / 2 && text[cut] != ' ')
    --cut;
  if (text[cut] != ' ')
    cut = room;
  memcpy(block->Text, text, (size_t)cut);
  block->Text[cut] = 0;
  const char *rest = text + cut;
  while (*rest == ' ')
    ++rest;
  lstrcpyn(block->Detail, rest, sizeof block->Detail);
  block->DetailId = 0;
}

short MsgInit(void) {
  LoadTitle();
  LoadNoMemory();
  if (!gMessage)
    gMessage = (LPSTR)AppHeapAlloc(kMessageChars);
  return gMessage ? 1 : 0;
}

void MsgRelease(void) {
  AppHeapFree(gFormat);
  AppHeapFree(gMessage);
  gFormat = gMessage = nullptr;
}

short MsgBoxById(HWND hwnd, UINT id, LPARAM arg1, LPARAM arg2) {
  LoadTitle();
  MsgResourceFlag = MsgOutOfMemoryFlag = FALSE;
  if (MsgBoxDepth > 0)
    return IDCANCEL;
  HWND owner = ChooseOwner(hwnd);
  if (id == IDS_NOMEMORY)
    return OutOfMemoryBox(owner);
  if (!TakeBuffers())
    return IDCANCEL;
  int len = BuildText(id, arg1, arg2);
  UINT style = MsgStyleOf(id);
  if (MsgIsResourceMessage(id))
    MsgResourceFlag = TRUE;
  if (len == 0) {
    DbgTrace(9300);
    DbgTrace((short)id);
    return IDCANCEL;
  }
  MarqueeHeld held;
  MsgBusyBegin();
  short pressed = MsgBoxShow(owner, gMessage, gTitle, style);
  MsgBusyEnd();
  return pressed;
}

short MsgToolNotForType(short doc) {
  return MsgBoxById(0, DocGetAttr(doc, 35) == DOC_BW ? IDS_TOOLNOTFORBW : IDS_TOOLNOTFORINDEXED, 0, 0);
}

BOOL MsgAskYes(HWND hwnd, UINT id, LPARAM arg1, LPARAM arg2) {
  return MsgBoxById(hwnd, id, arg1, arg2) == IDYES;
}

short MsgBoxShow(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
  if (MsgStartupMode) {
    style |= MB_SYSTEMMODAL;
    owner = GetActiveWindow();
  } else if (MsgEndSession || AnywhereModal()) {
    style |= MB_SYSTEMMODAL;
  }
  if (MsgShowOverride)
    return MsgShowOverride(owner, text, caption, style);
  /* The box shows its own copy: the text may live in the small-block heap,
   * which an ending session releases while the box is still up. */
  char shown[kMessageChars];
  lstrcpyn(shown, text ? text : "", sizeof shown);
  text = shown;
  if (MsgStartupMode)
    return (short)MessageBox(owner, text, caption, style);
  KVMSGBLOCK block;
  memset(&block, 0, sizeof block);
  block.SystemModal = (style & MB_SYSTEMMODAL) ? 1 : 0;
  block.Icon = (WORD)(style & 0xF0);
  block.Buttons = (WORD)(style & 0x0F);
  lstrcpyn(block.Title, caption ? caption : "", sizeof block.Title);
  block.TextInstance = AppInstance;
  MsgSplitForBox(text ? text : "", &block);
  short pressed = KV_SHOWMESSAGE(AppInstance, owner, &block);
  /* When the library cannot make its box the message is still shown. */
  if (pressed == 0)
    pressed = (short)MessageBox(owner, text, caption, style);
  return pressed;
}

/* The start-up and closing refusals: a plain system-modal box that needs
 * neither the custom controls nor the small-block heap. */
static void ShowPlain(HWND owner, UINT id, int chars) {
  LoadTitle();
  char text[128];
  if (!LoadString(AppInstance, id, text, std::min(chars + 1, (int)sizeof text)))
    text[0] = 0;
  const UINT style = MB_SYSTEMMODAL | MB_ICONEXCLAMATION;
  if (MsgShowOverride)
    MsgShowOverride(owner, text, gTitle, style);
  else
    MessageBox(owner, text, gTitle, style);
}

short MsgFatalStartup(UINT id) {
  ShowPlain(GetActiveWindow(), id, kFatalChars);
  MsgResourceFlag = TRUE;
  return 0;
}

void MsgFinishOperationFirst(void) { ShowPlain(WndActivateTopModal(), IDS_FINISHFIRST, kFatalChars); }

short ErrShowFileCode(HWND hwnd, short code, LPCSTR fileName) {
  MsgSetFileContext(fileName);
  short r = ErrShowCode(hwnd, code, 0, 0);
  MsgClearFileContext();
  return r;
}

void MsgSetFileContext(LPCSTR fileName) {
  gFileContext = TRUE;
  lstrcpyn(gFileName, fileName ? fileName : "", sizeof gFileName);
}

void MsgClearFileContext(void) {
  gFileContext = FALSE;
  gFileName[0] = 0;
}
