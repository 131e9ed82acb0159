/* What WinHelp was asked, for tests. */
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace lv {

struct HelpRequest {
  HWND hwnd;
  std::string file;   /* the help file, without a window name */
  std::string window; /* the name after '>', or empty */
  UINT command;
  ULONG data;
  std::string key;    /* the string dwData points at, for the commands that take one */
};

/* The requests since the last call, oldest first. */
std::vector<HelpRequest> TakeHelpRequests();

/* The notice telling the user that help is not installed, or 0. */
HWND HelpNoticeWindow();

} // namespace lv
