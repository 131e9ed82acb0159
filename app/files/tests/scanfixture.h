/* Scanning's tests: real views (the tune tests' fixture, with its dialog
 * answers and netpbm and ImageMagick helpers), a menu bar on the frame,
 * and a scripted data source behind the manager's entry point, so that
 * every block, answer and failure of a source is under the test's hand. */
#pragma once

#include "scan.h"
#include "tunefixture.h"

#include "clip.h"
#include "cms.h"
#include "menustate.h"

#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

/* One block of a memory transfer, with the answer that carries it. */
struct FakeBlock {
  TW_UINT32 x, y, columns, rows, bytesPerRow;
  std::vector<BYTE> bytes;
  TW_UINT16 rc = TWRC_SUCCESS;
  TW_UINT16 compression = TWCP_NONE;
  TW_UINT32 written = TWON_DONTCARE32; /* BytesWritten; default the bytes' size */
};

/* What the scripted source answers. */
struct FakeSource {
  TW_IMAGEINFO info{};
  std::vector<FakeBlock> blocks;
  size_t next = 0;
  TW_UINT16 mechanism = TWSX_MEMORY;
  TW_UINT16 flavour = TWPF_CHOCOLATE;
  BOOL planar = FALSE;
  TW_SETUPMEMXFER setup{64, 0x10000, 0x8000};
  TW_UINT16 condition = TWCC_BUMMER;
  BOOL statusFails = FALSE;
  TW_UINT16 images = 1; /* pending images at the start */
  std::set<std::tuple<TW_UINT32, TW_UINT16, TW_UINT16>> refused;
  std::vector<BYTE> dib;
  TW_PALETTE8 palette{};
  std::vector<TW_UINT16> fileFormats; /* SETUPFILEXFER formats taken */
  std::string defaultFile;            /* MSG_GETDEFAULT's file, "" refused */
  std::vector<BYTE> fileBytes;        /* written to the set-up file */
  std::string setupFile;              /* the file the program named */
  TW_UINT16 setupFormat = 0;
  std::vector<std::string> log;       /* "DAT/MSG" of every call */
  std::vector<TW_UINT16> sets;        /* capabilities set */
};
inline FakeSource Fake;

inline std::string Triplet(TW_UINT16 dat, TW_UINT16 msg) { return std::to_string(dat) + "/" + std::to_string(msg); }

inline HGLOBAL FakeOneValue(TW_UINT16 value) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, sizeof(TW_ONEVALUE));
  auto *one = (pTW_ONEVALUE)GlobalLock(h);
  one->ItemType = TWTY_UINT16;
  one->Item = value;
  GlobalUnlock(h);
  return h;
}

inline TW_UINT16 FAR PASCAL FakeEntry(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                                      TW_MEMREF data) {
  FakeSource &f = Fake;
  f.log.push_back(Triplet(dat, msg));
  if (f.refused.count({dg, dat, msg}))
    return TWRC_FAILURE;
  switch (dat) {
  case DAT_STATUS:
    if (f.statusFails)
      return TWRC_FAILURE;
    ((pTW_STATUS)data)->ConditionCode = f.condition;
    return TWRC_SUCCESS;
  case DAT_CAPABILITY: {
    auto *c = (pTW_CAPABILITY)data;
    if (msg == MSG_SET) {
      f.sets.push_back(c->Cap);
      return TWRC_SUCCESS;
    }
    c->ConType = TWON_ONEVALUE;
    c->hContainer = FakeOneValue(c->Cap == ICAP_XFERMECH       ? f.mechanism
                                 : c->Cap == ICAP_PIXELFLAVOR  ? f.flavour
                                 : c->Cap == ICAP_PLANARCHUNKY ? (TW_UINT16)(f.planar ? TWPC_PLANAR : TWPC_CHUNKY)
                                                               : 0);
    return TWRC_SUCCESS;
  }
  case DAT_IMAGEINFO:
    *(pTW_IMAGEINFO)data = f.info;
    return TWRC_SUCCESS;
  case DAT_SETUPMEMXFER:
    *(pTW_SETUPMEMXFER)data = f.setup;
    return TWRC_SUCCESS;
  case DAT_IMAGEMEMXFER: {
    if (f.next >= f.blocks.size())
      return TWRC_FAILURE;
    const FakeBlock &b = f.blocks[f.next++];
    auto *m = (pTW_IMAGEMEMXFER)data;
    m->Compression = b.compression;
    m->XOffset = b.x, m->YOffset = b.y, m->Columns = b.columns, m->Rows = b.rows;
    m->BytesPerRow = b.bytesPerRow;
    m->BytesWritten = b.written != TWON_DONTCARE32 ? b.written : (TW_UINT32)b.bytes.size();
    std::memcpy(m->Memory.TheMem, b.bytes.data(), std::min<size_t>(b.bytes.size(), m->Memory.Length));
    return b.rc;
  }
  case DAT_PENDINGXFERS:
    if (f.images)
      f.images--;
    f.next = 0;
    ((pTW_PENDINGXFERS)data)->Count = f.images;
    return TWRC_SUCCESS;
  case DAT_PALETTE8:
    *(pTW_PALETTE8)data = f.palette;
    return TWRC_SUCCESS;
  case DAT_IMAGENATIVEXFER: {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, f.dib.size());
    std::memcpy(GlobalLock(h), f.dib.data(), f.dib.size());
    GlobalUnlock(h);
    *(TW_UINT32 *)data = h;
    return TWRC_XFERDONE;
  }
  case DAT_SETUPFILEXFER: {
    auto *s = (pTW_SETUPFILEXFER)data;
    if (msg == MSG_GETDEFAULT) {
      if (f.defaultFile.empty())
        return TWRC_FAILURE;
      lstrcpy(s->FileName, f.defaultFile.c_str());
      s->Format = TWFF_BMP;
      f.setupFile = f.defaultFile;
      return TWRC_SUCCESS;
    }
    for (TW_UINT16 format : f.fileFormats)
      if (format == s->Format) {
        f.setupFile = s->FileName;
        f.setupFormat = format;
        return TWRC_SUCCESS;
      }
    return TWRC_FAILURE;
  }
  case DAT_IMAGEFILEXFER: {
    HFILE file = _lcreat(f.setupFile.c_str(), 0);
    if (file == HFILE_ERROR)
      return TWRC_FAILURE;
    _lwrite(file, (LPCSTR)f.fileBytes.data(), (UINT)f.fileBytes.size());
    _lclose(file);
    return TWRC_XFERDONE;
  }
  default:
    return TWRC_SUCCESS;
  }
}

class ScanTest : public TuneTest {
protected:
  void SetUp() override {
    TuneTest::SetUp();
    /* SANE reads its configuration once for the desktop. */
    setenv("SANE_CONFIG_DIR", LV_SANE_CONFIG, 1);
    Fake = FakeSource{};
    TwainState = TwainStateRec{};
    ScanPostState = ScanPostStateRec{};
    ScanSettings = ScanSettingsRec{"", SCAN_KIND_NONE, 0, 0, {0, 0, 0, 0, 0}, "", "", ""};
    CmsDeviceSlots.scanner = 255;
    menu_ = LoadMenu(AppInstance, MAKEINTRESOURCE(1));
    SetMenu(frame_, menu_);
  }
  void TearDown() override {
    /* Command 4181 posted and not handled: the queue holds few messages. */
    MSG m;
    while (PeekMessage(&m, 0, WM_COMMAND, WM_COMMAND, PM_REMOVE))
      continue;
    TwainState = TwainStateRec{};
    SetMenu(frame_, 0);
    DestroyMenu(menu_);
    TuneTest::TearDown();
  }

  /* The scripted source, open and enabled behind the entry point. */
  static void UseFake(void) {
    TwainState.entry = FakeEntry;
    TwainState.managerOpen = TwainState.sourceOpen = TRUE;
  }

  /* Image information of w x h of a pixel type and depth. */
  static TW_IMAGEINFO Info(TW_INT16 type, TW_INT16 bits, TW_INT16 samples, TW_INT32 w, TW_INT32 h, short dpi = 100) {
    TW_IMAGEINFO i{};
    i.XResolution.Whole = i.YResolution.Whole = dpi;
    i.ImageWidth = w, i.ImageLength = h;
    i.SamplesPerPixel = samples;
    for (int k = 0; k < samples && k < 8; k++)
      i.BitsPerSample[k] = (TW_INT16)(bits / samples);
    i.BitsPerPixel = bits;
    i.PixelType = type;
    i.Compression = TWCP_NONE;
    return i;
  }

  /* The views the transfer made, newest last. */
  std::vector<HWND> Views(void) const {
    HWND v[64];
    int n = ViewListChildren(AppMdiClient, v, 64);
    return std::vector<HWND>(v, v + (n > 0 ? n : 0));
  }
  void CloseViews(void) {
    ViewWnd.closingAll = TRUE;
    for (HWND v : Views())
      SendMessage(v, WM_CLOSE, 0, 0);
    ViewWnd.closingAll = FALSE;
  }
  std::vector<std::string> Texts(void) const {
    std::vector<std::string> t;
    for (const ShownBox &b : Shown())
      t.push_back(b.text);
    return t;
  }
  static size_t Count(const std::vector<std::string> &log, const std::string &what) {
    return (size_t)std::count(log.begin(), log.end(), what);
  }
  static std::string Message(UINT id) {
    char text[300] = "";
    LoadString(AppInstance, id, text, sizeof text);
    return text;
  }

  HMENU menu_ = 0;
};
