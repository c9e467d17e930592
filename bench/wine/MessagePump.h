#pragma once

#include <functional>

namespace km::bench {

// Dispatches this thread's messages until `done` holds or `timeoutMs` passes; returns done().
bool pumpUntil(const std::function<bool()>& done, unsigned timeoutMs);

}  // namespace km::bench
