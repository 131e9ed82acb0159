/* What the parts of KPAPI share: the store (profiles, device transforms,
 * saved sequences, configurations), the transform objects behind handles,
 * and the colour engine's last message. */
#pragma once

#include <kcms.h>

#include <lcms2.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace kcms {

/* A profile of the store, or one made from a caller's bytes. */
struct Profile {
  std::string file;         /* its name in the store, empty for data */
  std::vector<BYTE> bytes;  /* as read */
  cmsHPROFILE handle = nullptr;
  ~Profile();
};
using ProfileRef = std::shared_ptr<Profile>;

enum Side { kSideIn = 1, kSideOut = 2 };

/* An installed device transform: one side of a profile. */
struct Device {
  DWORD id = 0;
  ProfileRef profile;
  ProfileRef proofOnto; /* class 6: the monitor profile the press is shown on */
  int side = kSideIn;
  int deviceClass = 0;
  DWORD medium = 0, sense = 0, product = 0; /* 0 when not set */
  std::string ucr, gcr, model;              /* empty when not set; model overrides the profile's */
};

/* A saved sequence of device transforms. */
struct Sequence {
  DWORD id = 0;
  std::vector<DWORD> members; /* device identifiers */
  WORD made[9] = {};
};

struct Config {
  bool present = false;
  std::string name;
  DWORD kind[KCM_KIND_LAST + 1] = {}; /* saved sequence per kind, 0 for none */
};

struct Store {
  std::string dir; /* Linux path of $LUMIVEX_HOME/kcms */
  std::vector<Device> devices;
  std::vector<Sequence> sequences;
  Config configs[KCM_CONFIG_COUNT];
  DWORD nextId = 0x201;
};

/* One member of a transform as the colour engine runs it. */
struct Step {
  const Device *device = nullptr; /* the store's, or the transform's own */
  bool reversed = false;          /* used on its other side */
};

/* What a handle holds: a device transform or a sequence. */
struct Xform {
  DWORD id = 0;               /* 0 while not saved */
  bool isDevice = false;
  std::vector<std::shared_ptr<Device>> own; /* devices made from data */
  std::vector<Step> steps;     /* one for a device transform */
  std::vector<DWORD> memberIds;
  std::string name;            /* the configuration's, for configured transforms */
  WORD made[9] = {};
  bool active = false;
  std::map<std::pair<cmsUInt32Number, cmsUInt32Number>, cmsHTRANSFORM> engines;
  ~Xform();
  void DropEngines();
};

/* The session; everything below is called with Lock() held. */
std::recursive_mutex &Lock();
Store &TheStore();

/* kcmsstore.cpp */
KCMSTATUS StoreOpen();  /* 0, KCM_WARN_PROFILE_SKIPPED or an error */
void StoreClose();
bool StoreWriteIni();
const Device *FindDevice(DWORD id);
Sequence *FindSequence(DWORD id);
std::string IniPath();
void NowStamp(WORD out[9]);
void StampOf(time_t t, WORD out[9]);
ProfileRef ProfileFromBytes(const void *data, DWORD size);

/* kcmsxform.cpp */
DWORD NewHandle(std::unique_ptr<Xform> x);
Xform *FindXform(KCMXFORM h);
bool FreeHandle(KCMXFORM h);
void FreeAllHandles();
std::unique_ptr<Xform> DeviceXform(const Device &d);
KCMSTATUS SequenceXform(const std::vector<const Xform *> &members, std::unique_ptr<Xform> &out, DWORD *failed);
std::unique_ptr<Xform> SavedXform(const Sequence &s);
int InSpace(const Xform &x);
int OutSpace(const Xform &x);

/* kcmsattr.cpp */
KCMSTATUS GetAttribute(const Xform &x, DWORD attribute, LPKCMATTRVALUE value);
bool AttributeNumber(const Xform &x, DWORD attribute, DWORD *number);

/* kcmseval.cpp */
KCMSTATUS Evaluate(Xform &x, const KCMLAYOUT &in, const KCMLAYOUT &out);

/* kcmserror.cpp */
void InstallEngineLog();
void ClearEngineMessage();
const char *ErrorText(KCMSTATUS code);
std::string EngineMessage();

} // namespace kcms
