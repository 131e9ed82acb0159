/* The kit's entries: the store made at the first start, configuration 0,
 * the search, attributes, sequences, saving, configuring, errors, and the
 * KCMS_SYS services. Pixels are checked in kcms_pixels_test.cpp. */
#include "kitfixture.h"

#include <lcms2.h>

#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

// Exercises the kit's entries one group at a time and checks status codes, handles, attributes and
// what stays in the store. The fixture opens a kit on an emptied store, so identifiers and counts
// can be written as constants: devices from 0x101 to 0x106, sequences from 0x201 to 0x206. Handles
// come from a search, a configured kind, profile data or a connected sequence, and are then read
// through Number and Text, which fold a refusal into the returned value. Tests of persistence
// terminate and initialize the kit themselves, since SetUp would delete the store.
std::vector<char> ReadAll(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The nine words follow the order of struct tm in local time, with months from 0 and years from
// 1900. A failed ASSERT in here ends this helper and not the calling test.
void ExpectStampOf(const std::string &path, const WORD stamp[9]) {
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0) << path;
  struct tm tm {};
  localtime_r(&st.st_mtime, &tm);
  int want[9] = {tm.tm_sec, tm.tm_min, tm.tm_hour, tm.tm_mday, tm.tm_mon, tm.tm_year, tm.tm_wday, tm.tm_yday,
                 tm.tm_isdst};
  for (int i = 0; i < 9; i++)
    EXPECT_EQ(stamp[i], want[i]) << path << " word " << i;
}

TEST_F(Kit, FirstStartMakesTheStoreAndTheInformationRecordDatesIt) {
  for (const char *f : {"SRGB.ICC", "SCANNER.ICC", "LVPRESS.ICC", "KCMS.INI"})
    EXPECT_TRUE(std::filesystem::exists(StoreDir() + "/" + f)) << f;
  // The press profile has to reach the store unchanged, byte for byte.
  EXPECT_EQ(ReadAll(StoreDir() + "/LVPRESS.ICC"), ReadAll(std::string(LV_BIN_DIR) + "/KCMS/LVPRESS.ICC"));
  // These fix the layout of the records at compile time. The two stamps lie 18 bytes apart, 26 -
  // 8, which is just nine 16-bit words, and the value union starts at offset 2 with no padding
  // before it.
  static_assert(sizeof(KCMINFO) == KCM_INFO_BYTES && sizeof(KCMATTRVALUE) == 276);
  static_assert(offsetof(KCMINFO, configTime) == 8 && offsetof(KCMINFO, profileTime) == 26);
  static_assert(offsetof(KCMATTRVALUE, u) == 2 && sizeof(KCMCHANNEL) == 8);
  KCMINFO info{};
  ASSERT_EQ(_KCMGETINFO(&info), KCM_SUCCESS);
  EXPECT_EQ(info.installed, 12u); /* six device transforms, six sequences */
  ExpectStampOf(StoreDir() + "/KCMS.INI", info.configTime);
  ExpectStampOf(StoreDir() + "/LVPRESS.ICC", info.profileTime);
}

// A plain TEST, so no SetUp opens the kit. It relies on the fixture's TearDown having closed the
// kit after earlier tests in the same process.
TEST(KitClosed, EntriesAnswerNotInitialized) {
  KCMINFO info{};
  KCMXFORM x = 0;
  EXPECT_EQ(_KCMGETINFO(&info), KCM_ERR_NOT_INITIALIZED);
  EXPECT_EQ(_KCMGETCONFIGUREDXFORM(3, 0, &x), KCM_ERR_NOT_INITIALIZED);
  EXPECT_EQ(_KCMTERMINATE(), KCM_ERR_NOT_INITIALIZED);
}

// The from column gives the members' identifiers in hex, joined by a colon: 103:102 leads from the
// scanner to the monitor. The models come from the outer ends, so kind 3 shows sRGB going in and
// Press CMYK coming out.
TEST_F(Kit, ConfigurationZeroJoinsTheDevicesOfEachKind) {
  struct Case {
    DWORD kind;
    long in, out;
    const char *from, *inModel, *outModel;
  } cases[] = {
      {1, KCM_SPACE_RGB, KCM_SPACE_RGB, "103:102", "Scanner RGB", "sRGB"},
      {2, KCM_SPACE_RGB, KCM_SPACE_RGB, "101:102", "sRGB", "sRGB"},
      {3, KCM_SPACE_RGB, KCM_SPACE_CMYK, "101:104", "sRGB", "Press CMYK"},
      {4, KCM_SPACE_RGB, KCM_SPACE_RGB, "101:102", "sRGB", "sRGB"},
      {6, KCM_SPACE_RGB, KCM_SPACE_RGB, "101:106", "sRGB", "Press CMYK Proof"},
      {8, KCM_SPACE_CMYK, KCM_SPACE_RGB, "105:102", "Press CMYK", "sRGB"},
  };
  for (const Case &c : cases) {
    KCMXFORM x = Configured(c.kind);
    EXPECT_EQ(Number(x, KCM_ATTR_IN_SPACE), c.in) << c.kind;
    EXPECT_EQ(Number(x, KCM_ATTR_OUT_SPACE), c.out) << c.kind;
    EXPECT_EQ(Text(x, KCM_ATTR_COMPOSED_FROM), c.from) << c.kind;
    EXPECT_EQ(Text(x, KCM_ATTR_IN_MODEL), c.inModel) << c.kind;
    EXPECT_EQ(Text(x, KCM_ATTR_OUT_MODEL), c.outModel) << c.kind;
    EXPECT_EQ(Text(x, KCM_ATTR_IN_BRAND), "Lumivex") << c.kind;
    EXPECT_EQ(Text(x, KCM_ATTR_NAME), "System") << c.kind;
    EXPECT_EQ(Number(x, KCM_ATTR_IS_DEVICE), 0) << c.kind;
    // Identifiers above 0x200 belong to saved sequences, those from 0x101 to devices.
    EXPECT_GT(Number(x, KCM_ATTR_XFORM_ID), 0x200) << c.kind;
    EXPECT_EQ(_KCMFREEXFORM(x), KCM_SUCCESS);
  }
  // Starting from 7 shows that the first refusal stores 0 in the handle. Kinds 5 and 7 are valid
  // but unassigned, devices 1 and 15 name configurations that do not exist, and kinds 0 and 9 lie
  // outside the range.
  KCMXFORM x = 7;
  struct Refused {
    DWORD kind, device;
    KCMSTATUS code;
  } refused[] = {{5, 0, KCM_ERR_NOT_CONFIGURED}, {7, 0, KCM_ERR_NOT_CONFIGURED}, {3, 1, KCM_ERR_NO_CONFIG},
                 {3, 15, KCM_ERR_NO_CONFIG},     {0, 0, KCM_ERR_BAD_ARGUMENT},   {9, 0, KCM_ERR_BAD_ARGUMENT}};
  for (const Refused &r : refused) {
    EXPECT_EQ(_KCMGETCONFIGUREDXFORM(r.kind, r.device, &x), r.code) << r.kind << " " << r.device;
    EXPECT_EQ(x, 0u);
  }
}

TEST_F(Kit, SearchFindsEveryInstalledTransformAndRefineKeepsOrder) {
  KCMXFORM list[20];
  DWORD found = 0, matched = 0;
  // No criteria match everything; 20 is the room in the list, and found gets the number of handles
  // stored.
  ASSERT_EQ(_KCMFINDXFORMS(0, nullptr, 20, list, &found), KCM_SUCCESS);
  ASSERT_EQ(found, 12u);
  /* The sequences first, so that the refine has something to move. */
  std::rotate(list, list + 6, list + 12);
  KCMCRITERION device{KCM_ATTR_IS_DEVICE, KCM_VT_NUMBER, 1};
  ASSERT_EQ(_KCMREFINEXFORMLIST(1, &device, found, list, &matched), KCM_SUCCESS);
  ASSERT_EQ(matched, 6u);
  DWORD ids[12];
  for (int i = 0; i < 12; i++)
    ids[i] = (DWORD)Number(list[i], KCM_ATTR_XFORM_ID);
  // Refining moves the matches to the front and keeps the rest behind them, both in their former
  // order. The list went in as 201 to 206, then 101 to 106, so a result sorted by identifier
  // proves the move and that no handle was lost.
  const DWORD want[12] = {0x101, 0x102, 0x103, 0x104, 0x105, 0x106, 0x201, 0x202, 0x203, 0x204, 0x205, 0x206};
  for (int i = 0; i < 12; i++)
    EXPECT_EQ(ids[i], want[i]) << i;

  // The counts add up to 6, so the six devices are spread over these classes with none left over.
  // Where the count is 0, firstId is not looked at.
  struct ClassCase {
    DWORD deviceClass, count, firstId;
  } classes[] = {{1, 1, 0x103}, {2, 1, 0x104}, {5, 2, 0x101}, {3, 0, 0}, {6, 1, 0x106}, {17, 1, 0x105}, {18, 0, 0}};
  for (const ClassCase &c : classes) {
    KCMCRITERION k{KCM_ATTR_DEVICE_CLASS, KCM_VT_NUMBER, c.deviceClass};
    // Refining reorders its list in place, so each class works on a fresh copy of the six device
    // handles.
    KCMXFORM copy[6];
    std::copy(list, list + 6, copy);
    ASSERT_EQ(_KCMREFINEXFORMLIST(1, &k, 6, copy, &matched), KCM_SUCCESS);
    EXPECT_EQ(matched, c.count) << c.deviceClass;
    if (c.count) {
      EXPECT_EQ(Number(copy[0], KCM_ATTR_XFORM_ID), (long)c.firstId) << c.deviceClass;
    }
  }
  // With room for 3 the call still succeeds, and found says how many were stored rather than the
  // 12 that match.
  ASSERT_EQ(_KCMFINDXFORMS(0, nullptr, 3, list, &found), KCM_SUCCESS);
  EXPECT_EQ(found, 3u);
  KCMXFORM bad = 9999;
  EXPECT_EQ(_KCMREFINEXFORMLIST(1, &device, 1, &bad, &matched), KCM_ERR_BAD_HANDLE);
}

TEST_F(Kit, DeviceAttributesComeFromTheProfileAndTheStore) {
  // The press appears as two devices, 0x104 for output and 0x105 for input, and the proof as a
  // third; that is why 0x104 has no IN_BRAND while storage has no OUT_BRAND.
  KCMXFORM press = ById(0x104), storage = ById(0x101), scanner = ById(0x103), proof = ById(0x106);
  // Asking for text makes the kit write numbers out, so one table covers text and numeric
  // attributes. A space of 2 is RGB, 6 is CMYK and 7 is the connection space between devices. A
  // number that is no attribute gets a different code from one that is absent.
  struct Case {
    KCMXFORM x;
    DWORD attribute;
    const char *text; /* as text, "#13" when absent */
  } cases[] = {
      {press, KCM_ATTR_OUT_BRAND, "Lumivex"}, {press, KCM_ATTR_OUT_MODEL, "Press CMYK"},
      {press, KCM_ATTR_IN_BRAND, "#13"},      {press, KCM_ATTR_DEVICE_CLASS, "2"},
      {press, KCM_ATTR_IN_SPACE, "7"},        {press, KCM_ATTR_OUT_SPACE, "6"},
      {press, KCM_ATTR_OUT_MEDIUM, "1"},      {press, KCM_ATTR_OUT_SENSE, "1"},
      {press, KCM_ATTR_UCR, "0"},             {press, KCM_ATTR_GCR, "100"},
      {press, KCM_ATTR_IS_DEVICE, "1"},       {press, KCM_ATTR_OUT_WHITE, "0.3457, 0.3585"},
      {press, KCM_ATTR_IN_WHITE, "#13"},      {press, KCM_ATTR_OUT_PRODUCT, "#13"},
      {press, KCM_ATTR_OUT_UNIT, "#13"},      {press, KCM_ATTR_BLACK_SHAPE, "#13"},
      {storage, KCM_ATTR_IN_BRAND, "Lumivex"}, {storage, KCM_ATTR_IN_MODEL, "sRGB"},
      {storage, KCM_ATTR_IN_SPACE, "2"},      {storage, KCM_ATTR_OUT_SPACE, "7"},
      {storage, KCM_ATTR_OUT_BRAND, "#13"},   {storage, KCM_ATTR_DEVICE_CLASS, "5"},
      {scanner, KCM_ATTR_IN_MODEL, "Scanner RGB"}, {scanner, KCM_ATTR_IN_MEDIUM, "1"},
      {scanner, KCM_ATTR_IN_SENSE, "1"},      {scanner, KCM_ATTR_UCR, "#13"},
      {proof, KCM_ATTR_OUT_MODEL, "Press CMYK Proof"}, {proof, KCM_ATTR_OUT_SPACE, "2"},
      {proof, KCM_ATTR_MONITOR_BRAND, "Lumivex"}, {press, 999, "#14"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Text(c.x, c.attribute), c.text) << c.attribute;

  KCMATTRVALUE v{};
  // KCM_VT_DEFAULT leaves the choice of type to the kit, which writes it back into valueType. The
  // field must therefore be set again before the next request.
  v.valueType = KCM_VT_DEFAULT;
  ASSERT_EQ(_KCMGETATTRIBUTE(press, KCM_ATTR_CREATE_DATE, &v), KCM_SUCCESS);
  EXPECT_EQ(v.valueType, KCM_VT_BLOCK);
  // The time words are in struct tm order, so index 5 is the year and index 4 the month, from 0 to
  // 11.
  EXPECT_GE(v.u.time[5], 126); /* years since 1900 */
  EXPECT_LE(v.u.time[4], 11);
  v.valueType = KCM_VT_DEFAULT;
  ASSERT_EQ(_KCMGETATTRIBUTE(press, KCM_ATTR_OUT_MODEL, &v), KCM_SUCCESS);
  EXPECT_EQ(v.valueType, KCM_VT_TEXT);
  v.valueType = KCM_VT_BLOCK;
  ASSERT_EQ(_KCMGETATTRIBUTE(press, KCM_ATTR_OUT_WHITE, &v), KCM_SUCCESS);
  float white[2];
  // The union starts at offset 2, so the floats may be misaligned; copying the 8 bytes avoids
  // reading them through a float pointer. The pair is the chromaticity of D50.
  std::memcpy(white, v.u.block, sizeof white);
  EXPECT_NEAR(white[0], 0.3457, 1e-4);
  EXPECT_NEAR(white[1], 0.3585, 1e-4);
  // A text attribute is not turned into a number: the kit refuses, and it gives the same code for
  // a value type it does not accept.
  v.valueType = KCM_VT_NUMBER;
  EXPECT_EQ(_KCMGETATTRIBUTE(press, KCM_ATTR_OUT_MODEL, &v), KCM_ERR_BAD_ATTRIBUTE);
  v.valueType = 5;
  EXPECT_EQ(_KCMGETATTRIBUTE(press, KCM_ATTR_OUT_MODEL, &v), KCM_ERR_BAD_ATTRIBUTE);
  EXPECT_EQ(_KCMGETATTRIBUTE(4242, KCM_ATTR_OUT_MODEL, &v), KCM_ERR_BAD_HANDLE);
}

TEST_F(Kit, SequencesConnectWhereEachOutputSpaceIsTheNextInput) {
  // failed is the position, from 0, of the member that does not fit the one before it. In 101,
  // 104, 104 the second member leaves CMYK while the third expects the connection space, so it is
  // 2.
  struct Case {
    std::vector<DWORD> ids;
    KCMSTATUS code;
    DWORD failed;
    long in, out;
  } cases[] = {
      {{0x101, 0x104}, KCM_SUCCESS, 0, KCM_SPACE_RGB, KCM_SPACE_CMYK},
      {{0x101, 0x104, 0x105, 0x102}, KCM_SUCCESS, 0, KCM_SPACE_RGB, KCM_SPACE_RGB},
      {{0x105, 0x101}, KCM_SUCCESS, 0, KCM_SPACE_CMYK, KCM_SPACE_RGB}, /* the RGB space on its other side */
      {{0x101, 0x105}, KCM_ERR_SEQUENCE, 1, 0, 0},
      {{0x101, 0x104, 0x104}, KCM_ERR_SEQUENCE, 2, 0, 0},
      {{0x104, 0x101}, KCM_ERR_SEQUENCE, 1, 0, 0},
  };
  for (const Case &c : cases) {
    std::vector<KCMXFORM> list;
    for (DWORD id : c.ids)
      list.push_back(ById(id));
    // Starting from 77 shows that a valid sequence stores 0 instead of leaving the variable alone.
    DWORD failed = 77;
    EXPECT_EQ(_KCMVALIDATEXFORMSEQUENCE((DWORD)list.size(), list.data(), &failed), c.code) << c.ids.size();
    EXPECT_EQ(failed, c.failed);
    KCMXFORM joined = 0;
    EXPECT_EQ(_KCMCONNECTXFORMSEQUENCE((DWORD)list.size(), list.data(), &joined, &failed), c.code);
    if (c.code == KCM_SUCCESS) {
      ASSERT_NE(joined, 0u);
      EXPECT_EQ(Number(joined, KCM_ATTR_IN_SPACE), c.in);
      EXPECT_EQ(Number(joined, KCM_ATTR_OUT_SPACE), c.out);
      // Number turns a refusal into its negated code, so this says that a sequence not yet saved
      // has no identifier.
      EXPECT_EQ(Number(joined, KCM_ATTR_XFORM_ID), -KCM_ERR_ATTR_ABSENT);
      _KCMFREEXFORM(joined);
    } else {
      EXPECT_EQ(joined, 0u);
    }
  }
}

TEST_F(Kit, SavingConfiguringAndDeletingLastInKcmsIni) {
  KCMXFORM parts[2] = {ById(0x101), ById(0x104)}, joined = 0;
  ASSERT_EQ(_KCMCONNECTXFORMSEQUENCE(2, parts, &joined, nullptr), KCM_SUCCESS);
  // Neither an unsaved sequence nor a built-in device transform can be deleted, and both get the
  // same code.
  EXPECT_EQ(_KCMDELETEXFORM(joined), KCM_ERR_NOT_SAVED);
  EXPECT_EQ(_KCMDELETEXFORM(parts[0]), KCM_ERR_NOT_SAVED);
  ASSERT_EQ(_KCMSETCONFIGUREDXFORM(5, 0, joined), KCM_SUCCESS); /* saved on the way */
  long id = Number(joined, KCM_ATTR_XFORM_ID);
  // The fresh store ends at 0x206, so the first sequence saved gets the next identifier.
  EXPECT_EQ(id, 0x207);
  EXPECT_EQ(_KCMSETCONFIGUREDXFORM(5, 3, joined), KCM_ERR_NO_CONFIG);
  EXPECT_EQ(_KCMSETCONFIGUREDXFORM(5, 0, 4242), KCM_ERR_BAD_HANDLE);

  /* A new session finds the saved and configured sequence. */
  ASSERT_EQ(_KCMTERMINATE(), KCM_SUCCESS);
  // Handles from the closed session are not used again; the sequence is found anew through its
  // kind, and its identifier is what must survive.
  ASSERT_EQ(_KCMINITIALIZE(nullptr), KCM_SUCCESS);
  KCMINFO info{};
  ASSERT_EQ(_KCMGETINFO(&info), KCM_SUCCESS);
  EXPECT_EQ(info.installed, 13u);
  KCMXFORM five = Configured(5);
  EXPECT_EQ(Number(five, KCM_ATTR_XFORM_ID), id);
  EXPECT_EQ(Text(five, KCM_ATTR_COMPOSED_FROM), "101:104");

  /* Deleting it unconfigures the kind. */
  ASSERT_EQ(_KCMDELETEXFORM(five), KCM_SUCCESS);
  KCMXFORM x = 0;
  EXPECT_EQ(_KCMGETCONFIGUREDXFORM(5, 0, &x), KCM_ERR_NOT_CONFIGURED);
  ASSERT_EQ(_KCMGETINFO(&info), KCM_SUCCESS);
  EXPECT_EQ(info.installed, 12u);
  // Handle 0 clears the configuration of a kind. The second restart shows that the cleared state
  // is stored too, and that the kit does not bring back its default for kind 3.
  ASSERT_EQ(_KCMSETCONFIGUREDXFORM(3, 0, 0), KCM_SUCCESS);
  EXPECT_EQ(_KCMGETCONFIGUREDXFORM(3, 0, &x), KCM_ERR_NOT_CONFIGURED);
  ASSERT_EQ(_KCMTERMINATE(), KCM_SUCCESS);
  ASSERT_EQ(_KCMINITIALIZE(nullptr), KCM_SUCCESS);
  EXPECT_EQ(_KCMGETCONFIGUREDXFORM(3, 0, &x), KCM_ERR_NOT_CONFIGURED);
}

TEST_F(Kit, ProfileDataRoundTripsThroughCreateFromData) {
  KCMXFORM storage = ById(0x101), kind3 = Configured(3);
  DWORD size = 0;
  ASSERT_EQ(_KCMGETXFORMDATASIZE(storage, &size), KCM_SUCCESS);
  // An ICC profile starts with a header of 128 bytes, so real data must be longer.
  ASSERT_GT(size, 128u);
  std::vector<BYTE> data(size);
  // A buffer one byte short is refused, not filled in part.
  EXPECT_EQ(_KCMGETXFORMDATA(storage, size - 1, data.data()), KCM_ERR_BUFFER_SMALL);
  ASSERT_EQ(_KCMGETXFORMDATA(storage, size, data.data()), KCM_SUCCESS);
  DWORD size3 = 0;
  ASSERT_EQ(_KCMGETXFORMDATASIZE(kind3, &size3), KCM_SUCCESS);
  EXPECT_EQ(size3, size); /* a sequence's data is its first member's profile */
  cmsHPROFILE p = cmsOpenProfileFromMem(data.data(), size);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(cmsGetColorSpace(p), cmsSigRgbData);
  cmsCloseProfile(p);

  KCMXFORM made = 0;
  ASSERT_EQ(_KCMCREATEXFORMFROMDATA(size, data.data(), &made), KCM_SUCCESS);
  EXPECT_EQ(Number(made, KCM_ATTR_IN_SPACE), KCM_SPACE_RGB);
  EXPECT_EQ(Number(made, KCM_ATTR_OUT_SPACE), KCM_SPACE_RCS);
  EXPECT_EQ(Text(made, KCM_ATTR_IN_MODEL), "sRGB");
  // The copy runs from RGB to the connection space and storage is turned round to lead back to
  // RGB, so the pair joins although both are RGB inputs.
  KCMXFORM pair[2] = {made, storage}, joined = 0;
  ASSERT_EQ(_KCMCONNECTXFORMSEQUENCE(2, pair, &joined, nullptr), KCM_SUCCESS);
  EXPECT_EQ(Number(joined, KCM_ATTR_OUT_SPACE), KCM_SPACE_RGB);
  EXPECT_EQ(_KCMSAVEXFORM(joined), KCM_ERR_BAD_ARGUMENT); /* a profile outside the store */

  // made still holds a working handle here, so the check for 0 shows that a failed creation clears
  // it.
  std::vector<BYTE> junk(400, 0x5A);
  EXPECT_EQ(_KCMCREATEXFORMFROMDATA((DWORD)junk.size(), junk.data(), &made), KCM_ERR_PROFILE);
  EXPECT_EQ(made, 0u);
  char text[KCM_TEXT_BYTES];
  ASSERT_EQ(_KCMGETERRORTEXT(KCM_ERR_PROFILE, text), KCM_SUCCESS);
  EXPECT_NE(std::strstr(text, "("), nullptr) << text; /* the engine's own message */
}

TEST_F(Kit, EveryCodeHasAText) {
  for (KCMSTATUS code : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 20, 21, 22}) {
    char text[KCM_TEXT_BYTES];
    // Filling with ones means that a terminator found inside the buffer was written by the kit.
    std::memset(text, 1, sizeof text);
    ASSERT_EQ(_KCMGETERRORTEXT(code, text), KCM_SUCCESS) << code;
    EXPECT_GT(std::strlen(text), 5u) << code;
    EXPECT_LT(std::strlen(text), (size_t)KCM_TEXT_BYTES) << code;
  }
  char text[KCM_TEXT_BYTES];
  // A code without a text is refused, yet the buffer still receives a message that names the
  // number.
  EXPECT_EQ(_KCMGETERRORTEXT(19, text), KCM_ERR_BAD_ARGUMENT);
  EXPECT_NE(std::strstr(text, "19"), nullptr);
}

TEST_F(Kit, AnUnreadableProfileIsSkippedWithAWarning) {
  ASSERT_EQ(_KCMTERMINATE(), KCM_SUCCESS);
  // The temporary stream is closed at the end of the statement, so the damaged file is complete on
  // disk before the kit starts again.
  std::ofstream(StoreDir() + "/SCANNER.ICC", std::ios::trunc) << "not a profile";
  // The result is not KCM_SUCCESS, but the session is open and the calls below work. An unreadable
  // profile costs its own device and the sequences that use it: 12 less 0x103 and the sequence of
  // kind 1 leaves 10.
  ASSERT_EQ(_KCMINITIALIZE(nullptr), KCM_WARN_PROFILE_SKIPPED);
  KCMXFORM x = 0;
  EXPECT_EQ(_KCMGETCONFIGUREDXFORM(1, 0, &x), KCM_ERR_NOT_CONFIGURED);
  KCMINFO info{};
  ASSERT_EQ(_KCMGETINFO(&info), KCM_SUCCESS);
  EXPECT_EQ(info.installed, 10u); /* the scanner and its sequence are gone */
  x = Configured(3);
  EXPECT_NE(x, 0u);
}

TEST_F(Kit, EvaluationRefusesWhatItCannotConvert) {
  KCMXFORM kind3 = Configured(3), lone = ById(0x101);
  // Four black RGB pixels, since the array is zeroed, with exactly enough room for four CMYK
  // pixels.
  BYTE rgb[12] = {}, cmyk[16] = {};
  KCMLAYOUT in = KitLayout(rgb, 3, 3, 12, 1, 4), out = KitLayout(cmyk, 4, 4, 16, 1, 4);
  EXPECT_EQ(_KCMEVALUATEXFORM(kind3, &in, &out), KCM_ERR_NOT_ACTIVE);
  ASSERT_EQ(_KCMACTIVATEXFORM(kind3), KCM_SUCCESS);
  ASSERT_EQ(_KCMACTIVATEXFORM(lone), KCM_SUCCESS);
  // A single device may be activated, but it ends in the connection space and has no pixels to
  // write, so evaluating it is refused.
  EXPECT_EQ(_KCMEVALUATEXFORM(lone, &in, &in), KCM_ERR_NOT_EVALUABLE);
  // The output here has three channels where the transform delivers four.
  EXPECT_EQ(_KCMEVALUATEXFORM(kind3, &in, &in), KCM_ERR_BAD_LAYOUT);
  // Each bad layout starts from the good one and differs in a single field, so the refusal can be
  // put down to that field.
  KCMLAYOUT bad = out;
  bad.bitsPerSample = 16;
  EXPECT_EQ(_KCMEVALUATEXFORM(kind3, &in, &bad), KCM_ERR_BAD_LAYOUT);
  bad = out;
  bad.pixelsPerLine = 3;
  EXPECT_EQ(_KCMEVALUATEXFORM(kind3, &in, &bad), KCM_ERR_BAD_LAYOUT);
  bad = out;
  bad.channel[2].data = nullptr;
  EXPECT_EQ(_KCMEVALUATEXFORM(kind3, &in, &bad), KCM_ERR_BAD_LAYOUT);
  // The untouched pair still converts, so the refusals left the transform active and usable.
  EXPECT_EQ(_KCMEVALUATEXFORM(kind3, &in, &out), KCM_SUCCESS);
  EXPECT_LT(cmyk[3], 64); /* black prints with black ink */
  // Deactivating keeps the handle valid and it can no longer evaluate; after freeing, the code
  // changes from not active to bad handle.
  ASSERT_EQ(_KCMDEACTIVATEXFORM(kind3), KCM_SUCCESS);
  EXPECT_EQ(_KCMEVALUATEXFORM(kind3, &in, &out), KCM_ERR_NOT_ACTIVE);
  ASSERT_EQ(_KCMFREEXFORM(kind3), KCM_SUCCESS);
  EXPECT_EQ(_KCMFREEXFORM(kind3), KCM_ERR_BAD_HANDLE);
  EXPECT_EQ(_KCMEVALUATEXFORM(kind3, &in, &out), KCM_ERR_BAD_HANDLE);
}

// Runs without the fixture: these services have to work while the kit is not initialized.
TEST(KitSys, BuffersAndFiles) {
  BYTE *b = (BYTE *)_ALLOCBUFFERPTR(39);
  ASSERT_NE(b, nullptr);
  for (int i = 0; i < 39; i++)
    EXPECT_EQ(b[i], 0);
  EXPECT_EQ(_FREEBUFFERPTR(b), KCM_SUCCESS);
  EXPECT_EQ(_FREEBUFFERPTR(nullptr), KCM_ERR_BAD_ARGUMENT);

  std::string dos = "C:" + lv::HomeDir() + "/KIT.BIN";
  // The services take DOS paths, so the home directory gets a drive letter and backslashes.
  std::replace(dos.begin(), dos.end(), '/', '\\');
  DWORD dosError = 0;
  KCMIOFILE f = 0;
  ASSERT_EQ(_IOFILEOPEN(dos.c_str(), "w", &dosError, &f), KCM_SUCCESS);
  EXPECT_EQ(_IOFILEWRITE(f, "colour kit", 10), KCM_SUCCESS);
  EXPECT_EQ(_IOFILECLOSE(f), KCM_SUCCESS);
  // A second close of the same handle is reported as an error, so a closed handle must not be
  // passed on.
  EXPECT_EQ(_IOFILECLOSE(f), KCM_ERR_BAD_ARGUMENT);
  ASSERT_EQ(_IOFILEOPEN(dos.c_str(), "r", &dosError, &f), KCM_SUCCESS);
  char got[32] = {};
  // length goes in as the room in the buffer and comes back as the bytes read, here 32 and then
  // 10. Reading past the end of the file is no error. The zeroed buffer supplies the terminator
  // for the string comparison.
  DWORD length = 32;
  EXPECT_EQ(_IOFILEREAD(f, got, &length), KCM_SUCCESS);
  EXPECT_EQ(length, 10u);
  EXPECT_STREQ(got, "colour kit");
  EXPECT_EQ(_IOFILECLOSE(f), KCM_SUCCESS);

  // Cuts off the seven characters of KIT.BIN to name a file beside it that was never made.
  std::string missing = dos.substr(0, dos.size() - 7) + "NONE.BIN";
  EXPECT_EQ(_IOFILEOPEN(missing.c_str(), "r", &dosError, &f), KCM_ERR_FILE);
  EXPECT_NE(dosError, 0u);
  // f last held the closed file's handle, so a failed open has to reset it.
  EXPECT_EQ(f, 0u);
  EXPECT_EQ(_IOFILEOPEN(dos.c_str(), "rw", &dosError, &f), KCM_ERR_BAD_ARGUMENT);
}

} // namespace
