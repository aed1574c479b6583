/*
 * Runs hashing, digest-finishing and page-touching jobs on one worker thread, in the order given.
 * Give queues each job under the mutex and counts it in given_; Work takes jobs one at a time,
 * runs each with the lock released and counts it in done_; SettleUpTo waits until done_ reaches a
 * mark read from given_. The destructor sets stopping_, and the worker returns only once the queue
 * is empty.
 */
#include "vbf/format/BackgroundSha256.h"

#include <cstring>

namespace vbf {

BackgroundSha256::BackgroundSha256() : thread_([this] { Work(); }) {}

BackgroundSha256::~BackgroundSha256() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    arrived_.notify_one();
    thread_.join();
}

void BackgroundSha256::Update(const unsigned char* data, std::size_t length) {
    // Empty updates are not queued, so they leave the Mark() unchanged.
    if (length > 0) Give({Job::Kind::Hash, nullptr, data, length});
}

void BackgroundSha256::Finish() { Give({Job::Kind::Finish, nullptr, nullptr, 0}); }

void BackgroundSha256::Touch(unsigned char* memory, std::size_t length) {
    Give({Job::Kind::Touch, memory, nullptr, length});
}

void BackgroundSha256::Give(Job job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(job);
    }
    ++given_;
    arrived_.notify_one();
}

void BackgroundSha256::SettleUpTo(std::size_t mark) {
    std::unique_lock<std::mutex> lock(mutex_);
    progressed_.wait(lock, [this, mark] { return done_ >= mark; });
}

void BackgroundSha256::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        arrived_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
        if (jobs_.empty()) return;  // stopping, with everything done
        const Job job = jobs_.front();
        jobs_.pop_front();
        // Unlocked while working, so Give can queue more meanwhile.
        lock.unlock();
        switch (job.kind) {
        case Job::Kind::Hash: sha256_.Update(job.data, job.length); break;
        case Job::Kind::Finish: digests_.push_back(sha256_.Finish()); break;
        case Job::Kind::Touch: std::memset(job.memory, 0, job.length); break;
        }
        lock.lock();
        // Counted only after the job's effect is complete, so a settled waiter sees that digest or
        // memory ready.
        ++done_;
        progressed_.notify_all();
    }
}

}  // namespace vbf
