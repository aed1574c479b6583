#pragma once
// SHA-256 of one block after another on a thread of its own, beside the reading, the CRCs and
// the writing. The data is hashed where it lies, uncopied: whoever gives it keeps it unchanged
// until the hashing has settled up to it.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "vbf/format/Sha256.h"

namespace vbf {

class BackgroundSha256 {
public:
    BackgroundSha256();
    ~BackgroundSha256();  // finishes what was given, then ends the thread
    BackgroundSha256(const BackgroundSha256&) = delete;
    BackgroundSha256& operator=(const BackgroundSha256&) = delete;

    // Adds `data` to the block being hashed.
    void Update(const unsigned char* data, std::size_t length);
    // Ends the block being hashed: its digest is the next of Digests().
    void Finish();
    // Writes to every page of `memory`, new memory that the giver uses once settled up to the
    // Mark() after this: the system gives a page at its first touch, slowly on a virtual
    // machine, and this thread can take that time.
    void Touch(unsigned char* memory, std::size_t length);
    // How much was given so far, to settle up to later.
    std::size_t Mark() const { return given_; }
    // Waits until what was given up to `mark` is done; the data it named may then change.
    void SettleUpTo(std::size_t mark);
    // The digest of each block finished, in order; read it once settled up to Mark().
    const std::vector<Sha256Digest>& Digests() const { return digests_; }

private:
    struct Job {
        enum class Kind { Hash, Finish, Touch } kind;
        unsigned char* memory;  // to touch
        const unsigned char* data;  // to hash
        std::size_t length;
    };
    void Give(Job job);
    void Work();

    std::mutex mutex_;
    std::condition_variable arrived_;
    std::condition_variable progressed_;
    std::deque<Job> jobs_;
    std::size_t given_ = 0;  // by the giving thread alone
    std::size_t done_ = 0;
    bool stopping_ = false;
    Sha256 sha256_;
    std::vector<Sha256Digest> digests_;
    std::thread thread_;  // last, so that it starts once the rest is there
};

}  // namespace vbf
