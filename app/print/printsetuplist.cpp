/* The printer list of Printer Setup: every device-port pair that WIN.INI
 * [devices] names, in the order of the keys and, within a key, of its
 * ports. A pair on the null port is not a printer, and a name that does
 * not fit its field is left out rather than cut, so that no cut port ever
 * receives a job meant for another. */
#include "printopts.h"

#include <cstring>

namespace {

const int kKeysSize = 512;
/* Wider than any entry can use, so that a long value is seen as long
 * instead of arriving cut. */
const int kValueSize = 512;
const int kNullPortSize = 64;

/* Copies text[0..n) into the field without its surrounding blanks; FALSE
 * when it does not fit with its terminator. */
BOOL CopyField(char *field, int size, const char *text, int n) {
  while (n > 0 && *text == ' ') {
    text++;
    n--;
  }
  while (n > 0 && text[n - 1] == ' ')
    n--;
  if (n >= size)
    return FALSE;
  std::memcpy(field, text, (size_t)n);
  field[n] = 0;
  return TRUE;
}

} // namespace

short PrintListPrinters(HGLOBAL list) {
  char nullPort[kNullPortSize];
  GetProfileString("windows", "NullPort", "None", nullPort, sizeof nullPort);
  char keys[kKeysSize];
  int keysLength = GetProfileString("devices", nullptr, "", keys, sizeof keys);
  if (keysLength <= 0)
    return 0;
  PrintListEntry *entries = (PrintListEntry *)GlobalLock(list);
  if (!entries)
    return 0;
  std::memset(entries, 0, sizeof(PrintListEntry) * PRINT_LIST_MAX);
  short count = 0;
  for (const char *key = keys; *key && count < PRINT_LIST_MAX; key += std::strlen(key) + 1) {
    char value[kValueSize];
    int length = GetProfileString("devices", key, "", value, sizeof value);
    BOOL cut = length >= kValueSize - 1;
    PrintListEntry entry;
    if (!CopyField(entry.device, sizeof entry.device, key, (int)std::strlen(key)))
      continue;
    const char *comma = std::strchr(value, ',');
    const char *driverEnd = comma ? comma : value + length;
    if (!CopyField(entry.driver, sizeof entry.driver, value, (int)(driverEnd - value)))
      continue;
    if (!comma) {
      /* A driver without a port: listed on the null port, so never. */
      continue;
    }
    for (const char *port = comma + 1; count < PRINT_LIST_MAX;) {
      const char *end = std::strchr(port, ',');
      BOOL last = !end;
      if (last)
        end = port + std::strlen(port);
      if (!(last && cut) && CopyField(entry.port, sizeof entry.port, port, (int)(end - port)) &&
          entry.port[0] && std::strcmp(entry.port, nullPort) != 0)
        entries[count++] = entry;
      if (last)
        break;
      port = end + 1;
    }
  }
  GlobalUnlock(list);
  return count;
}
