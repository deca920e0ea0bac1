// The fonts the windows ask for, as this desktop draws them.

#include <QFontDatabase>
#include <QFontInfo>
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
