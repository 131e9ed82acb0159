/* The LZW encoder: the documented byte strings, and random and structured
 * inputs of 1 to 100,000 bytes decoded exactly by Ghostscript's LZWDecode
 * filter, in one piece and in rows. */
#include "lzwapi.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "internal/desktop.h"

// Streams come from Encode, which makes one KFLZWINIT call and then a run of KFLZWCOMPRESS calls.
// These pass no stream handle, so streams are encoded strictly one after another. Short outputs
// and refusals are compared directly. The Ghostscript test instead collects its inputs, encodes
// each in two row sizes and gives the whole batch to GsDecode, which writes the streams and a
// PostScript script to a per-test directory, runs gs once and reads the decoded files back.
extern char **environ;

namespace {

using Bytes = std::vector<unsigned char>;

/* Encodes input in rows of rowBytes, one call each. */
Bytes Encode(const Bytes &input, size_t rowBytes) {
  Bytes out;
  EXPECT_EQ(KFLZWINIT(), 1);
  size_t at = 0;
  // The loop body runs before the test so that an empty input still gets its one call with last
  // set, which ends the stream.
  do {
    size_t n = std::min(rowBytes, input.size() - at);
    // Room for 12 bits per input byte, the widest LZW code, and some spare for control codes and
    // held-back bits. The size must also fit a WORD: rows of 40000 give 60064.
    std::vector<BYTE> buf(n * 3 / 2 + 64);
    WORD got = 0;
    bool last = at + n == input.size();
    EXPECT_EQ(KFLZWCOMPRESS((WORD)n, input.data() + at, (WORD)buf.size(), &got, buf.data(), last), 1);
    out.insert(out.end(), buf.begin(), buf.begin() + got);
    at += n;
  } while (at < input.size());
  return out;
}

TEST(LzwEncoder, DocumentedStrings) {
  // As 9-bit codes the first output is 256 (clear), 65, 257 (end) and five zero bits of padding.
  // The second is 256, 65, 258, 65, 257 and three bits, 258 being the string 65 65 added on the
  // way.
  struct Case {
    Bytes input, output;
  } cases[] = {{{65}, {0x80, 0x10, 0x60, 0x20}}, {{65, 65, 65, 65}, {0x80, 0x10, 0x60, 0x44, 0x18, 0x08}}};
  for (const Case &c : cases)
    EXPECT_EQ(Encode(c.input, 40000), c.output);
}

TEST(LzwEncoder, PiecesCarryPartialBytes) {
  Bytes input;
  for (int i = 0; i < 5000; i++)
    input.push_back((unsigned char)(i * i % 251));
  Bytes whole = Encode(input, 40000);
  // Codes are at least 9 bits wide, so a row often ends inside an output byte. The leftover bits
  // must pass to the next call for the joined pieces to equal the single-call stream.
  for (size_t row : {1, 3, 7, 100, 999})
    EXPECT_EQ(Encode(input, row), whole) << "rows of " << row;
}

TEST(LzwEncoder, RefusesWhatCannotFit) {
  ASSERT_EQ(KFLZWINIT(), 1);
  // A hundred zeros would compress to far less than 120 bytes, so the refusal depends on the
  // input's length and not on what it would really take.
  BYTE in[100] = {}, out[120];
  // Starts nonzero so that the later check for 0 proves the refused call stored it.
  WORD got = 7;
  EXPECT_EQ(KFLZWCOMPRESS(100, in, sizeof out, &got, out, 1), 0);
  EXPECT_EQ(got, 0);
  BYTE big[200];
  // No new KFLZWINIT comes before this call: a refusal must leave the stream usable.
  EXPECT_EQ(KFLZWCOMPRESS(100, in, sizeof big, &got, big, 1), 1);
  /* after the last call the tables are gone: a further call writes nothing */
  EXPECT_EQ(KFLZWCOMPRESS(100, in, sizeof big, &got, big, 1), 0);
  EXPECT_EQ(got, 0);
}

std::string Scratch() {
  const ::testing::TestInfo *t = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string dir = lv::HomeDir() + "/lzwtests/" + t->name();
  std::filesystem::create_directories(dir);
  return dir;
}

bool WriteFile(const std::string &path, const Bytes &d) {
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f)
    return false;
  bool ok = std::fwrite(d.data(), 1, d.size(), f) == d.size();
  // fclose runs first, so the file is closed even after a short write, and its result counts
  // because buffered bytes may fail only then.
  return std::fclose(f) == 0 && ok;
}

Bytes ReadFile(const std::string &path) {
  Bytes d;
  FILE *f = std::fopen(path.c_str(), "rb");
  if (!f)
    return d;
  // An int keeps the byte 0xFF apart from EOF.
  int c;
  while ((c = std::fgetc(f)) != EOF)
    d.push_back((unsigned char)c);
  std::fclose(f);
  return d;
}

/* Decodes every stream with Ghostscript's LZWDecode (its defaults) in one
 * run; a stream the filter refuses gives an empty result and its message. */
std::vector<Bytes> GsDecode(const std::string &dir, const std::vector<Bytes> &streams, std::string *log) {
  // dec takes the output name from the top of the stack, then the input name. Each piece read is
  // written before the end test, so the last, partly filled buffer is kept.
  std::string script = "/dec { /o exch (w) file def /s exch (r) file /LZWDecode filter def /buf 4096 string def\n"
                       "  { s buf readstring exch o exch writestring not { exit } if } loop o closefile } def\n";
  for (size_t i = 0; i < streams.size(); i++) {
    std::string in = dir + "/in" + std::to_string(i) + ".lzw", out = dir + "/out" + std::to_string(i) + ".bin";
    WriteFile(in, streams[i]);
    // Removes an earlier run's output, which could otherwise pass for this one's.
    std::remove(out.c_str());
    // stopped catches a decoding error, so the remaining streams still run and the log names the
    // failed one.
    script += "{ (" + in + ") (" + out + ") dec } stopped { (failed " + std::to_string(i) + "\\n) print } if\n";
  }
  std::string ps = dir + "/decode.ps", logPath = dir + "/gs.txt";
  WriteFile(ps, Bytes(script.begin(), script.end()));
  // SAFER blocks file access, so the scratch directory is opened explicitly.
  std::vector<std::string> argv = {"gs", "-q", "-dSAFER", "-dNODISPLAY", "-dBATCH", "-dNOPAUSE",
                                   "--permit-file-all=" + dir + "/", ps};
  std::vector<char *> args;
  for (std::string &a : argv)
    args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Must follow the redirection of descriptor 1, so that errors reach the same log.
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  pid_t pid;
  // Sized before the spawn, so a failed start still returns one empty entry per stream.
  std::vector<Bytes> results(streams.size());
  int rc = posix_spawnp(&pid, "gs", &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc)
    return results;
  int status;
  waitpid(pid, &status, 0);
  Bytes l = ReadFile(logPath);
  log->assign(l.begin(), l.end());
  for (size_t i = 0; i < streams.size(); i++)
    results[i] = ReadFile(dir + "/out" + std::to_string(i) + ".bin");
  return results;
}

bool HaveGs(void) {
  for (const char *dir : {"/usr/bin", "/usr/local/bin", "/bin"})
    if (access((std::string(dir) + "/gs").c_str(), X_OK) == 0)
      return true;
  // A missing gs fails the test; it is not skipped.
  ADD_FAILURE() << "Ghostscript (gs) is missing: install it with scripts/deps.sh";
  return false;
}

/* Bytes whose consecutive pairs are all distinct: every byte after the
 * first adds a string, so the table fills as fast as it can. */
Bytes DistinctPairs(size_t n) {
  Bytes b = {0};
  std::set<int> used;
  while (b.size() < n) {
    int prev = b.back(), next = 0;
    while (used.count(prev << 8 | next))
      next++;
    used.insert(prev << 8 | next);
    b.push_back((unsigned char)next);
  }
  return b;
}

TEST(LzwEncoder, GhostscriptDecodes) {
  if (!HaveGs())
    return;
  std::string dir = Scratch();
  unsigned seed = 99;
  auto random = [&](size_t n, int range) {
    Bytes b(n);
    for (auto &x : b) {
      // The fixed seed and wrapping unsigned arithmetic repeat the same inputs on each run. The
      // high bits are used because the low ones of such a generator cycle quickly.
      seed = seed * 1103515245 + 12345;
      x = (unsigned char)((seed >> 16) % range);
    }
    return b;
  };
  struct Case {
    std::string what;
    Bytes input;
  };
  std::vector<Case> cases;
  for (size_t n : {1, 2, 3, 255, 256, 1000, 4093, 10000, 65535, 100000})
    cases.push_back({"random " + std::to_string(n), random(n, 256)});
  for (size_t n : {7000, 100000})
    cases.push_back({"few symbols " + std::to_string(n), random(n, 3)});
  cases.push_back({"zeros", Bytes(100000, 0)});
  Bytes ramp;
  for (int i = 0; i < 30000; i++)
    ramp.push_back((unsigned char)(i / 7));
  cases.push_back({"ramp", ramp});
  /* ending where the table's next code is 511, 1023 or 2047, with the end
   * code at every bit alignment: it must come at the wider width */
  Bytes pairs = DistinctPairs(1800);
  for (size_t lead = 0; lead < 8; lead++)
    for (size_t end : {254, 766, 1790})
      for (size_t n = end - 6; n <= end + 1; n++) {
        Bytes in(lead, 0xEE);
        in.insert(in.end(), pairs.begin(), pairs.begin() + n);
        cases.push_back({"ending near a width change, lead " + std::to_string(lead) + ", " + std::to_string(n), in});
      }
  std::vector<Bytes> streams;
  // Each case adds two streams in this order, so stream i belongs to case i / 2 and odd ones are
  // in rows: stream 5 is case 2 in rows of 777.
  for (const Case &c : cases)
    for (size_t row : {(size_t)40000, (size_t)777})
      streams.push_back(Encode(c.input, row));
  std::string log;
  std::vector<Bytes> decoded = GsDecode(dir, streams, &log);
  EXPECT_EQ(log, "");
  for (size_t i = 0; i < streams.size(); i++)
    EXPECT_TRUE(decoded[i] == cases[i / 2].input)
        << cases[i / 2].what << (i % 2 ? " in rows" : "") << ": " << decoded[i].size() << " bytes decoded";
}

} // namespace
