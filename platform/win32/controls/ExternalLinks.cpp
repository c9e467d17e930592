#include "platform/win32/controls/ExternalLinks.h"

#include <windows.h>
// After windows.h, which they build on.
#include <objbase.h>
#include <shellapi.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/Links.h"
#include "platform/win32/Win32Text.h"

namespace km::win32 {
namespace {

// The launching thread gets the single-threaded apartment the shell expects.
void openWithShell(const std::wstring& address, int show) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = address.c_str();
    info.nShow = show;
    ShellExecuteExW(&info);
    if (SUCCEEDED(com)) CoUninitialize();
}

// The threads that hand addresses to the shell. Finished ones are joined at the next launch;
// the rest when the program waits for them, at the latest when the process ends.
class LinkLauncher {
  public:
    static LinkLauncher& get() {
        static LinkLauncher launcher;
        return launcher;
    }
    ~LinkLauncher() { waitForAll(); }

    void launch(std::wstring address, int show) {
        const std::lock_guard lock(mutex_);
        joinFinished();
        auto done = std::make_shared<std::atomic<bool>>(false);
        LinkOpener opener = opener_;
        launches_.push_back(
            {std::thread([address = std::move(address), show, opener = std::move(opener), done] {
                 if (opener) {
                     opener(address, show);
                 } else {
                     openWithShell(address, show);
                 }
                 done->store(true);
             }),
             done});
    }

    void waitForAll() {
        std::vector<Launch> running;
        {
            const std::lock_guard lock(mutex_);
            running.swap(launches_);
        }
        for (Launch& launch : running) launch.thread.join();
    }

    void replaceOpener(LinkOpener opener) {
        const std::lock_guard lock(mutex_);
        opener_ = std::move(opener);
    }

  private:
    struct Launch {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    void joinFinished() {
        std::erase_if(launches_, [](Launch& launch) {
            if (!launch.done->load()) return false;
            launch.thread.join();
            return true;
        });
    }

    std::mutex mutex_;
    std::vector<Launch> launches_;
    LinkOpener opener_;
};

}  // namespace

bool isOpenableLink(std::wstring_view address) {
    return platform::isOpenableLink(toUtf8(address));
}

bool openExternalLink(std::wstring_view address, int show) {
    if (!isOpenableLink(address)) return false;
    LinkLauncher::get().launch(std::wstring(address), show);
    return true;
}

void waitForExternalLinks() {
    LinkLauncher::get().waitForAll();
}

void replaceLinkOpenerForTesting(LinkOpener opener) {
    LinkLauncher::get().replaceOpener(std::move(opener));
}

}  // namespace km::win32
