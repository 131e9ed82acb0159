/* OLESVR and OLECLI together: this test is the container, OLETSRV the
 * server, started through the registration database as a task of the
 * same desktop. What the server saw shows in its frame's title. */
#include <ole.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Serves three ways here: the registry key written in SetUp, the class asked of OleCreate, and the
// name the server registers.
const char kClass[] = "OleTestObject";

// base has to stay the first member, because Heard casts the OLECLIENT pointer it is given
// straight to Client.
struct Client {
  OLECLIENT base;
  std::vector<OLE_NOTIFICATION> heard;
};

// Records each notification in arrival order, so a test can compare the whole history and not just
// the latest event.
int CALLBACK Heard(LPOLECLIENT c, OLE_NOTIFICATION n, LPOLEOBJECT) {
  ((Client *)c)->heard.push_back(n);
  return 1;
}
OLECLIENTVTBL gTable = {Heard};

// Registering the same name yields the same number in every task, so client and server agree on
// this format without sharing a constant.
OLECLIPFORMAT Native() { return (OLECLIPFORMAT)RegisterClipboardFormat("Native"); }

// With no message waiting it yields instead of blocking, which gives the server task its chance to
// run.
void PumpOnce() {
  MSG m;
  if (PeekMessage(&m, 0, 0, 0, PM_REMOVE))
    DispatchMessage(&m);
  else
    Yield();
}

/* Pumps until the object is released; its outcome. */
OLESTATUS Finish(LPOLEOBJECT o, OLESTATUS started) {
  // Another status is final already, success or error; OLE_WAIT_FOR_RELEASE means the outcome has
  // to be collected later.
  if (started != OLE_WAIT_FOR_RELEASE)
    return started;
  // The turns are bounded, so a server that does not answer fails the expectation below instead of
  // hanging the run.
  for (int i = 0; i < 200000 && OleQueryReleaseStatus(o) == OLE_BUSY; ++i)
    PumpOnce();
  EXPECT_EQ(OleQueryReleaseStatus(o), OLE_OK);
  return OleQueryReleaseError(o);
}

// Gives up silently after 200000 turns, so the caller has to check the condition or its effect
// afterwards.
template <class Pred> void PumpUntil(Pred done) {
  for (int i = 0; i < 200000 && !done(); ++i)
    PumpOnce();
}

// At most 511 characters of the server's title, or an empty string when no server window exists.
std::string Seen() {
  char t[512] = "";
  if (HWND w = FindWindow("OleTestServer", nullptr))
    GetWindowText(w, t, sizeof t);
  return t;
}

// Allocates s.size() bytes and adds no terminator, so embedded zeros survive and a test can build
// a block that lacks its end.
HGLOBAL Block(const std::string &s) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (DWORD)s.size());
  std::memcpy(GlobalLock(h), s.data(), s.size());
  GlobalUnlock(h);
  return h;
}

// Takes the length from GlobalSize and not from a terminator, so comparing with a literal needs
// the block size to be the exact byte count.
std::string Text(HANDLE h) {
  std::string s((const char *)GlobalLock((HGLOBAL)h), GlobalSize((HGLOBAL)h));
  GlobalUnlock((HGLOBAL)h);
  return s;
}

class Ole : public ::testing::Test {
protected:
  Client client{{&gTable}, {}};
  LPOLEOBJECT obj = nullptr;
  HWND clip = 0;

  void SetUp() override {
    ASSERT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "OleTestObject\\protocol\\StdFileEditing\\server", REG_SZ,
                          "OLETSRV.EXE", 0),
              ERROR_SUCCESS);
    // The clipboard needs an owner window: after opening it with none, EmptyClipboard would leave
    // it ownerless and SetClipboardData would fail.
    clip = CreateWindow("STATIC", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
  }
  void TearDown() override {
    // The object goes before the server, so that no client of this test delays the release that
    // makes the server close its frame.
    if (obj && OleDelete(obj) == OLE_WAIT_FOR_RELEASE)
      for (int i = 0; i < 200000 && OleQueryReleaseStatus(obj) == OLE_BUSY; ++i)
        PumpOnce();
    if (HWND w = FindWindow("OleTestServer", nullptr)) {
      PostMessage(w, WM_USER + 2, 0, 0);
      for (int i = 0; i < 200000 && IsWindow(w); ++i)
        PumpOnce();
      EXPECT_FALSE(IsWindow(w));
    }
    DestroyWindow(clip);
  }
  OLESTATUS Create(const char *name) {
    return Started(OleCreate("StdFileEditing", &client.base, kClass, 1, name, &obj, olerender_draw, 0));
  }
  // A call refused outright leaves obj null, and st is then the whole answer. Otherwise obj exists
  // while the server may still be starting, and Finish waits for it.
  OLESTATUS Started(OLESTATUS st) { return obj ? Finish(obj, st) : st; }
  void Put(std::initializer_list<std::pair<OLECLIPFORMAT, std::string>> formats) {
    ASSERT_TRUE(OpenClipboard(clip));
    EmptyClipboard();
    // The clipboard owns a block once SetClipboardData has taken it, so nothing is freed here. An
    // empty list leaves the clipboard empty.
    for (auto &[f, s] : formats)
      SetClipboardData(f, Block(s));
    CloseClipboard();
  }
};

TEST_F(Ole, CreateStartsTheServerHiddenAndShowsTheObject) {
  ASSERT_EQ(FindWindow("OleTestServer", nullptr), (HWND)0);
  ASSERT_EQ(Create("obj1"),
            OLE_OK);
  // The title works as a log: WinMain wrote the cmd part, SrvCreate the create part and ObjShow
  // the last word.
  EXPECT_EQ(Seen(), "cmd:-Embedding create:OleTestObject show");
  EXPECT_TRUE(IsWindowVisible(FindWindow("OleTestServer", nullptr)));
  EXPECT_EQ(client.heard, std::vector<OLE_NOTIFICATION>{OLE_RELEASE});

  EXPECT_EQ(Finish(obj, OleSetHostNames(obj, "box", "obj1")), OLE_OK);
  EXPECT_EQ(Finish(obj, OleSetData(obj, Native(), Block("abc"))), OLE_OK);
  // ObjDoVerb refuses a verb other than 0 before it shows anything, so the title below has no
  // second "show".
  EXPECT_EQ(Finish(obj, OleActivate(obj, 1, TRUE, TRUE, 0, nullptr)), OLE_ERROR_DOVERB);
  EXPECT_EQ(Seen(), "cmd:-Embedding create:OleTestObject show names:box-obj1 data:abc");
}

TEST_F(Ole, UpdateKeepsEveryFormatInOrderAndDrawsThePicture) {
  ASSERT_EQ(Create("o"), OLE_OK);
  // A newly created object holds no data until OleUpdate: the enumeration ends at once and
  // OleGetData reports it blank.
  EXPECT_EQ(OleEnumFormats(obj, 0), 0);
  HANDLE h = 0;
  EXPECT_EQ(OleGetData(obj, Native(), &h), OLE_ERROR_BLANK);
  ASSERT_EQ(Finish(obj, OleUpdate(obj)), OLE_OK);
  std::vector<OLECLIPFORMAT> order;
  // The size check stops the loop after 8 formats in case the enumeration runs in a circle.
  for (OLECLIPFORMAT f = OleEnumFormats(obj, 0); f && order.size() < 8; f = OleEnumFormats(obj, f))
    order.push_back(f);
  EXPECT_EQ(order, (std::vector<OLECLIPFORMAT>{Native(), CF_METAFILEPICT, CF_DIB}));
  ASSERT_EQ(OleGetData(obj, Native(), &h), OLE_OK);
  EXPECT_EQ(Text(h), "empty");
  ASSERT_EQ(OleGetData(obj, CF_DIB, &h), OLE_OK);
  EXPECT_EQ(GlobalSize((HGLOBAL)h), 48u);

  HDC screen = GetDC(0);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen DC, because a fresh memory DC holds a monochrome bitmap and a bitmap
  // compatible with that could not show red.
  HBITMAP bmp = CreateCompatibleBitmap(screen, 40, 40);
  HGDIOBJ old = SelectObject(dc, bmp);
  PatBlt(dc, 0, 0, 40, 40, WHITENESS);
  RECT r{10, 10, 30, 30};
  EXPECT_EQ(OleDraw(obj, dc, &r, nullptr, 0), OLE_OK);
  // The target covers pixels 10 to 29 both ways: (20, 20) lies inside, while (5, 5) and (35, 20)
  // would catch drawing outside it.
  EXPECT_EQ(GetPixel(dc, 20, 20), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 35, 20), RGB(255, 255, 255));
  // The bitmap has to leave the DC first, since a selected bitmap cannot be deleted.
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
  ReleaseDC(0, screen);
}

TEST_F(Ole, SavedAndClosedReachTheClientOnItsTask) {
  ASSERT_EQ(Create("o"), OLE_OK);
  SendMessage(FindWindow("OleTestServer", nullptr), WM_USER + 1, 0, 0);
  // The first of the two is the OLE_RELEASE left by Create; the second arrives while this task
  // pumps.
  PumpUntil([&] { return client.heard.size() >= 2; });
  EXPECT_EQ(client.heard, (std::vector<OLE_NOTIFICATION>{OLE_RELEASE, OLE_SAVED}));
  HANDLE h = 0;
  // No OleUpdate is called: the save itself has brought the new data to the client.
  ASSERT_EQ(OleGetData(obj, Native(), &h), OLE_OK);
  EXPECT_EQ(Text(h), "changed");

  /* The server revokes itself: the client hears the end, and the server
   * its release only after the client let go. */
  HWND server = FindWindow("OleTestServer", nullptr);
  // FrameProc passes back the status of OleRevokeServer, and with this client still connected the
  // release has to wait.
  EXPECT_EQ(SendMessage(server, WM_USER + 2, 0, 0), OLE_WAIT_FOR_RELEASE);
  // The search would match "docrelease" as well, so neither release callback may have run yet.
  EXPECT_EQ(Seen().find("release"), std::string::npos);
  for (int i = 0; i < 200000 && IsWindow(server); ++i)
    PumpOnce();
  EXPECT_FALSE(IsWindow(server));
  EXPECT_EQ(client.heard.back(), OLE_CLOSED);
}

/* Without clients the server is released at once, even when its queue
 * is too full for a message to itself. */
TEST_F(Ole, ARevokedServerWithoutClientsIsReleasedAtOnce) {
  ASSERT_EQ(Create("o"), OLE_OK);
  // Create made the frame visible, so SrvRelease leaves the window open and gHandle set after this
  // close, and WM_USER + 3 still has a server to revoke.
  EXPECT_EQ(Finish(obj, OleClose(obj)), OLE_OK);
  PumpUntil([] { return Seen().find("release") != std::string::npos; });
  HWND server = FindWindow("OleTestServer", nullptr);
  EXPECT_EQ(SendMessage(server, WM_USER + 3, 0, 0), OLE_OK);
  EXPECT_EQ(FindWindow("LvOleServer", kClass), (HWND)0) << "released and gone";
}

TEST_F(Ole, CloseEndsTheDocument) {
  ASSERT_EQ(Create("o"), OLE_OK);
  EXPECT_EQ(Finish(obj, OleClose(obj)), OLE_OK);
  PumpUntil([] { return Seen().find("release") != std::string::npos; });
  // DocClose logs "close" and revokes the document, DocRelease follows, and the server's own
  // release comes last.
  EXPECT_EQ(Seen(), "cmd:-Embedding create:OleTestObject show close docrelease release");
  EXPECT_EQ(Finish(obj, OleUpdate(obj)), OLE_OK); /* embedded and closed: nothing to fetch */
}

TEST_F(Ole, EmbeddedFromTheClipboardEditsWithItsNative) {
  // The explicit length keeps the zeros: 13 letters, 4 written zeros and the literal's own
  // terminator make 18. Document and item names are empty.
  Put({{(OLECLIPFORMAT)RegisterClipboardFormat("OwnerLink"), std::string("OleTestObject\0\0\0\0", 18)},
       {Native(), "kept"}});
  EXPECT_EQ(OleQueryCreateFromClip("StdFileEditing", olerender_draw, 0), OLE_OK);
  ASSERT_EQ(OleCreateFromClip("StdFileEditing", &client.base, 1, "o", &obj, olerender_draw, 0), OLE_OK);
  EXPECT_EQ(FindWindow("OleTestServer", nullptr), (HWND)0); /* no server until it is opened */
  ASSERT_EQ(Finish(obj, OleActivate(obj, 0, TRUE, TRUE, 0, nullptr)), OLE_OK);
  // The native data reaches ObjSetData before the object is shown, hence this order.
  EXPECT_EQ(Seen(), "cmd:-Embedding edit data:kept show");
}

TEST_F(Ole, LinkFromTheClipboardStartsTheServerWithTheFile) {
  // An octal escape takes three digits at most, so the 1 after \000 begins the item name. The
  // length is 13 + 1 + 8 + 1 + 7 + 2 = 32.
  Put({{(OLECLIPFORMAT)RegisterClipboardFormat("ObjectLink"), std::string("OleTestObject\0C:\\A.TIF\0001 2 3 4\0\0", 32)}});
  EXPECT_EQ(OleQueryLinkFromClip("StdFileEditing", olerender_draw, 0), OLE_OK);
  ASSERT_EQ(Started(OleCreateLinkFromClip("StdFileEditing", &client.base, 1, "o", &obj, olerender_draw, 0)),
            OLE_OK);
  /* the document the server registered at its start serves the link */
  EXPECT_EQ(Seen(), "cmd:-Embedding C:\\A.TIF item:1 2 3 4");
  HANDLE h = 0;
  // Unlike a new embedded object, the link has its picture without an OleUpdate.
  EXPECT_EQ(OleGetData(obj, CF_METAFILEPICT, &h), OLE_OK);
}

TEST_F(Ole, BadRequestsAreRefused) {
  LPOLEOBJECT o = nullptr;
  // Each case spoils one argument of an otherwise valid call, so the status points at that
  // argument.
  struct Case {
    const char *protocol, *cls;
    LPOLECLIENT client;
    OLESTATUS want;
  } cases[] = {
      {"Static", kClass, &client.base, OLE_ERROR_PROTOCOL},
      {"StdFileEditing", "NoSuchClass", &client.base, OLE_ERROR_CLASS},
      {"StdFileEditing", "", &client.base, OLE_ERROR_CLASS},
      {"StdFileEditing", kClass, nullptr, OLE_ERROR_OBJECT},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(OleCreate(c.protocol, c.client, c.cls, 1, "o", &o, olerender_draw, 0), c.want) << c.cls;
    EXPECT_EQ(o, nullptr);
  }
  EXPECT_EQ(OleCreate("StdFileEditing", &client.base, kClass, 1, std::string(300, 'n').c_str(), &o, olerender_draw, 0),
            OLE_ERROR_NAME);

  /* clipboards without the formats, or with a link block that never ends */
  Put({});
  // The same empty clipboard gives two answers: creating reports the clipboard, querying reports
  // the format.
  EXPECT_EQ(OleCreateFromClip("StdFileEditing", &client.base, 1, "o", &o, olerender_draw, 0), OLE_ERROR_CLIPBOARD);
  EXPECT_EQ(OleQueryCreateFromClip("StdFileEditing", olerender_draw, 0), OLE_ERROR_FORMAT);
  // Built without a length, the link block is 13 letters with no zero to end the class name.
  Put({{(OLECLIPFORMAT)RegisterClipboardFormat("OwnerLink"), "OleTestObject"}, {Native(), "n"}});
  EXPECT_EQ(OleCreateFromClip("StdFileEditing", &client.base, 1, "o", &o, olerender_draw, 0), OLE_ERROR_CLIPBOARD);
  // This block does end properly, but its document name is empty, so there is nothing to link to.
  Put({{(OLECLIPFORMAT)RegisterClipboardFormat("ObjectLink"), std::string("OleTestObject\0\0\0\0", 17)}});
  EXPECT_EQ(OleCreateLinkFromClip("StdFileEditing", &client.base, 1, "o", &o, olerender_draw, 0), OLE_ERROR_NOT_LINK);

  /* objects that are not ours */
  OLEOBJECT stray{};
  HANDLE h = 0;
  // stray is zeroed and was not made by the library, so it has to be refused without a call
  // through its null table.
  EXPECT_EQ(OleUpdate(&stray), OLE_ERROR_OBJECT);
  EXPECT_EQ(OleGetData(&stray, CF_DIB, &h), OLE_ERROR_OBJECT);
  EXPECT_EQ(OleQueryReleaseStatus(nullptr), OLE_ERROR_OBJECT);
  EXPECT_EQ(OleEnumFormats(&stray, 0), 0);
}

/* OLESVR goes with the server that loaded it; started again (first for a
 * link, then for a new object), the server registers again. */
TEST_F(Ole, AServerStartsAgainAfterItsLibraryWasUnloaded) {
  for (int round = 0; round < 3; ++round) {
    if (round == 0) {
      Put({{(OLECLIPFORMAT)RegisterClipboardFormat("ObjectLink"), std::string("OleTestObject\0C:\\A.TIF\0\0\0", 25)}});
      ASSERT_EQ(Started(OleCreateLinkFromClip("StdFileEditing", &client.base, 1, "o", &obj, olerender_draw, 0)),
                OLE_OK);
    } else {
      ASSERT_EQ(Create("o"), OLE_OK) << round;
    }
    HWND server = FindWindow("OleTestServer", nullptr);
    PostMessage(server, WM_USER + 2, 0, 0);
    // The window goes before WinMain returns, so waiting for it alone would check OLESVR while the
    // server is still loaded.
    PumpUntil([&] { return !IsWindow(server) && !GetModuleHandle("OLETSRV"); });
    EXPECT_EQ(GetModuleHandle("OLESVR"), (HMODULE)0) << round;
    Finish(obj, OleDelete(obj));
    // Started decides by obj in the next round, and TearDown would otherwise delete the same
    // object again.
    obj = nullptr;
  }
}

} // namespace
