/* DAT_CAPABILITY: the capabilities a program negotiates before it enables
 * a source (transfer mechanism, planar or chunky data, tiles, transfer
 * count, pixel type) and those it reads (pixel flavour, the supported
 * list). A MSG_GET answers in a container the source allocates and the
 * application frees; a MSG_SET reads the application's container. */
#include "source.h"
#include "tablesrc.h"

#include <cstring>
#include <vector>

namespace tw {
namespace {

// Answers capability requests from the settings held in OpenSource. SourceCapability routes by
// message: reads go to Get, which picks a value or a list and has OneValue, Enumeration or Array
// build the container. MSG_SET goes to Set, which takes the value out through SetValue, checks it
// against the same choices Get offers and only then stores it in src. A source with a table takes
// its choices from that table, any other from the constants here. Failures leave through
// SourceFail, which records the condition code and gives the return code.
const TW_UINT16 kMechanisms[] = {TWSX_NATIVE, TWSX_FILE, TWSX_MEMORY};
const TW_UINT16 kSupported[] = {CAP_XFERCOUNT, ICAP_XFERMECH, ICAP_PLANARCHUNKY, ICAP_TILES,
                                ICAP_PIXELFLAVOR, ICAP_PIXELTYPE, CAP_SUPPORTEDCAPS};

// GHND gives movable memory filled with zeros. Enumeration relies on the zeros: an index it never
// sets stays 0.
HGLOBAL Alloc(size_t bytes) { return GlobalAlloc(GHND, (DWORD)bytes); }

// The handle goes into cap only once the container is filled, so after a failure ConType and
// hContainer still hold what the application passed.
TW_UINT16 OneValue(OpenSource *src, pTW_CAPABILITY cap, TW_UINT16 type, TW_UINT32 item) {
  HGLOBAL h = Alloc(sizeof(TW_ONEVALUE));
  auto *one = static_cast<pTW_ONEVALUE>(GlobalLock(h));
  if (!one)
    return SourceFail(src, TWCC_LOWMEMORY);
  one->ItemType = type;
  one->Item = item;
  GlobalUnlock(h);
  cap->ConType = TWON_ONEVALUE;
  cap->hContainer = h;
  return TWRC_SUCCESS;
}

/* An enumeration of UINT16 items. */
TW_UINT16 Enumeration(OpenSource *src, pTW_CAPABILITY cap, const std::vector<TW_UINT16> &items,
                      TW_UINT16 current, TW_UINT16 deflt) {
  HGLOBAL h = Alloc(sizeof(TW_ENUMERATION) + items.size() * sizeof(TW_UINT16));
  auto *e = static_cast<pTW_ENUMERATION>(GlobalLock(h));
  if (!e)
    return SourceFail(src, TWCC_LOWMEMORY);
  e->ItemType = TWTY_UINT16;
  e->NumItems = (TW_UINT32)items.size();
  for (size_t i = 0; i < items.size(); ++i) {
    // ItemList is addressed in bytes, so item 2 lands at offset 4; memcpy also spares any
    // assumption about alignment.
    memcpy(e->ItemList + i * sizeof(TW_UINT16), &items[i], sizeof(TW_UINT16));
    // The container holds positions, not values. A current value that is not among the items
    // leaves CurrentIndex at 0, the first item.
    if (items[i] == current)
      e->CurrentIndex = (TW_UINT32)i;
    if (items[i] == deflt)
      e->DefaultIndex = (TW_UINT32)i;
  }
  GlobalUnlock(h);
  cap->ConType = TWON_ENUMERATION;
  cap->hContainer = h;
  return TWRC_SUCCESS;
}

TW_UINT16 Array(OpenSource *src, pTW_CAPABILITY cap, const TW_UINT16 *items, size_t n) {
  HGLOBAL h = Alloc(sizeof(TW_ARRAY) + n * sizeof(TW_UINT16));
  auto *a = static_cast<pTW_ARRAY>(GlobalLock(h));
  if (!a)
    return SourceFail(src, TWCC_LOWMEMORY);
  a->ItemType = TWTY_UINT16;
  a->NumItems = (TW_UINT32)n;
  memcpy(a->ItemList, items, n * sizeof(TW_UINT16));
  GlobalUnlock(h);
  cap->ConType = TWON_ARRAY;
  cap->hContainer = h;
  return TWRC_SUCCESS;
}

/* The value of the application's one-value container. */
bool SetValue(pTW_CAPABILITY cap, TW_UINT32 *value) {
  // The size is checked before the container is read, so a block too short for a TW_ONEVALUE is
  // refused. The block stays the application's: it is unlocked here but not freed.
  if (cap->ConType != TWON_ONEVALUE || GlobalSize(cap->hContainer) < sizeof(TW_ONEVALUE))
    return false;
  auto *one = static_cast<pTW_ONEVALUE>(GlobalLock(cap->hContainer));
  if (!one)
    return false;
  TW_UINT32 v = one->Item;
  TW_UINT16 type = one->ItemType;
  GlobalUnlock(cap->hContainer);
  // Item is 32 bits wide, but a narrower type fills only its low part and the rest may hold
  // anything. With TWTY_UINT16, 0xABCD0002 becomes 2; an INT16 of -1 becomes 0xFFFF, which Set
  // casts back to -1.
  if (type == TWTY_UINT16 || type == TWTY_INT16 || type == TWTY_BOOL)
    v &= 0xFFFF;
  else if (type == TWTY_UINT8 || type == TWTY_INT8)
    v &= 0xFF;
  *value = v;
  return true;
}

std::vector<TW_UINT16> Mechanisms(const OpenSource *src) {
  if (src->table)
    return src->table->mechanisms;
  return {std::begin(kMechanisms), std::end(kMechanisms)};
}

bool PlanarOffered(const OpenSource *src) { return src->table ? src->table->planar : true; }

TW_UINT16 Flavor(const OpenSource *src) { return src->table ? src->table->flavor : (TW_UINT16)TWPF_VANILLA; }

// The list has at least one entry in both cases; Get depends on that when it takes types[0] as the
// default.
std::vector<TW_UINT16> PixelTypes(const OpenSource *src) {
  if (src->table)
    return {src->table->pixelType};
  return {TWPT_BW, TWPT_GRAY, TWPT_RGB};
}

// The comparison is made on all 32 bits, before Set narrows the value, so 0x10002 does not pass
// for 2.
bool Has(const std::vector<TW_UINT16> &v, TW_UINT32 x) {
  for (TW_UINT16 i : v)
    if (i == x)
      return true;
  return false;
}

/* The mechanism MSG_GETCURRENT names: a table may say one of its own. */
TW_UINT16 CurrentMechanism(const OpenSource *src) {
  // While a table names its own current mechanism, that one is reported whatever MSG_SET has
  // stored in xferMech.
  return src->table && src->table->hasCurrent ? src->table->current : src->xferMech;
}

TW_UINT16 Get(OpenSource *src, TW_UINT16 msg, pTW_CAPABILITY cap) {
  // Only MSG_GET lists the choices; the current and default queries get a single value.
  bool one = msg != MSG_GET;
  bool deflt = msg == MSG_GETDEFAULT;
  std::vector<TW_UINT16> planar = {TWPC_CHUNKY};
  if (PlanarOffered(src))
    planar.push_back(TWPC_PLANAR);
  switch (cap->Cap) {
  case ICAP_XFERMECH: {
    TW_UINT16 cur = deflt ? (TW_UINT16)TWSX_NATIVE : CurrentMechanism(src);
    return one ? OneValue(src, cap, TWTY_UINT16, cur) : Enumeration(src, cap, Mechanisms(src), cur, TWSX_NATIVE);
  }
  case ICAP_PLANARCHUNKY: {
    TW_UINT16 cur = deflt ? (TW_UINT16)TWPC_CHUNKY : src->planarChunky;
    return one ? OneValue(src, cap, TWTY_UINT16, cur) : Enumeration(src, cap, planar, cur, TWPC_CHUNKY);
  }
  case ICAP_PIXELTYPE: {
    std::vector<TW_UINT16> types = PixelTypes(src);
    TW_UINT16 cur = deflt ? types[0] : src->pixelType;
    return one ? OneValue(src, cap, TWTY_UINT16, cur) : Enumeration(src, cap, types, cur, types[0]);
  }
  case ICAP_PIXELFLAVOR:
    return OneValue(src, cap, TWTY_UINT16, Flavor(src));
  case ICAP_TILES:
    return OneValue(src, cap, TWTY_BOOL, FALSE);
  case CAP_XFERCOUNT:
    // The count is signed but travels in an unsigned 32-bit item, so -1 goes out as 0xFFFF,
    // without sign extension, both as the default and as a stored value.
    return OneValue(src, cap, TWTY_INT16, deflt ? 0xFFFFu : (TW_UINT16)src->xferCount);
  case CAP_SUPPORTEDCAPS:
    // The supported list is an array, with no current or default entry to give.
    if (one)
      return SourceFail(src, TWCC_BADPROTOCOL);
    return Array(src, cap, kSupported, std::size(kSupported));
  default:
    return SourceFail(src, TWCC_BADCAP);
  }
}

TW_UINT16 Set(OpenSource *src, pTW_CAPABILITY cap) {
  TW_UINT32 v = 0;
  // Capabilities that cannot be set are turned away before the container is touched, so they yield
  // TWCC_BADCAP even if the container is bad too. This also means the default case of the second
  // switch can only be CAP_XFERCOUNT.
  switch (cap->Cap) {
  case ICAP_XFERMECH:
  case ICAP_PLANARCHUNKY:
  case ICAP_PIXELTYPE:
  case ICAP_PIXELFLAVOR:
  case ICAP_TILES:
  case CAP_XFERCOUNT:
    break;
  default:
    return SourceFail(src, TWCC_BADCAP);
  }
  if (!SetValue(cap, &v))
    return SourceFail(src, TWCC_BADVALUE);
  switch (cap->Cap) {
  case ICAP_XFERMECH:
    if (!Has(Mechanisms(src), v))
      return SourceFail(src, TWCC_BADVALUE);
    src->xferMech = (TW_UINT16)v;
    return TWRC_SUCCESS;
  case ICAP_PLANARCHUNKY:
    if (v != TWPC_CHUNKY && !(v == TWPC_PLANAR && PlanarOffered(src)))
      return SourceFail(src, TWCC_BADVALUE);
    src->planarChunky = (TW_UINT16)v;
    return TWRC_SUCCESS;
  case ICAP_PIXELTYPE:
    if (!Has(PixelTypes(src), v))
      return SourceFail(src, TWCC_BADVALUE);
    src->pixelType = (TW_UINT16)v;
    return TWRC_SUCCESS;
  case ICAP_PIXELFLAVOR:
    // Flavour and tiles cannot be changed: setting the value already in force succeeds, any other
    // fails.
    return v == Flavor(src) ? TWRC_SUCCESS : SourceFail(src, TWCC_BADVALUE);
  case ICAP_TILES:
    return v == FALSE ? TWRC_SUCCESS : SourceFail(src, TWCC_BADVALUE);
  default: {
    // The cast restores the sign: 0xFFFF becomes -1 and is accepted, while 0 and 0xFFFE (-2) are
    // refused.
    TW_INT16 n = (TW_INT16)v;
    if (n == 0 || n < -1)
      return SourceFail(src, TWCC_BADVALUE);
    src->xferCount = n;
    return TWRC_SUCCESS;
  }
  }
}

} // namespace

TW_UINT16 SourceCapability(OpenSource *src, TW_UINT16 msg, pTW_CAPABILITY cap) {
  switch (msg) {
  case MSG_GET:
  case MSG_GETCURRENT:
  case MSG_GETDEFAULT:
    return Get(src, msg, cap);
  case MSG_SET:
    return Set(src, cap);
  default:
    if (cap->Cap == ICAP_XFERMECH)
      src->xferMech = TWSX_NATIVE;
    else if (cap->Cap == ICAP_PLANARCHUNKY)
      src->planarChunky = TWPC_CHUNKY;
    else if (cap->Cap == CAP_XFERCOUNT)
      src->xferCount = -1;
    // A reset answers with the value now current, so a capability unknown to Get fails there with
    // TWCC_BADCAP.
    return Get(src, MSG_GETCURRENT, cap);
  }
}

} // namespace tw
