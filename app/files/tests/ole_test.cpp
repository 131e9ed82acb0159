/* The OLE server of LumivexImage: its registration, its formats, Native
 * data out and in (a client's block checked before anything is made),
 * items of links, picture extents, the title of client names, verbs,
 * busy answers, and an exit that a client which never lets go cannot
 * hold. */
#include "oleserver.h"
#include "openfixture.h"

#include "internal/task.h"

#include "appstate.h"
#include "bufstore.h"
#include "doc.h"
#include "msgbox.h"

#include <lvtest/desktop.h>
#include <shellapi.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Value(const std::string &key) {
  char v[400] = "";
  // Holds the buffer's size on the way in and the length of the value on the way out.
  LONG n = sizeof v;
  return RegQueryValue(HKEY_CLASSES_ROOT, key.c_str(), v, &n) == ERROR_SUCCESS ? v : "<none>";
}

// Reads a little-endian word at a byte offset, whatever the alignment; the Native header is
// checked field by field this way.
WORD W(const BYTE *p, int at) { return (WORD)(p[at] | (p[at + 1] << 8)); }

// Gives the tests registered clipboard formats and a message box that answers itself. The busy
// flags are globals, so they are cleared after each test; one left set would make the server
// refuse calls in the next.
class OleTest : public OpenViewTest {
protected:
  void SetUp() override {
    OpenViewTest::SetUp();
    ASSERT_TRUE(OleRegisterFormats());
    // Answers OK at once, since nobody is there to close a real box. Tests that need another
    // answer install their own function over this one.
    MsgShowOverride = [](HWND, LPCSTR, LPCSTR, UINT) -> short { return IDOK; };
  }
  void TearDown() override {
    MsgShowOverride = nullptr;
    ModalDepth = 0;
    MsgBoxDepth = 0;
    CompanionBusy = ModuleBusy = ToolDragActive = FALSE;
    OpenViewTest::TearDown();
  }
  /* A document of type with a view; an indexed one gets a 256-entry palette
   * of entry i = (i, 255 - i, i / 2). Pixel (x, y) is (x + 3 y) % 256 in
   * every byte. */
  HWND MakeView(short type, short width, short height, float dpi = 72.0f) {
    DocCurrent = DocCreateWithBuffer(DocTypeBits(type), width, height, 1, 4, 0, dpi, dpi, 0, type);
    EXPECT_GT(DocCurrent, 0);
    ROWCURSOR cur;
    // The record is locked just long enough to read the image's buffer id; the rows are written
    // through the buffer afterwards.
    LPDOCRECORD d = DocLock(DocCurrent);
    short image = d->image;
    DocUnlock(DocCurrent);
    EXPECT_EQ(BufOpenRows(image, 0, BUF_WRITEONLY, -1, &cur), 1);
    // Rounds up to whole bytes: 9 pixels of 24 bits are 27 bytes, and 9 pixels of 1 bit would be
    // 2.
    int bytes = (DocTypeBits(type) * width + 7) / 8;
    for (short y = 0; y < height; y++) {
      LPBYTE row = BufNextRow(&cur);
      for (int x = 0; x < bytes; x++)
        row[x] = (BYTE)((x + 3 * y) % 256);
    }
    BufCloseRows(&cur);
    if (type == DOC_INDEXED) {
      // LOGPALETTE already contains one entry, so this is room for one more than the 256 that are
      // filled in.
      std::vector<BYTE> buf(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
      LOGPALETTE *log = (LOGPALETTE *)buf.data();
      log->palVersion = 0x300;
      log->palNumEntries = 256;
      for (int i = 0; i < 256; i++)
        log->palPalEntry[i] = PALETTEENTRY{(BYTE)i, (BYTE)(255 - i), (BYTE)(i / 2), 0};
      DocSetPalette(DocCurrent, CreatePalette(log));
    }
    HWND view = ViewCreateForDoc("test.tif");
    EXPECT_TRUE(IsWindow(view));
    return view;
  }
  static std::vector<BYTE> Bytes(HGLOBAL h) {
    // Locks the block twice, once for each end of the range, and therefore unlocks it twice.
    // GlobalSize may exceed the size asked for, so the copy can have extra bytes at its end.
    std::vector<BYTE> v((BYTE *)GlobalLock(h), (BYTE *)GlobalLock(h) + GlobalSize(h));
    GlobalUnlock(h);
    GlobalUnlock(h);
    return v;
  }
  static HGLOBAL Block(const std::vector<BYTE> &v) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (DWORD)v.size());
    std::memcpy(GlobalLock(h), v.data(), v.size());
    GlobalUnlock(h);
    return h;
  }
  static int Views() { return ViewCount(); }
  // The rows one after another, h[2] of them with h[10] bytes each, so two documents can be
  // compared as plain vectors.
  static std::vector<BYTE> Rows(short doc) {
    LPDOCRECORD d = DocLock(doc);
    short image = d->image;
    DocUnlock(doc);
    WORD h[14];
    BufGetHeader(image, h);
    std::vector<BYTE> out;
    ROWCURSOR cur;
    BufOpenRows(image, 0, BUF_READ, -1, &cur);
    for (int y = 0; y < h[2]; y++) {
      LPBYTE row = BufNextRow(&cur);
      out.insert(out.end(), row, row + h[10]);
    }
    BufCloseRows(&cur);
    return out;
  }
};

TEST_F(OleTest, RegistrationWritesTheClassKeys) {
  OleWriteRegistration(AppInstance);
  char path[260];
  GetModuleFileName(AppInstance, path, sizeof path);
  // The registration is expected to hold the path in the ANSI character set, so the module's path
  // is converted in place before it is compared.
  OemToAnsi(path, path);
  const std::string p = path;
  const struct {
    const char *key;
    std::string want;
  } keys[] = {
      {"LumivexImage", "Lumivex Image"},
      {"LumivexImage\\protocol\\StdFileEditing\\server", p},
      {"LumivexImage\\protocol\\StdFileEditing\\verb\\0", "Edit"},
      {"LumivexImage\\protocol\\StdFileEditing\\SetDataFormats", "CF_DIB, CF_BITMAP"},
      {"LumivexImage\\protocol\\StdFileEditing\\RequestDataFormats", "CF_DIB, CF_BITMAP"},
      {"LumivexImage\\shell\\print\\command", p + " /p %1"},
      {"LumivexImage\\shell\\open\\command", p + " %1"},
  };
  for (const auto &k : keys)
    EXPECT_EQ(Value(k.key), k.want) << k.key;
}

TEST_F(OleTest, FormatsComeInTheLibrarysOrder) {
  OLEOBJECTREC obj{};
  obj.object.lpvtbl = &OleObjectTable;
  std::vector<OLECLIPFORMAT> got;
  OLECLIPFORMAT f = 0;
  // Zero asks for the first format, each answer is the argument of the next call, and zero ends
  // the list. The limit of 10 stops the loop if the server's list should ever run in a circle.
  do {
    f = OleObjectTable.EnumFormats(&obj.object, f);
    got.push_back(f);
  } while (f && got.size() < 10);
  const OLECLIPFORMAT want[] = {OleFormatNative, OleFormatOwnerLink, CF_METAFILEPICT, CF_DIB,
                                CF_BITMAP,       OleFormatObjectLink, 0};
  EXPECT_EQ(got, std::vector<OLECLIPFORMAT>(std::begin(want), std::end(want)));
  EXPECT_EQ(OleObjectTable.QueryProtocol(&obj.object, "StdFileEditing"), &obj.object);
  EXPECT_EQ(OleObjectTable.QueryProtocol(&obj.object, "StdExecute"), nullptr);
  // Verb 0 is the single one this test class sees registered, so verb 1 is refused even with show
  // and focus requested.
  EXPECT_EQ(OleObjectTable.DoVerb(&obj.object, 1, TRUE, TRUE), OLE_ERROR_DOVERB);
  EXPECT_EQ(OleObjectTable.DoVerb(&obj.object, 0, FALSE, FALSE), OLE_OK);
}

// The block is a 28-byte header, then three bytes for each palette entry, then the rows. Here that
// is 28 + 768 + 50 * 100 = 5796 bytes. The second half reads the block back and compares pixels
// and palette with the source.
TEST_F(OleTest, NativeOfAnIndexedImageAndBackIntoANewView) {
  HWND view = MakeView(DOC_INDEXED, 100, 50);
  short doc = ViewGetDocId(view);
  HGLOBAL native = OleRenderNative(doc);
  ASSERT_TRUE(native);
  std::vector<BYTE> n = Bytes(native);
  WORD stride = W(n.data(), 20);
  EXPECT_EQ(stride, 100);
  EXPECT_EQ(W(n.data(), 0), 8);
  EXPECT_EQ(W(n.data(), 2), 100);
  EXPECT_EQ(W(n.data(), 4), 50);
  EXPECT_EQ(W(n.data(), 14), DOC_INDEXED);
  EXPECT_EQ(W(n.data(), 16), 0x300);
  EXPECT_EQ(W(n.data(), 18), 256);
  EXPECT_EQ(W(n.data(), 22), 72);
  // At least this size and not exactly, because the memory manager may round a block up.
  ASSERT_GE(n.size(), 28u + 768 + 50u * stride);
  // Entry 10 starts at 28 + 3 * 10 = 58 and holds red, green and blue: 10, 255 - 10 = 245 and 10 /
  // 2 = 5.
  EXPECT_EQ(n[28 + 3 * 10], 10);
  EXPECT_EQ(n[28 + 3 * 10 + 1], 245);
  EXPECT_EQ(n[28 + 3 * 10 + 2], 5);
  std::vector<BYTE> rows = Rows(doc);
  EXPECT_TRUE(std::equal(rows.begin(), rows.end(), n.begin() + 28 + 768));

  HWND back = 0;
  EXPECT_EQ(OleReadNative(native, &back), OLE_OK);
  ASSERT_TRUE(IsWindow(back));
  short again = ViewGetDocId(back);
  // Reading has to make a document of its own and not reuse the source, otherwise the comparison
  // of rows would prove nothing.
  EXPECT_NE(again, doc);
  EXPECT_EQ(Rows(again), rows);
  LPDOCRECORD d = DocLock(again);
  HPALETTE pal = d->palette;
  short type = d->type;
  DocUnlock(again);
  EXPECT_EQ(type, DOC_INDEXED);
  PALETTEENTRY pe{};
  ASSERT_TRUE(pal);
  // Entry 200 was made as (200, 255 - 200, 200 / 2), so 200, 55 and 100 show that the colours
  // survived the way out and back.
  GetPaletteEntries(pal, 200, 1, &pe);
  EXPECT_EQ(pe.peRed, 200);
  EXPECT_EQ(pe.peGreen, 55);
  EXPECT_EQ(pe.peBlue, 100);
  // OleReadNative leaves the block to its caller, unlike the table's SetData, which frees what it
  // is given.
  GlobalFree(native);
}

TEST_F(OleTest, GrayNativeHasNoPaletteAndReadsBackWithout) {
  // The fraction is deliberate: the header stores the resolution as a whole word, so 150.5 goes
  // out as 150 and comes back as 150.0.
  HWND view = MakeView(DOC_GRAY, 30, 7, 150.5f);
  HGLOBAL native = OleRenderNative(ViewGetDocId(view));
  ASSERT_TRUE(native);
  std::vector<BYTE> n = Bytes(native);
  EXPECT_EQ(W(n.data(), 18), 0);
  EXPECT_EQ(W(n.data(), 22), 150);
  HWND back = 0;
  ASSERT_EQ(OleReadNative(native, &back), OLE_OK);
  LPDOCRECORD d = DocLock(ViewGetDocId(back));
  EXPECT_EQ(d->palette, (HPALETTE)0);
  EXPECT_EQ(d->type, DOC_GRAY);
  EXPECT_FLOAT_EQ(d->xRes, 150.0f);
  DocUnlock(ViewGetDocId(back));
  EXPECT_EQ(Rows(ViewGetDocId(back)), Rows(ViewGetDocId(view)));
  GlobalFree(native);
}

TEST_F(OleTest, SetDataTakesOnlyNativeAndFreesTheBlock) {
  OLEOBJECTREC obj{};
  obj.object.lpvtbl = &OleObjectTable;
  int before = Views();
  HGLOBAL dib = Block(std::vector<BYTE>(48, 0));
  EXPECT_EQ(OleObjectTable.SetData(&obj.object, CF_DIB, dib), OLE_ERROR_FORMAT);
  EXPECT_EQ(Views(), before);
  // GlobalSize gives 0 for a handle that no longer exists. SetData has to free the block even when
  // it refuses the format, since the client has handed it over.
  EXPECT_EQ(GlobalSize(dib), 0u) << "the block is freed";
}

// Starts from a valid block and damages one thing at a time, so each refusal can be put down to a
// single field. Nothing may be created, and the block has to be freed nevertheless.
TEST_F(OleTest, DamagedNativeBlocksMakeNothing) {
  HWND view = MakeView(DOC_RGB, 9, 4);
  HGLOBAL native = OleRenderNative(ViewGetDocId(view));
  const std::vector<BYTE> good = Bytes(native);
  GlobalFree(native);
  // Returns a copy of the good block with one little-endian word replaced at a byte offset of the
  // header.
  auto with = [&](int at, WORD value) {
    std::vector<BYTE> v = good;
    v[at] = LOBYTE(value);
    v[at + 1] = HIBYTE(value);
    return v;
  };
  // The shortened block keeps 28 + 4 * 28 - 1 = 139 bytes; the formula first drops whatever
  // GlobalSize added at the end. Height 0x8000 is -32768 as a signed word, and a width of 30000 at
  // 24 bits needs 90000 bytes per row, far more than the block has.
  const struct {
    const char *what;
    std::vector<BYTE> block;
  } cases[] = {
      {"shorter than the header", std::vector<BYTE>(good.begin(), good.begin() + 20)},
      {"one byte short of the rows", std::vector<BYTE>(good.begin(), good.end() - (good.size() - 28 - 4 * 28) - 1)},
      {"7 bits", with(0, 7)},
      {"width 0", with(2, 0)},
      {"height 0", with(4, 0)},
      {"negative height", with(4, 0x8000)},
      {"two planes", with(6, 2)},
      {"alignment 3", with(8, 3)},
      {"gray type for 24 bits", with(14, DOC_GRAY)},
      {"unknown type", with(14, 9)},
      {"300 entries", with(18, 300)},
      {"a row stride the buffer does not have", with(20, 29)},
      {"a stride of 0", with(20, 0)},
      {"a huge image in a small block", with(2, 30000)},
  };
  // The cases above rest on this stride: 9 pixels of 3 bytes are 27, rounded up to 28, which makes
  // 29 a wrong value.
  EXPECT_EQ(W(good.data(), 20), 28);
  int before = Views();
  for (const auto &c : cases) {
    OLEOBJECTREC obj{};
    obj.object.lpvtbl = &OleObjectTable;
    HGLOBAL h = Block(c.block);
    EXPECT_EQ(OleObjectTable.SetData(&obj.object, OleFormatNative, h), OLE_ERROR_MEMORY) << c.what;
    EXPECT_EQ(Views(), before) << c.what;
    EXPECT_EQ(GlobalSize(h), 0u) << c.what;
  }
  // The undamaged block must be accepted through the same call, which shows that the refusals came
  // from the damage.
  OLEOBJECTREC obj{};
  obj.object.lpvtbl = &OleObjectTable;
  EXPECT_EQ(OleObjectTable.SetData(&obj.object, OleFormatNative, Block(good)), OLE_OK);
  EXPECT_EQ(Views(), before + 1);
  EXPECT_TRUE(IsWindow(obj.view));
}

// An inch is 2540 units, so 100 pixels at 72 dpi are 100 * 2540 / 72 = 3527, cut off and not
// rounded. 300 pixels at 10 dpi would be 76200 and are held at 32767, the largest signed word. A
// resolution of 0 must still give a usable size.
TEST_F(OleTest, PictureExtentsInHundredthsOfAMillimetre) {
  const struct {
    short width, height, dpi;
    int x, y;
  } cases[] = {
      {300, 300, 300, 2540, 2540},
      {300, 300, 10, 32767, 32767},
      {100, 50, 72, 3527, 1763},
      {1, 1, 0, 2540, 2540},
  };
  for (const auto &c : cases) {
    int x = 0, y = 0;
    OleMetafileExtents(c.width, c.height, c.dpi, &x, &y);
    EXPECT_EQ(x, c.x) << c.width << " at " << c.dpi;
    EXPECT_EQ(y, c.y) << c.height << " at " << c.dpi;
  }
}

// An item is "x y width height" and comes back as a rectangle: 10 20 30 40 gives right 10 + 30 =
// 40 and bottom 20 + 40 = 60. Sizes beyond the 100 by 80 image are clipped, but a start outside
// it, a zero width, a sign, a doubled or trailing space and a number too large are refused.
TEST_F(OleTest, ItemsOfLinksAreCheckedAndClipped) {
  const struct {
    const char *item;
    BOOL ok;
    RECT r;
  } cases[] = {
      {"10 20 30 40", TRUE, {10, 20, 40, 60}},
      {"5 5 99999 99999", TRUE, {5, 5, 100, 80}},
      {"0 0 100 80", TRUE, {0, 0, 100, 80}},
      {"abc", FALSE, {}},
      {"", FALSE, {}},
      {"10 20 30", FALSE, {}},
      {"10  20 30 40", FALSE, {}},
      {"10 20 30 40 ", FALSE, {}},
      {"-1 0 5 5", FALSE, {}},
      {"150 0 10 10", FALSE, {}},
      {"10 20 0 40", FALSE, {}},
      {"99999999999 0 1 1", FALSE, {}},
  };
  for (const auto &c : cases) {
    RECT r{};
    EXPECT_EQ(OleParseItem(c.item, 100, 80, &r), c.ok) << c.item;
    // The rectangle is compared just for accepted items; for a refused one its contents are not
    // promised.
    if (c.ok) {
      EXPECT_TRUE(EqualRect(&r, &c.r)) << c.item << ": " << r.left << " " << r.top << " " << r.right << " "
                                       << r.bottom;
    }
  }
}

// The clipped item keeps what is left of the image from (5, 5): 100 - 5 = 95 by 80 - 5 = 75. An
// item that cannot be parsed still yields an object, but leaves the document without a selection.
TEST_F(OleTest, TheItemOfALinkedFileBecomesTheSelection) {
  const struct {
    const char *item;
    short kind, x, y, w, h;
  } cases[] = {
      {"10 20 30 40", 1, 10, 20, 30, 40},
      {"5 5 99999 99999", 1, 5, 5, 95, 75},
      {"abc", 0, 0, 0, 0, 0},
  };
  for (const auto &c : cases) {
    HWND view = MakeView(DOC_GRAY, 100, 80);
    OLEDOCREC FAR *rec = OleNewDocRecord();
    rec->fromFile = TRUE;
    rec->view = view;
    // The server record lives on the stack of this iteration, so OleServer has to be cleared again
    // before the iteration ends.
    OLESERVERREC server{};
    server.current = rec;
    OleServer = &server;
    LPOLEOBJECT obj = nullptr;
    ASSERT_EQ(OleDocTable.GetObject(&rec->doc, c.item, &obj, nullptr), OLE_OK) << c.item;
    ASSERT_TRUE(obj);
    LPDOCRECORD d = DocLock(ViewGetDocId(view));
    EXPECT_EQ(d->selKind, c.kind) << c.item;
    if (c.kind) {
      EXPECT_EQ(d->selX, c.x);
      EXPECT_EQ(d->selY, c.y);
      EXPECT_EQ(d->selWidth, c.w);
      EXPECT_EQ(d->selHeight, c.h);
      short w = 0, h = 0, b = 0;
      // The mask covers the selection and not the whole image, so its size has to equal the
      // selection's.
      BufGetSize(d->mask, &w, &h, &b);
      EXPECT_EQ(w, c.w);
      EXPECT_EQ(h, c.h);
    }
    DocUnlock(ViewGetDocId(view));
    OleFreeDocRecord(rec);
    OleServer = nullptr;
    // Closes the view so that the next case works on a fresh document without a selection.
    SendMessage(view, WM_CLOSE, 0, 0);
  }
}

// The size counts the terminating zero: with 6, "abcdefgh" and "ijkl" leave "abcde", and no room
// for the dash. Parentheses are dropped before the joined text is cut, and two empty names still
// give the dash.
TEST_F(OleTest, TitleJoinsTheNamesWithoutParenthesesAndFits) {
  const struct {
    const char *client, *document;
    short size;
    const char *want;
  } cases[] = {
      {"lvcont", "Object (1)", 64, "lvcont-Object 1"},
      {"box", "(a)(b)", 64, "box-ab"},
      {"abcdefgh", "ijkl", 6, "abcde"},
      {"ab", "cdefgh", 6, "ab-cd"},
      {"", "", 4, "-"},
  };
  for (const auto &c : cases) {
    char out[64];
    OleMakeTitle(c.client, c.document, out, c.size);
    EXPECT_STREQ(out, c.want);
  }
  HWND view = MakeView(DOC_GRAY, 10, 10);
  OLEDOCREC FAR *rec = OleNewDocRecord();
  rec->view = view;
  std::string longName(400, 'x');
  EXPECT_EQ(OleDocTable.SetHostNames(&rec->doc, longName.c_str(), "Picture (2)"), OLE_OK);
  char title[300];
  GetWindowText(view, title, sizeof title);
  EXPECT_EQ(std::string(title).find("xxx"), 0u);
  // The first and the last opening parenthesis are the same one, so none of the client's has got
  // into the title.
  EXPECT_EQ(std::string(title).find('('), std::string(title).rfind('(')) << "only the zoom's parentheses: " << title;
  // The container's name is found from the view through its document, so the record must be marked
  // embedded and attached to the document first.
  rec->embedded = TRUE;
  LPDOCRECORD d = DocLock(ViewGetDocId(view));
  d->oleDoc = rec;
  DocUnlock(ViewGetDocId(view));
  char client[OLE_CONTAINER_CHARS + 1];
  EXPECT_EQ(OleGetContainerName(view, client), 1);
  // The 400 characters are cut to 20 for the container's name, and the buffer has one more for the
  // terminating zero.
  EXPECT_EQ(std::string(client), std::string(20, 'x'));
  OleFreeDocRecord(rec);
  // Freeing the record also has to detach it from the document; the view then counts as no longer
  // embedded and the name comes back empty.
  EXPECT_EQ(OleGetContainerName(view, client), 0);
  EXPECT_STREQ(client, "");
}

// Sets one cause at a time, so each has to be enough by itself. The error tells the client which
// call failed, not why, and no document may be handed out.
TEST_F(OleTest, BusyServerAnswersEachCallbacksError) {
  const struct {
    const char *what;
    void (*set)();
  } busy[] = {
      {"modal dialog", [] { ModalDepth = 1; }},
      {"message box", [] { MsgBoxDepth = 1; }},
      {"companion", [] { CompanionBusy = TRUE; }},
      {"module", [] { ModuleBusy = TRUE; }},
      {"drag", [] { ToolDragActive = TRUE; }},
  };
  for (const auto &b : busy) {
    b.set();
    LPOLESERVERDOC doc = nullptr;
    EXPECT_EQ(OleServerTable.Open(nullptr, 1, "c:\\a.tif", &doc), OLE_ERROR_OPEN) << b.what;
    EXPECT_EQ(OleServerTable.Create(nullptr, 1, "LumivexImage", "x", &doc), OLE_ERROR_NEW) << b.what;
    EXPECT_EQ(OleServerTable.CreateFromTemplate(nullptr, 1, "LumivexImage", "x", "c:\\a.tif", &doc),
              OLE_ERROR_TEMPLATE)
        << b.what;
    EXPECT_EQ(OleServerTable.Edit(nullptr, 1, "LumivexImage", "x", &doc), OLE_ERROR_EDIT) << b.what;
    EXPECT_EQ(doc, nullptr);
    // Clears the cause again, so that the next case is tested alone and the last check runs with a
    // server that is not busy.
    ModalDepth = MsgBoxDepth = 0;
    CompanionBusy = ModuleBusy = ToolDragActive = FALSE;
  }
  EXPECT_EQ(OleServerTable.Execute(nullptr, 0), OLE_ERROR_COMMAND);
}

/* An embedded start keeps the frame hidden; showing the object shows it,
 * else no one could edit the object, and ends the start-up wait, in which
 * the frame refuses commands (a link started with its file gets no server
 * call that would end it). */
TEST_F(OleTest, ShowingTheObjectShowsAHiddenFrame) {
  HWND view = MakeView(DOC_GRAY, 10, 10);
  ShowWindow(AppFrameWindow, SW_HIDE);
  AppEmbeddedStart = TRUE;
  OLEOBJECTREC obj{};
  obj.object.lpvtbl = &OleObjectTable;
  obj.view = view;
  // The third argument asks to show the object; the verb test above passes FALSE there.
  EXPECT_EQ(OleObjectTable.DoVerb(&obj.object, 0, TRUE, FALSE), OLE_OK);
  EXPECT_TRUE(IsWindowVisible(AppFrameWindow));
  EXPECT_EQ(ViewActiveWindow(), view);
  EXPECT_FALSE(AppEmbeddedStart);
}

/* Save As of an embedded image asks with the client's names cut to fit;
 * Cancel leaves everything as it was. */
TEST_F(OleTest, SaveAsOfAnEmbeddedImageAsksWithNamesThatFit) {
  HWND view = MakeView(DOC_GRAY, 10, 10);
  OLEDOCREC FAR *rec = OleNewDocRecord();
  rec->embedded = TRUE;
  rec->view = view;
  OleDocTable.SetHostNames(&rec->doc, std::string(300, 'c').c_str(), std::string(300, 'd').c_str());
  LPDOCRECORD d = DocLock(ViewGetDocId(view));
  d->oleDoc = rec;
  DocUnlock(ViewGetDocId(view));
  // Static, because the replacement is a plain function pointer and its lambda cannot capture a
  // local variable.
  static std::string asked;
  MsgShowOverride = [](HWND, LPCSTR text, LPCSTR, UINT) -> short {
    asked = text;
    return IDCANCEL;
  };
  EXPECT_EQ(OleSaveAsCommand(view), 0);
  // Each name is cut to 64 characters. This finds the 64 of both around the dash, and the next
  // check for 65 rules out a longer first name.
  EXPECT_NE(asked.find(std::string(64, 'c') + "-" + std::string(64, 'd') + ". Do you want"), std::string::npos) << asked;
  EXPECT_EQ(asked.find(std::string(65, 'c')), std::string::npos);
  char client[OLE_CONTAINER_CHARS + 1];
  EXPECT_EQ(OleGetContainerName(view, client), 1) << "still embedded";
  OleFreeDocRecord(rec);
}

/* A container on a task of its own embeds an image, then stops answering
 * its messages: the exit still ends. */
TEST_F(OleTest, AClientThatNeverLetsGoCannotHoldTheExit) {
  // Set to TRUE beforehand, so the check below shows that the start with an empty command line
  // really wrote FALSE.
  BOOL embedded = TRUE;
  ASSERT_EQ(OleServerStart(&embedded, AppInstance, ""), 1);
  EXPECT_FALSE(embedded);
  HWND view = MakeView(DOC_GRAY, 8, 8);
  // Rendered by the server's task but placed on the clipboard by the client. From then on the
  // block belongs to the clipboard, so this test does not free it.
  HGLOBAL native = OleRenderNative(ViewGetDocId(view));
  // Stage 0 means the client is still embedding, 1 that it succeeded and 2 that it failed; the
  // main task sets 3 to let it go. The flag done follows once the client's window is destroyed.
  std::atomic<int> stage{0};
  std::atomic<bool> done{false};
  std::thread client([&] {
    lv::DesktopEnter();
    HWND w = CreateWindow("STATIC", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
    OpenClipboard(w);
    EmptyClipboard();
    // Three strings with a zero after each: class, document and item, the last two empty. The
    // literal's own terminator is the additional zero that ends the list.
    static const char link[] = "LumivexImage\0\0\0";
    HGLOBAL l = GlobalAlloc(GMEM_MOVEABLE, sizeof link);
    std::memcpy(GlobalLock(l), link, sizeof link);
    GlobalUnlock(l);
    SetClipboardData(OleFormatOwnerLink, l);
    SetClipboardData(OleFormatNative, native);
    CloseClipboard();
    // Static, because the library keeps the client's address with the object, and this client
    // never releases that object.
    static OLECLIENTVTBL table = {[](LPOLECLIENT, OLE_NOTIFICATION, LPOLEOBJECT) -> int { return 1; }};
    static OLECLIENT me = {&table};
    LPOLEOBJECT obj = nullptr;
    // Activation finishes later, so the client has to go on dispatching messages until the object
    // is no longer busy; the server's answers arrive as messages.
    if (OleCreateFromClip("StdFileEditing", &me, 1, "o", &obj, olerender_draw, 0) == OLE_OK &&
        OleActivate(obj, 0, TRUE, FALSE, 0, nullptr) == OLE_WAIT_FOR_RELEASE) {
      MSG m;
      while (OleQueryReleaseStatus(obj) == OLE_BUSY)
        if (PeekMessage(&m, 0, 0, 0, PM_REMOVE))
          DispatchMessage(&m);
        else
          Yield();
    }
    stage = OleQueryReleaseError(obj) == OLE_OK ? 1 : 2;
    // Holds the client alive but silent, with its object still open, while the main task shuts the
    // server down.
    while (stage != 3)
      Yield(); /* never reads its messages again */
    DestroyWindow(w);
    done = true;
  });
  // The server side runs on this task, so it has to dispatch messages too. Simply waiting for the
  // thread here would leave both sides waiting for each other.
  while (stage == 0) {
    MSG m;
    if (PeekMessage(&m, 0, 0, 0, PM_REMOVE))
      DispatchMessage(&m);
    else
      Yield();
  }
  EXPECT_EQ(stage, 1) << "the client embedded the image";
  // The view made by this test and the one the server opened for the embedded image.
  EXPECT_EQ(Views(), 2);
  // Shortens the wait for clients that do not let go, so the test ends quickly; the value is put
  // back right after the stop because it is a global.
  OleReleaseWaitMs = 200;
  OleServerStop();
  OleReleaseWaitMs = 10000;
  EXPECT_EQ(OleServer, nullptr);
  // The client is released only after the server is gone, so the stop above cannot have profited
  // from its cooperation.
  stage = 3;
  // Gives way until the client has destroyed its window; the join that follows then has almost
  // nothing left to wait for.
  while (!done)
    Yield();
  client.join();
}

} // namespace
