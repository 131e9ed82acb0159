/* The triplets a source answers, by data group and data argument type. */
#include "source.h"

namespace tw {
namespace {

HINSTANCE gInstance;

TW_UINT16 Fail(OpenSource *src, TW_UINT16 condition) {
  src->condition = condition;
  return TWRC_FAILURE;
}

TW_UINT16 Status(OpenSource *src, TW_MEMREF data) {
  if (data) {
    static_cast<pTW_STATUS>(data)->ConditionCode = src->condition;
    static_cast<pTW_STATUS>(data)->Reserved = 0;
  }
  src->condition = TWCC_SUCCESS;
  return TWRC_SUCCESS;
}

} // namespace

void SetInstance(HINSTANCE instance) { gInstance = instance; }
HINSTANCE Instance() { return gInstance; }

TW_UINT16 SourceOpen(OpenSource *src) {
  if (src->entry.kind == SourceKind::Table)
    return TWCC_SUCCESS;
  if (!SaneReady())
    return TWCC_NODS;
  if (sane_open(src->entry.name.c_str(), &src->device) != SANE_STATUS_GOOD) {
    src->device = nullptr;
    return TWCC_OPERATIONERROR;
  }
  return TWCC_SUCCESS;
}

void SourceClose(OpenSource *src) {
  if (src->device)
    sane_close(src->device);
  src->device = nullptr;
}

TW_UINT16 SourceTriplet(OpenSource *src, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  if (dg == DG_CONTROL && dat == DAT_STATUS && msg == MSG_GET)
    return Status(src, data);
  return Fail(src, TWCC_BADPROTOCOL);
}

} // namespace tw
