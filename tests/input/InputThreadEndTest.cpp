#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "platform/core/InputThreadCore.h"
#include "platform/fake/FakeScheduler.h"

namespace km::platform {
namespace {

using namespace std::chrono_literals;

// An input thread of its own that runs requests until its "connection" is cut, as an X thread's
// loop ends when the server goes away (a logout), before the user-interface thread is done.
class LosableInputThread final : public InputThreadCore {
  public:
    LosableInputThread() : InputThreadCore(LendingRules{}) {
        thread_ = std::thread([this] { loop(); });
    }
    ~LosableInputThread() override {
        shutDown();
        cut();
        thread_.join();
    }
    void cut() {
        std::lock_guard lock(mutex_);
        cut_ = true;
        woken_.notify_all();
    }
    // Returns once the loop has ended and told the core.
    void cutAndWaitForTheEnd() {
        cut();
        std::unique_lock lock(mutex_);
        woken_.wait(lock, [this] { return loopEnded_; });
    }

  protected:
    bool holdKey(HotkeyId, ModifierSet, HotkeyValue) override { return true; }
    void releaseKey(HotkeyId) override {}
    SentKeys sendToSystem(std::span<const HotkeyValue>) override { return {}; }
    void wake() override {
        std::lock_guard lock(mutex_);
        pending_ = true;
        woken_.notify_all();
    }
    bool onInputThread() const override { return std::this_thread::get_id() == thread_.get_id(); }
    Scheduler& scheduler() override { return scheduler_; }

  private:
    void loop() {
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                woken_.wait(lock, [this] { return pending_ || cut_; });
                if (cut_) break;
                pending_ = false;
            }
            runRequests();
        }
        inputThreadEnded();
        std::lock_guard lock(mutex_);
        loopEnded_ = true;
        woken_.notify_all();
    }

    fake::FakeScheduler scheduler_;
    std::mutex mutex_;
    std::condition_variable woken_;
    bool pending_ = false;
    bool cut_ = false;
    bool loopEnded_ = false;
    std::thread thread_;
};

class IdleHandler final : public PressHandler {
  public:
    void onPress(HotkeyId) override {}
};

// Each way the user-interface thread asks the thread for something returns although the thread
// is gone: none of them may keep the program from ending.
TEST(InputThreadEnd, RequestsAfterTheThreadEndedReturnInsteadOfWaitingForIt) {
    auto input = std::make_unique<LosableInputThread>();
    const HandlerId handler = input->attach(std::make_unique<IdleHandler>());
    ASSERT_NE(handler, kNoHandler);
    input->cutAndWaitForTheEnd();

    auto requests = std::async(std::launch::async, [&] {
        const HotkeyValue keys[] = {0x4A};
        const auto ids = input->install(handler, keys, nullptr);
        input->uninstall(handler, ids);
        input->post(handler, [](PressHandler&) {});
        input->detach(handler);
        input.reset();
        return ids;
    });
    ASSERT_EQ(requests.wait_for(10s), std::future_status::ready) << "a request waited for ever";
    EXPECT_EQ(requests.get()[0], kNoHotkeyId) << "nothing is registered by a thread that is gone";
}

}  // namespace
}  // namespace km::platform
