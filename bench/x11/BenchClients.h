#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Scheduler.h"

struct _XDisplay;
union _XEvent;

namespace km::bench::x11 {

platform::MonotonicTime monotonicNow();

// The user's keyboard: XTest presses on a connection of its own, as xdotool makes them.
class Presser {
  public:
    Presser();
    ~Presser();
    // Presses and releases the key; returns the moment just before the press went out.
    platform::MonotonicTime tap(const char* keysymName);

  private:
    _XDisplay* display_;
};

// A thread that hands each event of an X connection to `handle` until the object goes; the
// connection is the caller's, and only this thread reads it meanwhile.
class EventThread {
  public:
    EventThread(_XDisplay* display, std::function<void(const _XEvent&)> handle);
    ~EventThread();
    EventThread(const EventThread&) = delete;
    EventThread& operator=(const EventThread&) = delete;

  private:
    void read();

    _XDisplay* display_;
    std::function<void(const _XEvent&)> handle_;
    int stopPipe_[2] = {-1, -1};
    std::thread thread_;
};

// The plainest remapper on X11, the peer of the program's input thread: a thread of its own
// with a passive grab of J on the root window that answers each press by letting the keyboard
// go and sending C down and up through XTest, nothing else. What it costs a key is what any
// remapper built on grabs pays.
class MinimalRemapper {
  public:
    MinimalRemapper();
    ~MinimalRemapper();
    MinimalRemapper(const MinimalRemapper&) = delete;
    MinimalRemapper& operator=(const MinimalRemapper&) = delete;

  private:
    void answer(const _XEvent& event);

    _XDisplay* display_;
    unsigned trigger_ = 0;
    unsigned sent_ = 0;
    std::unique_ptr<EventThread> events_;
};

struct Arrival {
    std::string key;
    platform::MonotonicTime at{};
};

// A focused client that notes the moment each key-down reaches it.
class Target {
  public:
    virtual ~Target() = default;
    void clear();
    // The key-downs so far, once `count` have come or `timeout` has passed.
    std::vector<Arrival> waitForDowns(std::size_t count, std::chrono::milliseconds timeout);

  protected:
    void arrived(std::string key, platform::MonotonicTime at);

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Arrival> downs_;
};

// A plain X window on a connection of its own, read by a thread that does nothing else. With
// `process`, it names that process in _NET_WM_PID, as a toolkit's top-level windows name
// theirs: the benchmark's own process makes it a window of the program's.
class XWindowTarget final : public Target {
  public:
    explicit XWindowTarget(long process = 0);
    ~XWindowTarget() override;
    void focus();

  private:
    void noteKey(const _XEvent& event);
    _XDisplay* display_;
    unsigned long window_ = 0;
    std::unique_ptr<EventThread> events_;
};

// The WebKitGTK page of km_bench_page_target, in a process of its own; it has the focus once
// ready() is true.
class PageProcess final : public Target {
  public:
    explicit PageProcess(const std::string& program);
    ~PageProcess() override;
    bool ready() const { return ready_; }

  private:
    void read();
    int pid_ = -1;
    int output_ = -1;
    bool ready_ = false;
    std::mutex readyMutex_;
    std::condition_variable readySignal_;
    std::thread reader_;
};

}  // namespace km::bench::x11
