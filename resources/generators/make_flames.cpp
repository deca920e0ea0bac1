// Paints the About screen's flames with a small fire simulation and writes
// them as a baseline JFIF 1.01 JPEG at 72 dpi.
//
//   make_flames <about.jpg>
//
// The fire is the classic cellular one: a hot bed under the bottom row, each
// cell taking the average of the cells below it, minus a cooling that drifts
// upward with the flames. A fixed seed makes every run paint the same picture.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr int kWidth = 371;
constexpr int kHeight = 120;
constexpr int kBedRows = 2;  // hidden rows under the picture that feed the fire
constexpr int kRows = kHeight + kBedRows;
constexpr int kFrames = 400;
constexpr std::uint32_t kSeed = 1979;

class Fire {
public:
    Fire() : heat_(kRows * kWidth, 0.0f), cooling_(kRows * kWidth), rng_(kSeed)
    {
        // Smooth cooling noise, so the flames part into tongues instead of
        // a uniform glow; it scrolls up one row a frame.
        std::vector<float> noise(kRows * kWidth);
        for (float& n : noise)
            n = random();
        for (int pass = 0; pass < 6; ++pass)
            blur(noise);
        for (int i = 0; i < kRows * kWidth; ++i)
            cooling_[i] = std::max(0.0f, noise[i] - 0.44f) * 0.085f + 0.0015f;
    }

    void step(int frame)
    {
        // The bed: hot segments of random width and strength along the bottom.
        for (int x = 0; x < kWidth;) {
            const int run = 3 + static_cast<int>(random() * 12);
            const float hot = 0.75f + 0.25f * random();
            for (int i = 0; i < run && x < kWidth; ++i, ++x)
                for (int y = kHeight; y < kRows; ++y)
                    at(heat_, x, y) = hot;
        }
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const float sum =
                    at(heat_, x - 1, y + 1) + at(heat_, x, y + 1) + at(heat_, x + 1, y + 1) + at(heat_, x, y + 2);
                const float cool = at(cooling_, x, (y + frame) % kRows);
                at(heat_, x, y) = std::max(0.0f, sum / 4.0f - cool);
            }
        }
    }

    float heat(int x, int y) const { return heat_[y * kWidth + x]; }

private:
    // Reads clamp at the edges, so the fire neither wraps nor darkens there.
    static float& at(std::vector<float>& field, int x, int y)
    {
        x = std::clamp(x, 0, kWidth - 1);
        y = std::clamp(y, 0, kRows - 1);
        return field[y * kWidth + x];
    }

    static void blur(std::vector<float>& field)
    {
        std::vector<float> out(field.size());
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < kWidth; ++x)
                out[y * kWidth + x] = (at(field, x - 1, y) + at(field, x + 1, y) + at(field, x, y - 1)
                                       + at(field, x, y + 1) + 4.0f * at(field, x, y))
                    / 8.0f;
        field.swap(out);
    }

    // Only the engine's raw output is used: distributions differ between
    // standard libraries, std::mt19937 does not.
    float random() { return static_cast<float>(rng_() >> 8) / 16777216.0f; }

    std::vector<float> heat_;
    std::vector<float> cooling_;
    std::mt19937 rng_;
};

struct Key {
    float heat;
    float r, g, b;
};

// Dark red embers through red and orange to a yellow core.
constexpr std::array<Key, 6> kPalette = {{
    {0.00f, 56, 0, 0},
    {0.20f, 150, 8, 0},
    {0.42f, 222, 36, 0},
    {0.62f, 255, 104, 0},
    {0.80f, 255, 178, 16},
    {1.00f, 255, 240, 110},
}};

void colourOf(float heat, JSAMPLE* rgb)
{
    heat = std::clamp(heat, 0.0f, 1.0f);
    std::size_t i = 1;
    while (i + 1 < kPalette.size() && heat > kPalette[i].heat)
        ++i;
    const Key& a = kPalette[i - 1];
    const Key& b = kPalette[i];
    const float t = (heat - a.heat) / (b.heat - a.heat);
    rgb[0] = static_cast<JSAMPLE>(std::lround(a.r + (b.r - a.r) * t));
    rgb[1] = static_cast<JSAMPLE>(std::lround(a.g + (b.g - a.g) * t));
    rgb[2] = static_cast<JSAMPLE>(std::lround(a.b + (b.b - a.b) * t));
}

// libjpeg's default error handler prints the message and exits, which is what
// a build tool should do.
bool writeJpeg(const char* path, const std::vector<JSAMPLE>& rgb)
{
    std::FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;

    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);

    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    cinfo.write_JFIF_header = TRUE;
    cinfo.JFIF_major_version = 1;
    cinfo.JFIF_minor_version = 1;
    cinfo.density_unit = 1;  // dots per inch
    cinfo.X_density = 72;
    cinfo.Y_density = 72;

    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPLE*>(&rgb[cinfo.next_scanline * kWidth * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <about.jpg>\n", argv[0]);
        return 2;
    }
    Fire fire;
    for (int frame = 0; frame < kFrames; ++frame)
        fire.step(frame);

    std::vector<JSAMPLE> rgb(kWidth * kHeight * 3);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            colourOf(fire.heat(x, y), &rgb[(y * kWidth + x) * 3]);

    if (!writeJpeg(argv[1], rgb)) {
        std::fprintf(stderr, "make_flames: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
