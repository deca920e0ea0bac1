// Draws the application icon, a green racket and a red ball on black, as a
// 64x64 palette PNG of 256 colours.
//
//   make_icon <quov.png>
//
// Every pixel is supersampled from simple shapes in full colour and then
// mapped to the nearest entry of a fixed palette of ramps, so the output
// depends on nothing but this file.

#include <QColor>
#include <QImage>
#include <QList>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kSize = 64;
constexpr int kSamples = 4;  // per axis, per pixel

struct Colour {
    float r, g, b;
};

Colour mix(Colour a, Colour b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour scale(Colour c, float k)
{
    return {c.r * k, c.g * k, c.b * k};
}

// Black, then three ramps of 85 entries from black through the full colour
// to a highlight: the racket's greens, the ball's reds and the strings' greys.
QList<QRgb> rampPalette()
{
    struct Ramp {
        Colour full, highlight;
    };
    constexpr std::array<Ramp, 3> kRamps = {{
        {{0, 255, 0}, {210, 255, 210}},
        {{255, 0, 0}, {255, 230, 200}},
        {{192, 192, 192}, {255, 255, 255}},
    }};
    QList<QRgb> palette{qRgb(0, 0, 0)};
    for (const Ramp& ramp : kRamps) {
        for (int i = 1; i <= 85; ++i) {
            const float t = i / 85.0f;
            const Colour c =
                t < 0.75f ? scale(ramp.full, t / 0.75f) : mix(ramp.full, ramp.highlight, (t - 0.75f) / 0.25f);
            palette.append(qRgb(std::lround(c.r), std::lround(c.g), std::lround(c.b)));
        }
    }
    return palette;
}

// The racket lies along the diagonal from the top left towards the bottom
// right; u runs along its axis, v across it.
constexpr float kAxis = 0.70710678f;
constexpr float kHeadX = 23, kHeadY = 24;
constexpr float kHeadLength = 18, kHeadWidth = 14;
constexpr float kFrame = 3.2f;
constexpr float kBallX = 49, kBallY = 14, kBallRadius = 10;

// The colour of the scene at one point, black where nothing is drawn.
Colour sample(float x, float y)
{
    const float dx = x - kHeadX, dy = y - kHeadY;
    const float u = (dx + dy) * kAxis;
    const float v = (dy - dx) * kAxis;

    const float bx = x - kBallX, by = y - kBallY;
    const float ball = std::sqrt(bx * bx + by * by) / kBallRadius;
    if (ball <= 1) {
        // Lit from the top left, with a small bright spot.
        const float light =
            std::clamp(1.0f - 0.55f * (bx + by + kBallRadius) / (2 * kBallRadius) - 0.25f * ball * ball, 0.25f, 1.0f);
        const float sx = bx + 4, sy = by + 4;
        const float spot = std::max(0.0f, 1.0f - (sx * sx + sy * sy) / 9.0f);
        return mix(scale({255, 0, 0}, light), {255, 230, 200}, spot);
    }

    const float head = std::sqrt((u / kHeadLength) * (u / kHeadLength) + (v / kHeadWidth) * (v / kHeadWidth));
    const float rim = 1.0f - kFrame / kHeadWidth;
    const float shade = std::clamp(0.85f - 0.25f * v / kHeadWidth - 0.2f * u / kHeadLength, 0.4f, 1.0f);
    if (head <= 1 && head >= rim)
        return scale({0, 255, 0}, shade);
    if (head < rim) {
        const bool string = std::fmod(u + 100.0f, 5.0f) < 1.0f || std::fmod(v + 100.0f, 5.0f) < 1.0f;
        return string ? Colour{192, 192, 192} : Colour{0, 0, 0};
    }

    // Throat and handle along the axis, the grip a darker green.
    const float along = u - kHeadLength;
    if (along > -1 && along < 25 && std::abs(v) < (along < 9 ? 2.0f : 3.0f))
        return scale({0, 255, 0}, along < 9 ? shade : 0.45f);
    return {0, 0, 0};
}

int nearest(const QList<QRgb>& palette, Colour c)
{
    int best = 0;
    float bestDistance = 1e9f;
    for (int i = 0; i < palette.size(); ++i) {
        const float dr = qRed(palette[i]) - c.r;
        const float dg = qGreen(palette[i]) - c.g;
        const float db = qBlue(palette[i]) - c.b;
        const float distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <quov.png>\n", argv[0]);
        return 2;
    }
    const QList<QRgb> palette = rampPalette();
    QImage image(kSize, kSize, QImage::Format_Indexed8);
    image.setColorTable(palette);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            Colour sum{0, 0, 0};
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const Colour c = sample(x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples);
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
                }
            image.setPixel(x, y, nearest(palette, scale(sum, 1.0f / (kSamples * kSamples))));
        }
    }
    if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
