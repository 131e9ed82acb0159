/* The printer list of Printer Setup, read from WIN.INI [devices]: one
 * line a device-port pair in port order, nothing on the null port or
 * without a port, and nothing whose name would not fit its field. */
#include "shellfixture.h"

#include "printopts.h"

#include <string>
#include <vector>

namespace {

// Each check writes WIN.INI through Devices and reads the result back through List.
class PrinterListTest : public ShellTest {
protected:
  /* Replaces [devices] by these key=value lines. */
  static void Devices(const std::vector<std::pair<std::string, std::string>> &lines) {
    // A null key deletes the section; otherwise printers of the previous row would still be
    // listed.
    WriteProfileString("devices", nullptr, nullptr);
    for (const auto &l : lines)
      WriteProfileString("devices", l.first.c_str(), l.second.c_str());
  }
  /* The listed entries as "device|driver|port". */
  static std::vector<std::string> List() {
    // Room for PRINT_LIST_MAX entries, the most the list may hold. The handle is passed unlocked,
    // and locked here only for reading.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(PrintListEntry) * PRINT_LIST_MAX);
    short n = PrintListPrinters(block);
    std::vector<std::string> out;
    const PrintListEntry *e = (const PrintListEntry *)GlobalLock(block);
    for (short i = 0; i < n; i++)
      out.push_back(std::string(e[i].device) + "|" + e[i].driver + "|" + e[i].port);
    // The strings were copied into out, so the block can go.
    GlobalUnlock(block);
    GlobalFree(block);
    return out;
  }
};

using Lines = std::vector<std::string>;

TEST_F(PrinterListTest, EachPortIsALineAndThePortlessAreLeftOut) {
  struct Case {
    const char *what;
    std::vector<std::pair<std::string, std::string>> devices;
    const char *nullPort; /* [windows] NullPort, nullptr for none */
    Lines expected;
  };
  // Each pair is the longest name that fits and one character more: 127 and 128 for the device, 19
  // and 20 for driver and port.
  const std::string key127(127, 'K'), key128(128, 'K');
  const std::string drv19(19, 'D'), drv20(20, 'D');
  const std::string port19(19, 'P'), port20(20, 'P');
  // A bad device or driver name drops the printer, but a bad port drops only its own line: with a
  // port of 20 characters before FILE:, the FILE: line remains.
  const std::vector<Case> cases = {
      {"two ports, in their order", {{"Twin", "LVTEST,LPT2:,FILE:"}}, nullptr,
       {"Twin|LVTEST|LPT2:", "Twin|LVTEST|FILE:"}},
      {"the null port's default name", {{"A", "LVTEST,None,FILE:"}, {"B", "LVMONO,None"}}, nullptr, {"A|LVTEST|FILE:"}},
      {"the null port as WIN.INI names it", {{"A", "LVTEST,Nowhere,None"}}, "Nowhere", {"A|LVTEST|None"}},
      {"no comma, no port", {{"Bare", "LVTEST"}, {"C", "LVCOLOR,FILE:"}}, nullptr, {"C|LVCOLOR|FILE:"}},
      {"an empty port", {{"E", "LVTEST,,FILE:"}}, nullptr, {"E|LVTEST|FILE:"}},
      {"names that fit", {{key127, drv19 + "," + port19}}, nullptr, {key127 + "|" + drv19 + "|" + port19}},
      {"a device name that would be cut", {{key128, "LVTEST,FILE:"}}, nullptr, {}},
      {"a driver name that would be cut", {{"D", drv20 + ",FILE:"}}, nullptr, {}},
      {"a port that would be cut", {{"P", "LVTEST," + port20 + ",FILE:"}}, nullptr, {"P|LVTEST|FILE:"}},
      {"no [devices] at all", {}, nullptr, {}},
  };
  for (const Case &c : cases) {
    // A null value deletes the key, so "Nowhere" does not last into the rows after it.
    WriteProfileString("windows", "NullPort", c.nullPort);
    Devices(c.devices);
    EXPECT_EQ(List(), c.expected) << c.what;
  }
}

TEST_F(PrinterListTest, TwentyPairsAtMost) {
  std::vector<std::pair<std::string, std::string>> many;
  // 8 printers with 3 ports make 24 pairs. Printers 0 to 5 take 18 lines, and Printer 6 gets the
  // last two, LPT1: and LPT2:.
  for (int i = 0; i < 8; i++)
    many.push_back({"Printer " + std::to_string(i), "LVTEST,LPT1:,LPT2:,FILE:"});
  Devices(many);
  Lines l = List();
  // Stops here on a wrong size, as front and back need a list that is not empty.
  ASSERT_EQ(l.size(), 20u);
  EXPECT_EQ(l.front(), "Printer 0|LVTEST|LPT1:");
  EXPECT_EQ(l.back(), "Printer 6|LVTEST|LPT2:");
}

}  // namespace
