/*
 * Checks that the title drops the directory and everything from the file name's first dot, and
 * that an all-capitals name keeps only its first letter capital.
 */
#include <gtest/gtest.h>

#include "platform/application_title.h"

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
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::titleFromExecutablePath(c.path), c.title) << c.path;
}
