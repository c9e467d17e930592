#pragma once

#include <windows.h>
#include <shellapi.h>

#include <optional>
#include <string>
#include <string_view>

namespace km::win32 {

// The tray event kind of a mouse message from the icon: 2 for a left double-click, 3 for a
// right click; nothing for the messages the program does not react to.
std::optional<int> trayEventKind(LPARAM mouseMessage);

// Broadcast by the shell when the taskbar is (re)created; icons must then be added again.
UINT taskbarCreatedMessage();

// The notification-area icon of one window, reported to it with kTrayMessage.
class TrayIcon {
  public:
    explicit TrayIcon(HWND owner);
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;
    ~TrayIcon() { remove(); }

    // Adds the icon, or replaces picture and tip when it is there already.
    void place(HICON icon, std::wstring_view tip);
    // The shell lost its icons (Explorer restarted): add ours again.
    void restore();
    void remove();
    bool isPlaced() const { return placed_; }

  private:
    NOTIFYICONDATAW data() const;

    HWND owner_;
    HICON icon_ = nullptr;
    std::wstring tip_;
    bool placed_ = false;
};

}  // namespace km::win32
