#pragma once
// Runs jobs on a thread of its own, keeping only the latest one waiting: a job
// handed in while another runs replaces the one still waiting, so the last
// state handed in is always the last one done, and a state overtaken before its
// turn is never done at all. Jobs run one at a time, in the order handed in.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class LatestJob {
public:
    LatestJob() = default;
    LatestJob(const LatestJob&) = delete;
    LatestJob& operator=(const LatestJob&) = delete;
    // Does the job still waiting, then ends the thread.
    ~LatestJob();

    void post(std::function<void()> job);
    // Returns once no job runs or waits.
    void flush();
    // Whether no job runs or waits now.
    bool idle();

private:
    void run();

    std::mutex mutex;
    std::condition_variable changed;
    std::function<void()> waiting;
    bool running = false, stopping = false;
    std::thread worker; // started with the first job
};
