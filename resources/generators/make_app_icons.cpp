// Draws the icon that menus, docks and software centres show: the court in
// the game's colours, a black field with a grey rim, player 1's green
// paddle, player 2's blue one and the red ball, on a transparent background.
//
//   make_app_icons <directory>
//
// writes quov-16.png ... quov-256.png (32-bit RGBA) and quov.svg there. Both
// come from the one table of shapes below, laid out on a 256-unit square:
// every pixel is supersampled, so the output depends on nothing but this file.

#include <QImage>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr std::array kSizes = {16, 22, 24, 32, 48, 64, 128, 256};
constexpr int kUnits = 256;  // the side of the square the shapes are laid out on
constexpr int kSamples = 8;  // per axis, per pixel

struct Colour {
    int r, g, b;
};

// A rectangle with rounded corners of `radius`; a circle is a square whose
// radius is half its side.
struct Shape {
    float x, y, width, height, radius;
    Colour colour;
    const char* what;
};

// Back to front.
constexpr std::array<Shape, 6> kShapes = {{
    {8, 36, 240, 184, 28, {176, 176, 176}, "the rim"},
    {20, 48, 216, 160, 18, {0, 0, 0}, "the field"},
    {126, 60, 4, 136, 0, {64, 64, 64}, "the net"},
    {38, 76, 30, 84, 4, {0, 255, 0}, "player 1's paddle"},
    {188, 104, 30, 84, 4, {0, 128, 192}, "player 2's paddle"},
    {134, 76, 44, 44, 22, {255, 0, 0}, "the ball"},
}};

bool contains(const Shape& s, float x, float y)
{
    if (x < s.x || x > s.x + s.width || y < s.y || y > s.y + s.height)
        return false;
    const float nearX = std::clamp(x, s.x + s.radius, s.x + s.width - s.radius);
    const float nearY = std::clamp(y, s.y + s.radius, s.y + s.height - s.radius);
    const float dx = x - nearX, dy = y - nearY;
    return dx * dx + dy * dy <= s.radius * s.radius;
}

// The front shape at a point of the 256-unit square, if any.
const Shape* shapeAt(float x, float y)
{
    for (auto s = kShapes.rbegin(); s != kShapes.rend(); ++s)
        if (contains(*s, x, y))
            return &*s;
    return nullptr;
}

QImage draw(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    const float unitsPerSample = static_cast<float>(kUnits) / (size * kSamples);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int covered = 0, r = 0, g = 0, b = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const Shape* s = shapeAt((x * kSamples + sx + 0.5f) * unitsPerSample,
                                             (y * kSamples + sy + 0.5f) * unitsPerSample);
                    if (!s)
                        continue;
                    ++covered;
                    r += s->colour.r;
                    g += s->colour.g;
                    b += s->colour.b;
                }
            // The colour is the mean of the covered samples, the alpha the
            // share of them: straight, not premultiplied, alpha.
            const auto mean = [covered](int sum) { return covered ? (sum + covered / 2) / covered : 0; };
            const int alpha = (covered * 255 + kSamples * kSamples / 2) / (kSamples * kSamples);
            image.setPixel(x, y, qRgba(mean(r), mean(g), mean(b), alpha));
        }
    }
    return image;
}

std::string hex(Colour c)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

std::string svg()
{
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
        "viewBox=\"0 0 256 256\">\n";
    for (const Shape& s : kShapes) {
        char line[256];
        std::snprintf(line, sizeof line,
                      "  <rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"%g\" fill=\"%s\"/><!-- %s -->\n", s.x,
                      s.y, s.width, s.height, s.radius, hex(s.colour).c_str(), s.what);
        out += line;
    }
    return out + "</svg>\n";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <directory>\n", argv[0]);
        return 2;
    }
    const std::string directory = argv[1];
    for (const int size : kSizes) {
        const std::string path = directory + "/quov-" + std::to_string(size) + ".png";
        if (!draw(size).save(QString::fromStdString(path), "PNG")) {
            std::fprintf(stderr, "make_app_icons: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    const std::string path = directory + "/quov.svg";
    const std::string text = svg();
    FILE* file = std::fopen(path.c_str(), "wb");
    const bool written = file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (!file || std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "make_app_icons: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
