// The fonts the windows ask for, as this desktop draws them, and what a
// screen reader reads of a label.

#include <QAccessible>
#include <QFontDatabase>
#include <QFontInfo>
#include <gtest/gtest.h>

#include "toolkit/controls.h"

TEST(MakeFont, DrawsAKnownFaceOrItsStandInAtTheAskedHeightAndWeight)
{
    // clang-format off
    const struct {
        const char* face;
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
        const QFontInfo drawn(toolkit::makeFont(face, 19, c.bold));
        EXPECT_EQ(drawn.family(), QFontDatabase::families().contains(face) ? face : QString::fromLatin1(c.standIn));
        EXPECT_EQ(drawn.pixelSize(), 19);
        EXPECT_EQ(drawn.bold(), c.drawnBold);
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
