/*
 * Hands out one capacity in whole shares and lines up the downloads that do not fit. resize keeps
 * inUse_ in step with each download's own counter; a give-back that makes room for a share posts
 * admitWaiting, which serves the line from the front. The line keeps a pointer to the counter, so
 * a download must call leaveLine before its counter goes away.
 */
#include "Classes/photos/webimages/CiImageDownloadBudget.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/RunLoop.h"

namespace velora::app {

CiImageDownloadBudget& CiImageDownloadBudget::shared() {
    static auto* budget = new CiImageDownloadBudget();
    return *budget;
}

// The capacity is raised to at least one share, or hasRoom would stay false and nobody would be
// admitted.
CiImageDownloadBudget::CiImageDownloadBudget(std::size_t capacity, std::size_t share)
    : capacity_(std::max(capacity, share)), share_(share), self_(std::make_shared<CiImageDownloadBudget*>(this)) {}

CiImageDownloadBudget::~CiImageDownloadBudget() = default;

CiImageDownloadBudget::Ticket CiImageDownloadBudget::admit(std::size_t& held, Admitted admitted) {
    if (line_.empty() && hasRoom()) {
        grant(held, admitted);
        return 0;
    }
    const Ticket ticket = nextTicket_++;
    line_.push_back({ticket, &held, std::move(admitted)});
    return ticket;
}

void CiImageDownloadBudget::leaveLine(Ticket ticket) {
    std::erase_if(line_, [ticket](const Waiting& waiting) { return waiting.ticket == ticket; });
}

bool CiImageDownloadBudget::grant(std::size_t& held, const Admitted& admitted) {
    held = 0;
    resize(held, share_);
    if (admitted()) return true;
    // A false answer returns the share at once, leaving room for the next in line.
    release(held);
    return false;
}

bool CiImageDownloadBudget::resize(std::size_t& held, std::size_t wanted) {
    if (wanted > held) {
        // With a capacity of 128 and 120 in use, growing from 20 to 30 is refused, as 130 would
        // pass it.
        if (wanted > share_ || inUse_ + (wanted - held) > capacity_) return false;
        inUse_ += wanted - held;
        peakUse_ = std::max(peakUse_, inUse_);
    } else {
        inUse_ -= held - wanted;
        if (!line_.empty() && hasRoom()) postAdmission();
    }
    held = wanted;
    return true;
}

// Posted, so that a download giving its share back from inside its own
// report does not start another there.
void CiImageDownloadBudget::postAdmission() {
    if (std::exchange(admissionPosted_, true)) return;
    RunLoop::main().post([weakSelf = std::weak_ptr<CiImageDownloadBudget*>(self_)] {
        if (auto self = weakSelf.lock()) (*self)->admitWaiting();
    });
}

void CiImageDownloadBudget::admitWaiting() {
    admissionPosted_ = false;
    while (!line_.empty() && hasRoom()) {
        Waiting next = std::move(line_.front());
        line_.pop_front();
        grant(*next.held, next.admitted);
    }
}

}  // namespace velora::app
