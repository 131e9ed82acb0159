/* The triplets a source answers: a table by data group, data argument
 * type and message, each row with the states it is allowed in. Opening
 * and closing, enabling and disabling, and the events a source hands the
 * application through MSG_PROCESSEVENT live here. */
#include "source.h"
#include "tablesrc.h"
#include "sanescan.h"

namespace tw {
namespace {

// Takes each triplet sent to an open source, checks it against the source's state and hands it to
// the function that answers it. Events take another path: they are posted to a hidden window,
// src->events, and OwnEvent turns them into TWAIN messages, whether they arrive through
// ProcessEvent or are dispatched to EventProc. Both paths share src->state, which decides what a
// triplet or an event may do. SetInstance has to run before SourceOpen, because the window's class
// is registered under gInstance.
HINSTANCE gInstance;
constexpr char kEventClass[] = "LvTwainEvents";

// Reading the status clears it, so a second query reports TWCC_SUCCESS.
TW_UINT16 Status(OpenSource *src, TW_MEMREF data) {
  if (data) {
    static_cast<pTW_STATUS>(data)->ConditionCode = src->condition;
    static_cast<pTW_STATUS>(data)->Reserved = 0;
  }
  src->condition = TWCC_SUCCESS;
  return TWRC_SUCCESS;
}

/* The scan worker has ended: its image waits for transfer. */
bool ScanEnded(OpenSource *src) {
  // The finished scan is collected whatever the state, but its image is announced only if the
  // source is still enabled. The window is synchronised last because it shows the state and the
  // worker as they are by then.
  bool image = SaneFinishScan(src);
  if (image && src->state == kStateEnabled)
    SourceImageReady(src, 1);
  SourceWindowSync(src);
  return image && src->state == kStateReady;
}

/* The event a message of the source's own gives the application. */
TW_UINT16 OwnEvent(OpenSource *src, const MSG *m) {
  if (m->message == kMsgScanDone)
    return ScanEnded(src) ? (TW_UINT16)MSG_XFERREADY : (TW_UINT16)MSG_NULL;
  if (m->message != kMsgEvent)
    return MSG_NULL;
  // Enable posted this message for a table. The state is tested again on arrival, since the
  // application may have disabled the source in between; the event then comes to nothing.
  if (m->wParam == MSG_XFERREADY && src->table && src->state == kStateEnabled)
    SourceImageReady(src, TableImages(src));
  // A request to close passes in any state, a ready transfer only once the source is in the ready
  // state.
  if (m->wParam == MSG_CLOSEDSREQ || (m->wParam == MSG_XFERREADY && src->state == kStateReady))
    return (TW_UINT16)m->wParam;
  return MSG_NULL;
}

/* A message of the source dispatched past MSG_PROCESSEVENT (by a modal
 * loop, say) keeps its event for the next message the filter sees. */
LRESULT CALLBACK EventProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (OpenSource *src = FindOpenByWindow(hwnd); src && (msg == kMsgEvent || msg == kMsgScanDone)) {
    MSG m{hwnd, msg, wp, lp, 0, {0, 0}};
    // There is room for one event: a later one replaces it, while MSG_NULL leaves it alone.
    if (TW_UINT16 ev = OwnEvent(src, &m))
      src->missed = ev;
    return 0;
  }
  return DefWindowProc(hwnd, msg, wp, lp);
}

HWND MakeEventWindow() {
  WNDCLASS wc{};
  // The class is shared by the event windows of all open sources, so it is registered only when
  // the lookup fails.
  if (!GetClassInfo(gInstance, kEventClass, &wc)) {
    wc.lpfnWndProc = EventProc;
    wc.hInstance = gInstance;
    wc.lpszClassName = kEventClass;
    RegisterClass(&wc);
  }
  // The window has no size and is not shown; it exists to receive posted messages.
  return CreateWindow(kEventClass, "", WS_POPUP, 0, 0, 0, 0, 0, 0, gInstance, nullptr);
}

TW_UINT16 Enable(OpenSource *src, pTW_USERINTERFACE ui) {
  if (!ui)
    return SourceFail(src, TWCC_BADVALUE);
  if (src->state != kStateOpen)
    return SourceFail(src, TWCC_SEQERROR);
  // The state changes first because the source window's Scan and SourceWindowSync go by it. If
  // opening the window or starting the scan fails, it is set back to open.
  src->state = kStateEnabled;
  if (src->table) {
    // Posted, so that MSG_ENABLEDS returns to the application before the transfer is announced.
    PostMessage(src->events, kMsgEvent, MSG_XFERREADY, 0);
    return TWRC_SUCCESS;
  }
  // The settings of TWAIN.INI go to the device before the window opens, since the window fills its
  // fields from the device.
  SaneApplyIni(src);
  // With a window the scan waits for the user; without one it starts at once.
  bool ok = ui->ShowUI ? SourceWindowOpen(src) : SaneStartScan(src);
  if (!ok) {
    src->state = kStateOpen;
    return SourceFail(src, TWCC_OPERATIONERROR);
  }
  return TWRC_SUCCESS;
}

/* Also from state 6: an application that closes with an image pending
 * drops it rather than leaving the source enabled. */
TW_UINT16 Disable(OpenSource *src) {
  src->pending = 0;
  // The worker is stopped while the source still counts as enabled and its window still exists;
  // both go afterwards.
  if (src->work)
    SaneStopScan(src);
  SourceWindowClose(src);
  src->state = kStateOpen;
  return TWRC_SUCCESS;
}

/* The application's message: the source's own events, and the input of
 * its window. */
TW_UINT16 ProcessEvent(OpenSource *src, pTW_EVENT ev) {
  if (!ev || !ev->pEvent)
    return SourceFail(src, TWCC_BADVALUE);
  ev->TWMessage = MSG_NULL;
  if (src->state < kStateEnabled)
    return TWRC_NOTDSEVENT;
  MSG *m = static_cast<MSG *>(ev->pEvent);
  bool own = m->hwnd && m->hwnd == src->events;
  // A kept event rides on whatever message comes next. TWRC_DSEVENT tells the application to leave
  // that message alone, so one that belongs to neither the event window nor the source's dialog is
  // translated and dispatched here, or it would be lost.
  if (src->missed) {
    ev->TWMessage = src->missed;
    src->missed = MSG_NULL;
    if (!own && !(src->window && IsDialogMessage(src->window, m))) {
      TranslateMessage(m);
      DispatchMessage(m);
    }
    return TWRC_DSEVENT;
  }
  if (own) {
    ev->TWMessage = OwnEvent(src, m);
    return TWRC_DSEVENT;
  }
  // IsDialogMessage has already processed the message when it returns true, so the application
  // must not dispatch it again.
  if (src->window && IsDialogMessage(src->window, m))
    return TWRC_DSEVENT;
  return TWRC_NOTDSEVENT;
}

/* The states a triplet is allowed in, from lowest to highest. */
struct Row {
  TW_UINT32 dg;
  TW_UINT16 dat, msg;
  // Both ends are included: 5 and 6 allow the enabled and the ready state.
  int low, high;
};

// The last two numbers are the protocol's states: 4 open, 5 enabled, 6 transfer ready, 7
// transferring. Capabilities can thus be read in all four but set or reset only before enabling. A
// new triplet needs a row here as well as a case in SourceTriplet.
const Row kRows[] = {
    {DG_CONTROL, DAT_CAPABILITY, MSG_GET, 4, 7},
    {DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, 4, 7},
    {DG_CONTROL, DAT_CAPABILITY, MSG_GETDEFAULT, 4, 7},
    {DG_CONTROL, DAT_CAPABILITY, MSG_SET, 4, 4},
    {DG_CONTROL, DAT_CAPABILITY, MSG_RESET, 4, 4},
    {DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, 4, 7},
    {DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, 4, 4},
    {DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, 5, 6},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, 4, 7},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, 6, 7},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, 6, 6},
    {DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, 4, 6},
    {DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, 4, 6},
    {DG_CONTROL, DAT_SETUPFILEXFER, MSG_GETDEFAULT, 4, 6},
    {DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, 4, 6},
    {DG_IMAGE, DAT_IMAGEINFO, MSG_GET, 6, 7},
    {DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, 6, 7},
    {DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, 6, 6},
    {DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, 6, 6},
    {DG_IMAGE, DAT_PALETTE8, MSG_GET, 4, 7},
};

} // namespace

OpenSource::OpenSource() = default;
OpenSource::~OpenSource() = default;

void SetInstance(HINSTANCE instance) { gInstance = instance; }

// Windows refuses to unregister a class that still has windows, so the sources must be closed
// before this.
void UnregisterWindowClasses() {
  UnregisterClass(kEventClass, gInstance);
  UnregisterProgressClass();
}
HINSTANCE Instance() { return gInstance; }

// Returns TWRC_FAILURE so that a caller can record the reason and leave in one statement. The
// condition stays until it is read through DAT_STATUS or another triplet gets past the checks in
// SourceTriplet.
TW_UINT16 SourceFail(OpenSource *src, TW_UINT16 condition) {
  src->condition = condition;
  return TWRC_FAILURE;
}

// Returns a condition code, not a return code, and does not store it in src. After a failure at
// any step SourceClose releases what had been opened, so the caller has nothing to undo.
TW_UINT16 SourceOpen(OpenSource *src) {
  TW_UINT16 cc = TWCC_SUCCESS;
  if (src->entry.kind == SourceKind::Table) {
    cc = TableOpen(src);
  } else if (!SaneReady()) {
    cc = TWCC_NODS;
  } else if (sane_open(src->entry.name.c_str(), &src->device) != SANE_STATUS_GOOD) {
    // Cleared so that SourceClose does not close a device that never opened.
    src->device = nullptr;
    cc = TWCC_OPERATIONERROR;
  }
  if (cc == TWCC_SUCCESS && !(src->events = MakeEventWindow()))
    cc = TWCC_LOWMEMORY;
  if (cc != TWCC_SUCCESS)
    SourceClose(src);
  return cc;
}

void SourceClose(OpenSource *src) {
  // The worker is stopped before its device is closed. Each handle is cleared once released, so
  // SourceClose also copes with a half-opened source and with a second call.
  if (src->work)
    SaneStopScan(src);
  SourceWindowClose(src);
  if (src->events)
    DestroyWindow(src->events);
  src->events = 0;
  if (src->device)
    sane_close(src->device);
  src->device = nullptr;
}

TW_UINT16 SourceTriplet(OpenSource *src, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  // Answered ahead of all checks: the status can be read in any state, and the condition must not
  // be overwritten before it is reported.
  if (dg == DG_CONTROL && dat == DAT_STATUS && msg == MSG_GET)
    return Status(src, data);
  const Row *row = nullptr;
  for (const Row &r : kRows)
    if (r.dg == dg && r.dat == dat && r.msg == msg)
      row = &r;
  if (!row)
    return SourceFail(src, TWCC_BADPROTOCOL);
  // A triplet without a row is a protocol error; one that is known but comes in the wrong state is
  // a sequence error.
  if (src->state < row->low || src->state > row->high)
    return SourceFail(src, TWCC_SEQERROR);
  TW_UINT16 rc;
  // A table can answer in place of the handler, but only for a triplet that is valid in this
  // state. It does so before data is checked for null.
  if (src->table && TableFails(src, dg, dat, msg, data, &rc))
    return rc;
  if (!data && dat != DAT_IMAGEFILEXFER)
    return SourceFail(src, TWCC_BADVALUE);
  // Cleared only after the checks, so that a handler which succeeds leaves TWCC_SUCCESS and one
  // which fails sets its own.
  src->condition = TWCC_SUCCESS;
  switch (dat) {
  case DAT_CAPABILITY:
    return SourceCapability(src, msg, static_cast<pTW_CAPABILITY>(data));
  case DAT_EVENT:
    return ProcessEvent(src, static_cast<pTW_EVENT>(data));
  case DAT_USERINTERFACE:
    return msg == MSG_ENABLEDS ? Enable(src, static_cast<pTW_USERINTERFACE>(data)) : Disable(src);
  case DAT_PENDINGXFERS:
    return SourcePending(src, msg, static_cast<pTW_PENDINGXFERS>(data));
  case DAT_SETUPMEMXFER:
    return SourceSetupMemory(src, static_cast<pTW_SETUPMEMXFER>(data));
  case DAT_SETUPFILEXFER:
    return SourceSetupFile(src, msg, static_cast<pTW_SETUPFILEXFER>(data));
  case DAT_IMAGEINFO:
    return SourceImageInfo(src, static_cast<pTW_IMAGEINFO>(data));
  case DAT_IMAGEMEMXFER:
    return SourceMemoryBlock(src, static_cast<pTW_IMAGEMEMXFER>(data));
  case DAT_IMAGENATIVEXFER:
    return SourceNative(src, static_cast<TW_UINT32 *>(data));
  case DAT_IMAGEFILEXFER:
    return SourceFile(src);
  case DAT_PALETTE8:
    return SourcePalette(src, static_cast<pTW_PALETTE8>(data));
  default:
    return SourceFail(src, TWCC_BADPROTOCOL);
  }
}

} // namespace tw
