// How long the user-interface thread is busy with a settings file, on the real disk: opening the
// key settings window (load the 26 bindings, as remap mode's start reads them too), its save, key
// enhancement's load and save, each on a small file and on a 10 MB one
// (the items at its end, behind lines a hand or another program put there), beside the floor:
// one plain read and one atomic replace of the same bytes.
// Prints one table row per operation and file. `--quick` takes fewer samples.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/Summary.h"
#include "engine/BindingSlots.h"
#include "enhancement/EnhancementSettings.h"
#include "platform/ini/IniFileStore.h"
#include "platform/posix/IconvGbkCodec.h"
#include "platform/posix/PosixFileSystem.h"
#include "tests/support/FilesInFolder.h"

namespace km::bench {
namespace {

using Files = testsupport::FilesInFolder<platform::PosixFileSystem>;

std::string bigFiller(std::size_t bytes) {
    std::string text = "; filler a hand or another program left\r\n[Other]\r\n";
    for (int line = 0; text.size() < bytes; ++line)
        text += "item" + std::to_string(line) + "=0123456789abcdefghijklmnopqrstuvwxyz\r\n";
    return text;
}

double microsecondsOf(const std::function<void()>& operation) {
    const auto start = std::chrono::steady_clock::now();
    operation();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
        .count();
}

void row(const std::string& name, int samples, const std::function<void()>& operation) {
    std::vector<double> values;
    for (int i = 0; i < samples; ++i) values.push_back(microsecondsOf(operation));
    printTableRow(name, summarise(values));
}

int run(bool quick) {
    char pattern[] = "/tmp/km-bench-settings-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return 1;
    const std::string folder = pattern;
    Files files(folder);
    const platform::IconvGbkCodec codec{};
    platform::IniFileStore ini(files, codec);
    const std::string keyPath = engine::keySettingsPath(files);
    const std::string macroPath = enhancement::enhancementFilePath(files);
    engine::Bindings bindings{};
    for (std::size_t slot = 0; slot < bindings.size(); ++slot)
        bindings[slot] = 0x41 + static_cast<int>(slot);
    auto settings = enhancement::EnhancementSettings::initial();

    printTableHeader("settings file operation (whole call)");
    struct Size {
        const char* name;
        std::size_t filler;
        int samples;
    };
    for (const Size& size : {Size{"small file", 0, quick ? 20 : 200},
                             Size{"10 MB file", 10'000'000, quick ? 3 : 10}}) {
        const std::string filler = bigFiller(size.filler);
        files.replaceFile(keyPath, filler);
        files.replaceFile(macroPath, filler);
        engine::saveBindings(files, ini, bindings);
        enhancement::saveEnhancementSettings(files, ini, settings);
        const std::string bytes = files.readFile(keyPath).value_or("");
        const std::string suffix = std::string(", ") + size.name;
        row("floor: one read of KeySetting.hh" + suffix, size.samples,
            [&] { (void)files.readFile(keyPath); });
        row("floor: one atomic replace of KeySetting.hh" + suffix, size.samples,
            [&] { files.replaceFile(keyPath, bytes); });
        row("key settings window opens (loadBindings)" + suffix, size.samples,
            [&] { (void)engine::loadBindings(files, ini); });
        row("key settings saved (saveBindings)" + suffix, size.samples,
            [&] { engine::saveBindings(files, ini, bindings); });
        row("key enhancement loads mykey.ini" + suffix, size.samples,
            [&] { enhancement::loadEnhancementSettings(files, ini, settings); });
        row("key enhancement saves mykey.ini" + suffix, size.samples,
            [&] { enhancement::saveEnhancementSettings(files, ini, settings); });
    }
    std::remove(keyPath.c_str());
    std::remove(macroPath.c_str());
    std::remove(folder.c_str());
    return 0;
}

}  // namespace
}  // namespace km::bench

int main(int argc, char** argv) {
    return km::bench::run(argc > 1 && std::strcmp(argv[1], "--quick") == 0);
}
