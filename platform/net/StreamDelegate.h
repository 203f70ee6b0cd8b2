#pragma once

#include "platform/net/Namespace.h"

namespace velora::platform::net {

class Stream;

// What a stream scheduled on a run loop reports, in the platform's numbering.
enum StreamEvent : int {
    StreamEventNone = 0,
    StreamEventOpenCompleted = 1,
    StreamEventHasBytesAvailable = 2,
    StreamEventHasSpaceAvailable = 4,
    StreamEventErrorOccurred = 8,
    StreamEventEndEncountered = 16,
};

// Hears the events of the streams it is the delegate of, on the run loop they
// are scheduled on.
class StreamDelegate {
public:
    virtual ~StreamDelegate() = default;
    virtual void handleEvent(Stream& stream, StreamEvent event) = 0;
};

}  // namespace velora::platform::net
