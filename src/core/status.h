#pragma once
#include <string>
#include <utility>

// What reading a data file came to: read, no such file, or a file that could not be read.
enum class Loaded { Read, Absent, Failed };

// Outcome of an operation that can fail with a reason worth showing to the user.
struct Status {
    bool ok = true;
    std::string error;

    static Status success() { return {}; }
    static Status failure(std::string reason) { return {false, std::move(reason)}; }
    explicit operator bool() const { return ok; }
};
