#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/net/InputStream.h"
#include "transport/TxThrottledTransfer.h"
#include "transport/Namespace.h"

namespace velora::transport {

// A request body as the read stream sends it: every read of the wrapped
// stream (over a file or over bytes) is counted against the process-wide
// bandwidth budget and, while throttling is in force, cut to what the budget
// allows, pausing the request's (not owned) read stream when nothing is left.
// Reads come on the thread that runs the request's read stream; the budget
// decisions of all body streams are serialised by one class-wide lock.
class TxInputStream : public InputStream {
public:
    TxInputStream(InputStreamRef stream, std::weak_ptr<TxThrottledTransfer> request);

    static std::shared_ptr<TxInputStream> inputStreamWithFileAtPath(const std::string& path,
                                                                   std::weak_ptr<TxThrottledTransfer> request);
    // The bytes are shared, not copied: a request body can be large.
    static std::shared_ptr<TxInputStream> inputStreamWithData(std::shared_ptr<const Bytes> data,
                                                              std::weak_ptr<TxThrottledTransfer> request);

    void open() override { stream_->open(); }
    void close() override { stream_->close(); }
    long read(std::uint8_t* buffer, std::size_t size) override;
    bool lendsBytes() const override { return stream_->lendsBytes(); }
    std::span<const std::uint8_t> lend(std::size_t size) override;
    ErrorRef streamError() const override { return stream_->streamError(); }

    const InputStreamRef& stream() const { return stream_; }
    std::shared_ptr<TxThrottledTransfer> request() const { return request_.lock(); }

private:
    InputStreamRef stream_;
    std::weak_ptr<TxThrottledTransfer> request_;

    std::size_t allowedReadLength(std::size_t size) const;
    static void countSent(long count);
};

}  // namespace velora::transport
