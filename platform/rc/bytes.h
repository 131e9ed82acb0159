/* Little-endian byte output for the binary resource formats. */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rc {

struct ByteWriter {
  std::vector<uint8_t> bytes;

  void Byte(unsigned v) { bytes.push_back((uint8_t)v); }
  void Word(unsigned v) {
    Byte(v & 0xFF);
    Byte((v >> 8) & 0xFF);
  }
  void Dword(uint32_t v) {
    Word(v & 0xFFFF);
    Word(v >> 16);
  }
  /* A string and its terminating NUL. */
  void Sz(const std::string &s) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    Byte(0);
  }
  void Append(const uint8_t *p, size_t n) { bytes.insert(bytes.end(), p, p + n); }
};

inline unsigned ReadWord(const std::string &s, size_t at) {
  return (uint8_t)s[at] | ((uint8_t)s[at + 1] << 8);
}
inline uint32_t ReadDword(const std::string &s, size_t at) {
  return ReadWord(s, at) | ((uint32_t)ReadWord(s, at + 2) << 16);
}

} // namespace rc
