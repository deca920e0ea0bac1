/*
 * Builds a long list of start-up cases, runs the game once for each and checks what it left
 * behind. The add functions append Start records to one vector: a name, what to put at Options.ini
 * and sometimes an extra check. For each record the test makes a fresh directory, then calls
 * prepare, linkStatOf, startIn and verify in that order, since verify compares the entry after the
 * run with its status before. startIn boils a run down to an Outcome, so the rules are checked
 * once the game is gone. Broken rules collect as text in a Faults, and the test reports the first
 * few and counts the rest.
 */
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "expected_options.h"
#include "file_test_support.h"
#include "first_start_file.h"
#include "modal_driver.h"
#include "shell/startup.h"
#include "toolkit/controls.h"
#include "toolkit/message_window.h"
#include "vocabulary/convert.h"
#include "vocabulary/errors.h"

// Start-up over options files that nobody wrote by the rules: whatever
// stands at Options.ini, the main window opens, at most one error box tells
// the player why, and a file that was there is left exactly as it was.

namespace {

namespace fs = std::filesystem;

// Counts characters, not bytes: a name of 2047 Cyrillic letters takes 4094 bytes as UTF-8 and is
// still within the limit.
constexpr std::size_t kMaxValueCharacters = 2047;
// The largest file read as an options file.
constexpr std::size_t kOneMegabyte = 1 << 20;

// What stands at Options.ini when the game starts.
enum class Entry { Missing, File, Directory, DanglingLink, LinkLoop, Fifo };

// What one start left behind.
struct Outcome {
    // Stays false when an exception ends the start before the window was looked at.
    bool shown = false;
    // The text of an exception that left the game; empty when none did.
    std::string escaped;
    std::vector<std::string> errors;
    std::vector<std::string> messages;
    // A copy, because the Game that owned the match is destroyed before anyone looks at the
    // outcome.
    match::MatchState state;
    // The texts of the score bar's two name labels.
    std::string name1Shown;
    std::string name2Shown;
};

// Collects what a start got wrong, so that a thousand starts report only
// the ones that broke a rule.
class Faults {
public:
    void expect(bool holds, std::string_view rule)
    {
        if (!holds)
            text_ += "\n  " + std::string(rule);
    }
    // Both values are printed through googletest, so control characters and odd bytes in a text
    // come out escaped in the report.
    template <class Actual, class Wanted>
    void expectEqual(const Actual& actual, const Wanted& wanted, std::string_view what)
    {
        if (!(actual == wanted))
            text_ += "\n  " + std::string(what) + ": " + ::testing::PrintToString(actual) + ", wanted "
                + ::testing::PrintToString(wanted);
    }
    bool empty() const { return text_.empty(); }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// The path of Options.ini is not part of a start: prepare puts the entry into whatever directory
// the test made for it. An empty check means that the rules in verify are enough.
struct Start {
    std::string name;
    Entry entry = Entry::File;
    // File: its bytes. Links: where Options.ini points.
    std::string bytes;
    // Further checks for starts whose outcome the file itself tells.
    std::function<void(const Outcome&, Faults&)> check;
};

// The three numeric texts as the load reads them, with the integer each one
// stands for, if any.
struct NumberRead {
    std::string text;
    // Empty when the text is no integer, which is what makes a load stop there.
    std::optional<int32_t> value;
};

// The match variables a load leaves, and its error box.
struct Loaded {
    expected_options::Numbers numbers;
    // Holds one entry or none, because a load stops at the first text it cannot read.
    std::vector<std::string> errors;
};

// The start-up load over these texts, from the zeros a new match holds; the
// text that ends it is quoted in the error box.
Loaded expectedLoad(const std::array<NumberRead, 3>& reads)
{
    // The order of the three values is ball speed, paddle speed, target score. failedAt is an
    // index into that same order, so callers have to fill reads accordingly.
    const expected_options::Load load =
        expected_options::afterLoad({reads[0].value, reads[1].value, reads[2].value}, {}, 35);
    Loaded wanted{load.numbers, {}};
    // With "five" as the second text and failedAt 1, the one box wanted reads 'five' is not a
    // valid integer value. The numbers are taken from the load in either case.
    if (load.failedAt)
        wanted.errors = {"'" + reads[*load.failedAt].text + "' is not a valid integer value."};
    return wanted;
}

// What a load leaves when the three number lines are those of the first start file. Being a
// namespace constant, it can be used in the check lambdas without a capture.
const Loaded kDefaultLoad = expectedLoad({{{"5", 5}, {"5", 5}, {"5", 5}}});

// The casts to int make the fields compare and print as plain numbers, whatever their own width.
void expectLoaded(const Outcome& outcome, const Loaded& wanted, Faults& faults)
{
    const match::MatchState& state = outcome.state;
    faults.expectEqual(static_cast<int>(state.ballVelocity.dx), wanted.numbers.ballDx, "ballVelocity.dx");
    faults.expectEqual(static_cast<int>(state.ballVelocity.dy), wanted.numbers.ballDy, "ballVelocity.dy");
    faults.expectEqual(static_cast<int>(state.paddleStep), wanted.numbers.paddleStep, "paddleStep");
    faults.expectEqual(static_cast<int>(state.targetScore), wanted.numbers.targetScore, "targetScore");
    faults.expectEqual(outcome.errors, wanted.errors, "errors");
}

// Nothing was read: the names are empty and the numbers still 0.
void expectNothingLoaded(const Outcome& outcome, Faults& faults)
{
    // The errors are compared with themselves here, so this call tests the numbers alone. Callers
    // state the wanted error box on their own, as it differs by entry.
    expectLoaded(outcome, Loaded{{}, outcome.errors}, faults);
    faults.expectEqual(outcome.name1Shown, std::string(), "name 1 shown");
    faults.expectEqual(outcome.name2Shown, std::string(), "name 2 shown");
}

std::optional<int32_t> integerOf(const std::string& text)
{
    // Only the "not an integer" exception becomes an empty result; another exception would go on
    // up and fail the test. Expectations for arbitrary files rest on this parser, while the table
    // in addNumbers states its integers by hand.
    try {
        return vocabulary::parseInteger(text);
    } catch (const vocabulary::NotAnIntegerError&) {
        return std::nullopt;
    }
}

bool isDecimal(std::string_view text)
{
    // One minus sign is allowed, so "-5" passes, but "-" leaves nothing to test and fails, as do
    // "--5" and "+5".
    if (text.starts_with('-'))
        text.remove_prefix(1);
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// One of the messages the game has for a failed start-up, as the error box
// shows it.
bool isGameError(const std::string& shown, const std::string& optionsPath)
{
    static const std::array<std::string_view, 7> kInOutErrors = {
        "File not found.",          "Invalid filename.", "Too many open files.",   "File access denied.",
        "Read beyond end of file.", "Disk full.",        "Invalid numeric input.",
    };
    const std::string_view text(shown);
    // Only the two ends are compared, since the quoted text comes from the file and can hold
    // arbitrary bytes, quotes included.
    if (text.starts_with('\'') && text.ends_with("' is not a valid integer value."))
        return true;
    if (text == "Unable to write to " + optionsPath + ".")
        return true;
    // The prefix is 10 characters long and the full stop is one more, so "I/O error 21." of 13
    // characters leaves substr(10, 2), which is "21". With no number at all the rest is empty and
    // isDecimal refuses it.
    if (text.starts_with("I/O error ") && text.ends_with('.'))
        return isDecimal(text.substr(10, text.size() - 11));
    for (std::string_view message : kInOutErrors) {
        if (text == message)
            return true;
    }
    return false;
}

// The game built as start-up builds it (the main window with its creation
// load, then the About screen and the Settings dialog), its main window
// shown once, then all destroyed, with every box it raised recorded.
Outcome startIn(const fs::path& directory)
{
    Outcome outcome;
    // Declared before the Game, so it is still in place while the Game is destroyed and a box
    // raised at that point is recorded too. What is not an error goes to messages, which verify
    // wants empty.
    const toolkit::ScopedMessagePresenter recorder([&outcome](toolkit::MessageKind kind, const std::string& text) {
        (kind == toolkit::MessageKind::Error ? outcome.errors : outcome.messages).push_back(text);
    });
    // The game is given no path; it finds Options.ini through the current directory. This must
    // therefore come before the Game is built, as its creation already loads the options.
    fs::current_path(directory);
    // The block covers building, showing and destroying the game, so that one start that throws is
    // noted as a fault and the remaining starts still run.
    try {
        Game game;
        MainWindow& window = game.mainWindow();
        window.show();
        // Waits with the event loop running until the window is exposed or the wait times out; a
        // time-out gives false and counts as a window not shown.
        outcome.shown = QTest::qWaitForWindowExposed(&window) && window.isVisible();
        // State and labels are read while the Game still lives; it ends with this block.
        outcome.state = game.match().state();
        outcome.name1Shown = window.nameLabel(1).text().toStdString();
        outcome.name2Shown = window.nameLabel(2).text().toStdString();
    } catch (const std::exception& error) {
        outcome.escaped = error.what();
    } catch (...) {
        // Needed so that escaped is not left empty, which would read as a start without an
        // exception.
        outcome.escaped = "an exception of unknown type";
    }
    return outcome;
}

// Expects a directory without an Options.ini. Both link cases take their target from start.bytes,
// and a relative target is resolved from the directory that holds the link.
void prepare(const Start& start, const file_test::TempDir& directory)
{
    const std::string options = directory / "Options.ini";
    switch (start.entry) {
    case Entry::Missing:
        break;
    case Entry::File:
        file_test::writeBytes(options, start.bytes);
        break;
    case Entry::Directory:
        fs::create_directory(options);
        break;
    case Entry::DanglingLink:
        fs::create_symlink(start.bytes, options);
        break;
    case Entry::LinkLoop:
        fs::create_symlink(start.bytes, options);
        // With "Options.ini" as target the link already points at itself. With "loop.ini" a second
        // link pointing back is needed to close the circle; without it the first would merely
        // dangle.
        if (start.bytes != "Options.ini")
            fs::create_symlink("Options.ini", directory / start.bytes);
        break;
    case Entry::Fifo:
        // Throwing ends the whole test: without the FIFO the start would silently become one with
        // a missing file.
        if (mkfifo(options.c_str(), 0644) != 0)
            throw std::runtime_error("cannot make a FIFO");
        break;
    }
}

// Follows links, so for a link it gives the bytes of the file it names. A relative path counts
// from the current directory, which after startIn is that of the start. Empty when nothing or
// something other than a regular file is there.
std::optional<std::string> contentOf(const std::string& path)
{
    if (!fs::is_regular_file(path))
        return std::nullopt;
    return file_test::readBytes(path);
}

// lstat describes a link itself instead of its target, which lets verify tell a link that stayed
// from a file put in its place. When there is no entry the mode is 0, so none of the S_IS tests
// holds.
struct stat linkStatOf(const std::string& path)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0)
        info.st_mode = 0;
    return info;
}

// The rules every start keeps, and what each kind of entry must look like
// afterwards.
Faults verify(const Start& start, const file_test::TempDir& directory, const struct stat& before,
              const Outcome& outcome)
{
    const std::string options = directory / "Options.ini";
    const match::MatchState& state = outcome.state;
    Faults faults;
    // A start that threw usually breaks further rules below as well, such as the window being
    // shown; they are listed together under its name.
    faults.expectEqual(outcome.escaped, std::string(), "escaped the start");
    faults.expect(outcome.shown, "the main window is shown");
    faults.expectEqual(outcome.messages, std::vector<std::string>(), "message windows");
    faults.expect(outcome.errors.size() <= 1, "at most one error box");
    // The message for a failed write contains the full path. The temporary directory may be
    // reached through a link, while a path built from the current directory has links resolved, so
    // the expected one is made canonical.
    const std::string gamePath = (fs::canonical(directory.path()) / "Options.ini").string();
    for (const std::string& error : outcome.errors)
        faults.expect(isGameError(error, gamePath), "a message of the game's own: " + ::testing::PrintToString(error));
    faults.expect(!state.running, "play stopped");
    // The labels are compared with the names held in the match, which works for random files too,
    // where nobody knows beforehand what name will come out.
    faults.expectEqual(outcome.name1Shown, state.name1, "name label 1 shows name1");
    faults.expectEqual(outcome.name2Shown, state.name2, "name label 2 shows name2");
    const match::LastRead& read = state.lastRead;
    for (const std::string* text : {&state.name1, &state.name2, &read.ballSpeed, &read.paddleSpeed, &read.targetScore})
        faults.expect(expected_options::charactersIn(*text) <= kMaxValueCharacters,
                      "a value read is at most 2047 characters");

    const struct stat after = linkStatOf(options);
    switch (start.entry) {
    case Entry::Missing:
        // With no file there, the start has to write the default one and then load its values.
        faults.expectEqual(contentOf(options), std::optional<std::string>(kFirstStartFile), "the file written");
        expectLoaded(outcome, kDefaultLoad, faults);
        break;
    case Entry::File: {
        faults.expect(S_ISREG(after.st_mode), "Options.ini is still a regular file");
        faults.expectEqual(contentOf(options), std::optional<std::string>(start.bytes), "the file's bytes");
        // The bytes alone would not show a file rewritten with the same content. A new inode gives
        // away a file that was replaced, a new modification time one that was written in place.
        faults.expect(after.st_ino == before.st_ino && after.st_mtim.tv_sec == before.st_mtim.tv_sec
                          && after.st_mtim.tv_nsec == before.st_mtim.tv_nsec,
                      "the file is not written over");
        // For random bytes the values cannot be known beforehand, so the wanted numbers and error
        // are worked out from the texts the load says it read. This checks that load and texts
        // agree; whether the right texts were read is for a start's own check.
        const std::array<NumberRead, 3> reads = {{
            {state.lastRead.ballSpeed, integerOf(state.lastRead.ballSpeed)},
            {state.lastRead.paddleSpeed, integerOf(state.lastRead.paddleSpeed)},
            {state.lastRead.targetScore, integerOf(state.lastRead.targetScore)},
        }};
        expectLoaded(outcome, expectedLoad(reads), faults);
        break;
    }
    case Entry::Directory:
        // The type is tested first, because is_empty would throw if the directory were gone. The
        // link cases below rely on the same order, as read_symlink throws on what is not a link.
        faults.expect(S_ISDIR(after.st_mode) && fs::is_empty(options), "the directory stays, empty");
        faults.expectEqual(outcome.errors, std::vector<std::string>{"File access denied."}, "errors");
        expectNothingLoaded(outcome, faults);
        break;
    // The errors and numbers depend on where the link points, so each of these starts brings its
    // own check for them.
    case Entry::DanglingLink:
        faults.expect(S_ISLNK(after.st_mode) && fs::read_symlink(options) == start.bytes, "the link stays");
        break;
    case Entry::LinkLoop:
        faults.expect(S_ISLNK(after.st_mode) && fs::read_symlink(options) == start.bytes, "the loop stays");
        faults.expectEqual(outcome.errors, std::vector<std::string>{"File access denied."}, "errors");
        expectNothingLoaded(outcome, faults);
        break;
    case Entry::Fifo:
        faults.expect(S_ISFIFO(after.st_mode), "the FIFO stays");
        // Reads like a file without options: three empty texts, the first of which ends the load
        // with a box quoting ''. The FIFO's content is not looked at here, since opening one that
        // has no writer would block.
        expectLoaded(outcome, expectedLoad({{{"", {}}, {"", {}}, {"", {}}}}), faults);
        break;
    }
    // Runs while the start's directory still exists and is still the current one; some checks look
    // at files in it by relative name. An empty std::function would throw if called.
    if (start.check)
        start.check(outcome, faults);
    return faults;
}

// ---- The options files ----------------------------------------------------

std::vector<std::string> defaultLines()
{
    std::vector<std::string> lines;
    std::string_view rest = kFirstStartFile;
    while (!rest.empty()) {
        // Relies on the default file ending its last line with CR LF. Without that, find would
        // give npos and end + 2 would wrap round to 1.
        const std::size_t end = rest.find("\r\n");
        lines.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end + 2);
    }
    return lines;
}

// The line end follows the last line too, so joining the default lines gives back the default file
// byte for byte.
std::string joined(const std::vector<std::string>& lines, std::string_view lineEnd = "\r\n")
{
    std::string text;
    for (const std::string& line : lines)
        text += line + std::string(lineEnd);
    return text;
}

// The default file with one key's line given another value.
std::string withValue(std::string_view key, const std::string& value)
{
    std::vector<std::string> lines = defaultLines();
    for (std::string& line : lines) {
        // The equals sign belongs to the comparison: without it "speed" would also match the
        // "speedball" line. A key that is not in the file leaves the text unchanged.
        if (line.starts_with(std::string(key) + "="))
            line = std::string(key) + "=" + value;
    }
    return joined(lines);
}

void addCorpus(std::vector<Start>& starts)
{
    const fs::path corpus(QUOV_FUZZ_CORPUS_DIR);
    std::error_code absent;
    // The overload with an error code returns false for a missing directory instead of throwing,
    // so the test also runs where there is no corpus.
    if (!fs::is_directory(corpus, absent))
        return;
    std::vector<fs::path> seeds;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(corpus))
        if (entry.is_regular_file())
            seeds.push_back(entry.path());
    // Directory iteration has no fixed order; sorting keeps the list, and so which failures are
    // reported first, the same from run to run.
    std::sort(seeds.begin(), seeds.end());
    for (const fs::path& seed : seeds)
        starts.push_back(
            {"corpus " + fs::relative(seed, corpus).string(), Entry::File, file_test::readBytes(seed), {}});
}

void addGarbage(std::vector<Start>& starts, std::mt19937& noise)
{
    std::vector<std::size_t> sizes;
    for (std::size_t size = 1; size <= 64; ++size)
        sizes.push_back(size);
    for (int i = 0; i < 200; ++i)
        sizes.push_back(65 + noise() % (std::size_t{1} << (7 + i % 10)));
    for (std::size_t size : sizes) {
        std::string bytes(size, '\0');
        for (char& byte : bytes)
            byte = static_cast<char>(noise());
        starts.push_back({"garbage " + std::to_string(starts.size()) + " of " + std::to_string(size) + " bytes",
                          Entry::File,
                          bytes,
                          {}});
    }
    // Exactly the largest size that is still read, so these bytes do get parsed.
    std::string megabyte(kOneMegabyte, '\0');
    for (char& byte : megabyte)
        byte = static_cast<char>(noise());
    starts.push_back({"a megabyte of garbage", Entry::File, megabyte, {}});
}

void addByteMutations(std::vector<Start>& starts, std::mt19937& noise)
{
    const std::string valid(kFirstStartFile);
    for (std::size_t at = 0; at < valid.size(); ++at) {
        // The masks change a byte in different ways: 0x01 turns '5' into '4', 0x20 turns 'S' into
        // 's', and 0x80 turns an ASCII character into a byte outside ASCII.
        for (unsigned mask : {0x01u, 0x20u, 0x80u}) {
            std::string flipped = valid;
            flipped[at] = static_cast<char>(static_cast<unsigned char>(flipped[at]) ^ mask);
            starts.push_back({"byte " + std::to_string(at) + " xor " + std::to_string(mask), Entry::File, flipped, {}});
        }
        std::string withNul = valid;
        withNul[at] = '\0';
        starts.push_back({"NUL at byte " + std::to_string(at), Entry::File, withNul, {}});
        // The NUL is added as a char; as a string literal it would count as empty and nothing
        // would be inserted. The start above keeps the file's length, this one makes it a byte
        // longer.
        starts.push_back({"NUL inserted at byte " + std::to_string(at),
                          Entry::File,
                          valid.substr(0, at) + '\0' + valid.substr(at),
                          {}});
    }
    // Length 0 is left to the empty file below, and the full length would be no damage at all.
    for (std::size_t length = 1; length < valid.size(); ++length)
        starts.push_back({"cut to " + std::to_string(length) + " bytes", Entry::File, valid.substr(0, length), {}});
    starts.push_back({"an empty file", Entry::File, "", {}});

    for (int i = 0; i < 300; ++i) {
        std::string mutated = valid;
        const int edits = 1 + static_cast<int>(noise() % 8);
        // Between 1 and 8 edits, fewer if erasing empties the text: the remainder by a size of 0
        // on the next line would be undefined.
        for (int edit = 0; edit < edits && !mutated.empty(); ++edit) {
            const std::size_t at = noise() % mutated.size();
            switch (noise() % 4) {
            case 0:
                mutated[at] = static_cast<char>(noise());
                break;
            case 1:
                mutated.insert(at, 1, static_cast<char>(noise()));
                break;
            case 2:
                mutated.erase(at, 1);
                break;
            default: {
                // Copies up to 15 bytes from one place to another, which can double part of a key
                // or a line end. substr cuts the piece short at the end of the text.
                const std::size_t from = noise() % mutated.size();
                mutated.insert(at, mutated.substr(from, noise() % 16));
                break;
            }
            }
        }
        starts.push_back({"mutation " + std::to_string(i), Entry::File, mutated, {}});
    }
}

void addLineMutations(std::vector<Start>& starts)
{
    const std::vector<std::string> lines = defaultLines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::vector<std::string> doubled = lines;
        doubled.insert(doubled.begin() + static_cast<std::ptrdiff_t>(i), lines[i]);
        starts.push_back({"line " + std::to_string(i + 1) + " twice", Entry::File, joined(doubled), {}});
        // Starting j at i covers both the single removals (j equal to i) and each pair once: n
        // lines give n(n + 1) / 2 files.
        for (std::size_t j = i; j < lines.size(); ++j) {
            std::vector<std::string> removed = lines;
            // The later line goes first; erasing line i before it would move line j down by one
            // place.
            removed.erase(removed.begin() + static_cast<std::ptrdiff_t>(j));
            if (i != j)
                removed.erase(removed.begin() + static_cast<std::ptrdiff_t>(i));
            const std::string name = i == j
                ? "without line " + std::to_string(i + 1)
                : "without lines " + std::to_string(i + 1) + " and " + std::to_string(j + 1);
            starts.push_back({name, Entry::File, joined(removed), {}});
        }
        starts.push_back({"line " + std::to_string(i + 1) + " alone", Entry::File, joined({lines[i]}), {}});
    }
    std::vector<std::string> reversed(lines.rbegin(), lines.rend());
    starts.push_back({"lines in reverse", Entry::File, joined(reversed), {}});
    // The empty line end runs the whole file together into a single line, and " \r\n" leaves a
    // blank behind each value.
    for (std::string_view lineEnd : {"\r", "\n", "", "\n\r", "\r\r\n", " \r\n", "\t"})
        starts.push_back(
            {"line end " + ::testing::PrintToString(std::string(lineEnd)), Entry::File, joined(lines, lineEnd), {}});
    starts.push_back({"no line end after the last line",
                      Entry::File,
                      std::string(kFirstStartFile.substr(0, kFirstStartFile.size() - 2)),
                      {}});
    starts.push_back({"UTF-8 byte-order mark", Entry::File, "\xEF\xBB\xBF" + std::string(kFirstStartFile), {}});
    std::string utf16 = "\xFF\xFE";
    // Little-endian UTF-16 puts a zero byte after each ASCII character, so '[' becomes 5B 00. This
    // widening is right only as long as the default file is plain ASCII.
    for (char c : kFirstStartFile)
        utf16 += std::string{c, '\0'};
    starts.push_back({"UTF-16 with its byte-order mark", Entry::File, utf16, {}});
    starts.push_back({"blanks only", Entry::File, " \t\r\n\r\n   \r\n", {}});
}

// Hand-edited numbers, with the integer each one reads as, if any.
void addNumbers(std::vector<Start>& starts)
{
    // clang-format off
    const struct {
        const char* text;
        // Hexadecimal may fill all 32 bits, so $FFFFFFFF is -1, while $100000000 needs a 33rd bit
        // and has no value. Decimal has to lie between INT32_MIN and INT32_MAX.
        std::optional<int32_t> value;
    } numbers[] = {
        {" $FF", 255}, {"263", 263}, {"-1", -1}, {"2147483648", {}}, {"", {}}, {"0x", {}}, {"1e3", {}},
        {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN}, {"-2147483649", {}}, {"$FFFFFFFF", -1},
        {"$100000000", {}}, {"0x0A", 10}, {"X7", 7}, {"x10A", 266}, {"+9", 9}, {"+-1", {}}, {"--1", {}},
        {"-250", 6}, {"128", 128}, {"256", 256}, {"265", 265}, {"0", 0}, {"1", 1}, {"10", 10}, {"11", 11},
        {"007", 7}, {"\t7", 7}, {"7 ", 7}, {"\"8\"", 8}, {"7.0", {}}, {"7,", {}}, {"$", {}}, {"0x-1", {}},
        {"$-1", {}}, {"\xD9\xA3", {}}, {"\xEF\xBC\x97", {}}, {"five", {}}, {"5;6", {}},
    };
    // clang-format on
    const char* const keys[] = {"speedball", "speed", "score"};
    for (const auto& number : numbers) {
        // keys and reads share one order, ball speed first. For score=263 the reads are "5", "5"
        // and "263", as the other two lines keep their default.
        for (std::size_t key = 0; key < 3; ++key) {
            std::array<NumberRead, 3> reads = {{{"5", 5}, {"5", 5}, {"5", 5}}};
            // The text matters for rows without a value, where the error box has to quote it
            // exactly.
            reads[key] = {number.text, number.value};
            const Loaded wanted = expectedLoad(reads);
            starts.push_back(
                {std::string(keys[key]) + "=" + number.text, Entry::File, withValue(keys[key], number.text),
                 [wanted](const Outcome& outcome, Faults& faults) { expectLoaded(outcome, wanted, faults); }});
        }
    }
}

// Names typed on another system or damaged on the way, with what the score
// bar shows: text that is not UTF-8 was written on Windows, in its Cyrillic
// code page.
void addNames(std::vector<Start>& starts)
{
    const struct {
        // Bytes are taken as UTF-8 only if they are valid as a whole: C3 must be followed by a
        // continuation byte and 28 is none, so that pair is read in the Cyrillic code page as two
        // letters of its own.
        const char* written;
        const char* shown;
    } names[] = {
        {"\xC8\xE3\xF0\xEE\xEA", "Игрок"},
        {"\xCF\xE5\xF2\xFF \xC8.", "Петя И."},
        {"\xFF", "я"},
        {"\xC3\x28", "Г("},
        {"\xC0\xAF", "АЇ"},
        {"Игрок", "Игрок"},
        {"", ""},
    };
    const char* const keys[] = {"name1", "name2"};
    for (const auto& name : names) {
        for (std::size_t key = 0; key < 2; ++key) {
            const std::string shown = name.shown;
            starts.push_back(
                {std::string(keys[key]) + "=" + ::testing::PrintToString(std::string(name.written)), Entry::File,
                 withValue(keys[key], name.written), [key, shown](const Outcome& outcome, Faults& faults) {
                     faults.expectEqual(key == 0 ? outcome.name1Shown : outcome.name2Shown, shown, "the name shown");
                     // A damaged name must not disturb the numbers, which stand on other lines.
                     expectLoaded(outcome, kDefaultLoad, faults);
                 }});
        }
    }
    // No shown text is stated for these; the rules in verify apply, above all that the label shows
    // the name the match holds.
    for (const char* broken : {"\xED\xA0\x80", "\x98\x98", "\xF8\x88\x80\x80\x80", "a\xE2\x82"})
        starts.push_back(
            {"name1=" + ::testing::PrintToString(std::string(broken)), Entry::File, withValue("name1", broken), {}});
}

void addLongLines(std::vector<Start>& starts)
{
    // One below, at and above the limit, then far beyond it. The last length brings the file to a
    // megabyte less the length of the name it replaces, so it is still small enough to be read.
    const std::size_t lengths[] = {kMaxValueCharacters - 1, kMaxValueCharacters, kMaxValueCharacters + 1, 5000,
                                   kOneMegabyte - kFirstStartFile.size()};
    for (std::size_t length : lengths) {
        // A name of 5000 bytes must show its first 2047 letters, one of 2046 must show whole.
        const std::size_t shown = std::min(length, kMaxValueCharacters);
        starts.push_back({"name2 of " + std::to_string(length) + " bytes", Entry::File,
                          withValue("name2", std::string(length, 'N')),
                          [shown](const Outcome& outcome, Faults& faults) {
                              faults.expectEqual(outcome.name2Shown, std::string(shown, 'N'), "name 2 shown");
                              expectLoaded(outcome, kDefaultLoad, faults);
                          }});
    }
    starts.push_back({"name1 of 3000 Cyrillic letters in code page 1251", Entry::File,
                      withValue("name1", std::string(3000, '\xC8')), [](const Outcome& outcome, Faults& faults) {
                          std::string shown;
                          // 2047 letters of two UTF-8 bytes each are wanted from 3000 bytes in the
                          // file, which shows that the limit is applied to characters after
                          // conversion.
                          for (std::size_t letter = 0; letter < kMaxValueCharacters; ++letter)
                              shown += "И";
                          faults.expectEqual(outcome.name1Shown, shown, "name 1 shown");
                      }});
    starts.push_back({"speedball of 3000 digits", Entry::File, withValue("speedball", std::string(3000, '7')), {}});
    // The 9 is the 3002nd character of the value, beyond what a value may keep.
    starts.push_back(
        {"speed with blanks past 2047 bytes", Entry::File, withValue("speed", "7" + std::string(3000, ' ') + "9"), {}});
    starts.push_back({"a 3000-byte line before the section",
                      Entry::File,
                      std::string(3000, 'x') + "\r\n" + std::string(kFirstStartFile),
                      {}});
    starts.push_back(
        {"a 3000-byte key", Entry::File, std::string(kFirstStartFile) + std::string(3000, 'k') + "=1\r\n", {}});
    // Comment lines that fill the megabyte with the options at its end.
    const std::string comment = "; a comment line of the kind people add by hand\r\n";
    std::string comments;
    while (comments.size() + comment.size() + kFirstStartFile.size() <= kOneMegabyte)
        comments += comment;
    // Leaves room for the closing CR LF, so that comments and options together are exactly one
    // megabyte. Whether this cuts the last line end or adds semicolons, the text before the
    // options remains comment lines.
    comments.resize(kOneMegabyte - kFirstStartFile.size() - 2, ';');
    comments += "\r\n";
    starts.push_back({"a megabyte of comments, then the options", Entry::File, comments + std::string(kFirstStartFile),
                      [](const Outcome& outcome, Faults& faults) { expectLoaded(outcome, kDefaultLoad, faults); }});
    // A byte more and the file is too large to be an options file: it reads
    // as none, so the start-up load finds no ball speed.
    starts.push_back({"a byte over a megabyte", Entry::File, ";" + comments + std::string(kFirstStartFile),
                      [](const Outcome& outcome, Faults& faults) {
                          // The box is written out by hand here, so the check does not rest on
                          // expectedLoad alone.
                          faults.expectEqual(outcome.errors,
                                             std::vector<std::string>{"'' is not a valid integer value."}, "errors");
                          expectLoaded(outcome, expectedLoad({{{"", {}}, {"", {}}, {"", {}}}}), faults);
                      }});
    starts.push_back({"a megabyte of empty lines", Entry::File, std::string(kOneMegabyte, '\n'), {}});
}

// Files that look like options files: sections and keys in every spelling,
// values from the odd to the plain, every kind of line end.
void addShapedFiles(std::vector<Start>& starts, std::mt19937& noise)
{
    const std::vector<std::string> headers = {"[Options]", "[options]", "[ OPTIONS ]", "[Options",
                                              "[Other]",   "[]",        "Options",     ";[Options]"};
    const std::vector<std::string> keys = {"name1",   "name2",      "speedball", "speed", "score", "SCORE",
                                           " speed ", "speedball2", "",          "=",     ";score"};
    const std::vector<std::string> values = {"5",   "10", "1",   "0",     "263", "-250",       "$7",  "0x0A",
                                             " 3 ", "",   "abc", "\"4\"", "'9'", "2147483648", "Bob", "\xC8\xE3\xF0"};
    const std::vector<std::string> lineEnds = {"\r\n", "\n", "\r", "", " "};
    // Holds the generator by reference; a copy would draw the same choices for each file and leave
    // the shared sequence where it was.
    const auto pick = [&noise](const std::vector<std::string>& from) { return from[noise() % from.size()]; };
    for (int i = 0; i < 200; ++i) {
        std::string text;
        const int lines = 1 + static_cast<int>(noise() % 14);
        for (int line = 0; line < lines; ++line) {
            if (noise() % 4 == 0) {
                text += pick(headers);
            } else {
                // Separate statements fix the order of the random draws. In one long expression
                // the order of the calls would be up to the compiler, and files would differ
                // between builds.
                text += pick(keys);
                // One line in eight goes without its equals sign.
                text += noise() % 8 ? "=" : "";
                text += pick(values);
            }
            // Two of the five line ends do not break the line, so neighbouring pieces can run
            // together into one.
            text += pick(lineEnds);
        }
        starts.push_back({"shaped file " + std::to_string(i), Entry::File, text, {}});
    }
}

void addOtherEntries(std::vector<Start>& starts)
{
    starts.push_back({"no file at all", Entry::Missing, "", {}});
    starts.push_back({"a directory named Options.ini", Entry::Directory, "", {}});
    starts.push_back(
        {"a dangling link", Entry::DanglingLink, "elsewhere.ini", [](const Outcome& outcome, Faults& faults) {
             const std::optional<std::string> written(kFirstStartFile);
             // The default file is written through the link: the link stays and its target comes
             // into being.
             faults.expectEqual(contentOf("elsewhere.ini"), written, "the file the link names");
             expectLoaded(outcome, kDefaultLoad, faults);
         }});
    starts.push_back({"a link into a missing directory", Entry::DanglingLink, "missing/Options.ini",
                      [](const Outcome& outcome, Faults& faults) {
                          // The target's directory does not exist, so the file can be neither read
                          // nor created, and the start must not make the directory either.
                          faults.expectEqual(outcome.errors, std::vector<std::string>{"Invalid filename."}, "errors");
                          faults.expect(!fs::exists("missing"), "nothing is created");
                          expectNothingLoaded(outcome, faults);
                      }});
    starts.push_back({"a link to itself", Entry::LinkLoop, "Options.ini", {}});
    starts.push_back({"a loop of two links", Entry::LinkLoop, "loop.ini", {}});
    starts.push_back({"a FIFO named Options.ini", Entry::Fifo, "", {}});
}

std::vector<Start> allStarts()
{
    // A fixed seed gives the same files on each run, so a failing start can be found again by
    // name. The generators share this one sequence, so changing how much one of them draws changes
    // the random files of those after it.
    std::mt19937 noise(20240615);
    std::vector<Start> starts;
    addCorpus(starts);
    addGarbage(starts, noise);
    addByteMutations(starts, noise);
    addLineMutations(starts);
    addNumbers(starts);
    addNames(starts);
    addLongLines(starts);
    addShapedFiles(starts, noise);
    addOtherEntries(starts);
    return starts;
}

}  // namespace

TEST(MalformedOptionsFile, EveryStartOpensTheWindowWithAtMostOneOfTheGamesErrors)
{
    const std::vector<Start> starts = allStarts();
    // startIn leaves the process in the start's temporary directory, hence one guard around the
    // whole loop.
    const file_test::CurrentDirGuard restoreDirectory;
    // Should a box ever bypass the presenter, it is closed and named here
    // instead of waiting for a click.
    ModalDriver strayBoxes;
    int windows = 0;
    int escaped = 0;
    int broken = 0;
    for (const Start& start : starts) {
        // Must live until verify is done, because the rules and the checks read the files in it.
        const file_test::TempDir directory;
        prepare(start, directory);
        // Taken after prepare and before the game runs; later it could no longer show whether the
        // game touched the file.
        const struct stat before = linkStatOf(directory / "Options.ini");
        const Outcome outcome = startIn(directory.path());
        windows += outcome.shown ? 1 : 0;
        escaped += outcome.escaped.empty() ? 0 : 1;
        const Faults faults = verify(start, directory, before, outcome);
        // broken goes up for each start with faults, but only the first 20 print theirs, so one
        // common cause does not flood the log with a thousand reports.
        if (!faults.empty() && ++broken <= 20)
            ADD_FAILURE() << start.name << ":" << faults.text();
    }
    // A box that reached the screen has gone round the recorder and is missing from the outcomes,
    // so it is checked here for the whole run.
    EXPECT_TRUE(strayBoxes.seen().isEmpty()) << strayBoxes.seen().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(broken, 0) << "starts that broke a rule";
    // Keeps the test from passing on a list that has shrunk, for example after a change to one of
    // the generators.
    EXPECT_GE(starts.size(), 1000u);
    std::printf(
        "start-up tried with %zu malformed options files: %d escaped, %d windows, "
        "%d starts broke a rule\n",
        starts.size(), escaped, windows, broken);
}
