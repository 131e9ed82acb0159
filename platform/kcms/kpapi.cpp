/* KPAPI.DLL: the kit's transform entries over the store, the handle table
 * and the colour engine. Each entry checks its arguments, takes the kit's
 * lock and answers 0 or a KCM_ code. */
#include "internal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <sys/stat.h>

namespace kcms {

// Recursive because entries call one another with the lock held: _KCMSETCONFIGUREDXFORM saves
// through _KCMSAVEXFORM, which locks again.
std::recursive_mutex &Lock() {
  static std::recursive_mutex m;
  return m;
}

namespace {

bool gOpen = false;
// The code last passed to Note. _KCMGETERRORTEXT compares it with the code asked about, so that an
// engine message is not attached to a different error.
KCMSTATUS gLastEngineCode = KCM_SUCCESS;

constexpr DWORD kVersion = 0x0200;

// Every criterion must hold, so a count of 0 matches any transform. An attribute without a numeric
// value fails its criterion.
bool Meets(const Xform &x, DWORD count, const KCMCRITERION *criteria) {
  for (DWORD i = 0; i < count; i++) {
    DWORD v = 0;
    if (!AttributeNumber(x, criteria[i].attribute, &v) || v != criteria[i].value)
      return false;
  }
  return true;
}

// Run before Meets, which compares numbers without looking at valueType. A null list is accepted
// when count is 0.
bool CriteriaValid(DWORD count, const KCMCRITERION *criteria) {
  if (count && !criteria)
    return false;
  for (DWORD i = 0; i < count; i++)
    if (criteria[i].valueType != KCM_VT_NUMBER && criteria[i].valueType != KCM_VT_DEFAULT)
      return false;
  return true;
}

/* Every installed transform: the device transforms, then the saved
 * sequences, in the store's order. */
std::vector<std::unique_ptr<Xform>> Installed() {
  std::vector<std::unique_ptr<Xform>> all;
  for (const Device &d : TheStore().devices)
    all.push_back(DeviceXform(d));
  // SavedXform gives null when a member device is not in the store or the members do not join;
  // such a sequence is left out of searches and of the installed count.
  for (const Sequence &q : TheStore().sequences)
    if (auto x = SavedXform(q))
      all.push_back(std::move(x));
  return all;
}

// Leaves out unchanged when the file cannot be examined, so the caller clears it beforehand.
void StampOfFile(const std::string &path, WORD out[9]) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0)
    StampOf(st.st_mtime, out);
}

KCMSTATUS Note(KCMSTATUS code) {
  gLastEngineCode = code;
  return code;
}

} // namespace

Store &TheStore() {
  static Store s;
  return s;
}

} // namespace kcms

using namespace kcms;

// Stands first in an entry: the guard lives in the function's own scope and holds the lock until
// the return. gOpen is read under that lock. The caller's semicolon ends the return statement.
#define KIT_GUARD()                                                                                                    \
  std::lock_guard<std::recursive_mutex> guard(Lock());                                                                 \
  if (!gOpen)                                                                                                          \
  return KCM_ERR_NOT_INITIALIZED

extern "C" {

int WEP(int) { return 1; }

// Does not use KIT_GUARD, since the kit is not open at the first call. The version is stored even
// if opening then fails.
KCMSTATUS _KCMINITIALIZE(DWORD FAR *version) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  if (version)
    *version = kVersion;
  InstallEngineLog();
  // A second call starts a new session. Handles go before the store, because the steps of their
  // transforms point at its devices.
  if (gOpen) {
    FreeAllHandles();
    StoreClose();
    gOpen = false;
  }
  KCMSTATUS status = StoreOpen();
  // A skipped profile still leaves the kit open; the caller receives the warning as the result.
  gOpen = status == KCM_SUCCESS || status == KCM_WARN_PROFILE_SKIPPED;
  return status;
}

KCMSTATUS _KCMTERMINATE(void) {
  KIT_GUARD();
  FreeAllHandles();
  StoreClose();
  gOpen = false;
  return KCM_SUCCESS;
}

KCMSTATUS _KCMGETINFO(LPKCMINFO info) {
  KIT_GUARD();
  if (!info)
    return KCM_ERR_BAD_ARGUMENT;
  // Times that cannot be found stay zero: configTime if KCMS.INI cannot be examined, profileTime
  // if the directory shows no ICC or ICM file.
  std::memset(info, 0, sizeof *info);
  info->installed = (DWORD)Installed().size();
  StampOfFile(IniPath(), info->configTime);
  time_t newest = 0;
  std::error_code ec;
  for (auto &e : std::filesystem::directory_iterator(TheStore().dir, ec)) {
    std::string ext = e.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), ::toupper);
    struct stat st {};
    if ((ext == ".ICC" || ext == ".ICM") && stat(e.path().c_str(), &st) == 0)
      newest = std::max(newest, st.st_mtime);
  }
  if (newest)
    StampOf(newest, info->profileTime);
  return KCM_SUCCESS;
}

// Works with the kit closed, so a failed _KCMINITIALIZE can be explained. text must have room for
// KCM_TEXT_BYTES; longer messages are cut to fit.
KCMSTATUS _KCMGETERRORTEXT(KCMSTATUS code, LPSTR text) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  if (!text)
    return KCM_ERR_BAD_ARGUMENT;
  const char *t = ErrorText(code);
  // An unknown code still fills the buffer, though the result is an error.
  if (!t) {
    std::snprintf(text, KCM_TEXT_BYTES, "Unknown color management error %ld.", (long)code);
    return KCM_ERR_BAD_ARGUMENT;
  }
  // The engine's own words are added for profile and transform errors alone, and just when that
  // was the last code noted.
  std::string engine = (code == KCM_ERR_PROFILE || code == KCM_ERR_XFORM) && gLastEngineCode == code
                           ? EngineMessage()
                           : std::string();
  if (engine.empty())
    std::snprintf(text, KCM_TEXT_BYTES, "%s", t);
  else
    std::snprintf(text, KCM_TEXT_BYTES, "%s (%s)", t, engine.c_str());
  return KCM_SUCCESS;
}

KCMSTATUS _KCMFINDXFORMS(DWORD count, const KCMCRITERION FAR *criteria, DWORD max, KCMXFORM FAR *list,
                         DWORD FAR *found) {
  KIT_GUARD();
  if (!found || (max && !list) || !CriteriaValid(count, criteria))
    return KCM_ERR_BAD_ARGUMENT;
  *found = 0;
  // Each match gets a new handle, which the caller frees; two searches give different handles for
  // the same transform. The search stops at max without telling whether more would match.
  for (auto &x : Installed()) {
    if (*found >= max)
      break;
    if (Meets(*x, count, criteria))
      list[(*found)++] = NewHandle(std::move(x));
  }
  return KCM_SUCCESS;
}

// Moves the matches to the front and keeps the order within both groups: if 5 and 7 match in
// 4,5,6,7 the list becomes 5,7,4,6 and matched is 2. Nothing is freed, so the caller still owns
// the handles behind the matches.
KCMSTATUS _KCMREFINEXFORMLIST(DWORD count, const KCMCRITERION FAR *criteria, DWORD length, KCMXFORM FAR *list,
                              DWORD FAR *matched) {
  KIT_GUARD();
  if (!matched || (length && !list) || !CriteriaValid(count, criteria))
    return KCM_ERR_BAD_ARGUMENT;
  // The result is gathered apart, so a bad handle returns with the caller's list untouched.
  std::vector<KCMXFORM> hit, miss;
  for (DWORD i = 0; i < length; i++) {
    const Xform *x = FindXform(list[i]);
    if (!x)
      return KCM_ERR_BAD_HANDLE;
    (Meets(*x, count, criteria) ? hit : miss).push_back(list[i]);
  }
  std::copy(hit.begin(), hit.end(), list);
  std::copy(miss.begin(), miss.end(), list + hit.size());
  *matched = (DWORD)hit.size();
  return KCM_SUCCESS;
}

KCMSTATUS _KCMGETCONFIGUREDXFORM(DWORD kind, DWORD device, KCMXFORM FAR *xform) {
  KIT_GUARD();
  if (!xform)
    return KCM_ERR_BAD_ARGUMENT;
  *xform = 0;
  if (kind < KCM_KIND_FIRST || kind > KCM_KIND_LAST)
    return KCM_ERR_BAD_ARGUMENT;
  if (device >= KCM_CONFIG_COUNT || !TheStore().configs[device].present)
    return KCM_ERR_NO_CONFIG;
  const Config &c = TheStore().configs[device];
  // An unset kind, an id with no sequence and a sequence that cannot be built all end as
  // KCM_ERR_NOT_CONFIGURED. KCM_ERR_NO_CONFIG above means the configuration itself is absent.
  const Sequence *q = c.kind[kind] ? FindSequence(c.kind[kind]) : nullptr;
  std::unique_ptr<Xform> x = q ? SavedXform(*q) : nullptr;
  if (!x)
    return KCM_ERR_NOT_CONFIGURED;
  x->name = c.name;
  *xform = NewHandle(std::move(x));
  return KCM_SUCCESS;
}

// A handle of 0 clears the kind.
KCMSTATUS _KCMSETCONFIGUREDXFORM(DWORD kind, DWORD device, KCMXFORM xform) {
  KIT_GUARD();
  if (kind < KCM_KIND_FIRST || kind > KCM_KIND_LAST)
    return KCM_ERR_BAD_ARGUMENT;
  if (device >= KCM_CONFIG_COUNT || !TheStore().configs[device].present)
    return KCM_ERR_NO_CONFIG;
  DWORD id = 0;
  if (xform) {
    Xform *x = FindXform(xform);
    if (!x)
      return KCM_ERR_BAD_HANDLE;
    // A configuration holds sequence ids, so a device transform is refused.
    if (x->isDevice)
      return KCM_ERR_BAD_ARGUMENT;
    // A sequence needs an id before it can be configured, so an unsaved one is saved here.
    // _KCMSAVEXFORM sets x->id, which is read below.
    if (!x->id) {
      KCMSTATUS s = _KCMSAVEXFORM(xform);
      if (s != KCM_SUCCESS)
        return s;
    }
    id = x->id;
  }
  TheStore().configs[device].kind[kind] = id;
  return StoreWriteIni() ? KCM_SUCCESS : KCM_ERR_FILE;
}

KCMSTATUS _KCMGETATTRIBUTE(KCMXFORM xform, DWORD attribute, LPKCMATTRVALUE value) {
  KIT_GUARD();
  if (!value)
    return KCM_ERR_BAD_ARGUMENT;
  const Xform *x = FindXform(xform);
  if (!x)
    return KCM_ERR_BAD_HANDLE;
  return GetAttribute(*x, attribute, value);
}

// Builds the sequence for real and frees it at once, so its answers agree with those of
// connecting. joined stays 0 on failure, and then there is nothing to free.
KCMSTATUS _KCMVALIDATEXFORMSEQUENCE(DWORD count, const KCMXFORM FAR *list, DWORD FAR *failed) {
  KCMXFORM joined = 0;
  KCMSTATUS s = _KCMCONNECTXFORMSEQUENCE(count, list, &joined, failed);
  if (joined)
    _KCMFREEXFORM(joined);
  return s;
}

// The result copies the members' steps and shares the devices they own, so the member handles may
// be freed afterwards. On a bad handle or a join that does not fit, failed is the index of that
// member, counted from 0.
KCMSTATUS _KCMCONNECTXFORMSEQUENCE(DWORD count, const KCMXFORM FAR *list, KCMXFORM FAR *xform, DWORD FAR *failed) {
  KIT_GUARD();
  if (failed)
    *failed = 0;
  if (!xform || !count || !list)
    return KCM_ERR_BAD_ARGUMENT;
  *xform = 0;
  std::vector<const Xform *> members;
  for (DWORD i = 0; i < count; i++) {
    const Xform *x = FindXform(list[i]);
    if (!x) {
      if (failed)
        *failed = i;
      return KCM_ERR_BAD_HANDLE;
    }
    members.push_back(x);
  }
  std::unique_ptr<Xform> joined;
  KCMSTATUS s = SequenceXform(members, joined, failed);
  if (s == KCM_SUCCESS)
    *xform = NewHandle(std::move(joined));
  return s;
}

KCMSTATUS _KCMSAVEXFORM(KCMXFORM xform) {
  KIT_GUARD();
  Xform *x = FindXform(xform);
  if (!x)
    return KCM_ERR_BAD_HANDLE;
  // Device transforms of the store and saved sequences need no work. One made from data has a
  // device in own that KCMS.INI cannot name, so it is refused, as is a sequence containing it
  // below.
  if (x->isDevice || x->id)
    return x->own.empty() ? KCM_SUCCESS : KCM_ERR_BAD_ARGUMENT;
  if (!x->own.empty())
    return KCM_ERR_BAD_ARGUMENT;
  Sequence q;
  q.id = TheStore().nextId++;
  q.members = x->memberIds;
  std::copy(x->made, x->made + 9, q.made);
  TheStore().sequences.push_back(q);
  x->id = q.id;
  return StoreWriteIni() ? KCM_SUCCESS : KCM_ERR_FILE;
}

KCMSTATUS _KCMDELETEXFORM(KCMXFORM xform) {
  KIT_GUARD();
  Xform *x = FindXform(xform);
  if (!x)
    return KCM_ERR_BAD_HANDLE;
  // The sequence is looked up as well, because another handle to it may have deleted it while this
  // one kept the old id.
  if (x->isDevice || !x->id || !FindSequence(x->id))
    return KCM_ERR_NOT_SAVED;
  auto &seqs = TheStore().sequences;
  DWORD id = x->id;
  seqs.erase(std::remove_if(seqs.begin(), seqs.end(), [id](const Sequence &q) { return q.id == id; }), seqs.end());
  // Configurations that used the sequence are cleared, so none is left naming an id that is gone.
  for (Config &c : TheStore().configs)
    for (DWORD &k : c.kind)
      if (k == id)
        k = 0;
  // The handle stays usable, as its steps point at devices and not at the sequence. With id 0 it
  // counts as unsaved and can be saved again under a new id.
  x->id = 0;
  return StoreWriteIni() ? KCM_SUCCESS : KCM_ERR_FILE;
}

KCMSTATUS _KCMACTIVATEXFORM(KCMXFORM xform) {
  KIT_GUARD();
  Xform *x = FindXform(xform);
  if (!x)
    return KCM_ERR_BAD_HANDLE;
  x->active = true;
  return KCM_SUCCESS;
}

KCMSTATUS _KCMDEACTIVATEXFORM(KCMXFORM xform) {
  KIT_GUARD();
  Xform *x = FindXform(xform);
  if (!x)
    return KCM_ERR_BAD_HANDLE;
  x->active = false;
  // The engine transforms are deleted, but the handle stays valid until _KCMFREEXFORM.
  x->DropEngines();
  return KCM_SUCCESS;
}

KCMSTATUS _KCMFREEXFORM(KCMXFORM xform) {
  KIT_GUARD();
  return FreeHandle(xform) ? KCM_SUCCESS : KCM_ERR_BAD_HANDLE;
}

KCMSTATUS _KCMEVALUATEXFORM(KCMXFORM xform, const KCMLAYOUT FAR *input, const KCMLAYOUT FAR *output) {
  KIT_GUARD();
  if (!input || !output)
    return KCM_ERR_BAD_ARGUMENT;
  Xform *x = FindXform(xform);
  if (!x)
    return KCM_ERR_BAD_HANDLE;
  // Running out of memory becomes a result code here, so that this exception does not leave a C
  // entry.
  try {
    return Note(Evaluate(*x, *input, *output));
  } catch (const std::bad_alloc &) {
    return KCM_ERR_MEMORY;
  }
}

KCMSTATUS _KCMGETXFORMDATASIZE(KCMXFORM xform, DWORD FAR *size) {
  KIT_GUARD();
  if (!size)
    return KCM_ERR_BAD_ARGUMENT;
  *size = 0;
  const Xform *x = FindXform(xform);
  if (!x)
    return KCM_ERR_BAD_HANDLE;
  cmsUInt32Number n = 0;
  ClearEngineMessage();
  // For a sequence this is the profile of its first member. A null buffer asks the engine for the
  // size alone.
  if (!cmsSaveProfileToMem(x->steps.front().device->profile->handle, nullptr, &n))
    return Note(KCM_ERR_PROFILE);
  *size = n;
  return KCM_SUCCESS;
}

KCMSTATUS _KCMGETXFORMDATA(KCMXFORM xform, DWORD size, void FAR *data) {
  KIT_GUARD();
  if (!data)
    return KCM_ERR_BAD_ARGUMENT;
  const Xform *x = FindXform(xform);
  if (!x)
    return KCM_ERR_BAD_HANDLE;
  cmsHPROFILE p = x->steps.front().device->profile->handle;
  cmsUInt32Number n = 0;
  ClearEngineMessage();
  // The size is worked out again so that a short buffer is refused before anything is written to
  // it.
  if (!cmsSaveProfileToMem(p, nullptr, &n))
    return Note(KCM_ERR_PROFILE);
  if (size < n)
    return KCM_ERR_BUFFER_SMALL;
  return cmsSaveProfileToMem(p, data, &n) ? KCM_SUCCESS : Note(KCM_ERR_PROFILE);
}

KCMSTATUS _KCMCREATEXFORMFROMDATA(DWORD size, const void FAR *data, KCMXFORM FAR *xform) {
  KIT_GUARD();
  if (!xform || !data)
    return KCM_ERR_BAD_ARGUMENT;
  *xform = 0;
  ClearEngineMessage();
  ProfileRef p = ProfileFromBytes(data, size);
  if (!p)
    return Note(KCM_ERR_PROFILE);
  auto d = std::make_shared<Device>();
  d->profile = p;
  d->side = kSideIn;
  auto x = DeviceXform(*d);
  x->id = 0;
  x->memberIds = {0};
  // DeviceXform keeps a plain pointer to the device, so own must hold it for as long as the
  // transform, or a sequence joined from it, lives. The id and member id of 0 mark it as not in
  // the store.
  x->own.push_back(d);
  *xform = NewHandle(std::move(x));
  return KCM_SUCCESS;
}

} // extern "C"
