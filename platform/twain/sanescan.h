/* A scan of a SANE device on a worker thread. The worker owns the device
 * handle while it runs and holds no desktop lock; as its last acts it
 * takes the lock to post kMsgScanDone to the source's event window and
 * ends its background work, and its thread ends holding the lock. */
#pragma once

#include "source.h"

#include <atomic>
#include <thread>

namespace tw {

struct ScanWork {
  std::thread thread;
  std::atomic<bool> finished{false};
  std::atomic<int> progress{0};  /* per cent of the expected bytes */
  bool ok = false;               /* written by the worker before finished */
  ScanImage image;
};

} // namespace tw

namespace tw {

/* One option of the device by its SANE name, as text. */
bool SaneSetOption(SANE_Handle h, const char *name, const std::string &value);
bool SaneGetOption(SANE_Handle h, const char *name, std::string *value);
/* Whether a string option offers that choice. */
bool SaneHasChoice(SANE_Handle h, const char *name, const char *choice);

} // namespace tw
