// The window contract over the recording fake that every portable test drives.
#include "platform/fake/FakeWindowSystem.h"
#include "tests/contract/WindowContract.h"

namespace km::contract {
namespace {

struct FakeRig {
    static fake::FakeWindow& fakeOf(platform::Window& window) {
        return static_cast<fake::FakeWindow&>(window);
    }

    std::unique_ptr<platform::Window> create(const platform::WindowSpec& spec,
                                             const platform::Window* owner) {
        return windows.create(spec, owner);
    }
    void click(platform::Window& window, std::string_view unit) { fakeOf(window).click(unit); }
    void closeBox(platform::Window& window) { fakeOf(window).closeBox(); }
    void chooseMenu(platform::Window& window, std::string_view item) {
        fakeOf(window).chooseMenu(item);
    }
    bool shownChecked(platform::Window& window, std::string_view item) {
        return fakeOf(window).shownChecked(item);
    }
    void dragSlider(platform::Window& window, std::string_view slider, int position) {
        fakeOf(window).userMovesSlider(slider, position);
    }
    void changeDpi(platform::Window& window, int dpi) { fakeOf(window).changeDpi(dpi); }
    void dialogKey(platform::Window& window, platform::DialogKey key) {
        fakeOf(window).dialogKey(key);
    }
    platform::Rect devicePlace(platform::Window& window, std::string_view unit) {
        return fakeOf(window).devicePlace(unit);
    }

    fake::FakeWindowSystem windows;
};

INSTANTIATE_TYPED_TEST_SUITE_P(Fake, WindowContract, FakeRig);

}  // namespace
}  // namespace km::contract
