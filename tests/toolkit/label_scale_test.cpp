// Labels on screens at 100% to 200%: each keeps its line's height where its
// text fits, and grows downward where the text's ink, drawn in the screen's
// pixels, would be cut.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

#include "toolkit/controls.h"

namespace {

constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextSingleLine;

// The lowest device row of `image` that is not white, if any.
std::optional<int> lowestInk(const QImage& image)
{
    for (int y = image.height() - 1; y >= 0; --y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return y;
    return std::nullopt;
}

// A white window on `screen` with one black, transparent label at `top`.
struct LabelWindow {
    LabelWindow(QScreen* screen, int top, const QString& text, const QFont& font, int lineHeight)
    {
        window->setScreen(screen);
        window->setGeometry(QRect(screen->geometry().topLeft() + QPoint(10, 10), QSize(400, 120)));
        window->setAutoFillBackground(true);
        window->setPalette(QPalette(Qt::white));
        label = new toolkit::Label(window.get(), 0, top, text, font, Qt::black);
        label->setTransparent();
        if (lineHeight)
            label->setLineHeight(lineHeight);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    toolkit::Label* label = nullptr;
};

// The same text drawn unclipped where the label draws it, at `ratio`.
QImage drawnUnclipped(const LabelWindow& shown, qreal ratio)
{
    QImage image(shown.window->size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(shown.label->font());
    painter.setPen(Qt::black);
    painter.drawText(QRect(shown.label->pos(), QSize(1 << 14, shown.label->height())), kTextFlags | Qt::TextDontClip,
                     shown.label->text());
    return image;
}

struct Line {
    const char* name;
    const char* face;
    int pixelHeight;
    bool bold;
    const char* text;
    int lineHeight;   // the layout's, or 0 for the font's
    int heightAt100;  // what the label measures at 100%
    bool growsAt200;  // whether its ink is cut at 200% without growing
};

// clang-format off
const Line kLines[] = {
    {"the About screen's address", "Times New Roman", 16, true, "  URL: quov.example.org", 19, 19, false},
    {"a player's name with descenders", "Times New Roman", 19, false, "Jeggy Quipp", 21, 21, true},
    {"an empty name", "Times New Roman", 19, false, "", 21, 21, false},
    {"the splash screen's text", "Times New Roman", 27, true, "Loading...", 0, 30, false},
};
// clang-format on

TEST(Label, KeepsItsLineAtEveryScaleAndGrowsOnlyWhereItsInkWouldBeCut)
{
    ASSERT_EQ(QGuiApplication::screens().size(), 5);
    for (QScreen* screen : QGuiApplication::screens()) {
        const qreal ratio = screen->devicePixelRatio();
        for (const Line& line : kLines) {
            // The tops 0 to 3 fall on every part of a device pixel at these
            // ratios; the label needs what the lowest ink of them needs.
            std::optional<int> heights[4];
            int needed = 0;
            for (int top = 0; top < 4; ++top) {
                SCOPED_TRACE(testing::Message() << line.name << " at " << ratio * 100 << "%, top " << top);
                const QFont font = toolkit::makeFont(QString::fromLatin1(line.face), line.pixelHeight, line.bold);
                const LabelWindow shown(screen, top, QString::fromLatin1(line.text), font, line.lineHeight);
                const toolkit::Label& label = *shown.label;
                ASSERT_EQ(label.devicePixelRatioF(), ratio);
                EXPECT_EQ(label.pos(), QPoint(0, top));
                heights[top] = label.height();
                // Nothing of the ink is cut.
                const std::optional<int> drawn = lowestInk(shown.window->grab().toImage());
                const std::optional<int> whole = lowestInk(drawnUnclipped(shown, ratio));
                EXPECT_EQ(drawn, whole);
                if (whole)
                    needed = std::max(needed, int(std::ceil((*whole + 1) / ratio - 1e-9)) - top);
            }
            SCOPED_TRACE(testing::Message() << line.name << " at " << ratio * 100 << "%");
            // The label's height does not hang on where it lies; it is its
            // line's, or what the ink needs where that is more.
            for (const std::optional<int>& height : heights)
                EXPECT_EQ(height, std::max(line.heightAt100, needed));
            if (ratio == 1) {
                EXPECT_EQ(heights[0], line.heightAt100);
            }
            if (ratio == 2) {
                EXPECT_EQ(heights[0] > line.heightAt100, line.growsAt200) << *heights[0];
            }
        }
    }
}

// A window moved to a screen of another ratio measures its labels anew.
TEST(Label, MeasuresAgainOnAScreenOfAnotherRatio)
{
    const Line& name = kLines[1];
    const QFont font = toolkit::makeFont(QString::fromLatin1(name.face), name.pixelHeight, name.bold);
    const QList<QScreen*> screens = QGuiApplication::screens();
    const LabelWindow shown(screens.front(), 0, QString::fromLatin1(name.text), font, name.lineHeight);
    ASSERT_EQ(shown.label->height(), name.heightAt100);
    shown.window->move(screens.back()->geometry().topLeft() + QPoint(10, 10));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.label->height() > name.heightAt100; }));
    shown.window->move(screens.front()->geometry().topLeft() + QPoint(10, 10));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.label->height() == name.heightAt100; }));
}

}  // namespace
