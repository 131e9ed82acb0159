/* kTarn.DLL: records offered per sending window, and album saves appended
 * to album.log in the home directory. */
#include "album.h"

#include "internal/desktop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

TEST(AlbumEngine, ServesTheRecordsOfEachSenderAndAppendsSavedBlocks) {
  const HWND a = (HWND)0x1234, b = (HWND)0x1235;
  std::string one(ALBUM_RECORD_BYTES, 'x'), two(2 * ALBUM_RECORD_BYTES, 'y');
  ASSERT_EQ(ktdSetIacData(a, one.data(), (LONG)one.size()), 1);
  ASSERT_EQ(ktdSetIacData(b, two.data(), (LONG)two.size()), 1);
  EXPECT_EQ(ktdGetIacDataLength(a), ALBUM_RECORD_BYTES);
  EXPECT_EQ(ktdGetIacDataLength(b), 2 * ALBUM_RECORD_BYTES);
  std::string got(2 * ALBUM_RECORD_BYTES, '\0');
  EXPECT_EQ(ktdGetIacData(b, got.data()), 2 * ALBUM_RECORD_BYTES);
  EXPECT_EQ(got, two);
  ktdSetIacData(a, nullptr, 0);
  EXPECT_EQ(ktdGetIacDataLength(a), 0);
  EXPECT_EQ(ktdGetIacData(a, got.data()), 0);

  std::string log = lv::HomeDir() + "/album.log";
  std::filesystem::remove(log);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, ALBUM_RECORD_BYTES);
  char *p = (char *)GlobalLock(block);
  for (int i = 0; i < ALBUM_RECORD_BYTES; i++)
    p[i] = (char)i;
  GlobalUnlock(block);
  EXPECT_EQ(ktdSaveAlbum(0, 0, 1, 1, block), 1);
  EXPECT_EQ(ktdSaveAlbum(0, 0, 1, 1, block), 1);
  EXPECT_EQ(ktdSaveAlbum(0, 0, 1, 1, 0), 0);
  GlobalFree(block);
  std::ifstream in(log, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  ASSERT_EQ(ss.str().size(), 2u * ALBUM_RECORD_BYTES);
  EXPECT_EQ((unsigned char)ss.str()[ALBUM_RECORD_BYTES + 200], 200);
}

} // namespace
