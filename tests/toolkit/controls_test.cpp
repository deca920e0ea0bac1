// The fonts the windows ask for, as this desktop draws them, and what a
// screen reader reads of a label.

#include <QAccessible>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPalette>
#include <QWidget>
#include <QtMath>
#include <algorithm>
#include <gtest/gtest.h>

#include "toolkit/controls.h"

TEST(MakeFont, DrawsAKnownFaceOrItsStandInAtTheAskedHeightAndWeight)
{
    // clang-format off
    const struct {
        const char* face;
        // The family expected when the face is not installed.
        const char* standIn;
        bool bold;
        bool drawnBold;
    } cases[] = {
        {"Times New Roman", "Liberation Serif", true, true},
        {"Garamond", "Liberation Serif", false, false},
        {"Arial Black", "Liberation Sans", false, true},  // black whatever is asked
        {"MS Sans Serif", "Liberation Sans", true, true},
        {"Courier New", "Liberation Mono", true, true},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face);
        const QString face = QString::fromLatin1(c.face);
        // QFontInfo tells what the font matching really chose, where QFont would only repeat the
        // request.
        const QFontInfo drawn(toolkit::makeFont(face, 19, c.bold));
        // Faces differ between machines, so the installed families decide which name is right:
        // with Garamond absent, Liberation Serif must be drawn.
        EXPECT_EQ(drawn.family(), QFontDatabase::families().contains(face) ? face : QString::fromLatin1(c.standIn));
        EXPECT_EQ(drawn.pixelSize(), 19);
        // Differs from the request for Arial Black, which counts as bold though bold is false.
        EXPECT_EQ(drawn.bold(), c.drawnBold);
    }
}

// The score bar's bevel drawn at each ratio into a picture of the field's
// device pixels: every line is one logical pixel in whole device pixels, and
// the dark ones take the last row and column, also where the field's 742
// pixels end inside a device pixel (at 125%). The field is cut to 100 rows,
// whose bar also begins inside a device pixel.
TEST(BevelPanel, ItsDarkLinesTakeTheLastDevicePixelsAtEveryRatio)
{
    QWidget field;
    field.resize(742, 100);
    QPalette colours;
    colours.setColor(QPalette::Window, Qt::magenta);
    colours.setColor(QPalette::Button, Qt::gray);
    colours.setColor(QPalette::Light, Qt::white);
    colours.setColor(QPalette::Dark, Qt::black);
    field.setPalette(colours);
    field.setAutoFillBackground(true);
    const toolkit::BevelPanel bar(&field, 41);

    for (const qreal ratio : {1.0, 1.25, 1.5, 1.75, 2.0}) {
        SCOPED_TRACE(ratio);
        QImage drawn(qCeil(742 * ratio), qCeil(100 * ratio), QImage::Format_RGB32);
        drawn.setDevicePixelRatio(ratio);
        drawn.fill(Qt::green);
        field.render(&drawn);
        const auto colour = [&](int x, int y) { return QColor(drawn.pixel(x, y)); };
        const int last = drawn.width() - 1;
        const int bottom = drawn.height() - 1;
        const int barTop = qRound(59 * ratio);
        ASSERT_EQ(colour(0, barTop - 1), QColor(Qt::magenta));

        for (int y = barTop; y <= bottom; ++y)
            ASSERT_EQ(colour(last, y), QColor(Qt::black)) << "row " << y;
        for (int x = 0; x <= last; ++x)
            ASSERT_EQ(colour(x, bottom), QColor(Qt::black)) << "column " << x;

        // From each edge inwards at the middle: the line, then the face.
        const int line = std::max(1, qRound(ratio));
        const int middleRow = (barTop + bottom) / 2;
        const int middleColumn = last / 2;
        const struct {
            const char* edge;
            QPoint from, inwards;
            Qt::GlobalColor colour;
        } edges[] = {
            {"left", {0, middleRow}, {1, 0}, Qt::white},
            {"top", {middleColumn, barTop}, {0, 1}, Qt::white},
            {"right", {last, middleRow}, {-1, 0}, Qt::black},
            {"bottom", {middleColumn, bottom}, {0, -1}, Qt::black},
        };
        for (const auto& e : edges) {
            for (int i = 0; i < line; ++i) {
                const QPoint at = e.from + e.inwards * i;
                EXPECT_EQ(colour(at.x(), at.y()), QColor(e.colour)) << e.edge << " " << i;
            }
            const QPoint inside = e.from + e.inwards * line;
            EXPECT_EQ(colour(inside.x(), inside.y()), QColor(Qt::gray)) << e.edge;
        }
    }
}

namespace {

QString accessibleName(QObject& object)
{
    return QAccessible::queryAccessibleInterface(&object)->text(QAccessible::Name);
}

}  // namespace

TEST(Label, ReadsAsTheStaticTextItShowsWithoutItsMnemonicPrefixes)
{
    // clang-format off
    const struct {
        const char* text;
        const char* name;
    } cases[] = {
        {"Player1", "Player1"},
        {"&Game", "Game"},
        {"Tom && Jerry", "Tom & Jerry"},
        {"<b>Ann</b>", "<b>Ann</b>"},  // a name, never rich text
        {"Иван", "Иван"},
        {"", ""},
    };
    // clang-format on
    QWidget window;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        toolkit::Label label(&window, 0, 0, QStringLiteral("first"), QFont(), Qt::red);
        label.setText(QString::fromUtf8(c.text));
        QAccessibleInterface* readable = QAccessible::queryAccessibleInterface(&label);
        ASSERT_NE(readable, nullptr);
        EXPECT_EQ(readable->role(), QAccessible::StaticText);
        EXPECT_EQ(readable->text(QAccessible::Name), QString::fromUtf8(c.name));
        EXPECT_EQ(label.text(), QString::fromUtf8(c.text)) << "the text shown";
        EXPECT_FALSE(readable->state().focusable);
    }
}

// Qt sends accessibility events only while a screen reader's bridge is
// active, which the offscreen platform never is: the name-changed events are
// counted over AT-SPI by the end-to-end accessibility test.
TEST(Label, APictureLabelHasNoName)
{
    QWidget window;
    toolkit::Label ball(&window, 0, 0, QStringLiteral("@"), QFont(), Qt::red);
    ball.readAsPicture();
    EXPECT_EQ(accessibleName(ball), QString());
    ball.setText(QStringLiteral("#"));
    EXPECT_EQ(accessibleName(ball), QString());
    EXPECT_EQ(ball.text(), QStringLiteral("#"));
}
