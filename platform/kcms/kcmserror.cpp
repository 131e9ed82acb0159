/* The kit's error texts, and the colour engine's last message, which the
 * texts of engine failures carry. */
#include "internal.h"

#include <cstdio>

namespace kcms {

namespace {

// There is one message for the whole process, not one per transform. The string is made at first
// use, so the order in which static objects are set up does not matter.
std::string &LastMessage() {
  static std::string m;
  return m;
}

// The engine calls this while it works. The mutex is recursive, so a thread that already holds
// Lock() can get here without blocking itself. Each message replaces the one before.
void OnEngineError(cmsContext, cmsUInt32Number, const char *text) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  LastMessage() = text ? text : "";
}

} // namespace

// Messages are kept only once this handler is installed; until then EngineMessage stays empty.
void InstallEngineLog() { cmsSetLogErrorHandler(OnEngineError); }

// Call this before an engine call, as Engine does before building a transform, so that an older
// failure's text is not taken for the new one.
void ClearEngineMessage() { LastMessage().clear(); }

// The caller gets a copy, which outlasts the next clearing.
std::string EngineMessage() { return LastMessage(); }

// The texts are constants that must not be freed. An unlisted code gives a null pointer, which
// callers must test for.
const char *ErrorText(KCMSTATUS code) {
  switch (code) {
  case KCM_SUCCESS: return "No error.";
  case KCM_ERR_MEMORY: return "The color management system is out of memory.";
  case KCM_ERR_BAD_HANDLE: return "The precision transform handle is not valid.";
  case KCM_ERR_BAD_ARGUMENT: return "A color management call was given an invalid argument.";
  case KCM_ERR_NOT_INITIALIZED: return "The color management system has not been initialized.";
  case KCM_ERR_BAD_LAYOUT: return "The pixel layout is not supported.";
  case KCM_ERR_NOT_ACTIVE: return "The precision transform has not been activated.";
  case KCM_ERR_SEQUENCE: return "The precision transforms cannot be connected in this order.";
  case KCM_ERR_PROFILE: return "The color profile data cannot be read.";
  case KCM_ERR_FILE: return "A color management file cannot be opened, read or written.";
  case KCM_ERR_STORE: return "The color management store cannot be created or read.";
  case KCM_ERR_BUFFER_SMALL: return "The buffer is too small for the precision transform data.";
  case KCM_ERR_NOT_EVALUABLE: return "A device precision transform cannot be evaluated by itself.";
  case KCM_ERR_ATTR_ABSENT: return "The precision transform does not have this attribute.";
  case KCM_ERR_BAD_ATTRIBUTE: return "The attribute or its value type is not known.";
  case KCM_ERR_NOT_SAVED: return "The precision transform is not saved.";
  case KCM_ERR_XFORM: return "The precision transform cannot be built.";
  case KCM_ERR_NOT_CONFIGURED: return "The configuration has no precision transform of this kind.";
  case KCM_ERR_NO_CONFIG: return "The configuration does not exist.";
  case KCM_WARN_PROFILE_SKIPPED: return "A color profile could not be read and was skipped.";
  default: return nullptr;
  }
}

} // namespace kcms
