#include "platform/foundation/EpollSet.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace velora::platform {

namespace {

// epoll's event bits have poll()'s values on Linux.
epoll_event eventFor(int fd, short events) {
    epoll_event event{};
    event.events = static_cast<std::uint32_t>(static_cast<unsigned short>(events));
    event.data.fd = fd;
    return event;
}

}  // namespace

EpollSet::EpollSet() : epollFd_(epoll_create1(EPOLL_CLOEXEC)) {
    if (epollFd_ < 0) throw std::runtime_error("EpollSet: epoll_create1 failed");
}

EpollSet::~EpollSet() { close(epollFd_); }

void EpollSet::set(int fd, short events) {
    epoll_event event = eventFor(fd, events);
    const bool known = watched_.contains(fd);
    watched_[fd] = events;
    if (epoll_ctl(epollFd_, known ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, fd, &event) == 0) return;
    // Known but closed and opened again: a new registration. Unknown but
    // still registered: the number was watched before and never closed.
    if (errno == ENOENT) {
        epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &event);
    } else if (errno == EEXIST) {
        epoll_ctl(epollFd_, EPOLL_CTL_MOD, fd, &event);
    }
}

void EpollSet::remove(int fd) {
    if (watched_.erase(fd) == 0) return;
    epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
}

EpollSet::Ready EpollSet::wait(int timeoutMs) {
    epoll_event events[kMaxEventsPerWait];
    const int count = epoll_wait(epollFd_, events, kMaxEventsPerWait, timeoutMs);
    Ready ready;
    for (int i = 0; i < count; ++i) {
        const int fd = events[i].data.fd;
        ready.emplace_back(fd, static_cast<short>(events[i].events & 0xffff));
    }
    return ready;
}

}  // namespace velora::platform
