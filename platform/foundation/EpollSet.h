#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velora::platform {

// Descriptors watched for poll-style events through one epoll instance, so
// that a wait costs what is ready rather than what is watched. A descriptor
// closed while watched leaves the set by itself, and its number may then come
// back for another file: changes therefore fall back between adding and
// modifying, and removing a number that holds another file's registration
// never happens while a watch of it is wanted. Not thread-safe, except that
// wait() may run while another thread changes the set.
class EpollSet {
public:
    // Descriptor and the events that came, in poll()'s bits.
    using Ready = std::vector<std::pair<int, short>>;

    EpollSet();
    ~EpollSet();
    EpollSet(const EpollSet&) = delete;
    EpollSet& operator=(const EpollSet&) = delete;

    // Watches `fd` for `events` (poll()'s bits), or for other events than before.
    void set(int fd, short events);
    void remove(int fd);
    // Waits at most `timeoutMs` (-1: without end) for some descriptor to be ready.
    Ready wait(int timeoutMs);

private:
    static constexpr int kMaxEventsPerWait = 256;

    int epollFd_;
    std::unordered_map<int, short> watched_;
};

}  // namespace velora::platform
