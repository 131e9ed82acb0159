/* KVCMGR.CFG: what the kit holds, as the program keeps it between runs.
 * The file is read when it is as new as the kit's configuration and
 * profiles and sound in size and indices, and rebuilt from the kit
 * otherwise. */
#include "cms.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Fills the device records, class ranges and slots of CmsSession, either from the file or by
// asking the kit. CmsConfigCheck judges the file by its header's time alone, CmsConfigRead loads
// and checks all of it, and CmsConfigBuild queries the kit and saves the result through
// CmsConfigWrite. The file is the header, the device records and then 120 slot records, with
// nothing after them. CmsSession.header has to point to a buffer, and CmsSession.info has to be
// filled, before a check, read or build. Kit handles are held only during a build and are stored
// as 0.
const char kFileName[] = "KVCMGR.CFG";
// The order is also the index into CmsSession.classes and the order in which a build groups the
// records, so a change here moves both.
const DWORD kClasses[CMS_CLASSES] = {1, 2, 5, 3, 6, 17, 18};

// The words follow struct tm: index 5 is the year since 1900, index 4 the month from 0. Older
// relies on these positions.
void Stamp(WORD time9[9]) {
  time_t now = time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  const int v[9] = {t.tm_sec, t.tm_min, t.tm_hour, t.tm_mday, t.tm_mon, t.tm_year, t.tm_wday, t.tm_yday, t.tm_isdst};
  for (int i = 0; i < 9; i++)
    time9[i] = (WORD)v[i];
}

/* a older than b, field by field: year, month, day, hour, minute, second. */
BOOL Older(const WORD a[9], const WORD b[9]) {
  // Indices from the most to the least significant field; the first that differs decides, so a
  // later year wins whatever the month.
  static const int order[6] = {5, 4, 3, 2, 1, 0};
  for (int i : order)
    if (a[i] != b[i])
      return a[i] < b[i];
  // Equal times are not older, so a file written in the same second as the kit's change passes.
  return FALSE;
}

BOOL AllocDevices(DWORD n) {
  // The extra byte keeps the request above zero when there are no devices, as a moveable block of
  // size 0 could not be locked.
  CmsSession.deviceBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, n * sizeof(CmsDeviceRecord) + 1);
  CmsSession.devices = CmsSession.deviceBlock ? (CmsDeviceRecord FAR *)GlobalLock(CmsSession.deviceBlock) : nullptr;
  return CmsSession.devices != nullptr;
}

BOOL AllocSlots(void) {
  // The slots take 15 * 8 * 42 = 5040 bytes, which leaves 16 spare. Zeroed memory makes every slot
  // start as not in use.
  CmsSession.slotBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 5056);
  CmsSession.slots = CmsSession.slotBlock ? (CmsSlotRecord FAR *)GlobalLock(CmsSession.slotBlock) : nullptr;
  return CmsSession.slots != nullptr;
}

// Each handle is tested and then cleared, so this also serves after a partial allocation and may
// be called repeatedly.
void FreeBlocks(void) {
  if (CmsSession.deviceBlock)
    GlobalUnlock(CmsSession.deviceBlock), GlobalFree(CmsSession.deviceBlock);
  if (CmsSession.slotBlock)
    GlobalUnlock(CmsSession.slotBlock), GlobalFree(CmsSession.slotBlock);
  CmsSession.deviceBlock = CmsSession.slotBlock = 0;
  CmsSession.devices = nullptr;
  CmsSession.slots = nullptr;
}

// Rebuilds the class ranges, which the file does not hold. First and count describe a class only
// if its records lie together, as CmsConfigBuild places them: classes 1, 1, 2 give class 1 first
// 0, count 2, and class 2 first 2, count 1.
void ListClasses(void) {
  DWORD n = CmsSession.header->devices;
  for (int c = 0; c < CMS_CLASSES; c++) {
    CmsSession.classes[c].first = 0, CmsSession.classes[c].count = 0;
    for (DWORD i = 0; i < n; i++)
      if (CmsSession.devices[i].deviceClass == kClasses[c]) {
        if (!CmsSession.classes[c].count)
          CmsSession.classes[c].first = (WORD)i;
        CmsSession.classes[c].count++;
      }
  }
}

BOOL ReadExactly(KCMIOFILE f, void FAR *buffer, DWORD size) {
  // The count goes in as the size wanted and comes back as the size read; a short read is a
  // failure.
  DWORD got = size;
  return _IOFILEREAD(f, buffer, &got) == KCM_SUCCESS && got == size;
}

BOOL SlotsInRange(DWORD n) {
  for (int s = 0; s < CMS_DEVICES * CMS_KINDS; s++) {
    const CmsSlotRecord FAR &r = CmsSession.slots[s];
    // An index matters only when its found flag is set, and must then be at most n - 1.
    if ((r.inFound && r.inRecord >= n) || (r.outFound && r.outRecord >= n))
      return FALSE;
  }
  return TRUE;
}

/* Attribute reads of a device record. */
KCMSTATUS Number(KCMXFORM x, DWORD attr, DWORD *out) {
  KCMATTRVALUE v{};
  v.valueType = KCM_VT_NUMBER;
  // On failure the result is 0, which lets FillRecord ignore the status for the colour spaces.
  KCMSTATUS r = _KCMGETATTRIBUTE(x, attr, &v);
  *out = r == KCM_SUCCESS ? v.u.number : 0;
  return r;
}

KCMSTATUS Text(KCMXFORM x, DWORD attr, char *out) {
  KCMATTRVALUE v{};
  v.valueType = KCM_VT_TEXT;
  KCMSTATUS r = _KCMGETATTRIBUTE(x, attr, &v);
  if (r == KCM_SUCCESS) {
    // The caller's buffer must hold 256 bytes: at most 255 characters and the NUL. A failed read
    // leaves it untouched.
    lstrcpyn(out, v.u.text, 256);
    CmsTrimBlanks(out, 255);
  }
  return r;
}

/* The input-side attribute, else the output side's when absent. */
BOOL NumberEither(KCMXFORM x, DWORD in, DWORD out, DWORD *value) {
  KCMSTATUS r = Number(x, in, value);
  // Only an absent attribute leads to the other side; another error stands.
  if (r == KCM_ERR_ATTR_ABSENT)
    r = Number(x, out, value);
  // Absent on both sides is acceptable and leaves the value 0.
  return r == KCM_SUCCESS || r == KCM_ERR_ATTR_ABSENT;
}

BOOL FloatOf(KCMXFORM x, DWORD attr, float *value) {
  char text[256] = "";
  KCMSTATUS r = Text(x, attr, text);
  *value = r == KCM_SUCCESS ? (float)std::atof(text) : 0.0f;
  return r == KCM_SUCCESS || r == KCM_ERR_ATTR_ABSENT;
}

// Needs a live handle in the record, already prepared by NewRecord. A FALSE result makes the build
// give up all its records.
BOOL FillRecord(CmsDeviceRecord FAR *d) {
  KCMXFORM x = d->handle;
  char text[256];
  // The side follows from which brand attribute exists; with neither it stays 0, unknown.
  if (Text(x, KCM_ATTR_IN_BRAND, text) == KCM_SUCCESS) {
    d->side = CMS_SIDE_INPUT;
    lstrcpy(d->brand, text);
  } else if (Text(x, KCM_ATTR_OUT_BRAND, text) == KCM_SUCCESS) {
    d->side = CMS_SIDE_OUTPUT;
    lstrcpy(d->brand, text);
  } else {
    d->brand[0] = '\0';
  }
  if (Text(x, KCM_ATTR_IN_MODEL, text) == KCM_SUCCESS || Text(x, KCM_ATTR_OUT_MODEL, text) == KCM_SUCCESS)
    lstrcpy(d->model, text);
  else
    d->model[0] = '\0';
  /* The record is laid out as in the file, its numbers on 2-byte
   * boundaries: they are read into locals and stored by assignment. */
  DWORD id = 0, in = 0, out = 0, product = 0, medium = 0, sense = 0;
  float ucr = 0, gcr = 0;
  // The identifier is required, because LinkSlot finds records by it.
  if (Number(x, KCM_ATTR_XFORM_ID, &id) != KCM_SUCCESS)
    return FALSE;
  d->id = id;
  Number(x, KCM_ATTR_IN_SPACE, &in);
  Number(x, KCM_ATTR_OUT_SPACE, &out);
  // When the input space is KCM_SPACE_RCS, the device's own space is the one on the output side.
  d->space = in == KCM_SPACE_RCS ? out : in;
  KCMATTRVALUE created{};
  created.valueType = KCM_VT_BLOCK;
  // A missing creation date is stored as zeros and does not fail the record.
  if (_KCMGETATTRIBUTE(x, KCM_ATTR_CREATE_DATE, &created) != KCM_SUCCESS)
    std::memset(&created, 0, sizeof created);
  std::memcpy(&d->created, &created, sizeof created);
  BOOL ok = NumberEither(x, KCM_ATTR_IN_PRODUCT, KCM_ATTR_OUT_PRODUCT, &product) &&
            NumberEither(x, KCM_ATTR_IN_MEDIUM, KCM_ATTR_OUT_MEDIUM, &medium) &&
            NumberEither(x, KCM_ATTR_IN_SENSE, KCM_ATTR_OUT_SENSE, &sense) && FloatOf(x, KCM_ATTR_UCR, &ucr) &&
            FloatOf(x, KCM_ATTR_GCR, &gcr);
  d->product = product;
  d->medium = medium;
  d->sense = sense;
  d->ucr = ucr;
  d->gcr = gcr;
  return ok;
}

void NewRecord(CmsDeviceRecord FAR *d) {
  std::memset(d, 0, sizeof *d);
  // Blanks fill 255 bytes, and the last byte keeps its 0 as the terminator.
  std::memset(d->brand, ' ', 255);
  std::memset(d->model, ' ', 255);
}

/* The first record of the side with that identifier and brand. */
BOOL FindRecord(WORD side, DWORD id, const char *brand, DWORD *index) {
  for (DWORD i = 0; i < CmsSession.header->devices; i++) {
    const CmsDeviceRecord FAR &d = CmsSession.devices[i];
    if (d.side == side && d.id == id && lstrcmp(d.brand, brand) == 0) {
      *index = i;
      return TRUE;
    }
  }
  return FALSE;
}

BOOL LinkSlot(short device, short kind, CmsSlotRecord FAR *s) {
  KCMXFORM x = s->handle;
  char composed[256] = "", inBrand[256] = "", outBrand[256] = "";
  DWORD id = 0, inRecord = 0, outRecord = 0;
  if (Text(x, KCM_ATTR_COMPOSED_FROM, composed) != KCM_SUCCESS || Number(x, KCM_ATTR_XFORM_ID, &id) != KCM_SUCCESS)
    return FALSE;
  s->id = id;
  char *colon = std::strchr(composed, ':');
  // The text holds hexadecimal identifiers parted by a colon: "1A:2B" gives 26 and 43, as strtoul
  // stops at the colon. Without a colon the second is 0.
  DWORD first = (DWORD)std::strtoul(composed, nullptr, 16), second = colon ? (DWORD)std::strtoul(colon + 1, nullptr, 16) : 0;
  Text(x, KCM_ATTR_IN_BRAND, inBrand);
  Text(x, device == 0 && kind == KCM_KIND_STORAGE_TO_PROOF ? KCM_ATTR_MONITOR_BRAND : KCM_ATTR_OUT_BRAND, outBrand);
  // A record that is not found is no error: the flag and the index are 0.
  s->inFound = (WORD)FindRecord(CMS_SIDE_INPUT, first, inBrand, &inRecord);
  s->outFound = (WORD)FindRecord(CMS_SIDE_OUTPUT, second, outBrand, &outRecord);
  s->inRecord = inRecord;
  s->outRecord = outRecord;
  return TRUE;
}

BOOL ReadSlots(void) {
  for (short d = 0; d < CMS_DEVICES; d++)
    for (short k = 1; k <= CMS_KINDS; k++) {
      CmsSlotRecord FAR *s = CmsSlot(d, k);
      KCMXFORM x = 0;
      KCMSTATUS r = _KCMGETCONFIGUREDXFORM((DWORD)k, (DWORD)d, &x);
      // A slot without a transform keeps its zeros; any other error ends the whole read.
      if (r == KCM_ERR_NOT_CONFIGURED || r == KCM_ERR_NO_CONFIG)
        continue;
      if (r != KCM_SUCCESS)
        return FALSE;
      s->inUse = 1, s->handle = x;
      BOOL linked = LinkSlot(d, k, s);
      // The handle is released before the result is tested, so a failed link does not leak it.
      _KCMFREEXFORM(x);
      s->handle = 0;
      if (!linked)
        return FALSE;
    }
  return TRUE;
}

}  // namespace

void CmsConfigPath(LPSTR path, int size) {
  char dir[260];
  GetWindowsDirectory(dir, sizeof dir);
  int n = lstrlen(dir);
  // The Windows directory ends in a backslash only when it is a root such as C:\, three characters
  // long; otherwise one is added.
  wsprintf(path, n == 3 ? "%s%s" : "%s\\%s", dir, kFileName);
  path[size - 1] = '\0';
}

short CmsConfigCheck(void) {
  char path[260];
  CmsConfigPath(path, sizeof path);
  DWORD dosError = 0;
  KCMIOFILE f = 0;
  if (_IOFILEOPEN(path, "r", &dosError, &f) != KCM_SUCCESS)
    return 0;
  BOOL read = ReadExactly(f, CmsSession.header, sizeof(CmsConfigHeader));
  _IOFILECLOSE(f);
  // The file has to be at least as new as both the configuration and the profiles.
  return read && !Older(CmsSession.header->time, CmsSession.info.configTime) &&
         !Older(CmsSession.header->time, CmsSession.info.profileTime);
}

short CmsConfigRead(void) {
  CmsProgress(nullptr, 24);
  char path[260];
  CmsConfigPath(path, sizeof path);
  DWORD dosError = 0;
  KCMIOFILE f = 0;
  if (_IOFILEOPEN(path, "r", &dosError, &f) != KCM_SUCCESS)
    return 0;
  CmsConfigHeader FAR *h = CmsSession.header;
  // The order matters: the header's count is checked against the kit's before it sizes the
  // allocation and the read of the records.
  BOOL ok = ReadExactly(f, h, sizeof *h) && h->devices <= CmsSession.info.installed && AllocDevices(h->devices) &&
            ReadExactly(f, CmsSession.devices, h->devices * sizeof(CmsDeviceRecord)) && AllocSlots() &&
            ReadExactly(f, CmsSession.slots, CMS_SLOT_BYTES);
  BYTE extra;
  DWORD more = 1;
  // One more byte is asked for and none may come, which proves that the file ends after the slots.
  ok = ok && _IOFILEREAD(f, &extra, &more) == KCM_SUCCESS && more == 0 && SlotsInRange(h->devices);
  _IOFILECLOSE(f);
  if (!ok) {
    FreeBlocks();
    return 0;
  }
  ListClasses();
  return 1;
}

short CmsConfigBuild(void) {
  // The old blocks go first, since the allocations below overwrite their handles.
  FreeBlocks();
  CmsConfigHeader FAR *h = CmsSession.header;
  std::memset(h, 0, sizeof *h);
  Stamp(h->time);
  DWORD installed = CmsSession.info.installed;
  KCMXFORM FAR *list = (KCMXFORM FAR *)_ALLOCBUFFERPTR(4 * installed + 1);
  if (!list)
    return 0;
  CmsProgress(nullptr, 38);
  DWORD found = 0, devices = 0;
  BOOL ok = _KCMFINDXFORMS(0, nullptr, installed, list, &found) == KCM_SUCCESS;
  CmsProgress(nullptr, 50);
  KCMCRITERION isDevice = {KCM_ATTR_IS_DEVICE, KCM_VT_NUMBER, 1};
  // The code relies on refining to bring matches to the front and keep the rest behind them: the
  // first entries count as the devices, while all found handles are freed at the end.
  ok = ok && _KCMREFINEXFORMLIST(1, &isDevice, found, list, &devices) == KCM_SUCCESS && AllocDevices(devices);
  h->others = found - devices;
  CmsProgress(nullptr, 63);
  DWORD filled = 0;
  for (int c = 0; ok && c < CMS_CLASSES; c++) {
    KCMCRITERION ofClass = {KCM_ATTR_DEVICE_CLASS, KCM_VT_NUMBER, kClasses[c]};
    DWORD matched = 0;
    // Each class is sought only among the entries not yet placed: if 2 of 5 devices were of the
    // first class, the next search covers 3 from list + 2.
    if (_KCMREFINEXFORMLIST(1, &ofClass, devices - filled, list + filled, &matched) != KCM_SUCCESS)
      break;
    CmsSession.classes[c].first = (WORD)filled;
    CmsSession.classes[c].count = (WORD)matched;
    for (DWORD i = 0; i < matched; i++, filled++) {
      NewRecord(&CmsSession.devices[filled]);
      CmsSession.devices[filled].deviceClass = kClasses[c];
      CmsSession.devices[filled].handle = list[filled];
    }
  }
  // Counts only devices that fell into one of the seven classes; others get no record.
  h->devices = filled;
  CmsProgress(nullptr, 75);
  for (DWORD i = 0; ok && i < filled; i++)
    ok = FillRecord(&CmsSession.devices[i]);
  ok = ok && AllocSlots();
  CmsProgress(nullptr, 87);
  ok = ok && ReadSlots();
  // The result is not used: a build whose file cannot be written still serves this session.
  if (ok)
    CmsConfigWrite();
  // Runs on success and failure alike, and only after FillRecord has made its last use of the
  // handles.
  for (DWORD i = 0; i < found; i++)
    _KCMFREEXFORM(list[i]);
  // The record handles were copies of those just freed. The devices pointer is null when their
  // allocation failed.
  for (DWORD i = 0; CmsSession.devices && i < filled; i++)
    CmsSession.devices[i].handle = 0;
  _FREEBUFFERPTR(list);
  if (!ok)
    FreeBlocks();
  return ok ? 1 : 0;
}

short CmsConfigWrite(void) {
  CmsConfigHeader FAR *h = CmsSession.header;
  if (!h || !CmsSession.devices || !CmsSession.slots)
    return 0;
  char path[260];
  CmsConfigPath(path, sizeof path);
  DWORD dosError = 0;
  KCMIOFILE f = 0;
  if (_IOFILEOPEN(path, "w", &dosError, &f) != KCM_SUCCESS)
    return 0;
  // Stamped again, so the header tells when the file was written and not when the build began.
  Stamp(h->time);
  _IOFILEWRITE(f, h, sizeof *h);
  for (DWORD i = 0; i < h->devices; i++) {
    // The handle is cleared in a copy, so the session's record keeps its own.
    CmsDeviceRecord r = CmsSession.devices[i];
    r.handle = 0;
    _IOFILEWRITE(f, &r, sizeof r);
  }
  for (int s = 0; s < CMS_DEVICES * CMS_KINDS; s++)
    CmsSession.slots[s].handle = 0;
  _IOFILEWRITE(f, CmsSession.slots, CMS_SLOT_BYTES);
  return _IOFILECLOSE(f) == KCM_SUCCESS ? 1 : 0;
}
