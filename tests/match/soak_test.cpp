#include <malloc.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "file_test_support.h"
#include "match/match.h"
#include "options/loads.h"
#include "options/options_file.h"
#include "random_play.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUOV_SOAK_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUOV_SOAK_UNDER_ASAN 1
#endif
#endif

#ifdef QUOV_SOAK_UNDER_ASAN
#include <sanitizer/allocator_interface.h>
#endif

namespace {

using match_test::pick;

// The paddle step is the paddle speed read plus this: 35 after the start-up
// and Settings loads, 25 after Options > Defaults.
constexpr int kStepOffset = 35;
constexpr int kDefaultsStepOffset = 25;

// The keys of the options file, as a player editing it sees them.
constexpr const char* kName1Key = "name1";
constexpr const char* kName2Key = "name2";
constexpr const char* kBallSpeedKey = "speedball";
constexpr const char* kPaddleSpeedKey = "speed";
constexpr const char* kTargetScoreKey = "score";

// The options a load must leave: the two names and the three settings as
// the range tests leave them.
struct Settings {
    std::string name1;
    std::string name2;
    int ballSpeed = 0;
    int paddleSpeed = 0;
    int targetScore = 0;
};

// Numbers edited by hand, with the setting each one plays as: the low byte
// of the integer, 5 when that byte lies outside 1 to 10.
struct HandEditedNumber {
    const char* text;
    int setting;
};
constexpr HandEditedNumber kHandEditedNumbers[] = {
    {"263", 7}, {"265", 9}, {"-250", 6}, {"0", 5},   {"-3", 5},     {"11", 5},
    {"128", 5}, {"256", 5}, {" $A", 10}, {"$FF", 5}, {"0x10A", 10}, {"+8", 8},
};

// The options file of a temporary game folder, which is the current
// directory: filled as the Settings dialog saves it or as a player edits it
// by hand, sometimes deleted, and loaded only through the game's own loads.
// Each load is checked against what the file held.
class OptionsFolder : public match_test::OptionsSource {
public:
    explicit OptionsFolder(std::string path) : path_(std::move(path)) {}

    void startupLoad(match::Match& match, std::mt19937& rng) override
    {
        // A new run starts from empty texts: a missing number would not load.
        expected_ = Settings{};
        if (!std::filesystem::exists(path_)) {
            expected_ = defaults();
            ++firstStarts;
        } else if (pick(rng, 0, 1) == 0)
            saveFromDialog(rng);
        else
            editByHand(rng, false);
        // Each run's main window forms its own path, bound to its own match.
        loads_.emplace(match);
        loads_->loadAtStartup();
        ASSERT_EQ(loads_->path(), path_);
        ASSERT_NO_FATAL_FAILURE(expectLoaded(match.state(), kStepOffset));
    }

    // Most loads write nothing that must reach the disk: the writes of the
    // Defaults command and of the dialog's Save each wait for the disk, so
    // they stay a small share. The match is the one the start-up load bound
    // the loads to.
    void menuLoad(match::Match& match, std::mt19937& rng) override
    {
        const int kind = pick(rng, 0, 19);
        if (kind == 0) {
            loads_->restoreDefaults();
            expected_ = defaults();
            ++defaultsLoads;
            return expectLoaded(match.state(), kDefaultsStepOffset);
        }
        if (kind == 1)
            saveFromDialog(rng);
        else if (kind == 2) {
            // The file deleted while the game runs: every read falls back
            // to the text of the previous load.
            std::filesystem::remove(path_);
            ++loadsWithoutFile;
        } else if (kind > 8)
            editByHand(rng, true);
        // Otherwise the dialog was closed without saving.
        loads_->loadAfterSettings();
        ++settingsLoads;
        expectLoaded(match.state(), kStepOffset);
    }

    int firstStarts = 0;
    int defaultsLoads = 0;
    int settingsLoads = 0;
    int handEdits = 0;
    int loadsWithoutFile = 0;

private:
    static Settings defaults()
    {
        return {"Player1", "Player2", options::kDefaultSetting, options::kDefaultSetting, options::kDefaultSetting};
    }

    static std::string randomName(std::mt19937& rng)
    {
        static const char* const kStems[] = {"", "Ann", "Boris", "Игрок", "P", "player two"};
        std::string name = kStems[pick(rng, 0, 5)];
        if (pick(rng, 0, 1) == 0)
            name += std::to_string(pick(rng, 0, 99));
        return name;
    }

    // What the dialog's Save writes: all five keys, numbers in 1 to 10.
    void saveFromDialog(std::mt19937& rng)
    {
        expected_ = {randomName(rng), randomName(rng), pick(rng, 1, 10), pick(rng, 1, 10), pick(rng, 1, 10)};
        options::writeOptions(path_,
                              {expected_.name1, expected_.name2, std::to_string(expected_.ballSpeed),
                               std::to_string(expected_.paddleSpeed), std::to_string(expected_.targetScore)});
    }

    // A file rewritten whole in a text editor: a comment, blanks around the
    // "=", quoted values, LF or CRLF, numbers in range or out of it, and
    // keys left out when a previous load can stand in for them.
    void editByHand(std::mt19937& rng, bool mayLeaveOutNumbers)
    {
        ++handEdits;
        const std::string eol = pick(rng, 0, 1) ? "\r\n" : "\n";
        std::string file = "; edited by hand" + eol + "[Options]" + eol;
        const auto line = [&](const char* key, const std::string& value) {
            const bool quoted = value.starts_with(' ') || pick(rng, 0, 2) == 0;
            file += std::string(key) + (pick(rng, 0, 1) ? " = " : "=");
            file += quoted ? '"' + value + '"' : value;
            file += eol;
        };
        const auto name = [&](const char* key, std::string& expected) {
            if (pick(rng, 0, 4) == 0)
                return;
            expected = randomName(rng);
            line(key, expected);
        };
        const auto number = [&](const char* key, int& expected) {
            const int kind = pick(rng, 0, 5);
            if (kind == 0 && mayLeaveOutNumbers)
                return;
            if (kind < 3) {
                expected = pick(rng, 1, 10);
                return line(key, std::to_string(expected));
            }
            const int last = static_cast<int>(std::size(kHandEditedNumbers)) - 1;
            const HandEditedNumber& edit = kHandEditedNumbers[pick(rng, 0, last)];
            expected = edit.setting;
            line(key, edit.text);
        };
        name(kName1Key, expected_.name1);
        name(kName2Key, expected_.name2);
        number(kBallSpeedKey, expected_.ballSpeed);
        number(kPaddleSpeedKey, expected_.paddleSpeed);
        number(kTargetScoreKey, expected_.targetScore);
        file_test::writeBytes(path_, file);
    }

    void expectLoaded(const match::MatchState& state, int stepOffset)
    {
        ASSERT_EQ(state.name1, expected_.name1);
        ASSERT_EQ(state.name2, expected_.name2);
        ASSERT_EQ(state.ballVelocity.dx, expected_.ballSpeed);
        ASSERT_EQ(state.ballVelocity.dy, expected_.ballSpeed);
        ASSERT_EQ(state.paddleStep, expected_.paddleSpeed + stepOffset);
        ASSERT_EQ(state.targetScore, expected_.targetScore);
    }

    std::string path_;
    Settings expected_;
    std::optional<options::MatchOptions> loads_;
};

struct MemorySample {
    std::size_t heapBytes = 0;
    std::size_t residentKiB = 0;
};

// The bytes the program holds allocated: AddressSanitizer's allocator
// replaces malloc's arenas, so under it malloc's own figures stay empty.
std::size_t heapInUse()
{
#ifdef QUOV_SOAK_UNDER_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

MemorySample sampleMemory()
{
    MemorySample sample;
    // Before the read of statm, whose stream allocates.
    sample.heapBytes = heapInUse();
    // Printed, not asserted: under AddressSanitizer the resident size climbs
    // while the quarantine of freed blocks fills.
    std::ifstream statm("/proc/self/statm");
    std::size_t sizePages = 0;
    std::size_t residentPages = 0;
    statm >> sizePages >> residentPages;
    sample.residentKiB = residentPages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) / 1024;
    return sample;
}

void printSample(const char* what, int ticks, const MemorySample& sample)
{
    std::printf("soak %s at %d ticks: heap in use %zu B, resident %zu KiB\n", what, ticks, sample.heapBytes,
                sample.residentKiB);
}

void addCounts(match_test::PlayCounts& total, const match_test::PlayCounts& session)
{
    total.ticks += session.ticks;
    total.runningTicks += session.runningTicks;
    total.checkedTicks += session.checkedTicks;
    total.wins += session.wins;
    total.loads += session.loads;
    total.resizes += session.resizes;
    total.cancelledReversals += session.cancelledReversals;
}

constexpr int kSoakTicks = 1'000'000;
constexpr int kSessions = 4;
constexpr int kSampleEvery = 100'000;
// The heap may end a little above the warm-up: the names, texts and win
// announcements held at the end differ in length from those held then (a
// few dozen bytes). 4 KiB also covers a buffer that a library allocates on
// first use, while a block lost on every Defaults load (a few hundred in
// the soak), on every load, win or restart (thousands) or on every tick
// would pass it.
constexpr std::size_t kHeapAllowance = 4 * 1024;

TEST(MatchSoak, AMillionTicksOfLoadedPlayKeepTheRulesAndTheHeap)
{
    const file_test::TempDir folder;
    const file_test::CurrentDirGuard restoreCurrentDir;
    std::filesystem::current_path(folder.path());
    OptionsFolder options((std::filesystem::canonical(folder.path()) / "Options.ini").string());

    match_test::PlayCounts total;
    MemorySample warmUp;
    MemorySample last;
    int nextSample = kSampleEvery;
    for (unsigned seed = 1; seed <= kSessions; ++seed) {
        SCOPED_TRACE("session " + std::to_string(seed));
        match_test::RandomPlay play(seed, options);
        ASSERT_FALSE(HasFatalFailure());
        const int sessionEnd = kSoakTicks / kSessions * static_cast<int>(seed);
        while (total.runningTicks + play.counts.runningTicks < sessionEnd) {
            ASSERT_NO_FATAL_FAILURE(play.step());
            const int soaked = total.runningTicks + play.counts.runningTicks;
            if (soaked < nextSample)
                continue;
            last = sampleMemory();
            if (soaked == kSampleEvery)
                warmUp = last;
            printSample(soaked == kSampleEvery ? "warm-up" : "sample", soaked, last);
            nextSample += kSampleEvery;
        }
        addCounts(total, play.counts);
    }

    std::printf(
        "soak: %d running ticks (%d in all, %d held to the bounds), %d wins, %d loads (%d first starts, %d Defaults, "
        "%d "
        "Settings, %d hand edits, %d without a file), %d resizes\n",
        total.runningTicks, total.ticks, total.checkedTicks, total.wins, total.loads, options.firstStarts,
        options.defaultsLoads, options.settingsLoads, options.handEdits, options.loadsWithoutFile, total.resizes);
    std::printf("soak: heap %zu B -> %zu B, resident %zu KiB -> %zu KiB\n", warmUp.heapBytes, last.heapBytes,
                warmUp.residentKiB, last.residentKiB);
    EXPECT_EQ(total.runningTicks, kSoakTicks);
    EXPECT_GT(total.wins, 0);
    EXPECT_GT(total.cancelledReversals, 0);
    EXPECT_GT(options.defaultsLoads, 0);
    EXPECT_GT(options.handEdits, 0);
    EXPECT_GT(options.loadsWithoutFile, 0);
    EXPECT_LE(last.heapBytes, warmUp.heapBytes + kHeapAllowance);
}

}  // namespace
