#pragma once
#include <string>
#include <utility>

// Outcome of an operation that can fail with a reason worth showing to the user.
struct Status {
    bool ok = true;
    std::string error;

    static Status success() { return {}; }
    static Status failure(std::string reason) { return {false, std::move(reason)}; }
    explicit operator bool() const { return ok; }
};
