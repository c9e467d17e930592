#pragma once

#include <string>

namespace km {

// Outcome of an operation that can fail where the user must hear of it (a save, above all).
struct Status {
    bool ok = true;
    std::string error;  // what went wrong, in words fit for a message box; empty when ok

    static Status success() { return {}; }
    static Status failure(std::string why) { return {false, std::move(why)}; }
    explicit operator bool() const { return ok; }
};

}  // namespace km
