/* The JPEG Save Options dialog run modally as the host runs it: what it
 * offers for a record, how the scroll bar and the edit follow each other,
 * the range check on OK, and the choice written to the record's tail. */
#include "dlgscript.h"
#include "jepapi.h"
#include "toolrun.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>

namespace {

using namespace dlgscript;

const int kBar = 100, kEdit = 101, kCombo = 103;

struct Seen {
  int scrollPos = -1;
  std::string edit;
  std::vector<std::string> entries;
  int selected = -1;
  BOOL comboEnabled = FALSE;
  std::string caption;
};

Step Look(Seen *seen) {
  return [seen](HWND dialog) {
    seen->scrollPos = GetScrollPos(GetDlgItem(dialog, kBar), SB_CTL);
    seen->edit = ItemText(dialog, kEdit);
    HWND combo = GetDlgItem(dialog, kCombo);
    seen->entries.clear();
    int n = (int)SendMessage(combo, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; i++) {
      char text[64] = {};
      SendMessage(combo, CB_GETLBTEXT, (WPARAM)i, (LPARAM)(LPSTR)text);
      seen->entries.push_back(text);
    }
    seen->selected = (int)SendMessage(combo, CB_GETCURSEL, 0, 0);
    seen->comboEnabled = IsWindowEnabled(combo);
    seen->caption = plugt::Text(dialog);
  };
}

Step Select(int index) {
  return [index](HWND dialog) { SendDlgItemMessage(dialog, kCombo, CB_SETCURSEL, (WPARAM)index, 0); };
}

Step ScrollBy(WPARAM code, int thumb = 0) {
  return [code, thumb](HWND dialog) {
    SendMessage(dialog, WM_HSCROLL, code, MAKELONG(thumb, GetDlgItem(dialog, kBar)));
  };
}

/* Types text into the level edit as a person would: focus, select all, keys. */
Step Type(const char *text) {
  return [text](HWND dialog) {
    HWND edit = GetDlgItem(dialog, kEdit);
    SetFocus(edit);
    SendMessage(edit, EM_SETSEL, 0, MAKELONG(0, -1));
    for (const char *c = text; *c; c++)
      SendMessage(edit, WM_CHAR, (WPARAM)(BYTE)*c, 1);
  };
}

/* Records a file of the type; with a tail, its quality and first factors. */
HGLOBAL Record(FioType type, bool tail, WORD quality = 0, WORD h = 0, WORD v = 0) {
  DWORD size = FILEDATA_SIZE + (tail ? sizeof(JpegParams) + 4 : 0);
  HGLOBAL fd = GlobalAlloc(GHND, size);
  LPFILEDATA p = (LPFILEDATA)GlobalLock(fd);
  p->Image.Type = type;
  p->Image.Width = 64;
  p->Image.Height = 48;
  p->Image.XResolution = p->Image.YResolution = 720000;
  if (tail) {
    p->TailSize = sizeof(JpegParams);
    JpegParams *t = (JpegParams *)((LPBYTE)p + FILEDATA_SIZE);
    t->quality = quality;
    t->hSampling[0] = h;
    t->vSampling[0] = v;
  }
  GlobalUnlock(fd);
  return fd;
}

struct Tail {
  WORD size = 0, quality = 0;
  WORD h[4] = {}, v[4] = {};
};

Tail TailOf(HGLOBAL fd) {
  Tail t;
  LPFILEDATA p = (LPFILEDATA)GlobalLock(fd);
  t.size = p->TailSize;
  if (t.size == sizeof(JpegParams) && GlobalSize(fd) >= FILEDATA_SIZE + sizeof(JpegParams)) {
    const JpegParams *j = (const JpegParams *)((LPBYTE)p + FILEDATA_SIZE);
    t.quality = j->quality;
    memcpy(t.h, j->hSampling, sizeof t.h);
    memcpy(t.v, j->vSampling, sizeof t.v);
  }
  GlobalUnlock(fd);
  return t;
}

class JpegSaveOptions : public testing::Test {
protected:
  void SetUp() override {
    lib = plugt::LoadPlugin("KF2JPEG.FIO");
    ASSERT_NE(lib, 0);
    options = (KFSHOWDLGSAVEOPTIONPROC)plugt::Entry(lib, KF_OP_SHOWDLGSAVEOPTION);
    ASSERT_NE(options, nullptr);
  }
  void TearDown() override {
    if (lib)
      FreeLibrary(lib);
  }
  short Run(HGLOBAL fd, std::vector<Step> steps, Step nested = [](HWND box) { plugt::End(box, IDCANCEL); }) {
    Play(std::move(steps), nested);
    return options(0, plugt::Owner(), fd, "", 0);
  }
  HINSTANCE lib = 0;
  KFSHOWDLGSAVEOPTIONPROC options = nullptr;
};

TEST_F(JpegSaveOptions, OffersTheRecordsChoiceAndWritesTheNewOne) {
  ASSERT_NE(GetProcAddress(lib, "DLGPROCJPEGSAVEOPTION"), nullptr);
  ASSERT_EQ((FARPROC)GetProcAddress(lib, (LPCSTR)7), GetProcAddress(lib, "DLGPROCJPEGSAVEOPTION"));
  const std::vector<std::string> rgb = {"None", "YUV422", "YUV411"}, cmyk = {"None", "CMYK4114"};
  struct Case {
    const char *name;
    FioType type;
    bool tail;
    WORD quality, h, v; /* the tail before */
    int select;         /* the entry the user picks, -1 none */
    bool ok;
    /* what the dialog shows */
    const char *level;
    std::vector<std::string> entries;
    int selected;
    BOOL enabled;
    /* what the record holds after */
    short result;
    WORD quality2, h0, v0, h3;
  } cases[] = {
      {"RGB never saved: level 15, YUV422", FIO_TRUECOLOR, false, 0, 0, 0, -1, true, "15", rgb, 1, TRUE, 1, 10, 2, 1, 0},
      {"RGB with 2x2 and quality 25: YUV411, level 40", FIO_TRUECOLOR, true, 25, 2, 2, -1, true, "40", rgb, 2, TRUE, 1,
       25, 2, 2, 0},
      {"RGB: None picked", FIO_TRUECOLOR, true, 10, 2, 1, 0, true, "15", rgb, 1, TRUE, 1, 10, 1, 1, 0},
      {"a quality above every factor gives level 100", FIO_TRUECOLOR, true, 300, 1, 1, -1, true, "100", rgb, 0, TRUE,
       1, 255, 1, 1, 0},
      {"Cancel leaves the record", FIO_TRUECOLOR, true, 25, 2, 2, 0, false, "40", rgb, 2, TRUE, 0, 25, 2, 2, 0},
      {"CMYK without subsampling: None", FIO_CMYK, true, 10, 1, 1, 1, true, "15", cmyk, 0, TRUE, 1, 10, 2, 2, 2},
      {"CMYK never saved: CMYK4114", FIO_CMYK, false, 0, 0, 0, 0, true, "15", cmyk, 1, TRUE, 1, 10, 1, 1, 1},
      {"grayscale: one entry, disabled", FIO_GRAY, false, 0, 0, 0, -1, true, "15", {"None"}, 0, FALSE, 1, 10, 1, 1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    HGLOBAL fd = Record(c.type, c.tail, c.quality, c.h, c.v);
    Tail before = TailOf(fd);
    Seen seen;
    std::vector<Step> steps = {Look(&seen)};
    if (c.select >= 0)
      steps.push_back(Select(c.select));
    steps.push_back(Press(c.ok ? IDOK : IDCANCEL));
    EXPECT_EQ(Run(fd, steps), c.result);
    EXPECT_EQ(seen.caption, "JPEG Save Options");
    EXPECT_EQ(seen.edit, c.level);
    EXPECT_EQ(seen.scrollPos, atoi(c.level));
    EXPECT_EQ(seen.entries, c.entries);
    EXPECT_EQ(seen.selected, c.selected);
    EXPECT_EQ(seen.comboEnabled, c.enabled);
    Tail after = TailOf(fd);
    if (!c.ok) {
      EXPECT_EQ(after.size, before.size);
      EXPECT_EQ(after.quality, before.quality);
      EXPECT_EQ(after.h[0], before.h[0]);
      EXPECT_EQ(after.v[0], before.v[0]);
    } else {
      EXPECT_EQ(after.size, sizeof(JpegParams));
      EXPECT_EQ(after.quality, c.quality2);
      EXPECT_EQ(after.h[0], c.h0);
      EXPECT_EQ(after.v[0], c.v0);
      EXPECT_EQ(after.h[3], c.h3);
    }
    GlobalFree(fd);
  }
}

TEST_F(JpegSaveOptions, TheScrollBarAndTheEditFollowEachOther) {
  struct Case {
    const char *name;
    std::vector<Step> moves;
    int pos;
    const char *edit;
  } cases[] = {
      {"page right from 15", {ScrollBy(SB_PAGERIGHT)}, 20, "20"},
      {"page left from 15", {ScrollBy(SB_PAGELEFT)}, 10, "10"},
      {"page left from 10 stops at 1", {ScrollBy(SB_PAGELEFT), ScrollBy(SB_PAGELEFT)}, 1, "1"},
      {"page right from 95 gives 100", {ScrollBy(SB_THUMBPOSITION, 95), ScrollBy(SB_PAGERIGHT)}, 100, "100"},
      {"line left from 1 stays", {ScrollBy(SB_TOP), ScrollBy(SB_LINELEFT)}, 1, "1"},
      {"line right", {ScrollBy(SB_LINERIGHT)}, 16, "16"},
      {"thumb tracking", {ScrollBy(SB_THUMBTRACK, 57)}, 57, "57"},
      {"bottom", {ScrollBy(SB_BOTTOM)}, 100, "100"},
      {"other codes leave the level", {ScrollBy(SB_ENDSCROLL)}, 15, "15"},
      {"typing moves the bar", {Type("33")}, 33, "33"},
      {"typing 150: the bar at its end, the edit keeps it", {Type("150")}, 100, "150"},
  };
  for (Case &c : cases) {
    SCOPED_TRACE(c.name);
    HGLOBAL fd = Record(FIO_TRUECOLOR, false);
    Seen seen;
    std::vector<Step> steps = c.moves;
    steps.push_back(Look(&seen));
    steps.push_back(Press(IDCANCEL));
    EXPECT_EQ(Run(fd, steps), 0);
    EXPECT_EQ(seen.scrollPos, c.pos);
    EXPECT_EQ(seen.edit, c.edit);
    GlobalFree(fd);
  }
}

TEST_F(JpegSaveOptions, ALevelOutOfRangeKeepsTheDialogOpen) {
  struct Case {
    const char *typed;
    size_t boxes;
    short result;
  } cases[] = {{"0", 1, 0}, {"101", 1, 0}, {"150", 1, 0}, {"x", 1, 0}, {"100", 0, 1}, {"1", 0, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    HGLOBAL fd = Record(FIO_TRUECOLOR, false);
    std::vector<std::string> boxes;
    bool stillOpen = false;
    DWORD sel = 0;
    HWND focus = 0, edit = 0;
    /* OK is clicked synchronously, so that the message box comes and goes
     * inside the step and the dialog can be looked at afterwards. */
    short r = Run(fd,
                  {Type(c.typed), [](HWND dialog) { plugt::Click(dialog, IDOK); },
                   [&](HWND dialog) {
                     stillOpen = IsWindow(dialog);
                     focus = GetFocus();
                     edit = GetDlgItem(dialog, kEdit);
                     sel = (DWORD)SendMessage(edit, EM_GETSEL, 0, 0);
                   },
                   Press(IDCANCEL)},
                  [&](HWND box) {
                    if (boxes.empty())
                      plugt::Screenshot(box, "jpeg_levelmessage");
                    boxes.push_back(plugt::Text(box));
                    plugt::End(box, IDCANCEL);
                  });
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(boxes.size(), c.boxes);
    if (c.boxes) {
      EXPECT_EQ(boxes[0], "JPEG Image Compression");
      EXPECT_TRUE(stillOpen);
      EXPECT_EQ(focus, edit) << "the edit gets the focus back";
      EXPECT_EQ(sel, MAKELONG(0, strlen(c.typed))) << "with its text selected";
    }
    GlobalFree(fd);
  }
}

/* The first luminance quantiser of a JPEG file, as djpeg lists it. */
int FirstQuantiser(const std::string &path) {
  std::string err = RunTool({"djpeg", "-verbose", "-verbose", "-outfile", "/dev/null", path}).err;
  size_t at = err.find("Define Quantization Table 0");
  return at == std::string::npos ? -1 : atoi(err.c_str() + err.find('\n', at) + 1);
}

/* What the user picks reaches the file: the sampling factors as
 * ImageMagick reads them, and the level as the quantisers djpeg lists
 * (finer levels, smaller steps). */
TEST_F(JpegSaveOptions, TheChoiceReachesTheWrittenFile) {
  std::vector<FioFormat> formats;
  size_t jpg = plugt::HostFormat("JPG", &formats);
  ASSERT_LT(jpg, formats.size());
  std::string dir = testing::TempDir();
  struct Case {
    int select;
    const char *level;
    const char *sampling;
  } cases[] = {{0, "50", "1x1,1x1,1x1"}, {1, "50", "2x1,1x1,1x1"}, {2, "50", "2x2,1x1,1x1"}, {2, "1", "2x2,1x1,1x1"},
               {2, "100", "2x2,1x1,1x1"}};
  ASSERT_TRUE(NeedTool("djpeg"));
  std::map<std::string, int> step;
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.select << " " << c.level);
    HGLOBAL fd = Record(FIO_TRUECOLOR, false);
    ASSERT_EQ(Run(fd, {Type(c.level), Select(c.select), Press(IDOK)}), 1);
    EXPECT_EQ(plugt::WrittenAs(formats, jpg, fd, dir + "/out.jpg", "%[jpeg:sampling-factor]"), c.sampling);
    step[c.level] = FirstQuantiser(dir + "/out.jpg");
    GlobalFree(fd);
  }
  EXPECT_GT(step["1"], 0);
  EXPECT_LT(step["1"], step["50"]);
  EXPECT_LT(step["50"], step["100"]);
}

/* Failures answer 0 and leave their report: a type the writer refuses
 * (before any dialog), and a template that cannot be made. */
TEST_F(JpegSaveOptions, FailuresAreReported) {
  struct Case {
    const char *name;
    FioType type;
    const char *missingClass;
    WORD detail, id;
  } cases[] = {{"256 colours", FIO_INDEX256, nullptr, 1, 7026}, {"no KV_Edit class", FIO_TRUECOLOR, "KV_Edit", 3, 7018}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<WithoutClass> gone;
    if (c.missingClass) {
      gone = std::make_unique<WithoutClass>(c.missingClass);
      ASSERT_TRUE(gone->had);
    }
    HGLOBAL fd = Record(c.type, false);
    plugt::ClearError();
    EXPECT_EQ(Run(fd, {}), 0);
    ERRINFO e = plugt::LastError();
    EXPECT_EQ(e.Module, 383);
    EXPECT_EQ(e.Place, 1);
    EXPECT_EQ(e.Detail, c.detail);
    EXPECT_EQ(e.MessageId, c.id);
    EXPECT_EQ(TailOf(fd).size, 0) << "the record stays as it was";
    GlobalFree(fd);
  }
}

TEST_F(JpegSaveOptions, Screenshot) {
  HGLOBAL fd = Record(FIO_TRUECOLOR, false);
  EXPECT_EQ(Run(fd, {Shot("jpeg_saveoptions"), Press(IDCANCEL)}), 0);
  GlobalFree(fd);
}

} // namespace
