#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// Figures measured in a forked child process, so that nothing the child
// loads or allocates stays in the benchmark's own process. The child's body
// gets the write end of a pipe, writes the figures there whole and ends
// with _exit(0). Throws, naming `what`, when the figures do not arrive or
// the child fails.
class ChildFigures {
public:
    template <typename Figures>
    static Figures measure(const std::function<void(int reply)>& body, const std::string& what) {
        Figures figures{};
        readFromChild(&figures, sizeof figures, body, what);
        return figures;
    }

private:
    static void readFromChild(void* figures, std::size_t size, const std::function<void(int reply)>& body,
                              const std::string& what);
};

}  // namespace velora::testsupport
