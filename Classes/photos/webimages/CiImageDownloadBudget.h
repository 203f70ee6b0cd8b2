#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "Classes/Namespace.h"

namespace velora::app {

// The memory that the bodies of image downloads take together, from the
// first byte until the picture is decoded. A download is admitted once its
// share (the most one picture may take) is free; it then gives back what its
// reply's declared length leaves over, or asks for more as bytes arrive,
// which is refused past its share or the capacity. Downloads that wait are
// admitted in the order they asked, on the main run loop, as others give
// their shares back. Main thread only.
class CiImageDownloadBudget {
public:
    static constexpr std::size_t kDefaultShare = 32 * 1024 * 1024;
    static constexpr std::size_t kDefaultCapacity = 4 * kDefaultShare;

    // Called once admitted; answers whether the download took its share (one
    // gone meanwhile does not).
    using Admitted = std::function<bool()>;
    using Ticket = std::uint64_t;

    // Shared by every loader; created on first use and never destroyed.
    static CiImageDownloadBudget& shared();

    explicit CiImageDownloadBudget(std::size_t capacity = kDefaultCapacity, std::size_t share = kDefaultShare);
    CiImageDownloadBudget(const CiImageDownloadBudget&) = delete;
    CiImageDownloadBudget& operator=(const CiImageDownloadBudget&) = delete;
    ~CiImageDownloadBudget();

    // Runs `admitted` before it returns when a share is free and nobody
    // waits, and answers 0; else answers the ticket of its place in the line.
    // `held` counts the share while the download keeps it.
    Ticket admit(std::size_t& held, Admitted admitted);
    // A waiting download leaves the line; nothing for one admitted.
    void leaveLine(Ticket ticket);
    // Changes what a download holds to `wanted`: always when it gives back,
    // only within its share and the capacity when it asks for more.
    bool resize(std::size_t& held, std::size_t wanted);
    void release(std::size_t& held) { resize(held, 0); }

    std::size_t share() const { return share_; }
    std::size_t capacity() const { return capacity_; }
    std::size_t inUse() const { return inUse_; }
    // The most ever held at once.
    std::size_t peakUse() const { return peakUse_; }
    std::size_t waiting() const { return line_.size(); }

private:
    struct Waiting {
        Ticket ticket;
        std::size_t* held;
        Admitted admitted;
    };

    const std::size_t capacity_;
    const std::size_t share_;
    std::size_t inUse_ = 0;
    std::size_t peakUse_ = 0;
    std::deque<Waiting> line_;
    Ticket nextTicket_ = 1;
    bool admissionPosted_ = false;
    // Admissions posted to the main loop skip a budget that is gone.
    std::shared_ptr<CiImageDownloadBudget*> self_;

    bool hasRoom() const { return inUse_ + share_ <= capacity_; }
    bool grant(std::size_t& held, const Admitted& admitted);
    void postAdmission();
    void admitWaiting();
};

}  // namespace velora::app
