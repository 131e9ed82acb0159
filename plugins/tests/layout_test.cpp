/* The records that cross the plug-in boundary keep their documented
 * offsets and sizes. */
#include "kfio.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

struct Field {
  const char *name;
  size_t offset, expected;
};

#define AT(type, field, off) {#type "." #field, offsetof(type, field), off}

TEST(PluginInterface, RecordSizes) {
  EXPECT_EQ(sizeof(FORMATINFO), 94u);
  EXPECT_EQ(sizeof(FORMATENTRY), 109u);
  EXPECT_EQ(sizeof(IMAGEDESC), 18u);
  EXPECT_EQ(sizeof(FILEDATA), 542u);
  EXPECT_EQ(sizeof(FILEREQUEST), 24u);
}

TEST(PluginInterface, FieldOffsets) {
  const Field fields[] = {
      AT(FORMATINFO, ReadMask, 0),        AT(FORMATINFO, WriteMask, 2),     AT(FORMATINFO, Word4, 4),
      AT(FORMATINFO, HasSaveOptions, 6),  AT(FORMATINFO, HasOpenOptions, 8), AT(FORMATINFO, CanSaveMask, 10),
      AT(FORMATINFO, CanWritePreview, 12), AT(FORMATINFO, PreviewType, 14), AT(FORMATINFO, Extension, 16),
      AT(FORMATINFO, Description, 20),    AT(FORMATINFO, Word68, 68),       AT(FORMATINFO, Word70, 70),
      AT(FORMATINFO, FormatData, 72),     AT(FORMATINFO, MaskTypes, 74),    AT(FORMATINFO, Reserved, 76),
      AT(FORMATENTRY, Library, 0),        AT(FORMATENTRY, Base, 13),        AT(FORMATENTRY, Info, 15),
      {"FORMATENTRY.Info.Extension", offsetof(FORMATENTRY, Info) + offsetof(FORMATINFO, Extension), 31},
      {"FORMATENTRY.Info.Description", offsetof(FORMATENTRY, Info) + offsetof(FORMATINFO, Description), 35},
      AT(IMAGEDESC, Bits, 0),             AT(IMAGEDESC, Width, 2),          AT(IMAGEDESC, Height, 4),
      AT(IMAGEDESC, XResolution, 6),      AT(IMAGEDESC, YResolution, 10),   AT(IMAGEDESC, Type, 14),
      AT(IMAGEDESC, Palette, 16),
      AT(FILEDATA, FormatNumber, 0),      AT(FILEDATA, Path, 2),            AT(FILEDATA, Reserved130, 130),
      AT(FILEDATA, FileSize, 434),        AT(FILEDATA, HasMainImage, 438),  AT(FILEDATA, Word440, 440),
      AT(FILEDATA, Compression, 442),     AT(FILEDATA, RowOrder, 444),      AT(FILEDATA, Image, 446),
      AT(FILEDATA, HasPreview, 464),      AT(FILEDATA, Preview, 466),       AT(FILEDATA, CanReadRegion, 484),
      AT(FILEDATA, CanWriteRegion, 486),  AT(FILEDATA, Private488, 488),    AT(FILEDATA, Word500, 500),
      AT(FILEDATA, Word502, 502),         AT(FILEDATA, TailSize, 504),      AT(FILEDATA, Word506, 506),
      AT(FILEDATA, ChannelLayout, 508),   AT(FILEDATA, DeliversPieces, 510), AT(FILEDATA, Private512, 512),
      AT(FILEDATA, MaskChannel, 520),     AT(FILEDATA, Private522, 522),
      AT(FILEREQUEST, Main, 0),           AT(FILEREQUEST, X, 2),            AT(FILEREQUEST, Y, 4),
      AT(FILEREQUEST, Width, 6),          AT(FILEREQUEST, Height, 8),       AT(FILEREQUEST, Channels, 10),
      AT(FILEREQUEST, Preview, 14),       AT(FILEREQUEST, PreviewX, 16),    AT(FILEREQUEST, PreviewY, 18),
      AT(FILEREQUEST, PreviewWidth, 20),  AT(FILEREQUEST, PreviewHeight, 22),
  };
  for (const Field &f : fields)
    EXPECT_EQ(f.offset, f.expected) << f.name;
}

TEST(PluginInterface, TypeBitsAndOrdinals) {
  const struct {
    FioType type;
    WORD bit;
  } bits[] = {{1, 0x01}, {2, 0}, {3, 0x02}, {4, 0x04}, {5, 0x08}, {6, 0x10}, {7, 0x20}, {10, 0x40}, {-1, 0}};
  for (auto b : bits)
    EXPECT_EQ(FioTypeBit(b.type), b.bit) << b.type;
  EXPECT_EQ(KF_ORDINAL(0, KF_OP_GETFORMATINFO), 11);
  EXPECT_EQ(KF_ORDINAL(1, KF_OP_GETFORMATINFO), 111);
  EXPECT_EQ(KF_ORDINAL(1, KF_OP_GETPREVIEWIMAGE), 122);
}

} // namespace
