/* TWAIN: the program's identity, the source manager TWAIN.DLL in the
 * Windows directory and its entry "DSM_ENTRY", listing the sources and
 * choosing one ([SCAN] ActiveDS), and the capability calls. */
#include "scan.h"

#include "appinstance.h"
#include "inipaths.h"
#include "msgbox.h"
#include "strslots.h"

#include <cstring>

// Connects the program to the TWAIN source manager and sends it requests. TwainOpenManager loads
// the library, finds its entry and opens the manager; after that TwainCall passes each request on,
// and TwainCloseManager undoes it all. TwainEnumSources and TwainSelectSource open and close the
// manager around their own work, whereas the capability functions expect an open source in
// TwainSourceIdentity. TwainState holds the entry, the library and the open flags, and a null
// entry makes every TwainCall fail at once.
TwainStateRec TwainState;
TW_IDENTITY TwainAppIdentity, TwainSourceIdentity;

namespace {

enum : UINT { IDS_DLLNAME = 691, IDS_ENTRYNAME = 692, IDS_MAKER = 693, IDS_TITLE = 1 };
constexpr int kActiveMax = 34;
const char kScanSection[] = "SCAN";

/* The manager's path: the Windows directory, a backslash unless it is a
 * drive root, and the library's name. */
BOOL ManagerPath(LPSTR path, int size, LPSTR name, int nameSize, LPSTR entry, int entrySize) {
  if (!LoadString(AppInstance, IDS_DLLNAME, name, nameSize) || !LoadString(AppInstance, IDS_ENTRYNAME, entry, entrySize))
    return FALSE;
  char dir[260] = "";
  GetWindowsDirectory(dir, sizeof dir);
  const int n = lstrlen(dir);
  // The 2 covers the added backslash and the closing zero: "C:\WINDOWS" with a name of 9
  // characters needs 10 + 9 + 2 = 21 bytes.
  if (n + lstrlen(name) + 2 > size)
    return FALSE;
  lstrcpy(path, dir);
  // A length of 3 is a drive root such as "C:\", which already ends in a backslash.
  if (n != 3)
    lstrcat(path, "\\");
  lstrcat(path, name);
  return TRUE;
}

/* A one-value container of TWTY_UINT16. */
HGLOBAL OneValue(TW_UINT16 value) {
  // The handle is returned unlocked, since the receiver locks it for itself; whoever calls this
  // frees it.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, sizeof(TW_ONEVALUE));
  pTW_ONEVALUE one = h ? (pTW_ONEVALUE)GlobalLock(h) : nullptr;
  if (!one) {
    if (h)
      GlobalFree(h);
    return 0;
  }
  one->ItemType = TWTY_UINT16;
  one->Item = value;
  GlobalUnlock(h);
  return h;
}

/* Item index of an item list, read whatever its alignment. */
TW_UINT32 Item(const BYTE *list, TW_UINT16 type, TW_UINT32 index) {
  // Does not check index, so callers compare it with NumItems and the block size first. Widths
  // must agree with ItemBytes, which those size checks use: item 3 of a 32-bit list starts at byte
  // 12, of a 16-bit list at byte 6.
  switch (type) {
  case TWTY_INT8:
  case TWTY_UINT8:
    return list[index];
  case TWTY_INT32:
  case TWTY_UINT32: {
    TW_UINT32 v;
    std::memcpy(&v, list + 4 * index, sizeof v);
    return v;
  }
  default: {
    TW_UINT16 v;
    std::memcpy(&v, list + 2 * index, sizeof v);
    return v;
  }
  }
}

/* The container the source answered, locked; freed by the caller. */
template <class F> BOOL WithContainer(TW_UINT16 cap, TW_UINT16 msg, F use) {
  TW_CAPABILITY c{};
  c.Cap = cap;
  // Leaves the container type to the source, so use has to look at the ConType that comes back.
  c.ConType = TWON_DONTCARE16;
  c.hContainer = 0;
  if (TwainCall(&TwainSourceIdentity, DG_CONTROL, DAT_CAPABILITY, msg, (TW_MEMREF)&c) != TWRC_SUCCESS)
    return FALSE;
  HGLOBAL h = (HGLOBAL)c.hContainer;
  const DWORD size = h ? GlobalSize(h) : 0;
  const BYTE *p = size ? (const BYTE *)GlobalLock(h) : nullptr;
  BOOL r = FALSE;
  if (p)
    r = use(c.ConType, p, size);
  if (p)
    GlobalUnlock(h);
  // Under TWAIN the application owns the container of a successful get, so it is freed even when
  // it could not be locked.
  if (h)
    GlobalFree(h);
  return r;
}

/* Bytes of one item of a type. */
DWORD ItemBytes(TW_UINT16 type) {
  switch (type) {
  case TWTY_INT8:
  case TWTY_UINT8:
    return 1;
  case TWTY_INT32:
  case TWTY_UINT32:
    return 4;
  default:
    return 2;
  }
}

} // namespace

// The sender is always TwainAppIdentity, so ScanInitTwainIdentity has to run before the first
// request. A null dest addresses the manager itself, otherwise the request is for that source.
TW_UINT16 TwainCall(pTW_IDENTITY dest, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  if (!TwainState.entry)
    return TWRC_FAILURE;
  return TwainState.entry(&TwainAppIdentity, dest, group, dat, msg, data);
}

short ScanInitTwainIdentity(void) {
  char maker[40];
  // Without the maker string the identity is left as it was and 0 is returned.
  if (!LoadString(AppInstance, IDS_MAKER, maker, sizeof maker))
    return 0;
  TW_IDENTITY &a = TwainAppIdentity;
  std::memset(&a, 0, sizeof a);
  // The manager assigns the real Id when it is opened.
  a.Id = 0;
  a.Version.MajorNum = 1;
  a.Version.MinorNum = 2;
  a.Version.Language = TWLG_USA;
  a.Version.Country = TWCY_USA;
  LPCSTR title = SlotText(IDS_TITLE);
  lstrcpyn(a.Version.Info, title, sizeof a.Version.Info);
  a.ProtocolMajor = 1;
  a.ProtocolMinor = 0;
  a.SupportedGroups = DG_CONTROL | DG_IMAGE;
  lstrcpyn(a.Manufacturer, maker, sizeof a.Manufacturer);
  lstrcpyn(a.ProductFamily, title, sizeof a.ProductFamily);
  lstrcpyn(a.ProductName, title, sizeof a.ProductName);
  return 1;
}

short TwainOpenManager(void) {
  TwainStateRec &s = TwainState;
  // Opens are not counted: a second open just succeeds, and a single close ends the session.
  if (s.managerOpen)
    return 1;
  char path[300], name[32], entry[32];
  OFSTRUCT of{};
  if (!ManagerPath(path, sizeof path, name, sizeof name, entry, sizeof entry) ||
      OpenFile(path, &of, OF_EXIST) == HFILE_ERROR)
    return 0;
  HINSTANCE library = LoadLibrary(name);
  // In 16-bit Windows a result up to 32 is an error code and not a module handle.
  if ((UINT)library <= 32)
    return 0;
  s.library = library;
  s.entry = (DSMENTRYPROC)GetProcAddress(library, entry);
  if (!s.entry) {
    TwainReportError(TWAIN_STEP_LOAD);
    // TRUE means disable here, so the Select Scanner command is greyed when the library lacks its
    // entry.
    ScanEnableSelect(TRUE);
    FreeLibrary(library);
    s.library = 0;
    return 0;
  }
  // The manager takes the address of a window handle, hence a local copy to point at.
  HWND parent = AppFrameWindow;
  if (TwainCall(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, (TW_MEMREF)&parent) != TWRC_SUCCESS) {
    TwainReportError(TWAIN_STEP_OPENDSM);
    // Cleared before the library is freed, so that TwainCall cannot jump into unloaded code.
    s.entry = nullptr;
    FreeLibrary(library);
    s.library = 0;
    return 0;
  }
  s.managerOpen = TRUE;
  return 1;
}

short TwainCloseManager(void) {
  TwainStateRec &s = TwainState;
  if (!s.managerOpen)
    return 0;
  HWND parent = AppFrameWindow;
  if (TwainCall(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, (TW_MEMREF)&parent) != TWRC_SUCCESS) {
    TwainReportError(TWAIN_STEP_CLOSEDSM);
    // 1 means that the manager refused to close. The flags, entry and library stay as they are, so
    // the close can be tried again; 0 means closed or not open.
    return 1;
  }
  s.managerOpen = s.sourceOpen = s.sourceEnabled = FALSE;
  s.entry = nullptr;
  if (s.library)
    FreeLibrary(s.library);
  s.library = 0;
  return 0;
}

BOOL TwainAcquiring(void) { return TwainState.managerOpen; }

short TwainEnumSources(ScanSourceEntry *entries, short max) {
  if (!TwainOpenManager())
    return 0;
  short count = 0;
  TW_IDENTITY id{};
  TW_UINT16 msg = MSG_GETFIRST;
  // Counting goes on past max while only max entries are stored, so the result can be larger than
  // the buffer. The bound keeps the short from overflowing, and any answer but success ends the
  // list.
  while (count < 0x7FFF && TwainCall(nullptr, DG_CONTROL, DAT_IDENTITY, msg, (TW_MEMREF)&id) == TWRC_SUCCESS) {
    if (entries && count < max) {
      entries[count].kind = SCAN_KIND_TWAIN;
      lstrcpyn(entries[count].name, id.ProductName, sizeof entries[count].name);
    }
    count++;
    msg = MSG_GETNEXT;
  }
  TwainCloseManager();
  return count;
}

void TwainSelectSource(short index) {
  if (!TwainOpenManager())
    return;
  if (index >= 0) {
    TW_IDENTITY id{};
    BOOL got = TwainCall(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, (TW_MEMREF)&id) == TWRC_SUCCESS;
    // Steps to the same position that TwainEnumSources gave the source: index 2 takes MSG_GETFIRST
    // and two MSG_GETNEXT.
    for (short i = 0; got && i < index; i++)
      got = TwainCall(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, (TW_MEMREF)&id) == TWRC_SUCCESS;
    if (id.ProductName[0]) {
      TwainSourceIdentity = id;
      char name[kActiveMax + 1];
      lstrcpyn(name, id.ProductName, sizeof name);
      WritePrivateProfileString(kScanSection, "ActiveDS", name, IniPaths.privateIni);
    }
  }
  TwainCloseManager();
}

BOOL TwainSetCapability(TW_UINT16 cap, TW_UINT16 value) {
  TW_CAPABILITY c{};
  c.Cap = cap;
  c.ConType = TWON_ONEVALUE;
  HGLOBAL h = OneValue(value);
  if (!h)
    return FALSE;
  c.hContainer = (TW_HANDLE)h;
  const BOOL ok = TwainCall(&TwainSourceIdentity, DG_CONTROL, DAT_CAPABILITY, MSG_SET, (TW_MEMREF)&c) == TWRC_SUCCESS;
  // For MSG_SET the container remains the application's, so it is freed whether or not the source
  // accepted the value.
  GlobalFree(h);
  return ok;
}

// value is written only when TRUE is returned. Single values and enumerations are understood;
// other containers give FALSE.
BOOL TwainGetCapability(TW_UINT16 cap, TW_UINT16 msg, TW_UINT32 *value) {
  return WithContainer(cap, msg, [&](TW_UINT16 type, const BYTE *p, DWORD size) -> BOOL {
    // Item is a 32-bit field, and for narrower types only its low word counts: 0x00050002 marked
    // TWTY_UINT16 reads as 2.
    if (type == TWON_ONEVALUE && size >= sizeof(TW_ONEVALUE)) {
      const TW_ONEVALUE *one = (const TW_ONEVALUE *)p;
      *value = ItemBytes(one->ItemType) == 4 ? one->Item : (one->Item & 0xFFFF);
      return TRUE;
    }
    if (type == TWON_ENUMERATION && size >= offsetof(TW_ENUMERATION, ItemList)) {
      const TW_ENUMERATION *e = (const TW_ENUMERATION *)p;
      // The header plus all items must fit in the block: three 16-bit items need 6 bytes behind
      // the header. The current item is then the answer.
      const DWORD need = offsetof(TW_ENUMERATION, ItemList) + ItemBytes(e->ItemType) * e->NumItems;
      if (e->CurrentIndex >= e->NumItems || need > size)
        return FALSE;
      *value = Item(e->ItemList, e->ItemType, e->CurrentIndex);
      return TRUE;
    }
    return FALSE;
  });
}

// A single value counts as a list of one. An enumeration must hold TWTY_UINT16 items, so a list of
// 0, 1, 2 offers 2 but not 3, and other containers offer nothing.
BOOL TwainCapabilityOffers(TW_UINT16 cap, TW_UINT16 value) {
  return WithContainer(cap, MSG_GET, [&](TW_UINT16 type, const BYTE *p, DWORD size) -> BOOL {
    if (type == TWON_ONEVALUE && size >= sizeof(TW_ONEVALUE))
      return (((const TW_ONEVALUE *)p)->Item & 0xFFFF) == value;
    if (type != TWON_ENUMERATION || size < offsetof(TW_ENUMERATION, ItemList))
      return FALSE;
    const TW_ENUMERATION *e = (const TW_ENUMERATION *)p;
    if (e->ItemType != TWTY_UINT16 ||
        offsetof(TW_ENUMERATION, ItemList) + 2ul * e->NumItems > size)
      return FALSE;
    for (TW_UINT32 i = 0; i < e->NumItems; i++)
      if (Item(e->ItemList, e->ItemType, i) == value)
        return TRUE;
    return FALSE;
  });
}
