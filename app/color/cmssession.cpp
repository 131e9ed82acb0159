/* The colour-management session: opening the kit, learning its devices
 * and configured transforms (from KVCMGR.CFG when that is current), the
 * names of the configurations, the choice of the CMYK device and the
 * default devices, and the CMYK table's start. */
#include "cms.h"

#include "appinstance.h"
#include "cmstable.h"
#include "msgbox.h"
#include "progress.h"
#include "inihelpers.h"

#include <cstring>

// CmsStartup sets a slot only when it finds a device for it. Users compare the slot with
// CMS_DEVICES before they index with it, as XformFor and DeviceRgbXform do.
CmsDeviceSlotsRec CmsDeviceSlots = {CMS_NO_DEVICE, CMS_NO_DEVICE, CMS_NO_DEVICE,
                                    CMS_NO_DEVICE, CMS_NO_DEVICE, CMS_NO_DEVICE};
CmsSessionRec CmsSession;

namespace {

const WORD kIdsStartup = 5766;
enum { kMsgKitText = 730, kMsgNoCmyk = 5769, kMsgKitFailed = 5768 };
const DWORD kHeaderBuffer = 39;

void ShowKitText(KCMSTATUS code) {
  char text[KCM_TEXT_BYTES] = "";
  _KCMGETERRORTEXT(code, text);
  MsgBoxById(0, kMsgKitText, (LPARAM)text, 0);
}

/* The configured transform's name: 15 characters at most, terminated. */
void ReadName(short device) {
  KCMXFORM x = 0;
  // Emptied first, so a device whose transform or name cannot be fetched ends with an empty name,
  // which the "~" search in ChooseCmykDevice passes over.
  CmsSession.names[device][0] = '\0';
  if (_KCMGETCONFIGUREDXFORM(4, (DWORD)device, &x) != KCM_SUCCESS)
    return;
  KCMATTRVALUE v{};
  v.valueType = KCM_VT_TEXT;
  if (_KCMGETATTRIBUTE(x, KCM_ATTR_NAME, &v) == KCM_SUCCESS)
    lstrcpyn(CmsSession.names[device], v.u.text, CMS_NAME_BYTES);
  _KCMFREEXFORM(x);
}

void DropTilde(short device) {
  char *n = CmsSession.names[device];
  // Moving strlen(n) bytes from n + 1 takes the terminator along: for "~Ab" three bytes move, 'A',
  // 'b' and the zero.
  if (n[0] == '~')
    std::memmove(n, n + 1, std::strlen(n));
}

BOOL HasId(short device, short kind) { return CmsSlot(device, kind)->inUse && CmsSlot(device, kind)->id; }

/* Device 0 when it is a CMYK device, else the first "~" device that is;
 * -1 for none. */
short ChooseCmykDevice(void) {
  // When device 0 is chosen, the names of all the others lose their "~". Otherwise only the chosen
  // device's name does, and later "~" devices keep theirs. The names must have been read before.
  if (HasId(0, KCM_KIND_OUTPUT_TO_STORAGE) && CmsIsCmykDevice(0)) {
    for (short d = 1; d < CMS_DEVICES; d++)
      DropTilde(d);
    return 0;
  }
  for (short d = 1; d < CMS_DEVICES; d++)
    if (CmsSession.names[d][0] == '~' && CmsIsCmykDevice(d)) {
      DropTilde(d);
      return d;
    }
  return -1;
}

// A default whose transform is missing keeps its earlier value. The source is stored as
// CMS_DEVICES + cmyk, above the range of plain device numbers, so it cannot index a device
// directly.
void ChooseDefaults(short cmyk) {
  CmsSlotRecord FAR *scan = CmsSlot(cmyk, KCM_KIND_SCANNER_TO_STORAGE);
  if (HasId(cmyk, KCM_KIND_SCANNER_TO_STORAGE) && scan->inFound &&
      CmsSession.devices[scan->inRecord].space == KCM_SPACE_RGB)
    CmsDeviceSlots.scanner = (BYTE)cmyk;
  if (HasId(cmyk, KCM_KIND_STORAGE_TO_MONITOR))
    CmsDeviceSlots.source = (BYTE)(CMS_DEVICES + cmyk);
  if (HasId(cmyk, KCM_KIND_STORAGE_TO_PROOF))
    CmsDeviceSlots.monitor = (BYTE)cmyk;
}

/* The table is current when it was built for this device. */
BOOL TableIsForDevice(short cmyk) {
  char key[16], mfg[256] = "", mdl[256] = "";
  LoadString(AppInstance, CMS_IDS_KEY_MFG, key, sizeof key);
  IniReadUiString(key, mfg, sizeof mfg);
  LoadString(AppInstance, CMS_IDS_KEY_MDL, key, sizeof key);
  IniReadUiString(key, mdl, sizeof mdl);
  const CmsDeviceRecord FAR *r = CmsCmykDeviceRecord(cmyk);
  // Brand and model must both match exactly, case included; a device without a record counts as
  // not matching.
  return r && lstrcmp(mfg, r->brand) == 0 && lstrcmp(mdl, r->model) == 0;
}

// Handles and pointers are cleared together, so a repeated call, as from CmsStartup and then
// CmsKitOpen, frees nothing twice.
void FreeConfig(void) {
  if (CmsSession.deviceBlock)
    GlobalUnlock(CmsSession.deviceBlock), GlobalFree(CmsSession.deviceBlock);
  if (CmsSession.slotBlock)
    GlobalUnlock(CmsSession.slotBlock), GlobalFree(CmsSession.slotBlock);
  CmsSession.deviceBlock = CmsSession.slotBlock = 0;
  CmsSession.devices = nullptr;
  CmsSession.slots = nullptr;
}

}  // namespace

CmsSlotRecord FAR *CmsSlot(short device, short kind) {
  // Kinds count from 1 and the slots lie device by device: device 2, kind 3 is at 2 * CMS_KINDS +
  // 2. Nothing is range-checked, and the slots must be loaded.
  return &CmsSession.slots[device * CMS_KINDS + (kind - 1)];
}

BOOL CmsIsCmykDevice(short device) {
  const CmsSlotRecord FAR *in = CmsSlot(device, KCM_KIND_OUTPUT_TO_STORAGE);
  const CmsSlotRecord FAR *out = CmsSlot(device, KCM_KIND_STORAGE_TO_OUTPUT);
  // The record numbers are used as indexes only after both found flags are checked. Both
  // directions must then name the same CMYK brand and model.
  if (!in->inFound || !out->outFound)
    return FALSE;
  const CmsDeviceRecord FAR *a = &CmsSession.devices[in->inRecord], *b = &CmsSession.devices[out->outRecord];
  return a->space == KCM_SPACE_CMYK && b->space == KCM_SPACE_CMYK && lstrcmp(a->brand, b->brand) == 0 &&
         lstrcmp(a->model, b->model) == 0;
}

// The value is also the command: 0 and -1 open the meter, 100 completes and closes it, and others
// step it. A result of 1 means the step asked to stop and the meter is already closed.
short CmsProgress(LPCSTR message, short value) {
  switch (value) {
  case 0: ProgressBegin(message, 100, FALSE); return 0;
  case -1: ProgressBegin(message, 100, TRUE); return 0;
  case 100: ProgressStep(100); ProgressEnd(TRUE); return 0;
  default:
    if (!ProgressStep(value))
      return 0;
    ProgressEnd(TRUE);
    return 1;
  }
}

// The length also cuts text that has no blanks: "abcdef" with length 4 becomes "abcd", and "ab  "
// becomes "ab".
void CmsTrimBlanks(LPSTR text, short length) {
  short n = (short)lstrlen(text);
  if (n > length)
    n = length;
  while (n > 0 && text[n - 1] == ' ')
    n--;
  text[n] = '\0';
}

void CmsFreePtr(void FAR *pointer) {
  HGLOBAL h = pointer ? GlobalHandle(pointer) : 0;
  if (h)
    GlobalUnlock(h), GlobalFree(h);
}

short CmsFormatDeviceName(LPSTR out, const CmsDeviceRecord FAR *record) {
  wsprintf(out, "%s %s", record->brand, record->model);
  // An empty model leaves the blank of the format at the end; it is trimmed before the length is
  // returned.
  CmsTrimBlanks(out, (short)lstrlen(out));
  return (short)lstrlen(out);
}

short CmsIsAvailable(void) { return 1; }

short CmsKitOpen(void) {
  FreeConfig();
  CmsSession.open = FALSE;
  CmsSession.header = (CmsConfigHeader FAR *)_ALLOCBUFFERPTR(kHeaderBuffer);
  if (!CmsSession.header)
    return CmsKitClose(), 0;
  if (CmsProgress(nullptr, 12))
    return CmsKitClose(), 0;
  DWORD version = 0;
  KCMSTATUS r = _KCMINITIALIZE(&version);
  // A skipped profile is only reported and opening goes on; any other result but success ends it.
  if (r == KCM_WARN_PROFILE_SKIPPED) {
    ShowKitText(r);
  } else if (r != KCM_SUCCESS) {
    MsgBoxById(0, kMsgKitFailed, 0, 0);
    return CmsKitClose(), 0;
  }
  // Set only once the kit has started, so that CmsKitClose on an earlier failure does not
  // terminate it.
  CmsSession.open = TRUE;
  if (_KCMGETINFO(&CmsSession.info) != KCM_SUCCESS)
    return CmsKitClose(), 0;
  // The stored configuration is used only if it passes the check and can be read; otherwise it is
  // built anew.
  if (CmsConfigCheck() && CmsConfigRead())
    return 1;
  if (!CmsConfigBuild())
    return CmsKitClose(), 0;
  return 1;
}

short CmsKitClose(void) {
  if (CmsSession.open)
    _KCMTERMINATE();
  // Written before the header and the configuration blocks are freed below.
  if (CmsSession.changed)
    CmsConfigWrite();
  if (CmsSession.header)
    _FREEBUFFERPTR(CmsSession.header);
  CmsSession.header = nullptr;
  FreeConfig();
  CmsSession.open = CmsSession.changed = FALSE;
  return 0;
}

short CmsStartup(void) {
  HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
  FreeConfig();
  CmsProgress(MAKEINTRESOURCE(kIdsStartup), 0);
  if (!CmsKitOpen()) {
    CmsProgress(nullptr, 100);
    SetCursor(old);
    return 0;
  }
  CmsProgress(nullptr, 90);
  CmsSetInkTables(INK_DEFAULT_STAMP);
  for (short d = 0; d < CMS_DEVICES; d++)
    ReadName(d);
  short cmyk = ChooseCmykDevice();
  if (cmyk < 0) {
    // The meter is closed before the message box appears.
    CmsProgress(nullptr, 100);
    MsgBoxById(0, kMsgNoCmyk, 0, 0);
    SetCursor(old);
    return 0;
  }
  CmsDeviceSlots.cmyk = (BYTE)cmyk;
  CmsProgress(nullptr, 95);
  ChooseDefaults(cmyk);
  BOOL current = TableIsForDevice(cmyk);
  CmsProgress(nullptr, 100);
  short r = CmsLoadCmykTable(!current);
  SetCursor(old);
  return r;
}

void CmsShutdown(void) {
  if (InkTablesStamp != INK_DEFAULT_STAMP)
    CmsDeleteTableFile();
  CmsKitClose();
}
