/* Running a plug-in's dialogs as the host does, for tests: the plug-in is
 * loaded by path and its entries called by ordinal with an owner window
 * whose WM_ENTERIDLE plays the user. The script given to PlugDlgRun
 * looks at the dialog, may click in it, and ends it; it runs once for
 * each dialog that comes up, nested ones included.
 */
#pragma once

#include "fiohost.h"
#include "kfio.h"
#include "kmisc.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>

namespace plugt {

/* What the user does with a dialog once it is up and idle. */
using Script = std::function<void(HWND dialog)>;

/* The owner window every dialog of a test runs over. */
HWND Owner();
/* Loads PLUG_IN2/<file> of the build, and KVUI first as the host has it;
 * 0 when either does not load. */
HINSTANCE LoadPlugin(const char *file);
/* The entry of operation op (KF_OP_...) of format 0. */
FARPROC Entry(HINSTANCE lib, WORD op);

/* Sets the script for the dialogs the next entry call shows. */
void OnDialog(Script script);

/* The user's actions inside a script. Click sends the control's
 * BN_CLICKED; End posts a command that ends the dialog (IDOK, IDCANCEL,
 * or a button id); Close posts WM_CLOSE. */
void Click(HWND dialog, int id);
void End(HWND dialog, int id);
void Close(HWND dialog);

std::string Text(HWND window);
std::string ItemText(HWND dialog, int id);

/* The last ErrInfo report. */
ERRINFO LastError();
/* Clears it, so that a test sees only the reports of its own call. */
void ClearError();
/* Checks the last report's module, place, detail and message id; with
 * 7018 also its text, "Cannot create dialog.". */
void ExpectReport(WORD module, WORD place, WORD detail, WORD messageId);

/* A fresh 542-byte record with a tail of tailSize bytes. */
HGLOBAL NewRecord(WORD tailSize = 0);

/* The host's formats (fio's view of PLUG_IN2) and the index of the one
 * with the extension; formats->size() when there is none. */
size_t HostFormat(const char *extension, std::vector<FioFormat> *formats);
/* Writes a small true-colour image through the format with record (as
 * the host saves after the options) to dir/name and answers ImageMagick's
 * `identify -format` of the file; "" after a test failure. */
std::string WrittenAs(const std::vector<FioFormat> &formats, size_t format, HGLOBAL record, const std::string &path,
                      const char *identifyFormat);

/* Writes the dialog with its frame to build/tests/<name>.png; false on
 * failure. */
bool Screenshot(HWND dialog, const std::string &name);

/* A WIN.INI [intl] setting for the life of the object. */
class IntlSetting {
public:
  IntlSetting(const char *key, const char *value);
  ~IntlSetting();

private:
  std::string key_, old_;
  bool had_;
};

/* A plug-in loaded for its dialogs: its Information and format-info
 * entries, and its dialog procedures found by name. */
struct DialogsFixture : ::testing::Test {
  HINSTANCE lib = 0;
  KFSHOWDLGFILEDATAPROC info = nullptr;
  KFSHOWDLGFORMATINFOPROC formatInfo = nullptr;

  void Open(const char *file, std::initializer_list<const char *> procs) {
    lib = LoadPlugin(file);
    ASSERT_NE(lib, 0) << file;
    info = (KFSHOWDLGFILEDATAPROC)Entry(lib, KF_OP_SHOWDLGFILEDATA);
    formatInfo = (KFSHOWDLGFORMATINFOPROC)Entry(lib, KF_OP_SHOWDLGFORMATINFO);
    ASSERT_NE(info, nullptr);
    ASSERT_NE(formatInfo, nullptr);
    for (const char *p : procs)
      EXPECT_NE(GetProcAddress(lib, p), nullptr) << p;
  }
  void TearDown() override {
    OnDialog(nullptr);
    if (lib)
      FreeLibrary(lib);
  }
};

} // namespace plugt
