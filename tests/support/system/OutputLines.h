#pragma once

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// What a started program prints on its standard output, line by line as it
// comes, from the read end of its pipe (which this owns and closes). Each
// wait has a patience: a program that stops printing fails the wait, never
// hangs it. For one thread.
class OutputLines {
public:
    explicit OutputLines(FILE* output);
    ~OutputLines();
    OutputLines(const OutputLines&) = delete;
    OutputLines& operator=(const OutputLines&) = delete;

    // The next line without its line end; nothing when none came within the
    // patience (none: only what has come already) or the program closed its
    // output.
    std::optional<std::string> next(std::chrono::milliseconds patience);
    // Reads on to the first line that begins with `prefix`: the rest of that
    // line, or nothing when none came within the patience.
    std::optional<std::string> awaitLineAfter(const std::string& prefix, std::chrono::milliseconds patience);

private:
    FILE* output_;
    std::string unread_;
};

}  // namespace velora::testsupport
