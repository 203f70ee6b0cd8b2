#pragma once
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>

#include "platform/foundation/Clock.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

// Runs a piece of work in a forked child process and hands back the text it
// produced, so that work which may loop forever, grow without end or crash (a
// downloaded proxy script) can neither hang nor bring down the caller. The
// child sees a copy of the caller's memory and shares nothing back but that
// text; it should touch nothing that another thread may hold locked at the
// fork (run loops, the clock), so gather such inputs before the call. glibc's
// allocator is safe after a fork; AddressSanitizer's (gcc 12) is not, so in a
// sanitizer build a child forked while other threads allocate may stall now
// and then, and then times out. Blocks the calling thread for at most
// `timeLimit` of real time, which a manual clock does not change. The child
// may take `memoryAllowance` bytes of data beyond what it shares with the
// caller at the fork (an allocation past that fails in the child), and is
// killed when the calling thread ends, the process with it.
class ChildProcessCall {
public:
    enum class Outcome { Finished, TimedOut, Failed };
    struct Result {
        Outcome outcome = Outcome::Failed;
        std::string output;  // complete only when Finished
    };

    static Result run(const std::function<std::string()>& work, Duration timeLimit, std::size_t memoryAllowance);

private:
    [[noreturn]] static void runInChild(const std::function<std::string()>& work, int outputFd, pid_t parent,
                                        std::size_t dataLimit);
    static Outcome collectOutput(int inputFd, Duration limit, std::string& output);
};

}  // namespace velora::platform::net
