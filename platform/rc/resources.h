/* What the compiler makes of a script: resources laid out in the old
 * platform's 16-bit binary formats, ready to be written out. */
#pragma once

#include "token.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rc {

/* Resource types given by number. */
enum : uint16_t {
  kRtCursor = 1,
  kRtBitmap = 2,
  kRtIcon = 3,
  kRtMenu = 4,
  kRtDialog = 5,
  kRtString = 6,
  kRtAccelerator = 9,
  kRtRcdata = 10,
  kRtGroupCursor = 12,
  kRtGroupIcon = 14,
};

/* Memory options of a resource, as the old platform's module files kept them. */
enum : uint16_t {
  kMoveable = 0x0010,
  kPure = 0x0020,
  kPreload = 0x0040,
  kDiscardable = 0x1000,
  kDefaultFlags = kMoveable | kPure | kDiscardable,
};

/* A type or name: a number, or a name in upper case. */
struct ResId {
  bool numeric = true;
  uint16_t id = 0;
  std::string name;

  static ResId Number(uint16_t n) { return ResId{true, n, {}}; }
  static ResId Named(std::string s) { return ResId{false, 0, std::move(s)}; }
  bool operator==(const ResId &o) const {
    return numeric == o.numeric && (numeric ? id == o.id : name == o.name);
  }
};

struct Resource {
  ResId type;
  ResId name;
  uint16_t flags = kDefaultFlags;
  std::vector<uint8_t> data;
};

struct Compiled {
  std::vector<Resource> resources;
  std::vector<std::string> filesRead; /* the script, its headers and data files */
};

/* Compiles a script; throws RcError with file:line on the first error. */
Compiled CompileScript(const std::string &rcPath, const std::vector<std::string> &includeDirs);

/* The C++ source that defines lv_module_resources for these resources. */
std::string EmitCpp(const std::vector<Resource> &resources, const std::string &scriptName);

/* A make-style dependency file: target depends on each file. */
std::string DepfileText(const std::string &target, const std::vector<std::string> &files);

} // namespace rc
