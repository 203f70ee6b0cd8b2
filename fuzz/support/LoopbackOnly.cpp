/*
 * Defines getaddrinfo and connect in the program itself, so that the dynamic linker picks them
 * before the C library's, and passes what they let through to the real functions. allowPort() sets
 * the one port that connect() then checks each address against.
 */
#include "fuzz/support/LoopbackOnly.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

// 0 allows no port, so until allowPort() runs every connect() is refused.
std::atomic<int> allowedPort{0};

template <class Function>
Function next(const char* name) {
    // RTLD_NEXT skips this definition; a plain lookup would find it again and recurse without end.
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool allowed(const sockaddr* address, socklen_t length) {
    if (!address || address->sa_family != AF_INET || length < sizeof(sockaddr_in)) return false;
    const auto* inet = reinterpret_cast<const sockaddr_in*>(address);
    return inet->sin_addr.s_addr == htonl(INADDR_LOOPBACK) && allowedPort != 0 &&
           ntohs(inet->sin_port) == allowedPort;
}

}  // namespace

void velora::fuzz::LoopbackOnly::allowPort(int port) { allowedPort = port; }

// These take the place of the C library's for the whole process, the
// target's parts included.
extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** found) {
    using Function = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    static const Function resolve = next<Function>("getaddrinfo");
    addrinfo numeric = hints ? *hints : addrinfo{};
    numeric.ai_flags |= AI_NUMERICHOST;
    if (node && std::strcmp(node, "localhost") == 0) node = "127.0.0.1";
    return resolve(node, service, &numeric, found);
}

extern "C" int connect(int fd, const sockaddr* address, socklen_t length) {
    using Function = int (*)(int, const sockaddr*, socklen_t);
    static const Function connectTo = next<Function>("connect");
    if (!allowed(address, length)) {
        // The error a closed port gives, so callers take their usual failure path.
        errno = ECONNREFUSED;
        return -1;
    }
    return connectTo(fd, address, length);
}
