// Remap mode, key enhancement, the typing pause and the player's keyboard all at once, in random
// order on the fake desktop: whatever the order, no window is left with a key down, no window
// gets a key-up without its key-down, and nothing is sent after the program's end. Each episode
// has a fixed seed, printed with the episode's acts when it breaks a rule.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "chrome/RemapMode.h"
#include "engine/BindingSlots.h"
#include "engine/TypingPause.h"
#include "enhancement/EnhancementSettings.h"
#include "enhancement/MacroPlayback.h"
#include "platform/core/KeyCodes.h"
#include "platform/fake/FakePlatform.h"
#include "tests/engine/MainWindowFixture.h"

namespace km {
namespace {

using std::chrono::milliseconds;

constexpr char kGame[] = "game";
constexpr int kEpisodes = 3000;
constexpr std::uint32_t kFirstSeed = 1;

// Few keys, so that triggers, game keys, macro triggers and steps keep meeting: our own keys
// go out on keys that are registered, presses come while sequences play.
constexpr std::array<HotkeyValue, 8> kLetters = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
constexpr std::array<HotkeyValue, 3> kModifiers = {keys::kLeftShift, keys::kRightShift,
                                                   keys::kLeftControl};

// A number from 0 to n - 1, the same on every standard library.
std::uint32_t below(std::mt19937& random, std::size_t n) {
    return static_cast<std::uint32_t>(random() % n);
}

platform::WindowSpec enhancementWindowSpec() {
    platform::WindowSpec spec;
    spec.name = "按键增强";
    for (const char* name : {enhancement::kRunButton, enhancement::kStopMacrosButton}) {
        platform::UnitSpec unit;
        unit.name = name;
        unit.kind = platform::UnitKind::Button;
        spec.units.push_back(unit);
    }
    return spec;
}

// One copy of the program on the fake desktop, with both users of hotkeys and their pause flag.
class Program {
  public:
    explicit Program(std::mt19937& random) {
        fake.input.setFocus(kGame);
        engine::Bindings bindings{};
        for (HotkeyValue& value : bindings) value = anyKeyOrNone(random);
        EXPECT_TRUE(engine::saveBindings(fake.files, fake.ini, bindings).ok);
        for (int m = 1; m <= enhancement::kMacroCount; ++m) {
            settings.macro(m).trigger = anyKeyOrNone(random);
            for (int s = 1; s <= enhancement::kStepsPerMacro; ++s)
                settings.step(m, s) = anyKeyOrNone(random);
        }
        settings.delayText = std::to_string(below(random, 30));
    }

    static HotkeyValue anyKeyOrNone(std::mt19937& random) {
        const std::uint32_t pick = below(random, 12);
        if (pick < kLetters.size()) return kLetters[pick];
        return pick == kLetters.size() ? keys::kLeftShift : 0;
    }

    fake::FakePlatform fake;
    std::unique_ptr<platform::Window> mainWindow =
        fake.windows.create(engine::testing_support::mainWindowSpec(), nullptr);
    std::unique_ptr<platform::Window> macroWindow =
        fake.windows.create(enhancementWindowSpec(), nullptr);
    engine::SharedPauseFlag pause = std::make_shared<engine::PauseFlag>();
    enhancement::EnhancementSettings settings = enhancement::EnhancementSettings::initial();
    enhancement::SettingsMacroSource source{settings};
    chrome::RemapMode remap{engine::RemapServices{fake.input, fake.files, fake.ini, pause},
                            *mainWindow, chrome::Edition{"Vantorel V2.1版", true}};
    enhancement::KeyEnhancement macros{fake.input, *macroWindow, source, {pause}};
};

// One random run of the program, and the rules checked after it; empty when they held.
class Episode {
  public:
    explicit Episode(std::uint32_t seed) : random_(seed), program_(random_) {}

    std::string run() {
        const std::uint32_t acts = 10 + below(random_, 70);
        for (std::uint32_t i = 0; i < acts; ++i) act();
        for (HotkeyValue key : std::set<HotkeyValue>(down_)) keyUp(key);
        if (!exitedAt_ && below(random_, 2) == 0) {
            note("let everything play out");
            program_.fake.scheduler.runAll();
            if (std::string broken = keysLeftDown(); !broken.empty()) return broken;
        }
        if (!exitedAt_) exit();
        if (std::string broken = keysLeftDown(); !broken.empty()) return broken;
        note("time passes after the end");
        program_.fake.scheduler.advanceBy(milliseconds{10000});
        program_.fake.scheduler.runAll();
        if (std::string broken = sentAfterTheEnd(); !broken.empty()) return broken;
        return unpairedKeyUp();
    }
    std::string log() const { return log_.str(); }

  private:
    void act() {
        // After the end only the player's keys and time go on: the program is gone.
        const std::uint32_t pick = below(random_, exitedAt_ ? 70 : 100);
        auto& fake = program_.fake;
        if (pick < 25) {
            keyDown(kLetters[below(random_, kLetters.size())]);
        } else if (pick < 32) {
            keyDown(kModifiers[below(random_, kModifiers.size())]);
        } else if (pick < 55) {
            if (!down_.empty()) {
                auto it = down_.begin();
                std::advance(it, below(random_, down_.size()));
                keyUp(*it);
            }
        } else if (pick < 70) {
            const milliseconds by{below(random_, 40)};
            note("time +" + std::to_string(by.count()) + "ms");
            fake.scheduler.advanceBy(by);
        } else if (pick < 75) {
            note("remap start");
            program_.remap.start();
        } else if (pick < 79) {
            note("remap stop");
            program_.remap.stop();
        } else if (pick < 85) {
            const bool paused = !program_.pause->isSet();
            note(paused ? "pause on" : "pause off");
            program_.pause->set(paused);
        } else if (pick < 89) {
            note("macros start");
            program_.macros.startMacros();
        } else if (pick < 92) {
            note("macros stop");
            program_.macros.stopMacros();
        } else if (pick < 95) {
            const int m = 1 + static_cast<int>(below(random_, enhancement::kMacroCount));
            note("play macro " + std::to_string(m));
            program_.macros.playMacro(m);
        } else if (pick < 98) {
            const int m = 1 + static_cast<int>(below(random_, enhancement::kMacroCount));
            const int s = 1 + static_cast<int>(below(random_, enhancement::kStepsPerMacro));
            program_.settings.step(m, s) = Program::anyKeyOrNone(random_);
            note("macro " + std::to_string(m) + " step " + std::to_string(s) + " is now " +
                 std::to_string(program_.settings.step(m, s)));
            program_.macros.macrosChanged();
        } else if (!exitedAt_) {
            exit();
        }
    }

    void keyDown(HotkeyValue key) {
        note((down_.contains(key) ? "repeat " : "down ") + std::to_string(key));
        down_.insert(key);
        program_.fake.input.physicalKeyDown(key);
    }
    void keyUp(HotkeyValue key) {
        note("up " + std::to_string(key));
        down_.erase(key);
        program_.fake.input.physicalKeyUp(key);
    }
    // Every way out ends both users of hotkeys.
    void exit() {
        note("exit");
        program_.remap.end();
        program_.macros.end();
        exitedAt_ = program_.fake.input.synthesised().size();
    }
    void note(const std::string& act) { log_ << act << "\n"; }

    std::string keysLeftDown() const {
        const std::set<HotkeyValue> held = program_.fake.input.keysHeld();
        if (held.empty()) return {};
        std::string keys;
        for (HotkeyValue key : held) keys += std::to_string(key) + " ";
        return "a window is left holding " + keys;
    }
    std::string sentAfterTheEnd() const {
        const fake::FakeInput& input = program_.fake.input;
        if (input.synthesised().size() != *exitedAt_)
            return std::to_string(input.synthesised().size() - *exitedAt_) +
                   " key events went out after the end";
        if (input.attachedCount() != 0) return "a handler is attached after the end";
        if (input.activeRegistrationCount() != 0) return "a key is registered after the end";
        return {};
    }
    // The keyboard's events and our own are paired each on their own: a key-up of the player's
    // after our own send of that key released it in between is the system's (Windows delivers
    // it too), not a key-up whose key-down was taken.
    std::string unpairedKeyUp() const {
        const fake::FakeInput& input = program_.fake.input;
        if (std::string broken = unpairedIn(input.keyboardKeysReceivedBy(kGame)); !broken.empty())
            return "of the keyboard's keys, " + broken;
        if (std::string broken = unpairedIn(input.synthesised()); !broken.empty())
            return "of our own keys, " + broken;
        return {};
    }
    static std::string unpairedIn(const std::vector<fake::KeyEvent>& events) {
        std::set<HotkeyValue> down;
        for (std::size_t i = 0; i < events.size(); ++i) {
            const fake::KeyEvent& event = events[i];
            if (event.down) {
                down.insert(event.key);
            } else if (down.erase(event.key) == 0) {
                return "event " + std::to_string(i) + ": a key-up of " + std::to_string(event.key) +
                       " without its key-down";
            }
        }
        return {};
    }

    std::mt19937 random_;
    Program program_;
    std::set<HotkeyValue> down_;           // the keys the player holds
    std::optional<std::size_t> exitedAt_;  // what had been sent when the program ended
    std::ostringstream log_;
};

TEST(InputInterleaving, NoKeyStaysDownNoKeyUpComesAloneAndNothingGoesOutAfterTheEnd) {
    for (std::uint32_t seed = kFirstSeed; seed < kFirstSeed + kEpisodes; ++seed) {
        Episode episode(seed);
        const std::string broken = episode.run();
        if (!broken.empty()) {
            ADD_FAILURE() << "episode seed " << seed << ": " << broken << "\nacts:\n"
                          << episode.log();
            return;
        }
    }
}

}  // namespace
}  // namespace km
