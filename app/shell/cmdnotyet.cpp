/* Commands whose work is not built yet answer "%s is not available yet."
 * with the command's name, instead of doing nothing or failing. This one
 * table lists them; it shrinks as the work lands. */
#include "frame.h"
#include "cmdtext.h"

#include "msgbox.h"

#include <cstdio>

namespace {

constexpr UINT IDS_NOTAVAILABLE = 9990;

struct IdRange {
  WORD first, last;
};

const IdRange kNotBuilt[] = {
    {4161, 4162},
    {4164, 4164},
    {4172, 4172},   /* print */
    {4174, 4175},
    {4177, 4178},
    {4180, 4180},
    {4182, 4196},
    {36944, 36945}, /* eyedropper keys */
};

} // namespace

BOOL CmdNotAvailable(HWND owner, WORD id) {
  for (const IdRange &r : kNotBuilt)
    if (id >= r.first && id <= r.last) {
      char name[64];
      CmdGetText(id, name, sizeof name, FALSE);
      MsgBoxById(owner, IDS_NOTAVAILABLE, (LPARAM)name, 0);
      return TRUE;
    }
  return FALSE;
}
