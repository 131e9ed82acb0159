/* The module registry. */
#include "internal/handles.h"
#include "internal/module.h"

namespace lv {

void RegisterModule(const ModuleDescriptor *desc, const void *) {
  HandleNew(HandleKind::Module, const_cast<ModuleDescriptor *>(desc));
}

const ModuleDescriptor *ModuleDescriptorOf(HINSTANCE h) {
  return HandleAs<const ModuleDescriptor>(h, HandleKind::Module);
}

} // namespace lv
