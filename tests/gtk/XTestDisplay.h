#pragma once

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

struct _XDisplay;

namespace km::gtk::test {

// A virtual X server of the test's own (no window manager), started on a free display and
// ended after the test; DISPLAY names it meanwhile.
void startVirtualDisplay();
void stopVirtualDisplay();

// One key event as a client saw it, by the keysym name of its key.
struct SeenKey {
    std::string key;
    bool down = false;
    friend bool operator==(const SeenKey&, const SeenKey&) = default;
    friend void PrintTo(const SeenKey& seen, std::ostream* out) {
        *out << (seen.down ? "+" : "-") << seen.key;
    }
};
std::string describe(const std::vector<SeenKey>& keys);

// The keysym name of the key a stored key code stands for ("" for none), and back.
std::string keysymNameOf(int virtualKey);
int virtualKeyNamed(const std::string& keysymName);

// Another client on the same display: it plays the user's keyboard (XTest presses, like
// xdotool's), owns a focused window that logs the keys it gets, or grabs keys for itself.
class OtherClient {
  public:
    OtherClient();
    ~OtherClient();
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

    // A mapped window that takes the keyboard focus and records its key events.
    // With `process`, the window names that process in _NET_WM_PID, as a toolkit's top-level
    // windows name their program's.
    void openFocusedWindow(long process = 0);
    // The window takes the keyboard focus again.
    void focus();
    // The key events the window got within `wait`, or until `until` keys have come.
    std::vector<SeenKey> keysSeen(std::chrono::milliseconds wait, std::size_t until = SIZE_MAX);
    // Every key event the server sent the window before this call: a marker the client sends
    // itself comes after them, so reading up to it proves that no earlier key is still on its way.
    std::vector<SeenKey> keysSeenUntilNow();

    void press(const char* keysymName);
    void release(const char* keysymName);
    void tap(const char* keysymName);
    // Whether this client's root grab of the key (no modifiers) went through.
    bool grabKey(const char* keysymName);
    void ungrabKey(const char* keysymName);
    // Swaps the two keys' places in the server's keyboard map, as a new layout moves keys;
    // every client hears of it. Calling it again puts them back.
    void swapKeys(const char* first, const char* second);
    // The server's keyboard repeats a held key after `delay`; true when it took it.
    bool setRepeat(std::chrono::milliseconds delay);
    // Keysym names of every key the server holds down.
    std::vector<std::string> keysDown();
    // The server's CapsLock and NumLock indicators.
    bool capsLockOn();
    bool numLockOn();

  private:
    unsigned keycode(const char* keysymName);
    void readEvents();
    _XDisplay* display_;
    unsigned long window_ = 0;
    std::vector<SeenKey> seen_;
    unsigned long markerType_ = 0;
    long markersSent_ = 0;
    long markersSeen_ = 0;
};

}  // namespace km::gtk::test
