// Draws the two paddle bitmaps: one tennis player in two colourings, on black.
//
//   make_paddles <paddle1.bmp> <paddle2.bmp>
//
// Player 1's picture is a 4-bit bitmap on the standard 16-colour palette,
// player 2's an 8-bit one; the encoder is written out here because Qt's BMP
// writer cannot produce 4-bit files.

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 35;
constexpr int kHeight = 47;

// One character per pixel, top row first. '.' is the black field; the letters
// are the parts of the figure that each colouring paints:
//   A shirt and cap, B shading, shorts and hair, S racket frame and soles,
//   K skin, W strings, hems, socks and shoes.
// clang-format off
constexpr std::array<const char*, kHeight> kFigure = {
    "...................................",
    "..........AAAAAAA..................",
    "..........AAAAAAA........SSSSSS....",
    ".........AAAAAAAAA......SSW.W.SS...",
    ".........AAAAAAAABBBB...SWWWWWWS...",
    "........BBKKKKKKKBBBB..SS.W.W.WSS..",
    "........BBKKKKKKKK.....SWWWWWWWWS..",
    "........BBKKKKKBKK.....SW.W.W.W.S..",
    "........BBKKKKKKKK.....SSWWWWWWSS..",
    "........BBKKKKKKKK......S.W.W.WS...",
    "..........KKKKKKK.......SSWWWWSS...",
    "...........KKKKK.........SSSSSS....",
    "............KKK...........SS.......",
    "............KKK..........SSS.......",
    "........AAAAWWWAAAABB....SSS.......",
    ".......AAAAAWWWAAAABAAAKKKS........",
    "......AAAAAAAAAAAAABAAKKKKS........",
    ".....AAAAAAAAAAAAAABBAAKKS.........",
    "....KKAAAAAAAAAAAAABB..............",
    "...KKK.AAAAAAAAAAAABB..............",
    "..KKK..AAAAAAAAAAAABB..............",
    "..KKK..AAAAAAAAAAAABB..............",
    ".KKK...AAAAAAAAAAAABB..............",
    ".KK....AAAAAAAAAAAABB..............",
    ".......AAAAAAAAAAAABB..............",
    ".......WWWWWWWWWWWWWW..............",
    ".......AAAAAAAAAAAABB..............",
    ".......BBBBBBBBBBBBBB..............",
    ".......BBBBBBBBBBBBBB..............",
    ".......BBBBBBBBBBBBBB..............",
    ".......BBBBBB..BBBBBB..............",
    ".......BBBBBB..BBBBBB..............",
    "........BBBBB..BBBBB...............",
    "........KKKKK..KKKKK...............",
    "........KKKKK..KKKKK...............",
    "........KKKKK..KKKKK...............",
    "........KKKKK..KKKKK...............",
    "........KKKKK..KKKKK...............",
    "........KKKKK..KKKKK...............",
    "........KKKKK..KKKKK...............",
    "........WWWWW..WWWWW...............",
    "........WWWWW..WWWWW...............",
    ".......WWWWWWW.WWWWWWW.............",
    ".......WWWWWWW.WWWWWWW.............",
    ".......WWWWWWW.WWWWWWW.............",
    ".......SSSSSSS.SSSSSSS.............",
    "...................................",
};

struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

constexpr Rgb kBlack{0, 0, 0};

// The 16 colours of the standard Windows palette, in its usual order.
constexpr std::array<Rgb, 16> kStandard16 = {{
    {0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0},
    {0, 0, 128}, {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
    {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0},
    {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
}};
// clang-format on

struct Colouring {
    Rgb shirt, shade, frame, skin, white;
};

constexpr Colouring kPlayer1{{0, 255, 0}, {0, 128, 0}, {192, 192, 192}, {255, 255, 255}, {255, 255, 255}};
constexpr Colouring kPlayer2{{96, 160, 192}, {0, 128, 192}, {224, 224, 0}, {224, 160, 128}, {255, 251, 240}};

Rgb colourOf(char part, const Colouring& c)
{
    switch (part) {
    case 'A':
        return c.shirt;
    case 'B':
        return c.shade;
    case 'S':
        return c.frame;
    case 'K':
        return c.skin;
    case 'W':
        return c.white;
    default:
        return kBlack;
    }
}

void put16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(v & 0xff);
    out.push_back(v >> 8);
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back((v >> shift) & 0xff);
}

// A bottom-up BITMAPINFOHEADER bitmap of 4 or 8 bits per pixel; every palette
// entry is counted as used, so a 4-bit file declares 16 colours and an 8-bit
// one 256.
std::vector<std::uint8_t> encodeBmp(int bitsPerPixel, const std::vector<Rgb>& palette,
                                    const std::vector<std::uint8_t>& indices)
{
    const std::uint32_t paletteSize = 1u << bitsPerPixel;
    const std::uint32_t stride = ((kWidth * bitsPerPixel + 31) / 32) * 4;
    const std::uint32_t pixelOffset = 14 + 40 + paletteSize * 4;
    const std::uint32_t imageSize = stride * kHeight;
    constexpr std::uint32_t kPixelsPerMetre = 3780;  // 96 dpi

    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    put32(out, pixelOffset + imageSize);
    put32(out, 0);
    put32(out, pixelOffset);

    put32(out, 40);
    put32(out, kWidth);
    put32(out, kHeight);
    put16(out, 1);
    put16(out, bitsPerPixel);
    put32(out, 0);  // BI_RGB
    put32(out, imageSize);
    put32(out, kPixelsPerMetre);
    put32(out, kPixelsPerMetre);
    put32(out, paletteSize);
    put32(out, 0);

    for (std::uint32_t i = 0; i < paletteSize; ++i) {
        const Rgb c = i < palette.size() ? palette[i] : kBlack;
        out.insert(out.end(), {c.b, c.g, c.r, 0});
    }

    for (int y = kHeight - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(stride, 0);
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t index = indices[y * kWidth + x];
            if (bitsPerPixel == 8)
                row[x] = index;
            else
                row[x / 2] |= x % 2 == 0 ? index << 4 : index;
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// Maps every pixel of the figure to its palette index. A growing palette
// takes new colours in order of appearance; a fixed one must hold them all.
std::vector<std::uint8_t> index(const Colouring& colouring, std::vector<Rgb>& palette, bool fixedPalette)
{
    std::vector<std::uint8_t> indices;
    for (const char* row : kFigure) {
        for (int x = 0; x < kWidth; ++x) {
            const Rgb c = colourOf(row[x], colouring);
            std::size_t i = 0;
            while (i < palette.size() && !(palette[i] == c))
                ++i;
            if (i == palette.size()) {
                if (fixedPalette)
                    throw std::runtime_error("colour missing from the palette");
                palette.push_back(c);
            }
            indices.push_back(static_cast<std::uint8_t>(i));
        }
    }
    return indices;
}

void write(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!file.flush())
        throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <paddle1.bmp> <paddle2.bmp>\n", argv[0]);
        return 2;
    }
    try {
        std::vector<Rgb> palette1(kStandard16.begin(), kStandard16.end());
        const auto indices1 = index(kPlayer1, palette1, true);
        write(argv[1], encodeBmp(4, palette1, indices1));

        std::vector<Rgb> palette2{kBlack};
        const auto indices2 = index(kPlayer2, palette2, false);
        write(argv[2], encodeBmp(8, palette2, indices2));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_paddles: %s\n", e.what());
        return 1;
    }
    return 0;
}
