#pragma once

#include <ostream>
#include <streambuf>
#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// An output stream for the printed run that hands each line to `echo` the
// moment it ends (flushing it, so a reader of a pipe sees it then, not at
// exit) and keeps everything written, for the window that shows the report
// afterwards. One thread.
class PrintedLines : public std::ostream {
public:
    explicit PrintedLines(std::ostream& echo);
    PrintedLines(const PrintedLines&) = delete;
    PrintedLines& operator=(const PrintedLines&) = delete;

    // Everything written so far.
    const std::string& str() const { return buffer_.kept; }

private:
    struct Buffer : std::streambuf {
        explicit Buffer(std::ostream& echo) : echo(echo) {}
        int_type overflow(int_type character) override;
        std::streamsize xsputn(const char* text, std::streamsize count) override;

        std::ostream& echo;
        std::string kept;
    };

    Buffer buffer_;
};

}  // namespace velora::app
