#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace km::win32 {

// platform::isOpenableLink for the wide strings of the Windows controls.
bool isOpenableLink(std::wstring_view address);

// Hands an openable address to its default handler (the system browser, the mail program) on a
// thread of its own and returns at once: the shell can take seconds (it may start a browser or
// talk to one over DDE), and the calling thread runs the windows. `show` is the window state
// asked of the handler (SW_SHOWNORMAL, SW_SHOWMAXIMIZED). Refuses other addresses. Returns
// whether it was handed over.
bool openExternalLink(std::wstring_view address, int show);

// Waits until every address handed over so far has reached the shell: the program opens one on
// its way out. Also runs when the process ends.
void waitForExternalLinks();

// What runs on the launching thread instead of the shell, for tests; empty restores the shell.
using LinkOpener = std::function<void(const std::wstring& address, int show)>;
void replaceLinkOpenerForTesting(LinkOpener opener);

}  // namespace km::win32
