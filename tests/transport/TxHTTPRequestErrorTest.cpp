#include "transport/TxHTTPRequestError.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/net/StreamError.h"

using namespace velora::platform::net;
using namespace velora::transport;

TEST(TxHTTPRequestErrorTest, AnExceptionIsNamedAsWrittenAndKeepsItsReason) {
    ErrorRef error = TxHTTPRequestError::unhandledException(std::runtime_error("the disk is gone"));
    EXPECT_EQ(error->code(), TxErrorUnhandledException);
    EXPECT_EQ(error->localizedDescription(), "std::runtime_error");
    EXPECT_EQ(error->localizedFailureReason(), "the disk is gone");
    ASSERT_TRUE(error->underlyingError());
    EXPECT_EQ(error->underlyingError()->code(), TxErrorUnhandledException);
    EXPECT_EQ(error->underlyingError()->localizedFailureReason(), "the disk is gone");
}

TEST(TxHTTPRequestErrorTest, AConnectionFailureSaysWhatHappenedBeneathThePartsText) {
    struct Case {
        ErrorRef stream;
        const char* description;
    } cases[] = {
        {StreamError::cfNetwork(StreamError::kConnectionLost, "The server closed the secure connection without a TLS close_notify."),
         "A connection failure occurred"},
        {StreamError::secureTransport(StreamError::kSSLCertificateChainInvalid, "self-signed certificate"),
         "A connection failure occurred: SSL problem (Possible causes may include a bad/expired/self-signed "
         "certificate, clock set to wrong date)"},
    };
    for (const auto& c : cases) {
        ErrorRef error = TxHTTPRequestError::connectionFailure(c.stream);
        EXPECT_EQ(error->code(), TxErrorConnectionFailure);
        EXPECT_EQ(error->localizedDescription(), c.description);
        EXPECT_EQ(error->localizedFailureReason(), c.stream->localizedDescription());
        EXPECT_EQ(error->underlyingError(), c.stream);
    }
}
