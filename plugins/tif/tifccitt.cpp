/* CCITT Group 3 one-dimensional modified Huffman decoding (TIFF
 * compression 2): each row is a series of white and black run lengths,
 * white first, coded with the run-length codes of ITU-T T.4 and starting
 * on a byte. Each code is found with one look-up of the next 13 bits. */
#include "tifdecode.h"

#include "tif.h"
#include "plugskel.h"

#include <cstring>

namespace {

/* The codes of T.4 as bit strings, in index order: runs 0 to 63
 * (terminating), 64 to 1728 in steps of 64, then 1792 to 2560 (make-up). */
const char *const kWhite[] = {
    "00110101", "000111", "0111", "1000", "1011", "1100", "1110", "1111", "10011", "10100", "00111", "01000",
    "001000", "000011", "110100", "110101", "101010", "101011", "0100111", "0001100", "0001000", "0010111",
    "0000011", "0000100", "0101000", "0101011", "0010011", "0100100", "0011000", "00000010", "00000011",
    "00011010", "00011011", "00010010", "00010011", "00010100", "00010101", "00010110", "00010111", "00101000",
    "00101001", "00101010", "00101011", "00101100", "00101101", "00000100", "00000101", "00001010", "00001011",
    "01010010", "01010011", "01010100", "01010101", "00100100", "00100101", "01011000", "01011001", "01011010",
    "01011011", "01001010", "01001011", "00110010", "00110011", "00110100",
    "11011", "10010", "010111", "0110111", "00110110", "00110111", "01100100", "01100101", "01101000",
    "01100111", "011001100", "011001101", "011010010", "011010011", "011010100", "011010101", "011010110",
    "011010111", "011011000", "011011001", "011011010", "011011011", "010011000", "010011001", "010011010",
    "011000", "010011011"};
const char *const kBlack[] = {
    "0000110111", "010", "11", "10", "011", "0011", "0010", "00011", "000101", "000100", "0000100", "0000101",
    "0000111", "00000100", "00000111", "000011000", "0000010111", "0000011000", "0000001000", "00001100111",
    "00001101000", "00001101100", "00000110111", "00000101000", "00000010111", "00000011000", "000011001010",
    "000011001011", "000011001100", "000011001101", "000001101000", "000001101001", "000001101010",
    "000001101011", "000011010010", "000011010011", "000011010100", "000011010101", "000011010110",
    "000011010111", "000001101100", "000001101101", "000011011010", "000011011011", "000001010100",
    "000001010101", "000001010110", "000001010111", "000001100100", "000001100101", "000001010010",
    "000001010011", "000000100100", "000000110111", "000000111000", "000000100111", "000000101000",
    "000001011000", "000001011001", "000000101011", "000000101100", "000001011010", "000001100110",
    "000001100111",
    "0000001111", "000011001000", "000011001001", "000001011011", "000000110011", "000000110100",
    "000000110101", "0000001101100", "0000001101101", "0000001001010", "0000001001011", "0000001001100",
    "0000001001101", "0000001110010", "0000001110011", "0000001110100", "0000001110101", "0000001110110",
    "0000001110111", "0000001010010", "0000001010011", "0000001010100", "0000001010101", "0000001011010",
    "0000001011011", "0000001100100", "0000001100101"};
const char *const kExtended[] = {"00000001000", "00000001100", "00000001101", "000000010010", "000000010011",
                                 "000000010100", "000000010101", "000000010110", "000000010111", "000000011100",
                                 "000000011101", "000000011110", "000000011111"};
const int kTerminating = 64, kMakeUp = 27, kCodes = 64 + 27 + 13;
static_assert(sizeof kWhite / sizeof *kWhite == kTerminating + kMakeUp);
static_assert(sizeof kBlack / sizeof *kBlack == kTerminating + kMakeUp);

/* Per colour and 13-bit window: the code's index + 1 (0 none) and its
 * length. */
struct CcittLookup {
  BYTE index[8192], length[8192];
};
CcittLookup gLookup[2];
bool gBuilt;

void Enter(CcittLookup &t, const char *code, int index) {
  int len = (int)strlen(code), v = 0;
  for (int i = 0; i < len; i++)
    v = v << 1 | (code[i] == '1');
  int first = v << (13 - len), n = 1 << (13 - len);
  for (int i = 0; i < n; i++)
    t.index[first + i] = (BYTE)(index + 1), t.length[first + i] = (BYTE)len;
}

void BuildLookup(void) {
  for (int c = 0; c < 2; c++) {
    const char *const *codes = c ? kBlack : kWhite;
    for (int i = 0; i < kTerminating + kMakeUp; i++)
      Enter(gLookup[c], codes[i], i);
    for (int i = 0; i < kCodes - kTerminating - kMakeUp; i++)
      Enter(gLookup[c], kExtended[i], kTerminating + kMakeUp + i);
  }
  gBuilt = true;
}

/* Sets bits x to x + n - 1 of a packed row. */
void SetBits(LPBYTE row, DWORD x, DWORD n) {
  for (; n && x % 8; n--, x++)
    row[x / 8] |= (BYTE)(0x80 >> (x % 8));
  memset(row + x / 8, 0xFF, n / 8);
  x += n / 8 * 8, n %= 8;
  for (; n; n--, x++)
    row[x / 8] |= (BYTE)(0x80 >> (x % 8));
}

short CcittError(WORD detail) { return (short)(PlugReportError(TIF_MOD_ROWS, 2, detail, TIF_MSG_CCITT), 0); }

} // namespace

short TifDecodeCcitt(const BYTE FAR *in, DWORD inBytes, LPBYTE out, DWORD width, DWORD rows) {
  if (!gBuilt)
    BuildLookup();
  DWORD rowBytes = (width + 7) / 8;
  unsigned long long totalBits = (unsigned long long)inBytes * 8, bit = 0;
  memset(out, 0, rowBytes * rows);
  for (DWORD r = 0; r < rows; r++) {
    LPBYTE row = out + r * rowBytes;
    DWORD x = 0;
    int colour = 0; /* 0 white, 1 black */
    bool pending = false; /* a make-up code waits for its terminating code */
    while (x < width || pending) {
      if (bit >= totalBits)
        return -1;
      DWORD window = 0;
      for (int i = 0; i < 13; i++) {
        unsigned long long b = bit + i;
        window = window << 1 | (b < totalBits ? (in[b / 8] >> (7 - b % 8)) & 1 : 0);
      }
      const CcittLookup &t = gLookup[colour];
      if (!t.index[window])
        return CcittError((WORD)(colour ? 3 : 2));
      int index = t.index[window] - 1;
      bit += t.length[window];
      if (bit > totalBits)
        return -1;
      DWORD run = index < kTerminating ? (DWORD)index
                  : index < kTerminating + kMakeUp ? (DWORD)(index - kTerminating + 1) * 64
                                                   : 1792u + (DWORD)(index - kTerminating - kMakeUp) * 64;
      if (run > width - x)
        return CcittError(4);
      if (colour)
        SetBits(row, x, run);
      x += run;
      pending = index >= kTerminating;
      if (!pending)
        colour ^= 1;
    }
    bit = (bit + 7) / 8 * 8; /* the next row starts on a byte */
  }
  return 1;
}
