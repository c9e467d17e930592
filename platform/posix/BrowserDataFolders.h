#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace km::platform {

// Where the browser engine of a Linux program keeps what it stores (cookies, local storage,
// its cache), so that it goes where the program's settings go. A copy in a folder of its own
// keeps it in browser-data/ beside its settings, so that deleting that folder removes
// everything the program wrote; an installed copy keeps it under keymapper/ of the user's data
// and cache folders. Each program has a folder of its own there, so that two programs running
// at once never share an engine's storage.
struct BrowserDataFolders {
    std::string data;
    std::string cache;

    struct Environment {
        std::optional<std::string> xdgDataHome;
        std::optional<std::string> xdgCacheHome;
        std::optional<std::string> home;
    };
    // The environment of the running program.
    static Environment currentEnvironment();

    // programFolder: the folder the program runs from; programName: its file name. Nothing for
    // an installed copy of a user without a home folder: the engine then stores nothing.
    static std::optional<BrowserDataFolders> of(const std::string& programFolder,
                                                std::string_view programName,
                                                const Environment& environment);
};

}  // namespace km::platform
