#include "storage/write_faults.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "file_test_support.h"
#include "storage/profile_file.h"
#include "vocabulary/errors.h"

namespace storage {

void PrintTo(WriteStep step, std::ostream* out)
{
    static const char* const names[] = {
        "CreateTemporary", "SetTemporaryOwner", "SetTemporaryMode", "CopyFlags",       "CopyAttributes",
        "WriteTemporary",  "FlushTemporary",    "PlaceNewFile",     "RenameTemporary", "FlushDirectory",
        "GrowFile",        "WriteChange",       "TruncateFile",     "FlushFile",
    };
    *out << names[static_cast<int>(step)];
}

}  // namespace storage

namespace {

using file_test::entriesOf;
using file_test::readBytes;
using file_test::statOf;
using file_test::writeBytes;
using storage::WriteStep;

// The hook is a plain function, so what it is to do lives here: the steps
// the write under test reached, and the one it is to fail.
struct FaultPlan {
    std::vector<WriteStep> reached;
    std::optional<WriteStep> failing;
    int error = 0;
    // When set, the file's bytes as each step begins, as a kill then would
    // leave them; none where there is no file.
    const std::string* watched = nullptr;
    std::vector<std::optional<std::string>> seen;
};

FaultPlan plan;
int faultsInjected = 0;

int followPlan(WriteStep step)
{
    plan.reached.push_back(step);
    if (plan.watched != nullptr)
        plan.seen.push_back(std::filesystem::exists(*plan.watched) ? std::optional(readBytes(*plan.watched))
                                                                   : std::nullopt);
    if (plan.failing != step)
        return 0;
    ++faultsInjected;
    return plan.error;
}

const std::string kBefore = "[Options]\r\nname1=Ann\r\nname2=Bob\r\n";

enum class Way {
    Create,      // no file yet
    Rename,      // a copy renamed over the file
    InPlace,     // a second hard link keeps the file's inode
    OtherGroup,  // the file's group is not the one a copy gets
    Attributes   // the file has a user attribute and the flag d (nodump)
};

class ProfileWriteFaultTest : public ::testing::Test {
protected:
    ProfileWriteFaultTest()
    {
        plan = {};
        faultsInjected = 0;
        storage::setWriteFaultHook(followPlan);
    }
    ~ProfileWriteFaultTest() override { storage::setWriteFaultHook(nullptr); }

    void TearDown() override
    {
        if (faultsInjected > 0)
            std::cout << "[ faults   ] " << faultsInjected << " faults injected into profile-file writes\n";
    }

    // Sets the directory up for the way and returns the names it holds.
    std::vector<std::string> prepare(Way way)
    {
        std::filesystem::remove(path);
        std::filesystem::remove(backup);
        if (way == Way::Create)
            return {};
        writeBytes(path, kBefore);
        if (way == Way::InPlace) {
            if (link(path.c_str(), backup.c_str()) != 0)
                throw std::runtime_error("cannot link " + backup);
            return {"Options.ini", "backup.ini"};
        }
        if (way == Way::OtherGroup && chown(path.c_str(), static_cast<uid_t>(-1), file_test::kUnprivilegedId) != 0)
            throw std::runtime_error("cannot chown " + path);
        if (way == Way::Attributes && !giveAttributes())
            throw std::runtime_error("cannot give " + path + " an attribute and a flag");
        return {"Options.ini"};
    }

    bool giveAttributes() const
    {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        int flags = 0;
        const bool given = fsetxattr(fd, "user.quov.note", "kept", 4, 0) == 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0
            && (flags |= FS_NODUMP_FL, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
        close(fd);
        return given;
    }

    // The text of the write's exception, or "written".
    std::string writeName1(const std::string& value)
    {
        try {
            storage::IniFile(path).writeString("Options", "name1", value);
            return "written";
        } catch (const vocabulary::IniWriteError& e) {
            return e.what();
        }
    }

    static std::string after(Way way, const std::string& value)
    {
        return way == Way::Create ? "[Options]\r\nname1=" + value + "\r\n"
                                  : "[Options]\r\nname1=" + value + "\r\nname2=Bob\r\n";
    }

    file_test::TempDir dir;
    const std::string path = dir / "Options.ini";
    const std::string backup = dir / "backup.ini";
};

struct Scenario {
    const char* what;
    Way way;
    const char* value;  // name1's new value; "Ann" before
    std::vector<WriteStep> steps;
};

// clang-format off
const Scenario kScenarios[] = {
    {"a new file", Way::Create, "Ann",
     {WriteStep::CreateTemporary, WriteStep::WriteTemporary, WriteStep::FlushTemporary, WriteStep::PlaceNewFile,
      WriteStep::FlushDirectory}},
    {"replaced by a renamed copy", Way::Rename, "Annabel",
     {WriteStep::CreateTemporary, WriteStep::SetTemporaryMode, WriteStep::WriteTemporary, WriteStep::FlushTemporary,
      WriteStep::RenameTemporary, WriteStep::FlushDirectory}},
    {"growing in place", Way::InPlace, "Annabel", {WriteStep::GrowFile, WriteStep::WriteChange, WriteStep::FlushFile}},
    {"shrinking in place", Way::InPlace, "Al", {WriteStep::WriteChange, WriteStep::TruncateFile, WriteStep::FlushFile}},
};
// clang-format on

// The fault table below covers every step only if these are all the steps.
TEST_F(ProfileWriteFaultTest, EachWayOfWritingMakesItsStepsInOrder)
{
    for (const auto& s : kScenarios) {
        SCOPED_TRACE(s.what);
        prepare(s.way);
        plan = {};
        EXPECT_EQ(writeName1(s.value), "written");
        EXPECT_EQ(plan.reached, s.steps);
        EXPECT_EQ(readBytes(path), after(s.way, s.value));
    }
}

TEST_F(ProfileWriteFaultTest, FailureAtAnyStepLeavesTheFileAsItWas)
{
    for (const auto& s : kScenarios) {
        for (const WriteStep step : s.steps) {
            // After the new file is in place; see the next test.
            if (step == WriteStep::FlushDirectory)
                continue;
            SCOPED_TRACE(::testing::Message() << s.what << ", failing " << ::testing::PrintToString(step));
            const std::vector<std::string> entries = prepare(s.way);
            const ino_t inode = s.way == Way::Create ? 0 : statOf(path).st_ino;
            plan = {{}, step, EIO, nullptr, {}};

            EXPECT_EQ(writeName1(s.value), "Unable to write to " + path);

            ASSERT_FALSE(plan.reached.empty());
            EXPECT_EQ(plan.reached.back(), step) << "the write went on past the failed step";
            EXPECT_EQ(entriesOf(dir.path()), entries);
            if (s.way != Way::Create) {
                EXPECT_EQ(readBytes(path), kBefore);
                EXPECT_EQ(statOf(path).st_ino, inode);
                EXPECT_EQ(statOf(path).st_nlink, entries.size());
            }

            plan = {};
            EXPECT_EQ(writeName1(s.value), "written");
            EXPECT_EQ(readBytes(path), after(s.way, s.value));
        }
    }
}

// What a kill leaves at any step: no file before a new one is in place, and
// otherwise the old text or the new one, perhaps with blanks after it, which
// readers skip.
TEST_F(ProfileWriteFaultTest, AKillAtAnyStepLeavesTheOldTextOrTheNew)
{
    for (const auto& s : kScenarios) {
        SCOPED_TRACE(s.what);
        prepare(s.way);
        plan = {};
        plan.watched = &path;
        EXPECT_EQ(writeName1(s.value), "written");
        ASSERT_EQ(plan.seen.size(), s.steps.size());
        for (std::size_t i = 0; i < plan.seen.size(); ++i) {
            SCOPED_TRACE(::testing::PrintToString(s.steps[i]));
            if (!plan.seen[i]) {
                EXPECT_EQ(s.way, Way::Create) << "the file was missing";
                continue;
            }
            std::string text = *plan.seen[i];
            while (text.ends_with(' '))
                text.pop_back();
            EXPECT_TRUE((s.way != Way::Create && text == kBefore) || text == after(s.way, s.value))
                << ::testing::PrintToString(*plan.seen[i]);
        }
    }
}

// Failures that change only how the content gets there, or come once it is.
TEST_F(ProfileWriteFaultTest, WriteGoesOnPastFailuresThatCannotLoseIt)
{
    const struct {
        const char* what;
        Way way;
        WriteStep step;
        int error;
        bool replaced;  // false: rewritten in place
    } cases[] = {
        {"the folder is not flushed after the rename", Way::Rename, WriteStep::FlushDirectory, EIO, true},
        {"the folder takes no new file", Way::Rename, WriteStep::CreateTemporary, EROFS, false},
        {"the copy cannot get the file's group", Way::OtherGroup, WriteStep::SetTemporaryOwner, EPERM, false},
        {"the copy cannot take the file's flags", Way::Attributes, WriteStep::CopyFlags, EPERM, false},
        {"the copy cannot take the file's attributes", Way::Attributes, WriteStep::CopyAttributes, ENOTSUP, false},
        {"the file is mounted on its own", Way::Rename, WriteStep::RenameTemporary, EBUSY, false},
        {"the file is mounted from another file system", Way::Rename, WriteStep::RenameTemporary, EXDEV, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.way == Way::OtherGroup && !file_test::runningAsRoot()) {
            std::cout << "not run without root, who alone gives a file another group: " << c.what << "\n";
            continue;
        }
        const std::vector<std::string> entries = prepare(c.way);
        const struct stat before = statOf(path);
        plan = {{}, c.step, c.error, nullptr, {}};

        EXPECT_EQ(writeName1("Annabel"), "written");

        EXPECT_EQ(std::count(plan.reached.begin(), plan.reached.end(), c.step), 1);
        EXPECT_EQ(readBytes(path), after(c.way, "Annabel"));
        EXPECT_EQ(statOf(path).st_ino != before.st_ino, c.replaced);
        EXPECT_EQ(statOf(path).st_gid, before.st_gid);
        EXPECT_EQ(entriesOf(dir.path()), entries);
    }
}

}  // namespace
