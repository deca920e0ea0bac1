// The embedded artwork: file formats as the headers declare them, and the
// pictures' contents as the game's layout relies on them.

#include "artwork.h"

#include <QImage>
#include <QRect>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <set>
#include <tuple>

namespace {

// Goes through unsigned char because plain char may be signed: 0xff would otherwise widen to a
// value with all high bits set and spoil the shifts in little and big. Callers check the size
// first, as at() needs an index inside the data.
unsigned byte(const QByteArray& data, qsizetype at)
{
    return static_cast<unsigned char>(data.at(at));
}

// Starts at the last byte, the most significant one, and shifts it up as the lower ones come in:
// 28 00 00 00 gives 40. At most four bytes fit the result.
std::uint32_t little(const QByteArray& data, qsizetype at, int bytes)
{
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | byte(data, at + i);
    return value;
}

// Same as little, but the first byte is the most significant: 01 73 gives 1 * 256 + 115 = 371.
std::uint32_t big(const QByteArray& data, qsizetype at, int bytes)
{
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | byte(data, at + i);
    return value;
}

using Rgb = std::tuple<int, int, int>;

struct Paddle {
    const char* name;
    const char* path;
    unsigned bitsPerPixel;
    std::set<Rgb> colours;  // black included
};

const Paddle kPaddles[] = {
    {"Player1", artwork::kPaddle1, 4, {{0, 0, 0}, {0, 255, 0}, {0, 128, 0}, {192, 192, 192}, {255, 255, 255}}},
    {"Player2",
     artwork::kPaddle2,
     8,
     {{0, 0, 0}, {96, 160, 192}, {0, 128, 192}, {224, 224, 0}, {224, 160, 128}, {255, 251, 240}}},
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the struct's
// raw bytes.
void PrintTo(const Paddle& paddle, std::ostream* out)
{
    *out << paddle.name;
}

class PaddleBitmap : public testing::TestWithParam<Paddle> {};

TEST_P(PaddleBitmap, HeaderDeclaresItsSizeAndDepth)
{
    const Paddle& paddle = GetParam();
    const QByteArray bmp = artwork::read(paddle.path);
    // The 14-byte file header and the 40-byte info header; the fixed offsets read below all lie
    // inside them.
    ASSERT_GE(bmp.size(), 54);
    EXPECT_EQ(bmp.left(2), "BM");
    EXPECT_EQ(little(bmp, 2, 4), static_cast<std::uint32_t>(bmp.size()));
    EXPECT_EQ(little(bmp, 14, 4), 40u);  // BITMAPINFOHEADER
    EXPECT_EQ(little(bmp, 18, 4), 35u);
    // A positive height means rows stored bottom-up; a top-down bitmap has a negative one, which
    // would read here as a huge unsigned number.
    EXPECT_EQ(little(bmp, 22, 4), 47u);
    EXPECT_EQ(little(bmp, 28, 2), paddle.bitsPerPixel);
    EXPECT_EQ(little(bmp, 30, 4), 0u);  // uncompressed
    // Colours used: 16 at 4 bits per pixel, 256 at 8.
    EXPECT_EQ(little(bmp, 46, 4), 1u << paddle.bitsPerPixel);
    // Rows are padded to whole 32-bit words: at 4 bits, 140 bits take 5 words or 20 bytes; at 8
    // bits, 280 bits take 9 words or 36 bytes.
    const std::uint32_t stride = (35 * paddle.bitsPerPixel + 31) / 32 * 4;
    // The pixel data starts at the offset held in bytes 10 to 13, and its 47 rows must end exactly
    // where the file does.
    EXPECT_EQ(little(bmp, 10, 4) + stride * 47, static_cast<std::uint32_t>(bmp.size()));
}

TEST_P(PaddleBitmap, FigureOnBlackInItsColours)
{
    const Paddle& paddle = GetParam();
    const QImage image = QImage::fromData(artwork::read(paddle.path), "BMP");
    // Data that fails to decode gives a null image of size 0 by 0, so it stops here too.
    ASSERT_EQ(image.size(), QSize(35, 47));

    int black = 0;
    // Starts null; uniting a null rectangle with a pixel gives just that pixel, so this grows into
    // the bounding box of everything not black.
    QRect figure;
    std::set<Rgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            colours.insert({qRed(p), qGreen(p), qBlue(p)});
            // pixel() sets the alpha byte for opaque pixels, so it is masked off before comparing
            // with black.
            if ((p & 0xffffff) == 0)
                ++black;
            else
                figure |= QRect(x, y, 1, 1);
        }
    // Out of 35 * 47 = 1645 pixels, which leaves 626 for the figure.
    EXPECT_EQ(black, 1019);
    // Covers columns 1 to 32 and rows 1 to 45, so columns 0, 33 and 34 and rows 0 and 46 must be
    // wholly black.
    EXPECT_TRUE(QRect(1, 1, 32, 45).contains(figure))
        << "figure at " << figure.x() << "," << figure.y() << " " << figure.width() << "x" << figure.height();
    EXPECT_EQ(colours, paddle.colours);
}

INSTANTIATE_TEST_SUITE_P(Paddles, PaddleBitmap, testing::ValuesIn(kPaddles),
                         [](const testing::TestParamInfo<Paddle>& info) { return info.param.name; });

// Compares outlines only: a pixel must be black in both pictures or in neither, whatever its
// colour.
TEST(PaddleBitmaps, ShowTheSameFigure)
{
    const QImage one = QImage::fromData(artwork::read(artwork::kPaddle1), "BMP");
    const QImage two = QImage::fromData(artwork::read(artwork::kPaddle2), "BMP");
    ASSERT_EQ(one.size(), two.size());
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x)
            ASSERT_EQ((one.pixel(x, y) & 0xffffff) == 0, (two.pixel(x, y) & 0xffffff) == 0) << "at " << x << "," << y;
}

TEST(Icon, IsA64By64PalettePngOf256Colours)
{
    const QByteArray png = artwork::read(artwork::kIcon);
    // The 8-byte signature plus the whole IHDR chunk: length, type, 13 bytes of data and checksum.
    ASSERT_GE(png.size(), 33);
    EXPECT_EQ(png.left(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    ASSERT_EQ(png.mid(12, 4), "IHDR");
    EXPECT_EQ(big(png, 16, 4), 64u);
    EXPECT_EQ(big(png, 20, 4), 64u);
    EXPECT_EQ(byte(png, 24), 8u);  // bits per index
    EXPECT_EQ(byte(png, 25), 3u);  // palette colour

    std::uint32_t paletteBytes = 0;
    // A chunk's length counts its data alone, so 12 more bytes cover length, type and checksum:
    // IHDR at 8 with 13 bytes leads to 33.
    for (qsizetype at = 8; at + 8 <= png.size(); at += 12 + big(png, at, 4))
        if (png.mid(at + 4, 4) == "PLTE")
            paletteBytes = big(png, at, 4);
    EXPECT_EQ(paletteBytes, 256u * 3);

    const QImage image = QImage::fromData(png, "PNG");
    EXPECT_EQ(image.size(), QSize(64, 64));
    EXPECT_EQ(image.format(), QImage::Format_Indexed8);
}

// Walks the markers up to the first scan.
TEST(AboutFlames, IsABaselineJfif101JpegAt72Dpi)
{
    const QByteArray jpeg = artwork::read(artwork::kAboutFlames);
    ASSERT_GE(jpeg.size(), 20);
    ASSERT_EQ(big(jpeg, 0, 2), 0xffd8u);

    ASSERT_EQ(big(jpeg, 2, 2), 0xffe0u);  // APP0 right after the start
    // The explicit length keeps the terminating zero byte, which is part of the identifier.
    EXPECT_EQ(jpeg.mid(6, 5), QByteArray("JFIF\0", 5));
    EXPECT_EQ(byte(jpeg, 11), 1u);
    EXPECT_EQ(byte(jpeg, 12), 1u);
    EXPECT_EQ(byte(jpeg, 13), 1u);  // dots per inch
    EXPECT_EQ(big(jpeg, 14, 2), 72u);
    EXPECT_EQ(big(jpeg, 16, 2), 72u);

    std::set<unsigned> framesSeen;
    qsizetype at = 2;
    // 0xffda starts the scan, after which entropy-coded data follows and segment lengths no longer
    // lead from marker to marker.
    while (at + 4 <= jpeg.size() && big(jpeg, at, 2) != 0xffdau) {
        const unsigned marker = big(jpeg, at, 2);
        // Frame headers share this range with three markers that are none: Huffman tables (c4), a
        // reserved one (c8) and arithmetic coding conditioning (cc).
        const bool isFrame =
            marker >= 0xffc0 && marker <= 0xffcf && marker != 0xffc4 && marker != 0xffc8 && marker != 0xffcc;
        if (isFrame) {
            framesSeen.insert(marker);
            EXPECT_EQ(byte(jpeg, at + 4), 8u);  // bits per sample
            EXPECT_EQ(big(jpeg, at + 5, 2), 120u);
            EXPECT_EQ(big(jpeg, at + 7, 2), 371u);
            EXPECT_EQ(byte(jpeg, at + 9), 3u);
        }
        // The length counts its own two bytes but not the marker: an APP0 of length 16 at offset 2
        // leads to 20.
        at += 2 + big(jpeg, at + 2, 2);
    }
    // Also fails when no frame header was met, or when a progressive one (0xffc2) was.
    EXPECT_EQ(framesSeen, std::set<unsigned>{0xffc0u});
}

}  // namespace
