/* Attributes of a transform, from its profiles' headers and tags and from
 * what KCMS.INI says of its devices.
 *
 * A device transform answers for its own side: brand, model, medium, sense
 * and white point at the input numbers (19, 20, 18, 30, 32, 41) for the
 * input side, at the output numbers (55, 56, 27, 31, 33, 42) for the
 * output side. A sequence answers the input numbers for its first member
 * and the output numbers for its last. Numbers are also given as text; a
 * date and a white point are also given as blocks. */
#include "internal.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace kcms {

namespace {

// The type says which form is the natural one. A white point has type text but fills pair as well,
// so that it can also be given as a block.
struct Value {
  WORD type = KCM_VT_NUMBER;
  DWORD number = 0;
  std::string text;
  WORD time[9] = {};
  float pair[2] = {};
};

// Zero is a value like any other here; callers for which 0 means "not set" test for it before the
// call.
std::optional<Value> Num(DWORD n) {
  Value v;
  v.number = n;
  return v;
}

// Empty text counts as no value, which GetAttribute reports as KCM_ERR_ATTR_ABSENT.
std::optional<Value> Text(const std::string &t) {
  if (t.empty())
    return std::nullopt;
  Value v;
  v.type = KCM_VT_TEXT;
  v.text = t;
  return v;
}

// The buffer starts zeroed, so when the engine finds no such text the result is "" and the
// attribute counts as absent.
std::string ProfileText(const Profile &p, cmsInfoType what) {
  char buf[KCM_TEXT_BYTES] = {};
  cmsGetProfileInfoASCII(p.handle, what, "en", "US", buf, sizeof buf);
  return buf;
}

std::string Brand(const Device &d) { return ProfileText(*d.profile, cmsInfoManufacturer); }

// A model given for the device itself goes before the one in its profile.
std::string Model(const Device &d) { return d.model.empty() ? ProfileText(*d.profile, cmsInfoModel) : d.model; }

// The tag belongs to the open profile and must not be freed. XYZ is reduced to the chromaticities
// x and y: a D50 white of 0.9642, 1.0, 0.8249 gives the text "0.3457, 0.3585".
std::optional<Value> White(const Device &d) {
  const cmsCIEXYZ *w = (const cmsCIEXYZ *)cmsReadTag(d.profile->handle, cmsSigMediaWhitePointTag);
  if (!w)
    return std::nullopt;
  cmsCIExyY xy;
  cmsXYZ2xyY(&xy, w);
  Value v;
  v.type = KCM_VT_TEXT;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4f, %.4f", xy.x, xy.y);
  v.text = buf;
  v.pair[0] = (float)xy.x;
  v.pair[1] = (float)xy.y;
  return v;
}

std::optional<Value> Date(const WORD stamp[9]) {
  Value v;
  v.type = KCM_VT_BLOCK;
  std::copy(stamp, stamp + 9, v.time);
  return v;
}

std::optional<Value> DeviceDate(const Device &d) {
  struct tm tm {};
  if (!cmsGetHeaderCreationDateTime(d.profile->handle, &tm))
    return std::nullopt;
  // The order is that of struct tm, and so is the counting: months run from 0 and years from 1900,
  // so January 2003 is stored as 0 and 103.
  int v[9] = {tm.tm_sec, tm.tm_min, tm.tm_hour, tm.tm_mday, tm.tm_mon, tm.tm_year, tm.tm_wday, tm.tm_yday, tm.tm_isdst};
  WORD w[9];
  // A field the engine marks as unknown with -1 becomes 0; the cast to WORD alone would make it
  // 65535.
  for (int i = 0; i < 9; i++)
    w[i] = (WORD)(v[i] < 0 ? 0 : v[i]);
  return Date(w);
}

/* The attributes of one device that have an input and an output number. */
std::optional<Value> SideAttribute(const Device &d, DWORD a) {
  // The side is not checked here: input and output numbers share a case, and Attribute decides
  // beforehand which device may answer.
  switch (a) {
  case KCM_ATTR_IN_BRAND: case KCM_ATTR_OUT_BRAND: return Text(Brand(d));
  case KCM_ATTR_IN_MODEL: case KCM_ATTR_OUT_MODEL: return Text(Model(d));
  case KCM_ATTR_IN_MEDIUM: case KCM_ATTR_OUT_MEDIUM: return d.medium ? Num(d.medium) : std::nullopt;
  case KCM_ATTR_IN_SENSE: case KCM_ATTR_OUT_SENSE: return d.sense ? Num(d.sense) : std::nullopt;
  case KCM_ATTR_IN_PRODUCT: case KCM_ATTR_OUT_PRODUCT: return d.product ? Num(d.product) : std::nullopt;
  case KCM_ATTR_IN_WHITE: case KCM_ATTR_OUT_WHITE: return White(d);
  }
  return std::nullopt;
}

bool IsInputNumber(DWORD a) {
  return a == KCM_ATTR_IN_BRAND || a == KCM_ATTR_IN_MODEL || a == KCM_ATTR_IN_MEDIUM || a == KCM_ATTR_IN_SENSE ||
         a == KCM_ATTR_IN_PRODUCT || a == KCM_ATTR_IN_WHITE;
}

bool IsOutputNumber(DWORD a) {
  return a == KCM_ATTR_OUT_BRAND || a == KCM_ATTR_OUT_MODEL || a == KCM_ATTR_OUT_MEDIUM || a == KCM_ATTR_OUT_SENSE ||
         a == KCM_ATTR_OUT_PRODUCT || a == KCM_ATTR_OUT_WHITE;
}

// The transform must have at least one step, since front and back are taken before anything else.
// Attributes that do not depend on a side are answered first, then those of a lone device, then
// those of a sequence.
std::optional<Value> Attribute(const Xform &x, DWORD a) {
  const Device &first = *x.steps.front().device, &last = *x.steps.back().device;
  switch (a) {
  case KCM_ATTR_XFORM_ID: return x.id ? Num(x.id) : std::nullopt;
  case KCM_ATTR_IN_SPACE: return Num((DWORD)InSpace(x));
  case KCM_ATTR_OUT_SPACE: return Num((DWORD)OutSpace(x));
  case KCM_ATTR_CREATE_DATE: return x.isDevice ? DeviceDate(first) : Date(x.made);
  case KCM_ATTR_IS_DEVICE: return Num(x.isDevice ? 1 : 0);
  // A device transform without a name of its own falls back on its model, while an unnamed
  // sequence has none.
  case KCM_ATTR_NAME:
    if (!x.name.empty())
      return Text(x.name);
    return x.isDevice ? Text(Model(first)) : std::nullopt;
  }
  if (x.isDevice) {
    const Device &d = first;
    switch (a) {
    case KCM_ATTR_DEVICE_CLASS: return Num((DWORD)d.deviceClass);
    case KCM_ATTR_UCR: return Text(d.ucr);
    case KCM_ATTR_GCR: return Text(d.gcr);
    case KCM_ATTR_MONITOR_BRAND: return d.side == kSideOut ? Text(Brand(d)) : std::nullopt;
    }
    // A device asked for the other side's number has no answer, so an input device reports its
    // brand at the input number alone.
    if ((IsInputNumber(a) && d.side == kSideIn) || (IsOutputNumber(a) && d.side == kSideOut))
      return SideAttribute(d, a);
    return std::nullopt;
  }
  switch (a) {
  case KCM_ATTR_UCR: return Text(last.ucr);
  case KCM_ATTR_GCR: return Text(last.gcr);
  case KCM_ATTR_MONITOR_BRAND: return Text(Brand(last));
  // The first and last member identifiers are joined in hexadecimal: 0x201 and 0x20A give
  // "201:20A". If either is 0 or there are no members, the attribute is absent.
  case KCM_ATTR_COMPOSED_FROM: {
    DWORD a0 = x.memberIds.empty() ? 0 : x.memberIds.front(), a1 = x.memberIds.empty() ? 0 : x.memberIds.back();
    if (!a0 || !a1)
      return std::nullopt;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lX:%lX", (unsigned long)a0, (unsigned long)a1);
    return Text(buf);
  }
  }
  if (IsInputNumber(a))
    return SideAttribute(first, a);
  if (IsOutputNumber(a))
    return SideAttribute(last, a);
  return std::nullopt;
}

// This list separates a number the kit does not know, which is a bad attribute, from a known one
// that this transform merely lacks.
bool Known(DWORD a) {
  static const DWORD known[] = {1, 4, 5, 9, 17, 18, 19, 20, 21, 22, 25, 27, 30, 31, 32, 33, 34, 35,
                                41, 42, 45, 46, 55, 56, 57, 58, 59, 82, 110, 183};
  for (DWORD k : known)
    if (k == a)
      return true;
  return false;
}

} // namespace

KCMSTATUS GetAttribute(const Xform &x, DWORD attribute, LPKCMATTRVALUE out) {
  if (!Known(attribute))
    return KCM_ERR_BAD_ATTRIBUTE;
  WORD want = out->valueType;
  if (want != KCM_VT_DEFAULT && want != KCM_VT_TEXT && want != KCM_VT_BLOCK && want != KCM_VT_NUMBER)
    return KCM_ERR_BAD_ATTRIBUTE;
  std::optional<Value> v = Attribute(x, attribute);
  if (!v)
    return KCM_ERR_ATTR_ABSENT;
  if (want == KCM_VT_DEFAULT)
    want = v->type;
  // Until this point a failure leaves the caller's record untouched. From here on the union is
  // cleared and the type set, even if the conversion below fails.
  std::memset(&out->u, 0, sizeof out->u);
  out->valueType = want;
  switch (want) {
  case KCM_VT_NUMBER:
    // Text converts only if it starts with a digit, and reading stops at the first character that
    // is none: "100" gives 100.
    if (v->type == KCM_VT_NUMBER)
      out->u.number = v->number;
    else if (v->type == KCM_VT_TEXT && !v->text.empty() && std::isdigit((unsigned char)v->text[0]))
      out->u.number = (DWORD)std::strtoul(v->text.c_str(), nullptr, 10);
    else
      return KCM_ERR_BAD_ATTRIBUTE;
    return KCM_SUCCESS;
  case KCM_VT_TEXT:
    // Text longer than the record's field is cut to fit and still ends in a zero byte.
    if (v->type == KCM_VT_NUMBER)
      std::snprintf(out->u.text, sizeof out->u.text, "%lu", (unsigned long)v->number);
    else if (v->type == KCM_VT_TEXT)
      std::snprintf(out->u.text, sizeof out->u.text, "%s", v->text.c_str());
    else
      return KCM_ERR_BAD_ATTRIBUTE;
    return KCM_SUCCESS;
  default: /* KCM_VT_BLOCK */
    /* The record's union sits at byte 2: copied as bytes. */
    if (v->type == KCM_VT_BLOCK)
      std::memcpy(out->u.block, v->time, sizeof v->time);
    else if (attribute == KCM_ATTR_IN_WHITE || attribute == KCM_ATTR_OUT_WHITE)
      std::memcpy(out->u.block, v->pair, sizeof v->pair);
    else
      return KCM_ERR_BAD_ATTRIBUTE;
    return KCM_SUCCESS;
  }
}

// On failure *number keeps its old value, so a caller can set a default beforehand.
bool AttributeNumber(const Xform &x, DWORD attribute, DWORD *number) {
  KCMATTRVALUE v{};
  v.valueType = KCM_VT_NUMBER;
  if (GetAttribute(x, attribute, &v) != KCM_SUCCESS)
    return false;
  *number = v.u.number;
  return true;
}

} // namespace kcms
