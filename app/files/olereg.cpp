/* The OLE server's entries in the registration database, written at every
 * start, and the three clipboard formats it registers. A key whose value
 * cannot be set is removed again; failures do not stop the start. */
#include "oleserver.h"

#include "appinstance.h"

#include <shellapi.h>

namespace {

// Writes the class's keys under HKEY_CLASSES_ROOT and registers the clipboard formats whose
// numbers the object callbacks compare with. The names come from string resources, and a failed
// load stops the key writing before its first key. The two public functions do not depend on each
// other.
const UINT kIdsClass = 5670, kIdsTitle = 5671, kIdsVerb = 5673, kIdsFormats = 5682;
const UINT kIdsNative = 5681, kIdsOwnerLink = 5683, kIdsObjectLink = 5684;

void SetKey(LPCSTR key, LPCSTR value) {
  if (RegSetValue(HKEY_CLASSES_ROOT, key, REG_SZ, value, (DWORD)lstrlen(value)) != ERROR_SUCCESS)
    RegDeleteKey(HKEY_CLASSES_ROOT, key);
}

OLECLIPFORMAT Register(HINSTANCE instance, UINT id) {
  char name[32];
  return LoadString(instance, id, name, sizeof name) > 0 ? (OLECLIPFORMAT)RegisterClipboardFormat(name)
                                                         : (OLECLIPFORMAT)0;
}

} // namespace

OLECLIPFORMAT OleFormatNative, OleFormatOwnerLink, OleFormatObjectLink;

void OleWriteRegistration(HINSTANCE instance) {
  char cls[32], title[32], verb[32], formats[64], path[260], value[300], key[96];
  if (LoadString(instance, kIdsClass, cls, sizeof cls) <= 0 || LoadString(instance, kIdsTitle, title, sizeof title) <= 0 ||
      LoadString(instance, kIdsVerb, verb, sizeof verb) <= 0 ||
      LoadString(instance, kIdsFormats, formats, sizeof formats) <= 0 ||
      GetModuleFileName(instance, path, sizeof path) <= 0)
    return;
  OemToAnsi(path, path);
  // OleMakeLinkData loads the same resource 5670, so link data names the class registered here.
  SetKey(cls, title);
  // The doubled backslash before the 0 makes a subkey named 0, not an end of string. The longest
  // key, 31 class characters with RequestDataFormats, takes 75 of the 96 bytes.
  const struct {
    LPCSTR base, last, value;
  } keys[] = {
      {"%s\\protocol\\StdFileEditing\\", "server", path},
      {"%s\\protocol\\StdFileEditing\\", "verb\\0", verb},
      {"%s\\protocol\\StdFileEditing\\", "SetDataFormats", formats},
      {"%s\\protocol\\StdFileEditing\\", "RequestDataFormats", formats},
  };
  for (const auto &k : keys) {
    wsprintf(key, k.base, (LPSTR)cls);
    lstrcat(key, k.last);
    SetKey(key, k.value);
  }
  wsprintf(key, "%s\\shell\\print\\", (LPSTR)cls);
  lstrcat(key, "command");
  // The doubled percent sign leaves %1 for the shell to replace with the file: C:\A.EXE gives
  // C:\A.EXE /p %1.
  wsprintf(value, "%s /p %%1", (LPSTR)path);
  SetKey(key, value);
  wsprintf(key, "%s\\shell\\open\\", (LPSTR)cls);
  lstrcat(key, "command");
  wsprintf(value, "%s %%1", (LPSTR)path);
  SetKey(key, value);
}

BOOL OleRegisterFormats(void) {
  // All three are tried even when one fails; the result is FALSE if any of them is 0.
  OleFormatNative = Register(AppInstance, kIdsNative);
  OleFormatOwnerLink = Register(AppInstance, kIdsOwnerLink);
  OleFormatObjectLink = Register(AppInstance, kIdsObjectLink);
  return OleFormatNative && OleFormatOwnerLink && OleFormatObjectLink;
}
