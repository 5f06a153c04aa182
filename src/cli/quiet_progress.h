#pragma once
// Standard output kept for what a command answers: the progress lines the
// services print while they load are dropped for as long as this lives.
#include <iostream>
#include <streambuf>

class QuietProgress {
public:
    QuietProgress() : previous(std::cout.rdbuf(&nowhere)) {}
    ~QuietProgress() { std::cout.rdbuf(previous); }
    QuietProgress(const QuietProgress&) = delete;
    QuietProgress& operator=(const QuietProgress&) = delete;

private:
    struct Nowhere : std::streambuf {
        int overflow(int c) override { return traits_type::not_eof(c); }
    } nowhere;
    std::streambuf* previous;
};
