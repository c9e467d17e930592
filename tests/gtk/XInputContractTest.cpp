// The input thread contract over the X11 input thread on a real X server of the test's own: the
// user's keyboard and another program are other clients that type through XTest (as xdotool
// does), the focused window is a third client's, and another copy is a second input thread.
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/gtk/x11/XInputThread.h"
#include "tests/contract/InputContract.h"
#include "tests/gtk/XTestDisplay.h"

namespace km::contract {
namespace {

using gtk::test::keysymNameOf;

struct XRig {
    static constexpr const char* kAnotherCopyHoldsNoKeys =
        "XTest input carries no sender: copies on one display hold keys one at a time";

    XRig() {
        ours.openFocusedWindow(::getpid());
        focused.openFocusedWindow();
    }

    platform::InputThread& input() { return *thread; }
    platform::InputThread& anotherCopy() {
        if (!copy) copy = gtk::XInputThread::start();
        return *copy;
    }
    void userKey(HotkeyValue key, bool down) { typeOn(user, key, down); }
    void otherProgramKey(HotkeyValue key, bool down) { typeOn(otherProgram, key, down); }
    bool otherProgramTakes(HotkeyValue key) {
        return otherProgram.grabKey(keysymNameOf(key).c_str());
    }
    void otherProgramLetsGo(HotkeyValue key) { otherProgram.ungrabKey(keysymNameOf(key).c_str()); }
    std::vector<SeenKey> received() {
        std::vector<SeenKey> seen;
        for (const gtk::test::SeenKey& key : focused.keysSeenUntilNow())
            seen.push_back({gtk::test::virtualKeyNamed(key.key), key.down});
        return seen;
    }
    // The clients' XTest keys are in the server when their calls return; each thread's sync
    // then sees what they caused, the other copy's keys included, and our answers to them.
    void settle() {
        thread->sync();
        if (copy) {
            copy->sync();
            thread->sync();
        }
    }
    void letTimePass(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }
    std::string failSends() {
        return "the X server inserts every XTest key it is given: no send can insert nothing";
    }

    // The window of our process, and the rig's focused window as another program's.
    std::string bringOurWindowToFront() {
        ours.focus();
        settle();
        return {};
    }
    std::string bringAnotherProgramToFront() {
        focused.focus();
        settle();
        return {};
    }
    std::vector<HotkeyValue> keyDownsInOurWindow() { return keyDownsIn(ours); }
    std::vector<HotkeyValue> keyDownsInAnotherProgram() { return keyDownsIn(focused); }
    static std::vector<HotkeyValue> keyDownsIn(gtk::test::OtherClient& window) {
        std::vector<HotkeyValue> downs;
        for (const gtk::test::SeenKey& key : window.keysSeenUntilNow())
            if (key.down) downs.push_back(gtk::test::virtualKeyNamed(key.key));
        return downs;
    }

    // A grab that fires holds the keyboard's events back until the thread has answered, and a
    // key that comes meanwhile goes to the grab, not to the window (README); a keyboard's keys,
    // its auto-repeat included, come milliseconds apart, long after the answer. So each key waits
    // for the threads to have handled the one before, and a key-down of a key that is down already
    // comes after the thread has let it go, as a repeat of the user's held key would.
    void typeOn(gtk::test::OtherClient& client, HotkeyValue key, bool down) {
        if (down) {
            client.press(keysymNameOf(key).c_str());
        } else {
            client.release(keysymNameOf(key).c_str());
        }
        settle();
    }

    gtk::test::OtherClient ours;
    gtk::test::OtherClient focused;
    gtk::test::OtherClient user;
    gtk::test::OtherClient otherProgram;
    // The keys of these cases come up within milliseconds, but a loaded machine may hold one
    // longer than the keyboard's repeat delay, and the thread would repeat the trigger
    // (XServicesTest has that): the rig's keyboard repeats a key only after a minute.
    bool slowRepeat = otherProgram.setRepeat(std::chrono::milliseconds{60000});
    std::unique_ptr<gtk::XInputThread> thread = gtk::XInputThread::start();
    std::unique_ptr<gtk::XInputThread> copy;
};

INSTANTIATE_TYPED_TEST_SUITE_P(X11, InputContract, XRig);

}  // namespace
}  // namespace km::contract
