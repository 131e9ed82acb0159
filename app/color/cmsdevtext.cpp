/* The text of a device record in the device lists: brand and model, then
 * for scanners and printers the medium and sense, and for printers and
 * proofs UCR and GCR. */
#include "cms.h"

#include <cstdio>

namespace {

const char *const kProducts[8] = {"Kodachrome", "Ektacolor", "Ektachrome", "Fujichrome",
                                   "Ektatherm", "Photographic Paper", "Photographic Print", "Transparency"};

void Append(LPSTR out, int size, const char *text) {
  int n = lstrlen(out);
  if (n < size - 1)
    lstrcpyn(out + n, text, size - n);
}

}  // namespace

void CmsDeviceText(const CmsDeviceRecord FAR *r, LPSTR out, int size) {
  char name[520];
  CmsFormatDeviceName(name, r);
  lstrcpyn(out, name, size);
  if (r->deviceClass != 1 && r->deviceClass != 2 && r->deviceClass != 6)
    return;
  if (r->product >= 1 && r->product <= 8) {
    Append(out, size, ", ");
    Append(out, size, kProducts[r->product - 1]);
  }
  Append(out, size, ", ");
  if (r->sense == 1 || r->sense == 2)
    Append(out, size, r->sense == 1 ? "Positive" : "Negative");
  if (r->deviceClass == 1)
    return;
  char part[32];
  if (r->ucr != 0.0f) {
    std::snprintf(part, sizeof part, ", UCR=%.0lf", (double)r->ucr);
    Append(out, size, part);
  }
  if (r->gcr != 0.0f) {
    std::snprintf(part, sizeof part, ", GCR=%.0lf", (double)r->gcr);
    Append(out, size, part);
  }
}
