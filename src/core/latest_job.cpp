/*
 * Passes jobs to one worker thread through a single slot, `waiting`, guarded together with the
 * flags by one mutex. post overwrites the slot and wakes run, which empties it, sets `running` and
 * calls the job unlocked, so that post can refill the slot meanwhile. The worker and flush wait on
 * the same condition variable, hence notify_all.
 */
#include "core/latest_job.h"

LatestJob::~LatestJob()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    if (worker.joinable())
        worker.join();
}

void LatestJob::post(std::function<void()> job)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        waiting = std::move(job);
        if (!worker.joinable())
            worker = std::thread([this] { run(); });
    }
    changed.notify_all();
}

void LatestJob::flush()
{
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return !waiting && !running; });
}

bool LatestJob::idle()
{
    const std::lock_guard<std::mutex> lock(mutex);
    return !waiting && !running;
}

void LatestJob::run()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return waiting || stopping; });
        if (!waiting)
            return; // stopping, nothing left
        std::function<void()> job = std::move(waiting);
        waiting = nullptr;
        running = true;
        lock.unlock();
        job();
        // Destroyed before `running` is cleared, so what the job captured is released by the time
        // flush returns, and outside the lock.
        job = nullptr;
        lock.lock();
        running = false;
        changed.notify_all();
    }
}
