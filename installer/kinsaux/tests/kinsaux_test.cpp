/* KINSAUX against fixtures made here: album and album.cfg files with their
 * check words (deleted entries, gaps, folders of 115 and 116 characters,
 * each damage refused with the file left as it was), file dates compared
 * with the target missing, newer, older and held open, the slash and split
 * services, the album program's INI file, driver descriptions with their
 * .LVS file, and the exports by name and ordinal. */
#include "kinsaux.h"
#include "scratchdir.h"

#include "internal/filetable.h"

#include <dos.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A caller's buffer of the size the services write into. lstrcpyn cuts a longer text so that the
// closing zero still fits, and str() gives the text up to the first zero.
struct Value {
  char text[KAX_VALUE_SIZE] = "";
  Value() = default;
  explicit Value(const std::string &s) { lstrcpyn(text, s.c_str(), sizeof text); }
  std::string str() const { return text; }
};

// Stores the low 16 bits of v with the low byte first, so 0x1234 becomes 34 12. Both bytes must
// already lie inside the string, since it is not grown here.
void PutWord(std::string *b, size_t at, unsigned v) {
  (*b)[at] = (char)(v & 0xFF);
  (*b)[at + 1] = (char)((v >> 8) & 0xFF);
}
// Each byte goes through unsigned char first; a plain char of 0xD6 may be negative, and its sign
// bits would spill over the high byte.
unsigned Word(const std::string &b, size_t at) {
  return (unsigned char)b[at] | (unsigned)(unsigned char)b[at + 1] << 8;
}
// The check word of both formats: the exclusive-or of consecutive words. The builders store it
// right behind the words it covers: 94 words reach byte 188 of an album header, 167 reach byte 334
// of an album entry, and 85 reach byte 170 of a configuration header.
unsigned Xor(const std::string &b, size_t at, int words) {
  unsigned x = 0;
  for (int i = 0; i < words; ++i)
    x ^= Word(b, at + 2 * i);
  return x;
}

// One record to build. gap is the number of filler bytes behind the record, and it is also written
// into the record. Config takes no notice of deleted.
struct Entry {
  std::string path;
  bool deleted = false;
  int gap = 0;
};

// Filler between the album's 190 header bytes and its first entry, so entries start at 196. The
// header carries this number at 186.
constexpr size_t kGapBefore = 6;

/* An album of the entries; count counts the live ones unless given. */
std::string Album(const std::vector<Entry> &entries, const char *name = "Holiday", int count = -1) {
  // Zero fill ends the name and makes the unused header bytes count as nothing in the check word.
  std::string b(190 + kGapBefore, '\0');
  b[0] = (char)0xD6, b[1] = (char)0xC5, b[2] = 0x6F, b[3] = 0x4D;
  int live = 0;
  for (const Entry &e : entries)
    live += !e.deleted;
  // A given count can disagree with the entries, which is how a test builds an album that promises
  // more than it holds.
  PutWord(&b, 18, count < 0 ? live : count);
  std::memcpy(&b[20], name, std::strlen(name));
  PutWord(&b, 186, kGapBefore);
  // Has to come after the count, name and gap are in place, since all of them are covered by the
  // sum.
  PutWord(&b, 188, Xor(b, 0, 94));
  for (const Entry &e : entries) {
    // A record is 336 bytes: the path from 2, the gap at 300, four pairs of time and date from
    // 316, and the check word at 334.
    std::string r(336, '\0');
    if (e.deleted)
      PutWord(&r, 0, 0xFFFF);
    std::memcpy(&r[2], e.path.data(), e.path.size());
    PutWord(&r, 300, e.gap);
    // Only the time half of each pair gets 0x1111, a mark that shows later whether the service
    // replaced the stamps.
    for (int i = 0; i < 4; ++i)
      PutWord(&r, 316 + 4 * i, 0x1111);
    // A deleted entry gets a fixed word instead of a computed sum, so an album holding one passes
    // only if the service does not hold deleted entries to their check word.
    PutWord(&r, 334, e.deleted ? 0x5A5A : Xor(r, 0, 167));
    b += r + std::string(e.gap, 'g');
  }
  return b;
}

// The album list's layout: a 172-byte header with the count at 30 and the check word at 170, then
// records of 246 bytes with the gap at 244. Records have no check word of their own.
std::string Config(const std::vector<Entry> &entries) {
  std::string b(172, '\0');
  b[0] = 0x3C, b[1] = 0x6F, b[2] = 0x46, b[3] = 0x7B;
  PutWord(&b, 30, (unsigned)entries.size());
  PutWord(&b, 170, Xor(b, 0, 85));
  for (const Entry &e : entries) {
    // The 'x' fill behind the 128 path bytes makes a write past the path field visible.
    std::string r(246, 'x');
    std::memset(&r[0], 0, 128);
    std::memcpy(&r[0], e.path.data(), e.path.size());
    PutWord(&r, 244, e.gap);
    b += r + std::string(e.gap, 'g');
  }
  return b;
}

// Reads the zero-ended text at an offset; bytes behind the zero have to be checked separately.
std::string Text(const std::string &b, size_t at) { return std::string(b.c_str() + at); }

// Sets a file's DOS date and time through an open handle. A failed ASSERT_NE leaves only this
// helper, and the calling test goes on.
void SetStamp(const std::string &dos, WORD date, WORD time) {
  OFSTRUCT of;
  HFILE f = OpenFile(dos.c_str(), &of, OF_WRITE);
  ASSERT_NE(f, HFILE_ERROR) << dos;
  DosSetFileTime(f, date, time);
  _lclose(f);
}

// The date goes in the high word, so a later date outweighs every time of day; the path services
// pack their stamps in the same way.
DWORD Stamp(const std::string &dos) {
  OFSTRUCT of;
  HFILE f = OpenFile(dos.c_str(), &of, OF_READ);
  WORD date = 0, time = 0;
  DosGetFileTime(f, &date, &time);
  _lclose(f);
  return (DWORD)date << 16 | time;
}

// Packed as DOS keeps them: years since 1980 from bit 9, month from bit 5, then the day, giving
// 7168 + 96 + 14 = 7278. Hours start at bit 11 and minutes at bit 5. The day lies mid-month, so
// adding or subtracting one still gives a valid date.
const WORD kDate = (WORD)((1994 - 1980) << 9 | 3 << 5 | 14), kTime = (WORD)(10 << 11 | 30 << 5);

} // namespace

// Three entries cover the cases: one whose image is in the new folder, one deleted, and one with a
// drive but no folder and no image in the new place.
TEST(Kinsaux, AlbumEntriesMoveToTheNewFolder) {
  ScratchDir d;
  std::filesystem::create_directories(d.Host("NEW"));
  d.Write("NEW/cat.tif", "image");
  SetStamp(d.Dos("NEW\\cat.tif"), kDate, kTime);
  // The gaps of 4 and 2 bytes differ, so the last entry is found only by following each record's
  // own gap, the deleted one's included.
  std::string before = Album({{"C:\\OLD\\CAT.TIF", false, 4}, {"C:\\GONE\\X.TIF", true, 2}, {"D:DOG.TIF"}});
  d.Write("a.abm", before);
  Value result;
  EXPECT_EQ(KAXMODIFYALBUMFILE(d.Dos("a.abm").c_str(), d.Dos("NEW").c_str(), result.text), 1);
  EXPECT_EQ(result.str(), "0");
  std::string after = d.Read("a.abm");
  // Paths are replaced inside their fixed fields, so the file may neither grow nor shrink.
  ASSERT_EQ(after.size(), before.size());
  std::string folder = d.Dos("NEW");
  // The service writes paths in lower case, so the expected folder is lowered too.
  AnsiLower(folder.data());
  // With the gaps counted these are 196, 536 and 874.
  size_t first = 190 + kGapBefore, deleted = first + 336 + 4, last = deleted + 336 + 2;
  EXPECT_EQ(Text(after, first + 2), folder + "\\cat.tif");
  EXPECT_EQ(Text(after, last + 2), folder + "\\dog.tif");
  // 338 bytes are the 336 of the record and its gap of 2.
  EXPECT_EQ(after.substr(deleted, 338), before.substr(deleted, 338)) << "a deleted entry is left alone";
  for (size_t at : {first, last}) {
    // The fixture leaves this word zero, so the 1 must come from the service, with or without an
    // image in the new folder.
    EXPECT_EQ(Word(after, at + 306), 1u);
    // The sum has to be taken again after the path, the word at 306 and the stamps have changed.
    EXPECT_EQ(Word(after, at + 334), Xor(after, at, 167));
    // Zeros and path length together fill the 128-byte field only if nothing of the old path is
    // left behind the new one.
    EXPECT_EQ(std::count(after.begin() + at + 2, after.begin() + at + 130, '\0') + Text(after, at + 2).size(), 128u);
  }
  // Each pair holds the time first and the date two bytes later, and all four are expected to take
  // the image's stamp.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Word(after, first + 316 + 4 * i), kTime);
    EXPECT_EQ(Word(after, first + 318 + 4 * i), kDate);
    EXPECT_EQ(Word(after, last + 316 + 4 * i), 0x1111u) << "no image there: the stamps stay";
  }
  // The album was never stamped by the test, yet is expected to end up with the date and time of
  // the image.
  EXPECT_EQ(Stamp(d.Dos("a.abm")), (DWORD)kDate << 16 | kTime);
}

/* Each refusal leaves the file byte for byte as it was. */
TEST(Kinsaux, DamagedAlbumsAndLongFoldersAreRefused) {
  ScratchDir d;
  // 3 + 112 makes 115 characters, and the G makes 116. With an 11-character name, 116 + 1 + 11 + 1
  // is 129, one byte over the field.
  std::string f115 = "C:\\" + std::string(112, 'F'), f116 = f115 + "G";
  std::string good = Album({{"C:\\OLD\\ABCDEFG.TIF"}, {"C:\\OLD\\B.TIF"}});
  std::string badSig = good, badHeader = good, badEntry = good;
  // The check words are not recomputed after these changes. The last one flips a bit in the zeros
  // behind the second entry's path, at byte 582, where the path still reads the same and only the
  // check word tells.
  badSig[3] = 0x4E;
  badHeader[100] ^= 1;
  badEntry[190 + kGapBefore + 336 + 50] ^= 1;
  // In the second row only the later entry is too long, so a service that wrote entries as it went
  // would leave the first one changed. The fourth row is refused although 116 + 5 + 1 bytes would
  // fit: the folder's own length, slash included, is limited to 115. The last row promises two
  // entries and holds one.
  const struct {
    std::string bytes, folder;
    const char *result;
  } cases[] = {
      {good, f115, "0"}, /* 115 + "\" + 11 characters and the zero fill the 128 bytes */
      {Album({{"C:\\OLD\\B.TIF"}, {"C:\\OLD\\ABCDEFGH.TIF"}}), f115, "5"},
      {Album({{"C:\\OLD\\ABCDEFGH.TIFF"}}), f115, "5"},
      {Album({{"C:\\OLD\\B.TIF"}}), f115 + "\\", "5"},
      {good, f116, "5"},
      {badSig, "C:\\NEW", "2"},
      {badHeader, "C:\\NEW", "2"},
      {badEntry, "C:\\NEW", "2"},
      {good.substr(0, 100), "C:\\NEW", "3"},
      {good.substr(0, good.size() - 1), "C:\\NEW", "3"},
      {Album({{"C:\\OLD\\A.TIF"}}, "Holiday", 2), "C:\\NEW", "3"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    d.Write("b.abm", cases[i].bytes);
    Value result;
    short r = KAXMODIFYALBUMFILE(d.Dos("b.abm").c_str(), cases[i].folder.c_str(), result.text);
    EXPECT_EQ(result.str(), cases[i].result) << "case " << i;
    // The return value is 1 for result "0" and 0 for every refusal.
    EXPECT_EQ(r, *cases[i].result == '0' ? 1 : 0) << "case " << i;
    if (*cases[i].result != '0') {
      EXPECT_TRUE(d.Read("b.abm") == cases[i].bytes) << "case " << i;
    }
  }
  Value result;
  EXPECT_EQ(KAXMODIFYALBUMFILE(d.Dos("missing.abm").c_str(), "C:\\NEW", result.text), 0);
  EXPECT_EQ(result.str(), "1");
  d.Write("c.abm", good);
  OFSTRUCT of;
  // This handle denies others nothing, so the service's open can fail only because it asks for the
  // file exclusively.
  HFILE held = OpenFile(d.Dos("c.abm").c_str(), &of, OF_READ | OF_SHARE_DENY_NONE);
  EXPECT_EQ(KAXMODIFYALBUMFILE(d.Dos("c.abm").c_str(), "C:\\NEW", result.text), 0);
  EXPECT_EQ(result.str(), "1") << "opened exclusively";
  _lclose(held);
  // Set to 0 for one call, which then has to report "4", and put back to -1 before the check so
  // that later writes are not affected.
  lv::FilesFailWritesAfter(0);
  KAXMODIFYALBUMFILE(d.Dos("c.abm").c_str(), "C:\\NEW", result.text);
  lv::FilesFailWritesAfter(-1);
  EXPECT_EQ(result.str(), "4");
}

TEST(Kinsaux, ConfigurationPathsMoveToTheNewFolder) {
  ScratchDir d;
  // The second path is 28 characters and its replacement 20, so eight old characters would remain
  // if the field were not cleared. The gap of 3 puts the second record at 421.
  std::string before = Config({{"C:\\OLD\\ALBUM1.ABM", false, 3}, {"C:\\VERY\\LONG\\PATH\\ALBUM2.ABM"}});
  d.Write("album.cfg", before);
  Value result;
  EXPECT_EQ(KAXMODIFYCONFIGFILE(d.Dos("album.cfg").c_str(), "C:\\Albums", result.text), 1);
  EXPECT_EQ(result.str(), "0");
  std::string after = d.Read("album.cfg");
  size_t second = 172 + 246 + 3;
  EXPECT_EQ(Text(after, 172), "c:\\albums\\album1.abm");
  EXPECT_EQ(Text(after, second), "c:\\albums\\album2.abm");
  EXPECT_EQ(after.substr(second + 20, 108), std::string(108, '\0')) << "the old path's rest is cleared";
  // Everything behind the path field, the gap word included, must come through unchanged.
  EXPECT_EQ(after.substr(second + 128), before.substr(second + 128));
  std::string bad = before;
  // Flips a bit of the header's stored check word rather than of the data it covers.
  bad[170] ^= 1;
  // The second row ends right after the first record, without its gap or the second record.
  // Folders of 116 and 115 characters stand on either side of the limit.
  const struct {
    std::string bytes, folder;
    const char *result;
  } cases[] = {
      {bad, "C:\\A", "2"},
      {before.substr(0, 172 + 246), "C:\\A", "3"},
      {before, "C:\\" + std::string(113, 'F'), "5"},
      {before, "C:\\" + std::string(112, 'F'), "0"},
  };
  for (const auto &c : cases) {
    d.Write("x.cfg", c.bytes);
    KAXMODIFYCONFIGFILE(d.Dos("x.cfg").c_str(), c.folder.c_str(), result.text);
    EXPECT_EQ(result.str(), c.result) << c.folder.size();
    if (*c.result != '0') {
      EXPECT_TRUE(d.Read("x.cfg") == c.bytes);
    }
  }
}

TEST(Kinsaux, FileTooOldByDatesAndUse) {
  ScratchDir d;
  std::filesystem::create_directories(d.Host("T"));
  d.Write("src.dll", "new");
  SetStamp(d.Dos("src.dll"), kDate, kTime);
  // Equal stamps (100) count as not too old. One day older (99) gives "Y", or "S" while the target
  // is held, because the date is read from the directory entry even when the open is refused. A
  // missing source gives "N" whatever the target's age.
  const struct {
    int targetDelta; /* 0: no target; else target date = source date + delta - 100 */
    bool held;
    bool sourceThere;
    const char *result;
  } cases[] = {
      {0, false, true, "Y"},  {101, false, true, "N"}, {100, false, true, "N"},
      {99, false, true, "Y"}, {99, true, true, "S"},   {99, false, false, "N"},
  };
  for (const auto &c : cases) {
    // The cases share one folder, so a target left by the case before would spoil the one that
    // needs none.
    std::filesystem::remove(d.Host("T/src.dll"));
    std::filesystem::remove(d.Host("T/gone.dll"));
    std::string source = c.sourceThere ? "src.dll" : "gone.dll";
    if (c.targetDelta) {
      d.Write("T/" + source, "old");
      // Only the day differs from the source, 7277, 7278 or 7279, so the date alone decides.
      SetStamp(d.Dos("T\\" + source), (WORD)(kDate + c.targetDelta - 100), kTime);
    }
    OFSTRUCT of;
    // Has to stay open across the call: the service's own exclusive open is then refused with a
    // sharing violation.
    HFILE held = c.held ? OpenFile(d.Dos("T\\" + source).c_str(), &of, OF_READ | OF_SHARE_EXCLUSIVE) : HFILE_ERROR;
    Value result;
    KAXISFILETOOOLD(d.Dos(source).c_str(), d.Dos("T").c_str(), result.text);
    EXPECT_EQ(result.str(), c.result) << c.targetDelta << (c.held ? " held" : "");
    if (held != HFILE_ERROR)
      _lclose(held);
  }
}

TEST(Kinsaux, SlashesSplitsAndComparisons) {
  // Trailing spaces go before the last character is looked at. "C:" gets no slash, since that
  // would turn the drive's current directory into its root, and "C:\" and "\" keep theirs for the
  // same reason.
  const struct {
    const char *in, *add, *del;
  } slashes[] = {
      {"C:\\APP", "C:\\APP\\", "C:\\APP"},   {"C:\\APP\\  ", "C:\\APP\\", "C:\\APP"},
      {"C:\\", "C:\\", "C:\\"},              {"\\", "\\", "\\"},
      {"C:", "C:", "C:"},                    {"", "", ""},
      {"APP\\", "APP\\", "APP"},
  };
  for (const auto &s : slashes) {
    // Both services edit the text in place, so each needs its own copy.
    Value a(s.in), b(s.in);
    KAXADDSLASH(a.text);
    KAXDELSLASH(b.text);
    EXPECT_EQ(a.str(), s.add) << s.in;
    EXPECT_EQ(b.str(), s.del) << s.in;
  }
  // 127 characters, a slash and the closing zero need 129 bytes and the buffer has 128, so the
  // text must come back as it was.
  Value full(std::string(127, 'A'));
  KAXADDSLASH(full.text);
  EXPECT_EQ(full.str(), std::string(127, 'A')) << "no room for the slash";

  // The directory keeps its last slash or colon, so directory and name can be joined again without
  // adding one. The name is cut to 12 characters, which turns LONGFILENAME.TXT into LONGFILENAME.
  const struct {
    const char *path, *name, *dir;
  } splits[] = {
      {"C:\\APP\\SETUP.EXE", "SETUP.EXE", "C:\\APP\\"}, {"C:SETUP.EXE", "SETUP.EXE", "C:"},
      {"SETUP.EXE", "SETUP.EXE", ""},                   {"C:\\APP\\", "", "C:\\APP\\"},
      {"C:\\LONGFILENAME.TXT", "LONGFILENAME", "C:\\"},
  };
  for (const auto &s : splits) {
    Value name, dir;
    KAXSPLITPATHNAME(s.path, name.text, dir.text);
    EXPECT_EQ(name.str(), s.name) << s.path;
    EXPECT_EQ(dir.str(), s.dir) << s.path;
  }
  const struct {
    const char *a, *b, *result;
  } compares[] = {{"  Setup ", "SETUP", "0"}, {"a", "B", "<"}, {"b", "A", ">"}, {"", " ", "0"}};
  for (const auto &c : compares) {
    Value a(c.a), b(c.b), r;
    KAXLSTRCMPI00(a.text, b.text, r.text);
    EXPECT_EQ(r.str(), c.result) << c.a << "|" << c.b;
    // The comparison trims the caller's own buffers, not copies of them.
    EXPECT_EQ(a.str().find(' '), std::string::npos);
  }
}

TEST(Kinsaux, AlbumsRegisteredOnceInTheAlbumProgramsIni) {
  ScratchDir d;
  char win[260];
  GetWindowsDirectory(win, sizeof win);
  std::filesystem::create_directories(lv::DosToLinux(win));
  // Numbering of the albums depends on what the INI file already lists, so the test starts without
  // one.
  std::filesystem::remove(lv::DosToLinux(win) + "/vantrel.ini");
  // copy.abm has another file name but the same album name as one.abm, while two.abm differs from
  // copy.abm only by its album name. That name therefore decides whether an album is already
  // registered.
  d.Write("one.abm", Album({{"C:\\A.TIF"}}, "Holiday"));
  d.Write("copy.abm", Album({{"C:\\B.TIF"}}, "Holiday"));
  d.Write("two.abm", Album({{"C:\\B.TIF"}}, "Garden"));
  // The folder is given with a slash and expected back without it. The later calls pass an empty
  // folder and must leave the stored one alone.
  EXPECT_EQ(KAXUPDATEINI(d.Dos("one.abm").c_str(), (d.dos + "\\").c_str()), 1);
  EXPECT_EQ(KAXUPDATEINI(d.Dos("copy.abm").c_str(), ""), 1);
  EXPECT_EQ(KAXUPDATEINI(d.Dos("two.abm").c_str(), ""), 1);
  // The empty default makes a missing key read as "", which is how the absence of Album3 is
  // checked.
  auto get = [](const char *section, const char *key) {
    char buf[300];
    GetPrivateProfileString(section, key, "", buf, sizeof buf, "vantrel.ini");
    return std::string(buf);
  };
  EXPECT_EQ(get("Vantrel Album", "DefAbmDir"), d.dos);
  EXPECT_EQ(get("Vantrel Album", "Config"), d.dos + "\\album.cfg");
  EXPECT_EQ(get("Albums", "Album1"), d.Dos("one.abm") + " 1 0 0 0 0");
  EXPECT_EQ(get("Albums", "Album2"), d.Dos("two.abm") + " 1 0 0 0 0");
  EXPECT_EQ(get("Albums", "Album3"), "");
}

TEST(Kinsaux, DriversAndTheirInformationFile) {
  ScratchDir d;
  char win[260];
  GetWindowsDirectory(win, sizeof win);
  std::string korva = lv::DosToLinux(win) + "/KORVA.INI";
  std::filesystem::remove(korva);
  std::filesystem::create_directories(d.Host("DRV"));
  // The suffix passed to the service picks the keys, so "1" reads File1, SysFile1 and the rest.
  // The extra files run by letter and stop at the first one missing: without a C, the D entry is
  // not reached.
  d.Write("shared.ini",
          "[Scanner]\r\nFile1=x,SCAN.DRV,R,My Scanner,..\\..\\KVSCANNER.DRV\r\nSysFile1=a,TWAIN.DLL,\r\n"
          "SysLine1=device=twain.dll,1\r\nHlpFile1=a,SCAN.HLP\r\nExtraFile1A=a,EXTRA1.DLL\r\n"
          "ExtraFile1B=a,EXTRA2.DLL\r\nExtraFile1D=a,SKIPPED.DLL\r\n"
          "[Printer]\r\nFile2=x,PRN.DRV,P,Printer,\r\nOther=a,b,c,fourth,e\r\nShort=a,b\r\n");
  std::string ini = d.Dos("shared.ini"), dir = d.Dos("DRV");
  Value out[9];
  auto copy = [&](const char *section, const char *suffix) {
    // Old text in every output shows whether the service also clears those it has nothing for.
    for (Value &v : out)
      lstrcpy(v.text, "stale");
    return KAXCOPYOTHERDRIVER(ini.c_str(), section, suffix, dir.c_str(), out[0].text, out[1].text, out[2].text,
                              out[3].text, out[4].text, out[5].text, out[6].text, out[7].text, out[8].text);
  };
  EXPECT_NE(copy("Scanner", "1"), 0);
  const char *want[9] = {"..\\..\\KVSCANNER.DRV", "SCAN.DRV", "TWAIN.DLL", "SCAN.HLP", "EXTRA1.DLL",
                         "EXTRA2.DLL", "", "", ""};
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(out[i].str(), want[i]) << "output " << i + 1;
  // The .LVS file is named after the driver, cut to the eight characters a DOS name allows, and
  // lies in the given folder although the driver's own path leads out of it.
  std::string lvs = d.Read("DRV/KVSCANNE.LVS");
  for (const char *line : {"Name=My Scanner", "Driver=..\\..\\KVSCANNER.DRV", "SysFile=TWAIN.DLL",
                           "SysLine=device=twain.dll,1", "HelpFile=SCAN.HLP", "ExtraFile0=EXTRA1.DLL",
                           "ExtraFile1=EXTRA2.DLL", "Class=KVSCAN", "Title=KVSCAN"})
    EXPECT_NE(lvs.find(line), std::string::npos) << line << "\n" << lvs;
  EXPECT_EQ(lvs.find("ExtraFile2"), std::string::npos);
  // The same driver is installed a second time so that the KORVA.INI check below can show a
  // doubled entry.
  EXPECT_NE(copy("Scanner", "1"), 0);
  char app[260];
  GetPrivateProfileString("LXImportExport", "APP1", "", app, sizeof app, "KORVA.INI");
  EXPECT_EQ(std::string(app), dir + "\\..\\..\\KVSCANNER.DRV");
  EXPECT_EQ(GetPrivateProfileString("LXImportExport", "APP2", "", app, sizeof app, "KORVA.INI"), 0)
      << "a listed path is not listed again";

  EXPECT_NE(copy("Printer", "2"), 0);
  EXPECT_EQ(out[1].str(), "PRN.DRV");
  EXPECT_EQ(out[2].str(), "");
  EXPECT_FALSE(std::filesystem::exists(d.Host("DRV/PRN.LVS")));
  // There is no File3 key: the call returns 0, and the output must still be emptied.
  EXPECT_EQ(copy("Printer", "3"), 0);
  EXPECT_EQ(out[0].str(), "");

  Value field;
  // Takes the fourth comma-separated field; a line with fewer fields gives an empty text.
  KAXGETOTHERDRIVER(ini.c_str(), "Printer", "Other", field.text);
  EXPECT_EQ(field.str(), "fourth");
  KAXGETOTHERDRIVER(ini.c_str(), "Printer", "Short", field.text);
  EXPECT_EQ(field.str(), "");

  // Writing one key twice numbers the lines instead of replacing the first, so the second value is
  // found under K2.
  EXPECT_TRUE(KAXWRITEINIORDINAL(ini.c_str(), "List", "K", "one"));
  EXPECT_TRUE(KAXWRITEINIORDINAL(ini.c_str(), "List", "K", "two"));
  GetPrivateProfileString("List", "K2", "", app, sizeof app, ini.c_str());
  EXPECT_EQ(std::string(app), "two");
}

TEST(Kinsaux, FindScreenAndWindowsFlags) {
  ScratchDir d;
  d.Write("A.TXT", "a");
  d.Write("B.TXT", "b");
  d.Write("C.DAT", "c");
  std::vector<std::string> found;
  Value name;
  // An empty name ends the search. Both calls go on with one shared search record, so two searches
  // cannot be interleaved.
  for (KAXFINDFIRST(d.Dos("*.TXT").c_str(), name.text); name.text[0]; KAXFINDNEXT(name.text))
    found.push_back(name.str());
  // DOS returns names in directory order, which the test must not depend on.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"A.TXT", "B.TXT"}));
  Value r, nt;
  KAXGETSCREENWIDTH(r.text);
  // Widths up to 640 give "1", 1024 and more give "3", and those between, such as 800, give "2".
  // The expected value comes from the running screen.
  EXPECT_EQ(r.str(), GetSystemMetrics(SM_CXSCREEN) >= 1024 ? "3" : GetSystemMetrics(SM_CXSCREEN) <= 640 ? "1" : "2");
  KAXGETWINFLAGS(nt.text, r.text);
  EXPECT_EQ(nt.str(), GetWinFlags() & 0x4000 ? "1" : "0");
  EXPECT_EQ(r.str(), GetWinFlags() & 0x20 ? "1" : "0");
}

TEST(Kinsaux, ExportsByNameAndOrdinal) {
  char path[300];
  // Loading the module by the path of the copy already in memory only adds a reference, which
  // FreeLibrary gives back at the end.
  GetModuleFileName(GetModuleHandle("KINSAUX"), path, sizeof path);
  HINSTANCE lib = LoadLibrary(path);
  // A 16-bit LoadLibrary reports errors as values below 32.
  ASSERT_GE(lib, 32);
  // Programs may import by number alone, so a service must keep its ordinal.
  const struct {
    const char *name;
    int ordinal;
  } exports[] = {{"WEP", 1},           {"KAXMODIFYCONFIGFILE", 2}, {"KAXMODIFYALBUMFILE", 3},
                 {"KAXISFILETOOOLD", 6}, {"KAXUPDATEINI", 7},        {"KAXADDSLASH", 9},
                 {"KAXDELSLASH", 10},    {"KAXGETOTHERDRIVER", 11},  {"KAXCOPYOTHERDRIVER", 12},
                 {"KAXWRITEINIORDINAL", 13}, {"KAXFINDFIRST", 14},   {"KAXFINDNEXT", 15},
                 {"KAXSPLITPATHNAME", 16}, {"KAXGETSCREENWIDTH", 17}, {"KAXGETWINFLAGS", 18},
                 {"KAXLSTRCMPI00", 19}};
  for (const auto &e : exports) {
    // The name is checked for being found first, because two failed lookups would also compare
    // equal.
    FARPROC byName = GetProcAddress(lib, e.name);
    EXPECT_TRUE(byName) << e.name;
    EXPECT_EQ(byName, GetProcAddress(lib, MAKEINTRESOURCE(e.ordinal))) << e.name;
  }
  FreeLibrary(lib);
}
