// Feeds arbitrary bytes to the INI text functions. The first three bytes give the lengths of a
// section name, a key name and a value taken from the bytes after them; the rest is the file,
// decoded as the settings store decodes it (a UTF-16 file must encode back to its bytes).
// Each write must read back as stored, leave every other probed item as it was, and be a
// no-op when repeated; all writes in one document must give what they give one by one.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ini/IniFileText.h"
#include "platform/ini/IniText.h"

namespace {

using km::platform::ini::findValue;
using km::platform::ini::setValue;
using km::platform::ini::storedForm;

struct Probe {
    std::string section;
    std::string key;
};

void fail(const char* what) {
    std::fprintf(stderr, "ini_reader_fuzz: %s\n", what);
    std::abort();
}

// Plain ASCII folding merges at least every pair of names the reader merges (it also merges
// GBK trail bytes the reader keeps apart), so it tells which probes may share an item.
bool mayBeSameName(std::string_view a, std::string_view b) {
    std::string left = storedForm(a);
    std::string right = storedForm(b);
    if (left.size() != right.size()) return false;
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(left[i])) !=
            std::tolower(static_cast<unsigned char>(right[i]))) {
            return false;
        }
    }
    return true;
}

void checkWrite(std::string_view text, const Probe& target, std::string_view value,
                const std::vector<Probe>& probes,
                const std::vector<std::optional<std::string>>& valuesBefore, bool mustStore) {
    std::optional<std::string> written = setValue(text, target.section, target.key, value);
    if (!written) {
        if (mustStore) fail("an ordinary name was refused");
        return;
    }
    if (findValue(*written, target.section, target.key) != storedForm(value)) {
        fail("the written value does not read back");
    }
    for (std::size_t i = 0; i < probes.size(); ++i) {
        const Probe& other = probes[i];
        bool sameItem =
            mayBeSameName(other.section, target.section) && mayBeSameName(other.key, target.key);
        std::optional<std::string> after = findValue(*written, other.section, other.key);
        if (after != valuesBefore[i] && !(sameItem && after == storedForm(value))) {
            fail("an unrelated item changed");
        }
    }
    if (setValue(*written, target.section, target.key, value) != written) {
        fail("writing the same value again changed the text");
    }
}

// Writing every probe into one document gives the text, and reads every probe, as writing them
// one after another does.
void checkOneDocument(std::string_view text, const std::vector<Probe>& probes,
                      std::string_view value) {
    km::platform::ini::Document document(text);
    std::string oneByOne(text);
    for (const Probe& probe : probes) {
        std::optional<std::string> next = setValue(oneByOne, probe.section, probe.key, value);
        if (document.set(probe.section, probe.key, value) != next.has_value()) {
            fail("one document refuses what a single write takes, or takes what it refuses");
        }
        if (next) oneByOne = std::move(*next);
    }
    for (const Probe& probe : probes) {
        if (document.find(probe.section, probe.key) !=
            findValue(oneByOne, probe.section, probe.key)) {
            fail("one document reads an item otherwise than the text written item by item");
        }
    }
    if (document.text() != oneByOne) fail("one document differs from writes one by one");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<Probe> probes = {
        {"UserSetting", "key1"},
        {"usersetting", "KEY2"},
        {"\xD1\xD3\xB3\xD9", "\xCA\xB1\xBC\xE4"},  // 延迟, 时间 in GBK
        {"\xC8\xC8\xBC\xFC"
         "1",
         "\xC8\xC8\xBC\xFC"
         "1_10"},
        {"\x81\x5D", "k"},
    };
    const std::size_t fixedProbes = probes.size();

    std::string value = "74";
    if (input.size() >= 3) {
        std::size_t sectionLength = static_cast<unsigned char>(input[0]) % 8;
        std::size_t keyLength = static_cast<unsigned char>(input[1]) % 8;
        std::size_t valueLength = static_cast<unsigned char>(input[2]) % 16;
        input.remove_prefix(3);
        auto take = [&input](std::size_t length) {
            std::string part(input.substr(0, length));
            input.remove_prefix(part.size());
            return part;
        };
        std::string section = take(sectionLength);
        std::string key = take(keyLength);
        value = take(valueLength);
        probes.push_back({section, key});
    }

    km::platform::ini::FileText file = km::platform::ini::decodeFile(input);
    if (km::platform::ini::encodeFile(file) != input) fail("the file does not encode back");
    std::string_view text = file.text;

    std::vector<std::optional<std::string>> valuesBefore;
    for (const Probe& probe : probes) {
        valuesBefore.push_back(findValue(text, probe.section, probe.key));
    }
    for (std::size_t i = 0; i < probes.size(); ++i) {
        // The fixed names hold no ']' a UTF-8 text would see, except the last one.
        bool mustStore = i + 1 < fixedProbes;
        checkWrite(text, probes[i], value, probes, valuesBefore, mustStore);
    }
    checkOneDocument(text, probes, value);
    return 0;
}
