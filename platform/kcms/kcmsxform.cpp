/* Transform objects behind the kit's handles.
 *
 * A device transform is one side of a profile: the input side goes from
 * the device's colour space to the RCS, the output side back. A sequence
 * is a list of device transforms in which each member's output space is
 * the next one's input space; an RGB space's side may be taken the other
 * way round where only that connects (a profile taken from an image and
 * then the storage space: the image's RGB to the RCS, and on to the
 * storage RGB). Handles are issued from 1 and never reused in a session. */
#include "internal.h"

namespace kcms {

namespace {

struct Handles {
  std::map<KCMXFORM, std::unique_ptr<Xform>> live;
  KCMXFORM next = 1;
};

Handles &Table() {
  static Handles h;
  return h;
}

int SpaceOf(cmsColorSpaceSignature s) {
  switch (s) {
  case cmsSigRgbData: return KCM_SPACE_RGB;
  case cmsSigCmykData: return KCM_SPACE_CMYK;
  case cmsSigCmyData: return KCM_SPACE_CMY;
  case cmsSigLabData: return KCM_SPACE_LAB;
  case cmsSigXYZData: return KCM_SPACE_XYZ;
  case cmsSigLuvData: return KCM_SPACE_LUV;
  case cmsSigYCbCrData: return KCM_SPACE_YCC;
  default: return 0;
  }
}

/* The device side's colour space. */
int DeviceSpace(const Device &d) {
  const Profile &p = d.deviceClass == KCM_CLASS_PROOF ? *d.proofOnto : *d.profile;
  return SpaceOf(cmsGetColorSpace(p.handle));
}

bool Reversible(const Device &d) {
  if (d.deviceClass != KCM_CLASS_MONITOR && d.deviceClass != 0)
    return false;
  return cmsIsIntentSupported(d.profile->handle, INTENT_PERCEPTUAL,
                              d.side == kSideIn ? LCMS_USED_AS_OUTPUT : LCMS_USED_AS_INPUT);
}

int StepIn(const Step &s) {
  bool in = (s.device->side == kSideIn) != s.reversed;
  return in ? DeviceSpace(*s.device) : KCM_SPACE_RCS;
}

int StepOut(const Step &s) {
  bool in = (s.device->side == kSideIn) != s.reversed;
  return in ? KCM_SPACE_RCS : DeviceSpace(*s.device);
}

} // namespace

Xform::~Xform() { DropEngines(); }

void Xform::DropEngines() {
  for (auto &e : engines)
    cmsDeleteTransform(e.second);
  engines.clear();
}

DWORD NewHandle(std::unique_ptr<Xform> x) {
  Handles &t = Table();
  KCMXFORM h = t.next++;
  t.live[h] = std::move(x);
  return h;
}

Xform *FindXform(KCMXFORM h) {
  auto it = Table().live.find(h);
  return it == Table().live.end() ? nullptr : it->second.get();
}

bool FreeHandle(KCMXFORM h) { return Table().live.erase(h) > 0; }

void FreeAllHandles() { Table().live.clear(); }

std::unique_ptr<Xform> DeviceXform(const Device &d) {
  auto x = std::make_unique<Xform>();
  x->id = d.id;
  x->isDevice = true;
  x->steps.push_back({&d, false});
  x->memberIds.push_back(d.id);
  NowStamp(x->made);
  return x;
}

KCMSTATUS SequenceXform(const std::vector<const Xform *> &members, std::unique_ptr<Xform> &out, DWORD *failed) {
  auto x = std::make_unique<Xform>();
  int current = 0;
  for (size_t i = 0; i < members.size(); i++) {
    const Xform *m = members[i];
    for (size_t j = 0; j < m->steps.size(); j++) {
      Step s = m->steps[j];
      if (i > 0 && j == 0 && StepIn(s) != current) {
        s.reversed = !s.reversed;
        if (!m->isDevice || !Reversible(*s.device) || StepIn(s) != current) {
          if (failed)
            *failed = (DWORD)i;
          return KCM_ERR_SEQUENCE;
        }
      }
      x->steps.push_back(s);
      current = StepOut(s);
    }
    x->own.insert(x->own.end(), m->own.begin(), m->own.end());
    x->memberIds.insert(x->memberIds.end(), m->memberIds.begin(), m->memberIds.end());
  }
  if (x->steps.empty())
    return KCM_ERR_BAD_ARGUMENT;
  NowStamp(x->made);
  out = std::move(x);
  return KCM_SUCCESS;
}

std::unique_ptr<Xform> SavedXform(const Sequence &q) {
  std::vector<std::unique_ptr<Xform>> parts;
  std::vector<const Xform *> members;
  for (DWORD id : q.members) {
    const Device *d = FindDevice(id);
    if (!d)
      return nullptr;
    parts.push_back(DeviceXform(*d));
    members.push_back(parts.back().get());
  }
  std::unique_ptr<Xform> x;
  if (SequenceXform(members, x, nullptr) != KCM_SUCCESS)
    return nullptr;
  x->id = q.id;
  std::copy(q.made, q.made + 9, x->made);
  return x;
}

int InSpace(const Xform &x) { return StepIn(x.steps.front()); }
int OutSpace(const Xform &x) { return StepOut(x.steps.back()); }

} // namespace kcms
