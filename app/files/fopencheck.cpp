/* The checks of a name before it is opened: DOS device names, which no
 * image file can have; open-command files, whose first line names them
 * and whose [ImageFiles] section lists the images to open; and the
 * messages of a DOS error that an open of the named file reported. */
#include "fopen.h"

#include "appinstance.h"
#include "cmdline.h"
#include "msgbox.h"

#include <cstring>

namespace {

constexpr UINT IDS_COMMANDFILE = 552;
constexpr UINT IDS_CANTOPEN = 5837;

/* DOS error codes and the messages that show them ("%s": the path). */
struct DosMessage {
  WORD code;
  UINT id;
};
const DosMessage kDosMessages[] = {
    {2, 423},   {3, 423},   {4, 3923},  {5, 436},   {6, 437},   {8, 438},   {9, 439},   {11, 440},
    {12, 441},  {13, 442},  {15, 443},  {16, 444},  {17, 445},  {18, 446},  {21, 447},  {22, 448},
    {26, 449},  {30, 450},  {31, 451},  {32, 452},  {33, 453},  {34, 454},  {36, 455},  {50, 3944},
    {53, 457},  {54, 458},  {55, 459},  {56, 460},  {58, 461},  {59, 462},  {64, 463},  {65, 464},
    {66, 465},  {67, 466},  {68, 467},  {70, 468},
};

const char *const kDevices[] = {"con", "aux", "nul", "com1", "com2", "com3", "com4", "lpt1", "lpt2", "lpt3"};

} // namespace

short FileNameNotReserved(LPCSTR name) {
  for (const char *device : kDevices) {
    size_t n = std::strlen(device);
    if (std::strncmp(name, device, n) == 0 && (name[n] == 0 || name[n] == '.'))
      return 0;
  }
  return 1;
}

short FileIsCommandFile(LPCSTR path) {
  char magic[64];
  int n = LoadString(AppInstance, IDS_COMMANDFILE, magic, sizeof magic);
  if (n <= 0)
    return 0;
  HFILE file = _lopen(path, READ | OF_SHARE_DENY_NONE);
  if (file == HFILE_ERROR)
    return 0;
  char head[64];
  UINT got = _lread(file, head, (UINT)n);
  _lclose(file);
  if (got != (UINT)n || std::memcmp(head, magic, (size_t)n) != 0)
    return 0;
  AppRunBatchList(path);
  return 1;
}

void FileShowOpenError(WORD dosError, LPCSTR path) {
  UINT id = IDS_CANTOPEN;
  for (const DosMessage &m : kDosMessages)
    if (m.code == dosError)
      id = m.id;
  char lower[260];
  lstrcpyn(lower, path ? path : "", sizeof lower);
  AnsiLower(lower);
  MsgBoxById(0, id, (LPARAM)lower, 0);
}

HFILE FileOpenNormalized(LPCSTR path, OFSTRUCT *record, UINT mode) {
  HFILE file = OpenFile(path, record, mode);
  if (file == HFILE_ERROR)
    return HFILE_ERROR;
  OemToAnsi(record->szPathName, record->szPathName);
  AnsiLower(record->szPathName);
  return file;
}
