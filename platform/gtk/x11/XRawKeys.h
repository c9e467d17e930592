#pragma once

#include <array>
#include <optional>

struct _XDisplay;
union _XEvent;

namespace km::gtk {

// Which keys are down on the keyboards, from the X server's raw key events (XInput 2), which
// every client that asks gets whatever the grabs do: the release of a held trigger comes here
// although the grab's trick of releasing the key through XTest made it up for the server long
// before. Raw events carry no sender, so the keys the thread sends itself through XTest are
// announced first (ourKey) and their raw events left out. On the input thread's connection.
class XRawKeys {
  public:
    explicit XRawKeys(_XDisplay* display);

    // False when the server has no XInput 2: nothing is followed then.
    bool available() const { return opcode_ != 0; }
    // We are about to send this through XTest.
    void ourKey(unsigned keycode, bool down);
    // A key going down or up that is no key of ours.
    struct Change {
        unsigned keycode = 0;
        bool down = false;
    };
    // A raw key event of the connection: the change it is, when it is one and not ours.
    std::optional<Change> follow(const _XEvent& event);
    bool isDown(unsigned keycode) const { return keycode < 256 && down_[keycode]; }

  private:
    int opcode_ = 0;
    std::array<bool, 256> down_{};
    // Raw events still to come of what we sent, per key code.
    std::array<int, 256> ownPresses_{};
    std::array<int, 256> ownReleases_{};
};

}  // namespace km::gtk
