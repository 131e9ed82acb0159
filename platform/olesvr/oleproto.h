/* What OLESVR and OLECLI say to each other. Each registered server has a
 * hidden window on its task (class kServerClass, titled with the object
 * class it serves); each client object has one on the client's task
 * (kClientClass). A client posts a Request to the server's window, whose
 * procedure calls the server's callbacks and posts the Request back as
 * done; notifications and the end of a conversation are posted to the
 * client's window. Data crossing between the tasks lives in shared
 * global blocks, so it survives the task that made it. */
#pragma once

#include <ole.h>

#include <string>

namespace ole {

inline constexpr char kServerClass[] = "LvOleServer";
inline constexpr char kClientClass[] = "LvOleClient";
inline constexpr char kProtocol[] = "StdFileEditing";

enum : UINT {
  kMsgRequest = WM_USER + 0x0E00, /* to a server: lParam Request* */
  kMsgDone,                       /* to a client: lParam the Request*, answered */
  kMsgNotify,                     /* to a client: wParam the notification, lParam Data* or 0 */
  kMsgTerminate,                  /* to a client: the server ends conversation lParam */
  kMsgAck,                        /* to a server: the client let go of conversation lParam */
  kMsgCheck                       /* to a server itself: release what has been let go */
};

/* The object's data as a client keeps it: Native, the picture (a
 * METAFILEPICT block) and the DIB; 0 for a format not there. */
struct Data {
  HGLOBAL native = 0;
  HGLOBAL picture = 0;
  HGLOBAL dib = 0;
};

enum class Op { Create, Edit, Link, Activate, Update, SetData, HostNames, Close };

struct Request {
  Op op;
  HWND client = 0;  /* the client object's window */
  LONG conv = 0;    /* the conversation, 0 before one exists */
  std::string className, document, item, hostClient, hostDocument;
  OLECLIPFORMAT format = 0;
  HANDLE data = 0;  /* for Edit and SetData: passes to the server */
  UINT verb = 0;
  BOOL show = FALSE, takeFocus = FALSE;
  OLESTATUS status = OLE_OK;
  Data got;         /* data fetched for the client */
};

/* The registered formats "Native", "OwnerLink" and "ObjectLink". */
OLECLIPFORMAT NativeFormat();
OLECLIPFORMAT OwnerLinkFormat();
OLECLIPFORMAT ObjectLinkFormat();

/* A shared copy of a block, 0 when it cannot be made. */
HGLOBAL CopyBlock(HANDLE h);
/* A shared copy of a METAFILEPICT block with its own metafile. */
HGLOBAL CopyPicture(HANDLE h);
/* Frees a METAFILEPICT block with its metafile. */
void FreePicture(HGLOBAL h);
void FreeData(Data &d);
/* Replaces what `into` keeps by each format `from` has; `from` is left empty. */
void MergeData(Data &into, Data &from);
/* Registers the library's global window class; a class left behind by a
 * copy of the library that went with an ended program, naming a procedure
 * that is gone, is replaced. */
bool RegisterLibraryClass(LPCSTR name, WNDPROC proc, HINSTANCE instance);

} // namespace ole
