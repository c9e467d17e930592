// The input thread contract over the recording fake that every portable test drives.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/fake/FakeInput.h"
#include "platform/fake/FakeScheduler.h"
#include "tests/contract/InputContract.h"

namespace km::contract {
namespace {

struct FakeRig {
    static constexpr const char* kAnotherCopyHoldsNoKeys = nullptr;

    FakeRig() {
        fake.markOurWindow(kOurWindow);
        fake.setFocus("game");
    }

    platform::InputThread& input() { return fake; }
    platform::InputThread& anotherCopy() {
        if (!copy) copy = fake.anotherCopy();
        return *copy;
    }
    void userKey(HotkeyValue key, bool down) {
        if (down) {
            fake.physicalKeyDown(key);
        } else {
            fake.physicalKeyUp(key);
        }
    }
    void otherProgramKey(HotkeyValue key, bool down) { userKey(key, down); }
    bool otherProgramTakes(HotkeyValue key) { return fake.takeByOtherProgram(key); }
    void otherProgramLetsGo(HotkeyValue key) { fake.letGoByOtherProgram(key); }
    std::vector<SeenKey> received() {
        std::vector<SeenKey> seen;
        for (const fake::KeyEvent& event : fake.receivedBy("game"))
            seen.push_back({event.key, event.down});
        return seen;
    }
    void settle() {}
    void letTimePass(std::chrono::milliseconds duration) { clock.advanceBy(duration); }
    std::string failSends() {
        for (HotkeyValue key = 1; namesKey(key); ++key) fake.failPressesOf(key);
        return {};
    }

    std::string bringOurWindowToFront() {
        fake.setFocus(kOurWindow);
        return {};
    }
    std::string bringAnotherProgramToFront() {
        fake.setFocus(kOtherProgram);
        return {};
    }
    std::vector<HotkeyValue> keyDownsInOurWindow() { return keyDownsIn(kOurWindow); }
    std::vector<HotkeyValue> keyDownsInAnotherProgram() { return keyDownsIn(kOtherProgram); }
    std::vector<HotkeyValue> keyDownsIn(const std::string& window) {
        std::vector<HotkeyValue> downs;
        for (const fake::KeyEvent& event : fake.receivedBy(window))
            if (event.down) downs.push_back(event.key);
        return downs;
    }

    static constexpr char kOurWindow[] = "our window";
    static constexpr char kOtherProgram[] = "chat";
    fake::FakeScheduler clock;
    fake::FakeInput fake{clock};
    std::unique_ptr<fake::FakeInput> copy;
};

INSTANTIATE_TYPED_TEST_SUITE_P(Fake, InputContract, FakeRig);

}  // namespace
}  // namespace km::contract
