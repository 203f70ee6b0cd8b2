/*
 * Checks when PrintedLines passes text on to its echo stream and that str() keeps the whole
 * report. The recorder copies its full buffer at each flush, so its entries are growing snapshots,
 * not single lines.
 */
#include "Classes/PrintedLines.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace velora::app {
namespace {

// Records what had arrived at each flush.
class FlushRecorder : public std::stringbuf {
public:
    std::vector<std::string> flushed;

protected:
    // Flushing an ostream ends here; returning 0 reports success and leaves the stream's state
    // good.
    int sync() override {
        flushed.push_back(str());
        return 0;
    }
};

TEST(PrintedLines, EachLineReachesTheEchoWhenItEndsAndTheWholeReportIsKept) {
    FlushRecorder recorder;
    std::ostream echo(&recorder);
    PrintedLines lines(echo);

    lines << "signed in as " << 138 << "\n";
    EXPECT_EQ(recorder.flushed, (std::vector<std::string>{"signed in as 138\n"}));
    lines << "disk size: ";
    EXPECT_EQ(recorder.flushed.size(), 1u) << "no flush before the line ends";
    lines << 5 << std::endl << 'x' << '\n';
    EXPECT_EQ(recorder.flushed.back(), "signed in as 138\ndisk size: 5\nx\n");
    EXPECT_EQ(lines.str(), "signed in as 138\ndisk size: 5\nx\n");
}

}  // namespace
}  // namespace velora::app
