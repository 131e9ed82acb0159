/* What the parts of the scripted driver share. Every action runs on the
 * driver's own task with the desktop lock held and answers "" when it
 * did what its line asks, else the line's failure reason. */
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace lvp {

using Reason = std::string;

/* A script line parted into words at blanks, "..." quoting one word; rest
 * is the raw text after the first word. */
struct Words {
  std::vector<std::string> w;
  std::string rest;
};
Words SplitLine(const std::string &line);

/* Plays one line (not blank, not a comment). */
Reason PlayLine(const std::string &line);

/* The desktop run until idle; the fixed reason when it does not get
 * there. */
Reason Settle();

/* Keys (lvplaykeys.cpp). */
Reason PressChord(const std::string &chord);
Reason TypeText(const std::string &text);

/* Windows (lvplaywin.cpp). The visible top-level, owned or MDI child
 * window of a title, or 0; the active top-level window, or 0. */
HWND FindTitled(const std::string &title);
HWND ActiveWindow();
/* A window's class name, its visible text (no '&' markers), and the
 * first descendant of a window with an id. */
std::string ClassOf(HWND h);
std::string VisibleText(const std::string &text);
HWND FindChildId(HWND parent, int id);
/* The centre of a window on the screen. */
POINT CentreOf(HWND h);
/* One click at a screen point, never taken for the second of a double
 * click; and a click with a button and modifier keys held. */
void SingleClick(POINT p, UINT button);
void ClickAt(POINT p, UINT button, bool twice, bool shift, bool ctrl);

/* Menus (lvplaymenu.cpp): path is the text after "menu". */
Reason MenuChoose(const std::string &path);
Reason MenuExpect(const std::string &pathAndState);

/* Dialogs and message boxes (lvplaydlg.cpp). */
Reason DlgSet(const std::string &ref, const std::string &text);
Reason DlgCheck(const std::string &ref, bool on);
Reason DlgSelect(const std::string &ref, const std::string &item);
Reason DlgPress(const std::string &ref);
Reason ExpectText(const std::string &ref, const std::string &text);
Reason ExpectMsgBox(const std::string &substring);

/* The hold line (lvplayhold.cpp). */
Reason LineHold(const Words &l);

/* Ends the session of the tasks still running: WM_ENDSESSION (TRUE) to
 * their top-level windows, then the end of every loop. */
void EndSession();

} // namespace lvp
