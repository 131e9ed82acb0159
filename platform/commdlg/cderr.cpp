/* The extended error of each task's last common dialog, the registered
 * messages, and the dialog runner both dialogs use. */
#include "internal.h"

#include <map>
#include <string>

namespace cd {

namespace {

std::map<HTASK, DWORD> &Errors() {
  static std::map<HTASK, DWORD> m;
  return m;
}

} // namespace

void SetError(DWORD code) { Errors()[GetCurrentTask()] = code; }

bool CheckRecord(DWORD size, DWORD want, bool hookFlag, const void *hook) {
  SetError(size != want ? CDERR_STRUCTSIZE : hookFlag && !hook ? CDERR_NOHOOK : 0);
  return size == want && (!hookFlag || hook);
}

void Help(HWND owner, HWND dlg, const void *record) {
  if (owner)
    SendMessage(owner, Registered(HELPMSGSTRING), (WPARAM)dlg, (LPARAM)record);
}

UINT Registered(const char *name) { return RegisterWindowMessage(name); }

int RunDialog(LPCSTR standard, bool byName, bool byHandle, HINSTANCE inst, LPCSTR name,
              HWND owner, DLGPROC proc, LPARAM data) {
  int r;
  if (byHandle) {
    if (!inst) {
      SetError(CDERR_NOHINSTANCE);
      return -1;
    }
    r = DialogBoxIndirectParam(Instance(), (HGLOBAL)inst, owner, proc, data);
  } else if (byName) {
    if (!name) {
      SetError(CDERR_NOTEMPLATE);
      return -1;
    }
    if (!FindResource(inst, name, RT_DIALOG)) {
      SetError(CDERR_FINDRESFAILURE);
      return -1;
    }
    r = DialogBoxParam(inst, name, owner, proc, data);
  } else {
    r = DialogBoxParam(Instance(), standard, owner, proc, data);
  }
  if (r == -1)
    SetError(CDERR_DIALOGFAILURE);
  return r;
}

int Ask(HWND dlg, const char *text, UINT type) {
  char caption[80] = "";
  GetWindowText(dlg, caption, sizeof caption);
  return MessageBox(dlg, text, caption, type);
}

} // namespace cd

extern "C" DWORD WINAPI CommDlgExtendedError(void) {
  auto it = cd::Errors().find(GetCurrentTask());
  return it == cd::Errors().end() ? 0 : it->second;
}
