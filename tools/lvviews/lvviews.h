/* lvviews, the test host of the image views: a frame filling the screen
 * with an MDI client, the program's View menu and keys, files opened
 * through the plug-in host as documents in views, a stand-in painting
 * tool, and a fixed tour saved as PNG files. Its start and frame are a
 * library the views benchmark shares. */
#pragma once

#include <windows.h>

#include <string>
#include <vector>

/* The Tools menu: the tools it makes current and the option pages it
 * shows. Outside every range the program's command dispatch routes, and
 * below 0x8000, so that an undo label can name the Pencil's item. */
enum : WORD {
  LVV_CMD_ZOOM = 20001,
  LVV_CMD_HAND = 20002,
  LVV_CMD_EYEDROPPER = 20003,
  LVV_CMD_PENCIL = 20004,
  LVV_CMD_ZOOMOPTIONS = 20005,
  LVV_CMD_HANDOPTIONS = 20006,
};

/* The stand-in painting tool: the paintbrush's slot, in its pencil mode. */
constexpr short LVV_TOOL_PENCIL = 33;

/* The program's start as far as the views need it, with the private INI
 * file when one is named (a Linux path), then the frame; false with the
 * reason in error. */
bool LvvStart(HINSTANCE instance, const std::string &ini, std::string *error);
/* Frees the documents, the image store and the frame's resources. */
void LvvStop(void);

/* The frame: maximised over the whole screen, the menu bar of File, Edit,
 * View (the program's own popup) and Tools; 0 when it cannot be made. */
HWND LvvCreateFrame(HINSTANCE instance);
/* What the frame does with a command: the Tools items and Undo here,
 * everything else through the program's command dispatch. */
LRESULT LvvCommand(HWND frame, WORD id, LPARAM lParam);

/* Opens a file (any format a plug-in reads) as a new document shown in a
 * view titled by the file's name; the view, 0 with error. */
HWND LvvOpenFile(const std::string &path, std::string *error);

/* The Pencil's mouse handler (the tool dispatcher's signature). */
short CALLBACK LvvPencilMouse(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LONG image);
/* Makes a tool current: zoom, hand, eyedropper or pencil. */
void LvvSelectTool(short tool);

/* The plug-in directory beside the running executable. */
std::string LvvPluginDir(void);
