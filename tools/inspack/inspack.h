/* The installer's package format ("KORVA_ CORP."), as inspack writes it:
 * the 13-byte signature with its zero, 11 bytes unused, the stored name of
 * the expanded file in 16 bytes (only when there is one), the block count,
 * the last block's decoded size, each block's stored size, the blocks.
 * Every block but the last holds 16,384 bytes of the file; a block is one
 * LZW stream of KF2LZW (a clear code first, an end code last) when that is
 * shorter, else the bytes as they are. */
#pragma once

#include <string>

constexpr size_t kPackBlock = 16384;
constexpr size_t kPackNameSize = 16;

/* Why a stored name cannot go with the package name, "" when it can: it
 * must equal the package's file name but for its last character (ignoring
 * case) and fit its 16 bytes with the zero. */
std::string InsPackNameProblem(const std::string &packageName, const std::string &stored);

/* The package of data, with the stored name when it is not empty; false
 * when the file has too many blocks for the count or the encoder fails. */
bool InsPackBytes(const std::string &data, const std::string &stored, std::string *out);
