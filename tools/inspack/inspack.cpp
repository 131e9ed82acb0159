/* The package writer behind inspack: blocks of 16,384 bytes, each
 * LZW-encoded through KF2LZW and kept so when that is shorter. */
#include "inspack.h"

#include "lzwapi.h"

#include <cctype>
#include <vector>

namespace {

// Builds a package in memory: InsPackBytes cuts the data into blocks, has Encode try each one on
// its own, then writes the header, the counts, a table of stored sizes and last the blocks.
// Nothing marks a block as encoded; a stored size below the decoded size is the only sign.
// InsPackNameProblem is a separate check, which InsPackBytes does not repeat.
constexpr char kSignature[] = "KORVA_ CORP.";
constexpr size_t kHeaderSize = 24;
constexpr size_t kMaxBlocks = 0xFFFF;

void PutWord(std::string *b, size_t v) {
  *b += (char)(v & 0xFF);
  *b += (char)((v >> 8) & 0xFF);
}

/* The block LZW-encoded, or empty when that is not shorter. */
bool Encode(const char *data, size_t n, std::string *out) {
  out->clear();
  if (n == 0)
    return true;
  // A full block gives 16384 * 2 + 64 = 32832, which still fits the WORD capacity passed below.
  std::vector<BYTE> buf(n * 2 + 64);
  WORD got = 0;
  if (KFLZWINIT() != 1 ||
      KFLZWCOMPRESS((WORD)n, reinterpret_cast<const BYTE *>(data), (WORD)buf.size(), &got, buf.data(), 1) < 1)
    return false;
  // Equal length counts as not shorter, or a reader would take the encoded block for a raw one.
  if (got < n)
    out->assign(reinterpret_cast<const char *>(buf.data()), got);
  return true;
}

std::string Lower(std::string s) {
  for (char &c : s)
    c = (char)std::tolower((unsigned char)c);
  return s;
}

} // namespace

std::string InsPackNameProblem(const std::string &packageName, const std::string &stored) {
  if (stored.empty() || stored.size() >= kPackNameSize)
    return "the stored name must have 1 to 15 characters";
  if (stored.find('\0') != std::string::npos)
    return "the stored name holds a zero";
  if (stored.size() != packageName.size() ||
      Lower(stored.substr(0, stored.size() - 1)) != Lower(packageName.substr(0, packageName.size() - 1)))
    return "the stored name must equal the package's name but for its last character";
  return "";
}

bool InsPackBytes(const std::string &data, const std::string &stored, std::string *out) {
  // Empty data still makes one block, of size 0; 16385 bytes make two.
  size_t count = data.empty() ? 1 : (data.size() + kPackBlock - 1) / kPackBlock;
  if (count > kMaxBlocks)
    return false;
  std::vector<std::string> blocks;
  for (size_t i = 0; i < count; ++i) {
    size_t at = i * kPackBlock, n = std::min(kPackBlock, data.size() - at);
    std::string lzw;
    if (!Encode(data.data() + at, n, &lzw))
      return false;
    blocks.push_back(lzw.empty() ? data.substr(at, n) : lzw);
  }
  std::string b(kSignature, sizeof kSignature);
  b.resize(kHeaderSize, '\0');
  if (!stored.empty()) {
    b += stored;
    b.resize(kHeaderSize + kPackNameSize, '\0');
  }
  PutWord(&b, count);
  // 70000 bytes make 5 blocks, so this is 70000 - 65536 = 4464; an exact multiple gives 16384, not
  // 0.
  PutWord(&b, data.size() - (count - 1) * kPackBlock);
  for (const std::string &blk : blocks)
    PutWord(&b, blk.size());
  for (const std::string &blk : blocks)
    b += blk;
  *out = b;
  return true;
}
