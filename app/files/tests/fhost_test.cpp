/* The plug-in host: the format table and its cache, identification, the
 * checks of reading and writing, the safe replacement of written files,
 * previews, and freeing file records. The test plug-ins KFTWO (two
 * formats) and KFDUP (one) log every call. */
#include "fhostint.h"
#include "filedata.h"

#include "statusfixture.h"
#include "testlog.h"

#include "kmisc.h"

#include "internal/filetable.h"

#include <dos.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>

namespace {

/* A tiny gray file of the test format: magic, width, height, pixels. */
std::string TwoFile(const char *magic, WORD w, WORD h, BYTE seed = 0) {
  std::string s(magic, 4);
  s.append((const char *)&w, 2);
  s.append((const char *)&h, 2);
  for (DWORD i = 0; i < (DWORD)w * h; i++)
    s += (char)(BYTE)(i * 7 + seed);
  return s;
}

ERRINFO LastError() {
  ERRINFO e{};
  KXERRGETERRINFO(&e);
  return e;
}

class FioHostTest : public StatusBarTest {
protected:
  void SetUp() override {
    StatusBarTest::SetUp();
    unsetenv("KFTWO_FAIL");
    unsetenv("KFDUP_DESC");
    plugins_ = home_ + "/plugins";
    files_ = home_ + "/files";
    std::filesystem::create_directories(plugins_);
    std::filesystem::create_directories(files_);
    AddPlugin("KFTWO.FIO");
    WritePrivateProfileString("Library", "FIOPATH", Dos(plugins_).c_str(), Korva().c_str());
    TestLogTake();
  }
  void TearDown() override {
    FioFreeCachedLibrary();
    unsetenv("KFTWO_FAIL");
    unsetenv("KFDUP_DESC");
    lv::FilesFailWritesAfter(-1);
    std::error_code ec;
    std::filesystem::permissions(files_, std::filesystem::perms::owner_all, ec);
    StatusBarTest::TearDown();
  }
public:
  using ShellTest::Bytes;
  using ShellTest::Put;
  using ShellTest::WinDir;
  std::string Korva() const { return Dos(WinDir() + "/KORVA.INI"); }
  void AddPlugin(const std::string &as, const char *from = "KFTWO.FIO") {
    std::filesystem::copy_file(std::string(FHOST_PLUGINS) + "/" + from, plugins_ + "/" + as,
                               std::filesystem::copy_options::overwrite_existing);
  }
  void Start() { ASSERT_EQ(FioHostInit(AppInstance, IniPaths.privateIni, "LUMIVEX", "Lumivex"), 1); }
  /* The table's extensions and libraries in order. */
  std::string Table() {
    std::string s;
    for (short n = 1; n <= FioFormatCount(); n++) {
      FORMATENTRY e;
      FioCopyEntry(n, &e);
      s += std::string(e.Info.Extension) + ":" + e.Library + ":" + std::to_string(e.Base) + " ";
    }
    return s;
  }
  std::string DosFile(const std::string &name) const { return Dos(files_ + "/" + name); }
  /* Names left in the files directory. */
  std::vector<std::string> Listing() const {
    std::vector<std::string> v;
    for (auto &e : std::filesystem::directory_iterator(files_))
      v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
  }
  std::string plugins_, files_;
};

/* A library of two formats at ordinals 11 and 111: the cache written at
 * the build holds one record for the one file and both entries, and the
 * next start takes the table from it without loading a library. */
TEST_F(FioHostTest, ATwoFormatLibraryKeepsTheCacheValidAtTheNextStart) {
  Start();
  EXPECT_FALSE(FioHost.tableValid);
  EXPECT_EQ(Table(), "TWA:KFTWO.FIO:0 TWB:KFTWO.FIO:100 ");
  EXPECT_EQ(TestLogTake(), "info TWA\ninfo TWB\n") << "two files or fewer: no meter";
  EXPECT_EQ(std::filesystem::file_size(WinDir() + "/~~kFile.tmp"), 2u + 44 + 109 * 2);
  Start();
  EXPECT_TRUE(FioHost.tableValid);
  EXPECT_EQ(Table(), "TWA:KFTWO.FIO:0 TWB:KFTWO.FIO:100 ");
  EXPECT_EQ(TestLogTake(), "");
}

/* Any change to the plug-in directory, or a cache that does not add up,
 * and the table is built again at first use; the meter runs only for
 * more than two files. */
TEST_F(FioHostTest, TheCacheIsRebuiltWhenTheDirectoryChangesOrItIsDamaged) {
  struct Case {
    const char *name;
    std::function<void(FioHostTest *)> change;
    const char *table, *log;
  } cases[] = {
      {"added", [](FioHostTest *t) { t->AddPlugin("KFDUP.FIO", "KFDUP.FIO"); },
       "TWA:KFDUP.FIO:0 TWB:KFTWO.FIO:100 ", "info TWA\ninfo TWA\ninfo TWB\n"},
      {"removed", [](FioHostTest *t) { std::filesystem::remove(t->plugins_ + "/KFDUP.FIO"); },
       "TWA:KFTWO.FIO:0 TWB:KFTWO.FIO:100 ", "info TWA\ninfo TWB\n"},
      {"renamed",
       [](FioHostTest *t) { std::filesystem::rename(t->plugins_ + "/KFTWO.FIO", t->plugins_ + "/KFTHREE.FIO"); },
       "TWA:KFTHREE.FIO:0 TWB:KFTHREE.FIO:100 ", "info TWA\ninfo TWB\n"},
      {"touched",
       [](FioHostTest *t) {
         struct utimbuf u = {1000000000, 1000000000};
         utime((t->plugins_ + "/KFTHREE.FIO").c_str(), &u);
       },
       "TWA:KFTHREE.FIO:0 TWB:KFTHREE.FIO:100 ", "info TWA\ninfo TWB\n"},
      {"three files: the meter runs",
       [](FioHostTest *t) {
         t->AddPlugin("KFONE.FIO", "KFDUP.FIO");
         t->AddPlugin("KFTWO.FIO", "KFDUP.FIO");
       },
       "TWA:KFONE.FIO:0 TWB:KFTHREE.FIO:100 ",
       "info TWA meter\ninfo TWA meter\ninfo TWB meter\ninfo TWA meter\n"},
      {"cache cut short",
       [](FioHostTest *t) {
         std::string c = t->WinDir() + "/~~kFile.tmp";
         std::filesystem::resize_file(c, std::filesystem::file_size(c) - 1);
       },
       "TWA:KFONE.FIO:0 TWB:KFTHREE.FIO:100 ",
       "info TWA meter\ninfo TWA meter\ninfo TWB meter\ninfo TWA meter\n"},
      {"an entry names no listed file",
       [](FioHostTest *t) {
         std::string c = t->WinDir() + "/~~kFile.tmp";
         std::string bytes = Bytes(c);
         size_t at = bytes.rfind("KFTWO.FIO");
         bytes.replace(at, 9, "KFXXX.FIO");
         Put(c, bytes);
       },
       "TWA:KFONE.FIO:0 TWB:KFTHREE.FIO:100 ",
       "info TWA meter\ninfo TWA meter\ninfo TWB meter\ninfo TWA meter\n"},
  };
  Start();
  FioFormatCount();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    c.change(this);
    TestLogTake();
    Start();
    EXPECT_FALSE(FioHost.tableValid);
    /* KFDUP's format has KFTWO's first extension and description: only
     * the first found stays. */
    EXPECT_EQ(Table(), c.table);
    EXPECT_EQ(TestLogTake(), c.log);
    Start();
    EXPECT_TRUE(FioHost.tableValid) << "the rebuilt cache holds";
  }
}

/* The same extension from two libraries: both stay when the
 * descriptions differ, the first found first among equals. */
TEST_F(FioHostTest, DuplicateExtensions) {
  AddPlugin("KFDUP.FIO", "KFDUP.FIO");
  setenv("KFDUP_DESC", "Another A", 1);
  Start();
  EXPECT_EQ(Table(), "TWA:KFDUP.FIO:0 TWA:KFTWO.FIO:0 TWB:KFTWO.FIO:100 ");
  unsetenv("KFDUP_DESC");
  std::filesystem::remove(WinDir() + "/~~kFile.tmp");
  Start();
  EXPECT_EQ(Table(), "TWA:KFDUP.FIO:0 TWB:KFTWO.FIO:100 ");
}

/* A three-letter extension is asked first, then every other format; a
 * longer one goes straight to the search in table order. -1 from a
 * plug-in stops the search with the host's own text. */
TEST_F(FioHostTest, IdentificationAsksTheExtensionFirst) {
  Start();
  FioFormatCount();
  struct Case {
    const char *name, *magic, *log;
    WORD format;
  } cases[] = {
      {"picture.twb", "TWOA", "getfiledata TWB\ngetfiledata TWA\n", 1},
      {"picture.twbb", "TWOA", "getfiledata TWA\n", 1},
      {"picture.twa", "TWOB", "getfiledata TWA\ngetfiledata TWB\n", 2},
      {"picture.twb", "ZZZZ", "getfiledata TWB\ngetfiledata TWA\n", 0},
      {"refused.twa", "BAD!", "getfiledata TWA\n", 0},
      {"noextension", "TWOB", "getfiledata TWA\ngetfiledata TWB\n", 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.magic);
    Put(files_ + "/" + c.name, TwoFile(c.magic, 3, 2));
    TestLogTake();
    HGLOBAL h = FioIdentifyFile(DosFile(c.name).c_str());
    EXPECT_EQ(TestLogTake(), c.log);
    if (!c.format) {
      EXPECT_EQ(h, 0);
      continue;
    }
    ASSERT_NE(h, 0);
    LPFILEDATA f = (LPFILEDATA)GlobalLock(h);
    /* The record is packed: its fields are read by value. */
    EXPECT_EQ(+f->FormatNumber, c.format);
    std::string lower = DosFile(c.name);
    for (char &ch : lower)
      ch = (char)tolower((unsigned char)ch);
    EXPECT_EQ(std::string(f->Path), lower);
    EXPECT_EQ(+f->FileSize, 14);
    GlobalUnlock(h);
    FileDataFree(h);
  }
  HGLOBAL none = FioIdentifyFile(DosFile("refused.twa").c_str());
  EXPECT_EQ(none, 0);
  ERRINFO e = LastError();
  std::string lower = DosFile("refused.twa");
  for (char &ch : lower)
    ch = (char)tolower((unsigned char)ch);
  EXPECT_EQ(std::string(e.Text), "Illegal image file '" + lower + "'. [Y009]");
  EXPECT_EQ(e.MessageId, 7014);

  std::string longName = DosFile(std::string(130, 'x') + ".twa");
  EXPECT_EQ(FioIdentifyFile(longName.c_str()), 0);
  EXPECT_EQ(LastError().MessageId, FIO_MSG_BADNAME);
  EXPECT_EQ(FioIdentifyFile(DosFile("missing.twa").c_str()), 0);
  EXPECT_EQ(LastError().MessageId, FIO_MSG_NOTFOUND);
  EXPECT_EQ(FioLastDosError, DOSERR_FILE_NOT_FOUND);
}

/* The rows a read delivers, kept for the checks. */
struct ReadRecord {
  FILEREQUEST request;
  std::vector<std::string> rows;
};
short CALLBACK KeepRows(LPFILEREQUEST request, WORD, WORD, WORD width, WORD count, LPBYTE FAR *rows, WORD, short,
                        DWORD) {
  ReadRecord *r = reinterpret_cast<ReadRecord *>(request);
  for (WORD i = 0; i < count; i++)
    r->rows.emplace_back((const char *)rows[i], width);
  return 1;
}

/* Each refused request gives its place and detail. */
TEST_F(FioHostTest, ReadChecksByPlaceAndDetail) {
  Start();
  Put(files_ + "/a.twa", TwoFile("TWOA", 4, 3));
  HGLOBAL h = FioIdentifyFile(DosFile("a.twa").c_str());
  ASSERT_NE(h, 0);
  struct Case {
    const char *name;
    std::function<void(FILEDATA *, FILEREQUEST *)> change;
    WORD place, detail, id;
  } cases[] = {
      {"nothing asked", [](FILEDATA *, FILEREQUEST *r) { r->Main = 0; }, 11, 2, 7019},
      {"format 0", [](FILEDATA *f, FILEREQUEST *) { f->FormatNumber = 0; }, 11, 3, 7019},
      {"format past the table", [](FILEDATA *f, FILEREQUEST *) { f->FormatNumber = 3; }, 11, 3, 7019},
      {"no preview", [](FILEDATA *, FILEREQUEST *r) { r->Preview = 1; }, 11, 4, 7019},
      {"another size at the origin", [](FILEDATA *, FILEREQUEST *r) { r->Width = 2, r->Height = 2; }, 11, 5, 7019},
      {"a region past the image",
       [](FILEDATA *f, FILEREQUEST *r) { f->CanReadRegion = 1, r->X = 3, r->Width = 2, r->Height = 1; }, 11, 5, 7019},
      {"preview region",
       [](FILEDATA *f, FILEREQUEST *r) {
         f->HasPreview = 1, f->Preview.Width = 2, f->Preview.Height = 2;
         r->Preview = 1, r->PreviewWidth = 1, r->PreviewHeight = 1;
       },
       11, 6, 7019},
      {"no main image", [](FILEDATA *f, FILEREQUEST *) { f->HasMainImage = 0; }, 11, 7, 7023},
      {"the file went", [](FILEDATA *f, FILEREQUEST *) { lstrcpy(f->Path, "c:\\nowhere\\a.twa"); }, 11, 11, 7011},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    HGLOBAL copy = KXMISCODUPLICATEHANDLE(h);
    LPFILEDATA f = (LPFILEDATA)GlobalLock(copy);
    ReadRecord r{};
    r.request.Main = 1;
    c.change(f, &r.request);
    GlobalUnlock(copy);
    EXPECT_EQ(FioReadFile(copy, &r.request, KeepRows), 0);
    ERRINFO e = LastError();
    EXPECT_EQ(e.Module, FIO_MODULE);
    EXPECT_EQ(e.Place, c.place);
    EXPECT_EQ(e.Detail, c.detail);
    EXPECT_EQ(e.MessageId, c.id);
    GlobalFree(copy);
  }
  EXPECT_EQ(FioReadFile(0, nullptr, KeepRows), 0);
  EXPECT_EQ(LastError().Detail, 1);

  /* The whole image as the file holds it; a failed read shows the
   * host's own text. */
  ReadRecord r{};
  r.request.Main = 1;
  EXPECT_EQ(FioReadFile(h, &r.request, KeepRows), 1);
  EXPECT_EQ(r.request.Width, 4);
  EXPECT_EQ(r.request.Height, 3);
  std::string pixels = TwoFile("TWOA", 4, 3).substr(8);
  ASSERT_EQ(r.rows.size(), 3u);
  EXPECT_EQ(r.rows[0] + r.rows[1] + r.rows[2], pixels);
  setenv("KFTWO_FAIL", "read", 1);
  ReadRecord failed{};
  failed.request.Main = 1;
  EXPECT_EQ(FioReadFile(h, &failed.request, KeepRows), 0);
  EXPECT_NE(std::string(LastError().Text).find("Cannot read from file 'c:"), std::string::npos);
  EXPECT_NE(std::string(LastError().Text).find("a.twa'. [Y016]"), std::string::npos);
  FileDataFree(h);
}

/* The source of a write: rows of a fixed picture. */
struct WriteRecord {
  FILEREQUEST request;
  std::string pixels;
  WORD width;
  BYTE *row;
};
LPBYTE FAR *CALLBACK GiveRows(LPFILEREQUEST request, WORD x, WORD firstRow, WORD, WORD, WORD, short, DWORD) {
  static LPBYTE rows[1];
  WriteRecord *w = reinterpret_cast<WriteRecord *>(request);
  rows[0] = (LPBYTE)w->pixels.data() + (DWORD)firstRow * w->width + x;
  return rows;
}

/* A record for writing w x h gray pixels of format 1 to path. */
HGLOBAL WriteData(const std::string &path, WORD w, WORD h) {
  HGLOBAL fd = FioIdentifyFile(nullptr);
  LPFILEDATA f = (LPFILEDATA)GlobalLock(fd);
  f->FormatNumber = 1;
  f->Image.Type = FIO_GRAY;
  f->Image.Bits = 8;
  f->Image.Width = w;
  f->Image.Height = h;
  f->ChannelLayout = -1;
  lstrcpyn(f->Path, path.c_str(), sizeof f->Path);
  GlobalUnlock(fd);
  return fd;
}

TEST_F(FioHostTest, WriteChecksByPlaceAndDetail) {
  Start();
  Put(files_ + "/locked.twa", "old");
  chmod((files_ + "/locked.twa").c_str(), 0444);
  struct Case {
    const char *name;
    std::function<void(FILEDATA *, FILEREQUEST *)> change;
    WORD place, detail, id;
  } cases[] = {
      {"no main image asked", [](FILEDATA *, FILEREQUEST *r) { r->Main = 0; }, 12, 2, 7019},
      {"layout -1 without colour", [](FILEDATA *, FILEREQUEST *r) { r->Channels = FIO_CH_MASK; }, 11, 3, 7019},
      {"layout -2 without ink", [](FILEDATA *f, FILEREQUEST *r) { f->ChannelLayout = -2, r->Channels = 0; }, 11, 4, 7019},
      {"separate channels, none asked", [](FILEDATA *f, FILEREQUEST *r) { f->ChannelLayout = 2, r->Channels = 0; },
       11, 5, 7019},
      {"write-protected target", [](FILEDATA *f, FILEREQUEST *) { lstrcpy(f->Path + lstrlen(f->Path) - 5, "locked.twa"); },
       12, 6, 7027},
      {"format past the table", [](FILEDATA *f, FILEREQUEST *) { f->FormatNumber = 9; }, 12, 7, 7019},
      {"a preview the format cannot write", [](FILEDATA *, FILEREQUEST *r) { r->Preview = 1; }, 12, 8, 7019},
      {"a region without the ability", [](FILEDATA *, FILEREQUEST *r) { r->Width = 1, r->Height = 1; }, 12, 10, 7019},
      {"a directory that is not there", [](FILEDATA *f, FILEREQUEST *) { lstrcpy(f->Path, "c:\\nowhere\\a.twa"); },
       12, 12, 7012},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    HGLOBAL fd = WriteData(DosFile("a.twa"), 2, 2);
    LPFILEDATA f = (LPFILEDATA)GlobalLock(fd);
    WriteRecord w{};
    w.request.Main = 1;
    w.request.Channels = FIO_CH_COLOR;
    w.pixels = "abcd";
    w.width = 2;
    c.change(f, &w.request);
    GlobalUnlock(fd);
    EXPECT_EQ(FioWriteFile(fd, &w.request, GiveRows), 0);
    ERRINFO e = LastError();
    EXPECT_EQ(e.Module, FIO_MODULE);
    EXPECT_EQ(e.Place, c.place);
    EXPECT_EQ(e.Detail, c.detail);
    EXPECT_EQ(e.MessageId, c.id);
    FileDataFree(fd);
  }
  EXPECT_EQ(FioWriteFile(0, nullptr, GiveRows), 0);
  EXPECT_EQ(LastError().Detail, 1);
  EXPECT_EQ(Bytes(files_ + "/locked.twa"), "old");
  EXPECT_FALSE(Exists(files_ + "/a.twa"));
}

/* Whatever goes wrong, the old file stays byte for byte and nothing is
 * left beside it; when all goes well the new file is complete, with the
 * old file's permission bits. */
TEST_F(FioHostTest, AWrittenFileReplacesItsTargetOnlyWhenComplete) {
  Start();
  const std::string old = "the old file";
  const std::string image = TwoFile("TWOA", 40, 30, 5);
  struct Case {
    const char *name, *target, *fail;
    long long diskBytes;
    bool targetExists, succeeds;
    mode_t mode;
  } cases[] = {
      {"new file", "new.twa", nullptr, -1, false, true, 0},
      {"present target, mode 0640 kept", "photo.twa", nullptr, -1, true, true, 0640},
      {"plug-in failure", "photo.twa", "write", -1, true, false, 0644},
      {"Esc", "photo.twa", "esc", -1, true, false, 0644},
      {"disk full after 500 bytes", "photo.twa", nullptr, 500, true, false, 0644},
      {"read-only target", "photo.twa", nullptr, -1, true, false, 0444},
      {"dotted directory", "my.pics/photo", nullptr, -1, true, true, 0644},
      {"dotted directory, failure", "my.pics/photo", "write", -1, true, false, 0644},
      {"name without extension", "photo", nullptr, -1, true, true, 0600},
  };
  std::filesystem::create_directories(files_ + "/my.pics");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string host = files_ + "/" + c.target;
    std::filesystem::remove(host);
    if (c.targetExists) {
      Put(host, old);
      chmod(host.c_str(), c.mode);
    }
    std::vector<std::string> before = Listing();
    std::string dos = Dos(host);
    HGLOBAL fd = WriteData(dos, 40, 30);
    WriteRecord w{};
    w.request.Main = 1;
    w.request.Channels = FIO_CH_COLOR;
    w.pixels = image.substr(8);
    w.width = 40;
    if (c.fail)
      setenv("KFTWO_FAIL", c.fail, 1);
    lv::FilesFailWritesAfter(c.diskBytes);
    short r = FioWriteFile(fd, &w.request, GiveRows);
    lv::FilesFailWritesAfter(-1);
    unsetenv("KFTWO_FAIL");
    EXPECT_EQ(r == 1, c.succeeds) << r;
    if (c.succeeds) {
      EXPECT_EQ(Bytes(host), image);
      struct stat st;
      stat(host.c_str(), &st);
      if (c.targetExists) {
        EXPECT_EQ(st.st_mode & 07777, c.mode);
      }
      LPFILEDATA f = (LPFILEDATA)GlobalLock(fd);
      EXPECT_EQ(+f->FileSize, (LONG)image.size());
      GlobalUnlock(fd);
    } else if (c.targetExists) {
      EXPECT_EQ(Bytes(host), old);
    }
    std::vector<std::string> after = Listing();
    if (!c.targetExists && c.succeeds)
      after.erase(std::find(after.begin(), after.end(), c.target));
    EXPECT_EQ(after, before) << "nothing left over";
    EXPECT_TRUE(std::filesystem::is_empty(files_ + "/my.pics") || Exists(files_ + "/my.pics/photo"));
    FileDataFree(fd);
    chmod(host.c_str(), 0644);
  }
}

TEST_F(FioHostTest, ReplacementThroughALinkAndIntoAReadOnlyDirectory) {
  Start();
  const std::string image = TwoFile("TWOA", 4, 4);
  std::filesystem::create_directories(files_ + "/real");
  Put(files_ + "/real/photo.twa", "old");
  chmod((files_ + "/real/photo.twa").c_str(), 0640);
  ASSERT_EQ(symlink("real/photo.twa", (files_ + "/link.twa").c_str()), 0);
  HGLOBAL fd = WriteData(DosFile("link.twa"), 4, 4);
  WriteRecord w{};
  w.request.Main = 1;
  w.request.Channels = FIO_CH_COLOR;
  w.pixels = image.substr(8);
  w.width = 4;
  EXPECT_EQ(FioWriteFile(fd, &w.request, GiveRows), 1);
  EXPECT_TRUE(std::filesystem::is_symlink(files_ + "/link.twa"));
  EXPECT_EQ(Bytes(files_ + "/real/photo.twa"), image);
  struct stat st;
  stat((files_ + "/real/photo.twa").c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  FileDataFree(fd);

  if (geteuid() == 0)
    GTEST_SKIP() << "a read-only directory does not stop root";
  Put(files_ + "/kept.twa", "old");
  chmod(files_.c_str(), 0555);
  fd = WriteData(DosFile("kept.twa"), 4, 4);
  EXPECT_EQ(FioWriteFile(fd, &w.request, GiveRows), 0);
  EXPECT_EQ(LastError().MessageId, FIO_MSG_CREATE);
  EXPECT_NE(std::string(LastError().Text).find("[Y007]"), std::string::npos);
  chmod(files_.c_str(), 0755);
  EXPECT_EQ(Bytes(files_ + "/kept.twa"), "old");
  FileDataFree(fd);
}

/* A path too long for the record is refused, never cut. */
TEST_F(FioHostTest, APathOverTheRecordsLengthIsRefused) {
  Start();
  HGLOBAL fd = WriteData(DosFile("a.twa"), 2, 2);
  LPFILEDATA f = (LPFILEDATA)GlobalLock(fd);
  memset(f->Path, 'x', sizeof f->Path);
  GlobalUnlock(fd);
  WriteRecord w{};
  w.request.Main = 1;
  w.request.Channels = FIO_CH_COLOR;
  EXPECT_EQ(FioWriteFile(fd, &w.request, GiveRows), 0);
  EXPECT_EQ(LastError().MessageId, FIO_MSG_BADNAME);
  FileDataFree(fd);
}

/* Previews: at most 256 pixels a side, every s-th row and column. */
TEST_F(FioHostTest, PreviewStepAndLayout) {
  Start();
  struct Case {
    WORD w, h, step, pw, ph;
  } cases[] = {{1000, 400, 4, 250, 100}, {200, 150, 1, 200, 150}, {1000, 1, 4, 250, 1}, {257, 3, 2, 129, 2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    std::string file = TwoFile("TWOA", c.w, c.h);
    Put(files_ + "/p.twa", file);
    HGLOBAL fd = FioIdentifyFile(DosFile("p.twa").c_str());
    ASSERT_NE(fd, 0);
    HGLOBAL block = 0;
    ASSERT_EQ(FioReadPreview(fd, &block), 1);
    LPBYTE b = (LPBYTE)GlobalLock(block);
    BITMAPINFOHEADER *h = (BITMAPINFOHEADER *)b;
    EXPECT_EQ(h->biSize, 40u);
    EXPECT_EQ(h->biWidth, c.pw);
    EXPECT_EQ(h->biHeight, c.ph);
    EXPECT_EQ(h->biBitCount, 8);
    EXPECT_EQ(h->biSizeImage, (DWORD)c.ph * ((c.pw * 8u + 31) / 32 * 4));
    RGBQUAD *table = (RGBQUAD *)(b + 40);
    EXPECT_EQ(table[200].rgbRed, 200);
    EXPECT_EQ(table[200].rgbBlue, 200);
    WORD id;
    memcpy(&id, b + 40 + 1024, 2);
    EXPECT_EQ(GlobalSize(block), 40u + 1024 + 2);
    GlobalUnlock(block);
    ROWCURSOR cur;
    ASSERT_EQ(BufOpenRows((short)id, 0, BUF_READ, -1, &cur), 1);
    for (WORD y = 0; y < c.ph; y++) {
      LPBYTE row = BufSeekRow(&cur, (short)y);
      for (WORD x = 0; x < c.pw; x++)
        ASSERT_EQ(row[x], (BYTE)file[8 + (DWORD)y * c.step * c.w + (DWORD)x * c.step]) << x << "," << y;
    }
    BufCloseRows(&cur);
    BufFree((short)id);
    GlobalFree(block);
    FileDataFree(fd);
  }
}

/* Each palette goes once: two of their own, one shared, one the document
 * deleted already. */
HPALETTE TwoColours() {
  struct {
    WORD version, count;
    PALETTEENTRY e[2];
  } lp = {0x300, 2, {{0, 0, 0, 0}, {255, 255, 255, 0}}};
  return CreatePalette((const LOGPALETTE *)&lp);
}

TEST(FileDataFree, DeletesEachLivePaletteOnce) {
  struct Case {
    const char *name;
    bool shared, imageGone;
  } cases[] = {{"own", false, false}, {"shared", true, false}, {"image deleted before", false, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    HPALETTE image = TwoColours(), preview = c.shared ? image : TwoColours();
    if (c.imageGone)
      DeleteObject(image);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, FILEDATA_SIZE);
    LPFILEDATA f = (LPFILEDATA)GlobalLock(h);
    f->Image.Palette = image;
    f->Preview.Palette = preview;
    GlobalUnlock(h);
    EXPECT_EQ(FileDataFree(h), 1);
    EXPECT_FALSE(IsGDIObject(image));
    EXPECT_FALSE(IsGDIObject(preview));
    EXPECT_EQ(GlobalSize(h), 0u);
  }
  EXPECT_EQ(FileDataFree(0), 0);
}

} // namespace
