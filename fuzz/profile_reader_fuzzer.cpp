// Input: the whole input is the profile file, so any options file is a seed
// as it stands. The lookups come from the file itself: the five option keys
// in "Options", then sections and keys whose names occur in the file, with
// their letter case changed by a hash of the input, each with a default
// picked by the same hash, and one lookup that can never hit.
//
// Holds: reading never crashes; a result holds no NUL byte (a value ends at
// one, as the C string a Windows caller gets) and is valid UTF-8 of at most 2047
// characters whatever the file's encoding, and of at most 2047 bytes when
// the file is UTF-8 (a value written on Windows keeps the 2047 single-byte
// characters that Windows reads, two bytes each once a Cyrillic letter is
// decoded); a lookup that cannot hit returns a prefix of the default, at
// most 2047 bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "expected_options.h"
#include "fuzz_support.h"
#include "storage/encoding.h"
#include "storage/profile_file.h"

namespace {

// What a 2048-byte buffer holds besides its terminator.
constexpr std::size_t kBufferLimit = 2047;
constexpr std::size_t kMaxNames = 8;

// Trailing spaces that the reader drops from a default, and values longer
// than the reader's buffer, in plain and in two-byte letters; all UTF-8, as
// the game's own defaults are.
const std::vector<std::string>& lookupDefaults()
{
    static const std::vector<std::string> defaults = [] {
        std::string cyrillic;
        for (int i = 0; i < 1500; ++i)
            cyrillic += "\xD0\x96";
        return std::vector<std::string>{
            "",
            "5",
            "Player1",
            "  padded  ",
            std::string(2100, 'd'),
            cyrillic + "   ",
            std::string(2046, 'a') + "\xD0\x96",
        };
    }();
    return defaults;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Section names ("[name]") and key names ("name=") as they stand in the file.
struct NamesInFile {
    std::vector<std::string> sections;
    std::vector<std::string> keys;
};

NamesInFile findNames(std::string_view content)
{
    NamesInFile names;
    while (!content.empty() && (names.sections.size() < kMaxNames || names.keys.size() < kMaxNames)) {
        const std::size_t newline = content.find('\n');
        const std::string_view line = trimmed(content.substr(0, newline));
        content.remove_prefix(newline == std::string_view::npos ? content.size() : newline + 1);
        if (line.starts_with('[')) {
            if (names.sections.size() < kMaxNames)
                names.sections.emplace_back(trimmed(line.substr(1, line.find(']') - 1)));
        } else if (const std::size_t equals = line.find('='); equals != std::string_view::npos) {
            if (names.keys.size() < kMaxNames)
                names.keys.emplace_back(trimmed(line.substr(0, equals)));
        }
    }
    return names;
}

// Flips the case of the ASCII letters whose bit in the hash is set.
std::string inOtherCase(std::string name, uint64_t hash)
{
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (letter && ((hash >> (i % 64)) & 1))
            name[i] = static_cast<char>(c ^ 0x20);
    }
    return name;
}

uint64_t nextHash(uint64_t hash)
{
    return hash * 6364136223846793005ull + 1442695040888963407ull;
}

void checkRead(const std::string& path, bool fileIsUtf8, const std::string& section, const std::string& key,
               const std::string& defaultValue)
{
    const std::string value = storage::readProfileString(path, section, key, defaultValue);
    fuzz::require(storage::isValidUtf8(value), "a read returned text that is not UTF-8");
    fuzz::require(value.find('\0') == std::string::npos, "a read returned a NUL byte");
    fuzz::require(expected_options::charactersIn(value) <= kBufferLimit, "a read returned more than 2047 characters");
    if (fileIsUtf8)
        fuzz::require(value.size() <= kBufferLimit, "a read from a UTF-8 file returned more than 2047 bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static const std::string path = fuzz::ScratchDir::get() / "Options.ini";
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    fuzz::writeFileBytes(path, content);
    const bool fileIsUtf8 = storage::isValidUtf8(content);

    const auto& defaults = lookupDefaults();
    uint64_t hash = fuzz::hashOf(content);
    const auto pickDefault = [&] {
        hash = nextHash(hash);
        return defaults[(hash >> 33) % defaults.size()];
    };

    for (const char* key : {"name1", "name2", "speedball", "speed", "score"})
        checkRead(path, fileIsUtf8, "Options", key, pickDefault());

    const NamesInFile names = findNames(content);
    for (const std::string& section : names.sections) {
        hash = nextHash(hash);
        const std::string sectionName = inOtherCase(section, hash);
        hash = nextHash(hash);
        const std::string key = names.keys.empty() ? std::string() : names.keys[(hash >> 33) % names.keys.size()];
        checkRead(path, fileIsUtf8, sectionName, inOtherCase(key, nextHash(hash)), pickDefault());
    }

    // The reader ends a section name at its first ']', so this name never
    // matches a header and the read falls back to the default.
    const std::string& defaultValue = pickDefault();
    const std::string fallback = storage::readProfileString(path, "no]such", "name1", defaultValue);
    fuzz::require(fallback.size() <= kBufferLimit, "a default came back longer than 2047 bytes");
    fuzz::require(std::string_view(defaultValue).starts_with(fallback), "a missing section did not give the default");
    return 0;
}
