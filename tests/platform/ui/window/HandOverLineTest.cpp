/*
 * Feeds text to a HandOverLine piece by piece, as a connection would deliver it, and checks the
 * state and URL it ends in. One table holds the accepted and the refused inputs, and a single loop
 * runs each through a fresh object.
 */
#include "platform/ui/window/HandOverLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velora::platform::ui::window;

namespace {

// Pads with 'a' up to exactly `length` bytes, the prefix included. The prefix is 24 bytes, so a
// smaller length would cut into it.
std::string longURL(std::size_t length) {
    std::string url = "oauth://t.example/?code=";
    url.resize(length, 'a');
    return url;
}

}  // namespace

TEST(HandOverLineTest, TakesOneURLLineAndRefusesEverythingElse) {
    using State = HandOverLine::State;
    // The row with a zero byte gives its length, 13, because a plain literal would end at that
    // byte.
    const struct {
        std::vector<std::string> pieces;  // as they arrive; the connection ends after them
        State state;
        std::string url;
    } cases[] = {
        {{"oauth://t.example/?oauth_verifier=123456\n"}, State::Complete, "oauth://t.example/?oauth_verifier=123456"},
        {{"oauth://t.exa", "mple/?a=1", "\r\n"}, State::Complete, "oauth://t.example/?a=1"},
        {{"oauth://t.example/"}, State::Complete, "oauth://t.example/"},  // ended by the connection
        {{"https://elsewhere.example/x\n"}, State::Complete, "https://elsewhere.example/x"},
        {{longURL(HandOverLine::kMaximumLength) + "\r\n"}, State::Complete, longURL(HandOverLine::kMaximumLength)},
        {{longURL(HandOverLine::kMaximumLength + 1) + "\n"}, State::Refused, ""},
        {{longURL(HandOverLine::kMaximumLength), "aa"}, State::Refused, ""},
        {{"oauth://a/\noauth://b/\n"}, State::Refused, ""},
        {{"oauth://a/\n", "x"}, State::Refused, ""},
        {{"no scheme at all\n"}, State::Refused, ""},
        {{"relative/path\n"}, State::Refused, ""},
        {{std::string("oauth://a/\0b\n", 13)}, State::Refused, ""},
        {{"\xff\xfe\x01garbage"}, State::Refused, ""},
        {{"\n"}, State::Refused, ""},
        {{}, State::Refused, ""},
    };
    for (const auto& example : cases) {
        HandOverLine line;
        for (const auto& piece : example.pieces) line.feed(piece);
        // finish() stands for the end of the connection and is called just when no piece has
        // settled the matter.
        const State state = line.state() == State::Reading ? line.finish() : line.state();
        // front() needs a piece to exist, and the cut at 40 keeps the longest URLs out of the
        // failure message.
        const std::string shown = example.pieces.empty() ? "(nothing)" : example.pieces.front().substr(0, 40);
        EXPECT_EQ(state, example.state) << shown;
        EXPECT_EQ(line.url() ? line.url()->absoluteString() : "", example.url) << shown;
    }
}
