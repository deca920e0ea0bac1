#include <gtest/gtest.h>

#include "toolkit/application_title.h"

TEST(ApplicationTitle, ComesFromTheExecutableName)
{
    const struct {
        const char* path;
        const char* title;
    } cases[] = {
        {"PLAY.EXE", "Play"},
        {"Court.old.exe", "Court"},
        {"COURT.OLD.EXE", "Court"},
        {"court.exe", "court"},
        {"/usr/games/quov", "quov"},
        {"/opt/Quov.d/QUOV", "Quov"},
        {"./build/src/shell/quov", "quov"},
        // Every letter after the first, in any script; the first stays as
        // it is, capital or not.
        {"/usr/games/ТЕННИС", "Теннис"},
        {"тЕННИС.exe", "теннис"},
        {"ÉCOLE.EXE", "École"},
        {"éCOLE", "école"},
        {"PÅ_SKØYTER", "På_skøyter"},
        {"ЁЖИК", "Ёжик"},
        // A first character that is no letter.
        {"2PLAYER.EXE", "2player"},
        {"_QUOV", "_quov"},
        {"9ТЕННИС", "9теннис"},
        // No letters at all, and nothing left before the full stop.
        {"2024_1", "2024_1"},
        {"/usr/bin/.QUOV", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toolkit::titleFromExecutablePath(c.path), c.title) << c.path;
}
