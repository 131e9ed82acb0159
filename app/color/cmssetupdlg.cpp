/* The device set-up dialog (838): the monitor, scanner, printer and
 * storage space of the system configuration. OK composes the changed
 * configured transforms from the chosen devices' own transforms, hands
 * them to the kit as configuration 0's and rewrites KVCMGR.CFG. */
#include "cms.h"

#include "appinstance.h"
#include "dlgrun.h"
#include "dlgutil.h"
#include "progress.h"

#include <cstring>

namespace {

// Fills six combo boxes with device records from the session tables, selects the ones
// configuration 0 uses, and on OK turns the choices into configured transforms. Each entry carries
// its record index as item data, with -1 for None, and the helpers pass that index on. A choice
// that differs from the slot's present device goes through CmsComposeSequence, which chains and
// saves the transforms, and then CmsSetConfiguredSlot, which rewrites the slot record and gives
// the result to the kit. The configuration file is written once, after the slots are done, if one
// of them changed.
const int kDialog = 838;
const WORD kHelp = 45075;
const WORD kIdsComposing = 5767;
enum { kMonitor = 10005, kScanner = 10006, kPrinter = 10007, kProof = 10008, kPressIn = 10009, kStorage = 10010 };
const DWORD kNone = 0xFFFFFFFF;
const char kNoneText[] = "None";

/* Index of a class in the session's class lists. */
int ClassIndex(DWORD cls) {
  // The position here is the index into CmsSession.classes, so class 5 gives 2 and class 17 gives
  // 5. A class not listed gives -1, on which Fill adds no records.
  static const DWORD order[CMS_CLASSES] = {1, 2, 5, 3, 6, 17, 18};
  for (int i = 0; i < CMS_CLASSES; i++)
    if (order[i] == cls)
      return i;
  return -1;
}

void AddEntry(HWND combo, LPCSTR text, LPARAM record) {
  // The returned index is used for the item data because a sorted combo may not put the string
  // last.
  LRESULT at = SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)text);
  SendMessage(combo, CB_SETITEMDATA, (WPARAM)at, record);
}

/* Records of the class, on the side wanted (0 any, else not the other). */
void Fill(HWND dialog, int item, DWORD cls, WORD notSide, WORD onlySide, BOOL none) {
  HWND combo = GetDlgItem(dialog, item);
  if (none)
    AddEntry(combo, kNoneText, -1);
  int c = ClassIndex(cls);
  for (WORD i = 0; c >= 0 && i < CmsSession.classes[c].count; i++) {
    WORD r = (WORD)(CmsSession.classes[c].first + i);
    const CmsDeviceRecord FAR &d = CmsSession.devices[r];
    // A zero side switches its test off: the monitor list drops output-side records, the storage
    // list keeps just input-side ones.
    if ((notSide && d.side == notSide) || (onlySide && d.side != onlySide))
      continue;
    char text[300];
    CmsDeviceText(&d, text, sizeof text);
    AddEntry(combo, text, r);
  }
  // Entry 0 stays chosen when Select later gets -1 or finds no match.
  SendMessage(combo, CB_SETCURSEL, 0, 0);
}

/* The record a slot's side found, or -1. */
long SlotRecord(short kind, BOOL input) {
  const CmsSlotRecord FAR *s = CmsSlot(0, kind);
  if (!s->inUse)
    return -1;
  if (input)
    return s->inFound ? (long)s->inRecord : -1;
  return s->outFound ? (long)s->outRecord : -1;
}

void Select(HWND dialog, int item, long record) {
  HWND combo = GetDlgItem(dialog, item);
  LRESULT n = SendMessage(combo, CB_GETCOUNT, 0, 0);
  // Item data is cut to 16 bits and sign-extended, as in Chosen, so None comes back as -1 and
  // record indexes hold up to 32767.
  for (LRESULT i = 0; record >= 0 && i < n; i++)
    if ((long)(short)SendMessage(combo, CB_GETITEMDATA, (WPARAM)i, 0) == record) {
      SendMessage(combo, CB_SETCURSEL, (WPARAM)i, 0);
      return;
    }
}

long Either(long a, long b) { return a >= 0 ? a : b; }

/* Two records of one device: the same brand and model. */
BOOL SameDevice(long a, long b) {
  // A negative index matches nothing, not even another -1, so Compose goes on for a slot that is
  // still empty.
  if (a < 0 || b < 0)
    return FALSE;
  const CmsDeviceRecord FAR &x = CmsSession.devices[a], &y = CmsSession.devices[b];
  return lstrcmp(x.brand, y.brand) == 0 && lstrcmp(x.model, y.model) == 0;
}

void Init(HWND dialog) {
  Fill(dialog, kMonitor, 5, CMS_SIDE_OUTPUT, 0, TRUE);
  Fill(dialog, kScanner, 1, 0, 0, TRUE);
  Fill(dialog, kPrinter, 2, 0, 0, TRUE);
  Fill(dialog, kProof, 6, 0, 0, TRUE);
  Fill(dialog, kPressIn, 17, 0, 0, TRUE);
  Fill(dialog, kStorage, 5, 0, CMS_SIDE_INPUT, FALSE);
  // Select searches the entries, so the lists must be filled before this point.
  Select(dialog, kMonitor, Either(SlotRecord(KCM_KIND_MONITOR_TO_STORAGE, TRUE), SlotRecord(KCM_KIND_STORAGE_TO_MONITOR, FALSE)));
  Select(dialog, kScanner, SlotRecord(KCM_KIND_SCANNER_TO_STORAGE, TRUE));
  Select(dialog, kPrinter, SlotRecord(KCM_KIND_STORAGE_TO_OUTPUT, FALSE));
  Select(dialog, kProof, SlotRecord(KCM_KIND_STORAGE_TO_PROOF, FALSE));
  Select(dialog, kPressIn, Either(SlotRecord(KCM_KIND_OUTPUT_TO_STORAGE, TRUE), SlotRecord(7, FALSE)));
  WndCenterPopup(dialog, POPUP_CENTRE);
}

/* The chosen entry's record, -1 for "None". */
long Chosen(HWND dialog, int item, char *text, int) {
  HWND combo = GetDlgItem(dialog, item);
  LRESULT at = SendMessage(combo, CB_GETCURSEL, 0, 0);
  text[0] = '\0';
  if (at < 0)
    return -1;
  SendMessage(combo, CB_GETLBTEXT, (WPARAM)at, (LPARAM)text);
  return (long)(short)SendMessage(combo, CB_GETITEMDATA, (WPARAM)at, 0);
}

// Clears the slot by configuring a zero transform. TRUE only if it was in use, so a None that was
// already None does not make Apply rewrite the file.
BOOL Unconfigure(short kind) {
  if (!CmsSlot(0, kind)->inUse)
    return FALSE;
  CmsSetConfiguredSlot(kind, 0, 0, 0, 0);
  return TRUE;
}

/* Composes [first, last] into the kind when the slot's device differs. */
BOOL Compose(short kind, DWORD first, DWORD last, long record, BOOL inputSide, short step, BOOL *cancelled) {
  // An id is missing when the device or the storage space has no record for that direction; the
  // slot then keeps what it has.
  if (first == kNone || last == kNone)
    return FALSE;
  if (SameDevice(SlotRecord(kind, inputSide), record))
    return FALSE;
  // Only this exit sets *cancelled; after the other FALSE results Apply goes on to the next slot.
  if (ProgressStep(step)) {
    *cancelled = TRUE;
    return FALSE;
  }
  // The zero ends the list for CmsComposeSequence. The handle it returns passes to
  // CmsSetConfiguredSlot, which frees it.
  DWORD ids[3] = {first, last, 0};
  KCMXFORM x = 0;
  if (!CmsComposeSequence(ids, &x))
    return FALSE;
  CmsSetConfiguredSlot(kind, 0, x, first, last);
  return TRUE;
}

void RecordIds(long record, DWORD *input, DWORD *output) {
  *input = *output = kNone;
  if (record < 0)
    return;
  char text[520];
  // A record has a single side and id; searching by the formatted name also finds the record for
  // the other direction.
  CmsFormatDeviceName(text, &CmsSession.devices[record]);
  CmsFindDeviceIds(text, input, output);
}

short Apply(HWND dialog) {
  ProgressBegin(MAKEINTRESOURCE(kIdsComposing), 100, TRUE);
  char text[300];
  DWORD storeIn, storeOut, in, out;
  long storage = Chosen(dialog, kStorage, text, sizeof text);
  RecordIds(storage, &storeIn, &storeOut);
  // A cancel stops the remaining slots, but those already set stay, and changed still has them
  // written.
  BOOL changed = FALSE, cancelled = FALSE;
  long monitor = Chosen(dialog, kMonitor, text, sizeof text);
  if (monitor < 0) {
    changed |= Unconfigure(KCM_KIND_MONITOR_TO_STORAGE);
    changed |= Unconfigure(KCM_KIND_STORAGE_TO_MONITOR);
  } else {
    RecordIds(monitor, &in, &out);
    // Towards storage the device's input transform comes first and the storage space's output
    // transform last; the other way it is storage input, then device output.
    changed |= Compose(KCM_KIND_MONITOR_TO_STORAGE, in, storeOut, monitor, TRUE, 10, &cancelled);
    if (!cancelled)
      changed |= Compose(KCM_KIND_STORAGE_TO_MONITOR, storeIn, out, monitor, FALSE, 25, &cancelled);
  }
  const struct {
    int item;
    short kind, step;
    BOOL deviceFirst;
  } others[] = {{kScanner, KCM_KIND_SCANNER_TO_STORAGE, 40, TRUE},
                {kPrinter, KCM_KIND_STORAGE_TO_OUTPUT, 55, FALSE},
                {kProof, KCM_KIND_STORAGE_TO_PROOF, 70, FALSE}};
  for (const auto &o : others) {
    if (cancelled)
      break;
    long record = Chosen(dialog, o.item, text, sizeof text);
    if (record < 0) {
      changed |= Unconfigure(o.kind);
      continue;
    }
    DWORD id = CmsSession.devices[record].id;
    changed |= o.deviceFirst ? Compose(o.kind, id, storeOut, record, TRUE, o.step, &cancelled)
                             : Compose(o.kind, storeIn, id, record, FALSE, o.step, &cancelled);
  }
  if (changed) {
    ProgressStep(100);
    CmsConfigWrite();
    CmsSession.changed = TRUE;
  }
  if (!cancelled)
    ProgressEnd(TRUE);
  return cancelled ? 0 : 1;
}

BOOL CALLBACK DLGPROCCMSCONFIG(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
  case WM_INITDIALOG: Init(dialog); return TRUE;
  case WM_COMMAND:
    if (LOWORD(wParam) == IDOK) {
      Apply(dialog);
      EndDialog(dialog, 1);
    } else if (LOWORD(wParam) == IDCANCEL) {
      EndDialog(dialog, 0);
    }
    return TRUE;
  default: return FALSE;
  }
}

}  // namespace

void CmsFindDeviceIds(LPCSTR text, DWORD *input, DWORD *output) {
  *input = *output = kNone;
  // A null header leaves both ids at kNone. The scan does not stop at a match, so the two sides
  // may come in either order, and among duplicates the last record of a side wins.
  for (DWORD i = 0; CmsSession.header && i < CmsSession.header->devices; i++) {
    char name[520];
    CmsFormatDeviceName(name, &CmsSession.devices[i]);
    if (lstrcmp(name, text) != 0)
      continue;
    if (CmsSession.devices[i].side == CMS_SIDE_INPUT)
      *input = CmsSession.devices[i].id;
    else if (CmsSession.devices[i].side == CMS_SIDE_OUTPUT)
      *output = CmsSession.devices[i].id;
  }
}

short CmsComposeSequence(const DWORD *ids, KCMXFORM *xform) {
  KCMXFORM list[8];
  DWORD n = 0;
  // n counts just the transforms found, so the release loop below touches no unset handle. For {a,
  // b, 0} success ends with n = 2 and ids[2] = 0; a failure on b ends with n = 1 and ids[1]
  // nonzero, which makes ok false.
  for (; ids[n] && n < 8; n++) {
    KCMCRITERION byId = {KCM_ATTR_XFORM_ID, KCM_VT_NUMBER, ids[n]};
    DWORD found = 0;
    if (_KCMFINDXFORMS(1, &byId, 1, &list[n], &found) != KCM_SUCCESS || !found)
      break;
  }
  BOOL ok = ids[n] == 0 && n > 0;
  DWORD failed = 0;
  ok = ok && _KCMVALIDATEXFORMSEQUENCE(n, list, &failed) == KCM_SUCCESS;
  for (DWORD i = 0; ok && i < n; i++)
    ok = _KCMACTIVATEXFORM(list[i]) == KCM_SUCCESS;
  *xform = 0;
  ok = ok && _KCMCONNECTXFORMSEQUENCE(n, list, xform, &failed) == KCM_SUCCESS;
  if (ok)
    _KCMSAVEXFORM(*xform);
  // The parts are released on success and failure alike; the connected transform is left to the
  // caller.
  for (DWORD i = 0; i < n; i++) {
    _KCMDEACTIVATEXFORM(list[i]);
    _KCMFREEXFORM(list[i]);
  }
  return ok ? 1 : 0;
}

// Takes over xform: the handle is freed here and must not be used afterwards. Zero empties the
// slot.
void CmsSetConfiguredSlot(short kind, short device, KCMXFORM xform, DWORD input, DWORD output) {
  CmsSlotRecord FAR *s = CmsSlot(device, kind);
  std::memset(s, 0, 22);
  if (xform) {
    s->inUse = s->inFound = s->outFound = 1;
    for (DWORD i = 0; i < CmsSession.header->devices; i++) {
      if (CmsSession.devices[i].id == input && CmsSession.devices[i].side == CMS_SIDE_INPUT)
        s->inRecord = i;
      if (CmsSession.devices[i].id == output && CmsSession.devices[i].side == CMS_SIDE_OUTPUT)
        s->outRecord = i;
    }
    KCMATTRVALUE v{};
    v.valueType = KCM_VT_NUMBER;
    if (_KCMGETATTRIBUTE(xform, KCM_ATTR_XFORM_ID, &v) == KCM_SUCCESS)
      s->id = v.u.number;
  }
  // The former transform has to be fetched and deleted before the new one is set, since afterwards
  // the kit would hand back the new one.
  KCMXFORM old = 0;
  if (_KCMGETCONFIGUREDXFORM((DWORD)kind, (DWORD)device, &old) == KCM_SUCCESS && old) {
    _KCMDELETEXFORM(old);
    _KCMFREEXFORM(old);
  }
  _KCMSETCONFIGUREDXFORM((DWORD)kind, (DWORD)device, xform);
  if (xform)
    _KCMFREEXFORM(xform);
}

LRESULT CmsRunConfigDialog(HWND owner) {
  // HelpContext is global, so the former value is put back once the modal loop ends.
  WORD saved = HelpContext;
  HelpContext = kHelp;
  int r = DlgRunModal(AppInstance, kDialog, owner, (DLGPROC)DLGPROCCMSCONFIG);
  HelpContext = saved;
  return r;
}
