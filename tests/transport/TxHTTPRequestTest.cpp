#include "transport/TxHTTPRequest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

#include <openssl/evp.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include "platform/foundation/ManualClock.h"
#include "platform/net/HTTPCookieStorage.h"
#include "platform/net/SecIdentity.h"
#include "platform/net/StreamError.h"
#include "platform/net/TLSContext.h"
#include "support/system/NginxServer.h"
#include "support/system/ProcessMemory.h"
#include "support/transport/QuietNetwork.h"
#include "support/transport/RecordingApplication.h"
#include "support/transport/RequestReportRecorder.h"
#include "support/system/TempDirectory.h"
#include "testserver/ScriptedHttpPeer.h"
#include "testserver/TestCertificateAuthority.h"
#include "transport/TxDataCompressor.h"
#include "transport/TxDataDecompressor.h"
#include "transport/TxSessionStore.h"

using namespace velora::platform;
using namespace velora::platform::net;
using namespace velora::testserver;
using namespace velora::testsupport;
using namespace velora::transport;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream input(path, std::ios::binary);
    std::stringstream contents;
    contents << input.rdbuf();
    return contents.str();
}

void writeFile(const std::string& path, const std::string& contents) { std::ofstream(path, std::ios::binary) << contents; }

std::string sha256(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    return std::string(reinterpret_cast<char*>(digest), length);
}

std::string sampleContent(std::size_t size) {
    std::string content(size, '\0');
    std::uint32_t state = 12345;
    for (auto& byte : content) {
        state = state * 1103515245 + 12345;
        byte = static_cast<char>(state >> 24);
    }
    return content;
}

// A download into `destination` through "<destination>_temp", resumable, as the client makes them.
TxHTTPRequestRef resumableDownload(const std::string& url, const std::string& destination) {
    auto request = requestFor(url);
    request->setDownloadDestinationPath(destination);
    request->setTemporaryFileDownloadPath(destination + "_temp");
    request->setAllowResumeForFileDownloads(true);
    return request;
}

// Starts `request` and waits until the peer has its request (the exchange is under way).
void startAndWaitForPeer(TxHTTPRequest& request, ScriptedHttpPeer& peer, std::size_t requests = 1) {
    request.startAsynchronous();
    RunLoop::main().runUntil([&] { return peer.recorder().requests().size() >= requests; }, std::chrono::seconds(10));
    ASSERT_EQ(peer.recorder().requests().size(), requests);
}

ScriptedReply stall(const RecordedRequest&) { return ScriptedReply().stall(); }

// A gzip stream of `mebibytes` MiB of zeros, about a thousand times smaller:
// each MiB is compressed alone (a full flush), so one compressed MiB is
// repeated, and the stream is closed by hand (an empty final block, then the
// CRC and length of the whole).
std::string gzipOfZeros(unsigned mebibytes) {
    const std::vector<unsigned char> zeros(1 << 20, 0);
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    auto compressMebibyte = [&] {
        std::string out(1 << 16, '\0');
        stream.next_in = const_cast<unsigned char*>(zeros.data());
        stream.avail_in = static_cast<uInt>(zeros.size());
        stream.next_out = reinterpret_cast<unsigned char*>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        deflate(&stream, Z_FULL_FLUSH);
        out.resize(out.size() - stream.avail_out);
        return out;
    };
    std::string gzip = compressMebibyte();  // with the gzip header
    const std::string repeated = compressMebibyte();
    deflateEnd(&stream);
    for (unsigned i = 2; i < mebibytes; ++i) gzip += repeated;
    gzip += std::string("\x03\x00", 2);
    uLong crc = crc32(0, zeros.data(), static_cast<uInt>(zeros.size()));
    const uLong crcOfMebibyte = crc;
    for (unsigned i = 1; i < mebibytes; ++i) crc = crc32_combine(crc, crcOfMebibyte, static_cast<z_off_t>(zeros.size()));
    const std::uint64_t size = static_cast<std::uint64_t>(mebibytes) << 20;
    for (std::uint64_t word : {static_cast<std::uint64_t>(crc), size}) {
        for (int byte = 0; byte < 4; ++byte) gzip += static_cast<char>((word >> (8 * byte)) & 0xFF);
    }
    return gzip;
}

// How far this process's resident memory rises while `work` runs, in MiB.
long peakGrowthMiB(const std::function<void()>& work) {
    ProcessMemory::resetPeak();
    const long before = ProcessMemory::statusKiB("VmRSS:");
    work();
    return (ProcessMemory::statusKiB("VmHWM:") - before) / 1024;
}

ScriptedReply empty200(const RecordedRequest&) { return ScriptedReply::withLength(200, ""); }

// A body of `length` bytes ("x"), each sent only when the peer releases a stall.
ScriptedReply trickledReply(int length) {
    auto reply = ScriptedReply().send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n");
    for (int byte = 0; byte < length; ++byte) reply.stall().send("x");
    return reply;
}

class TxHTTPRequestTimeOutTest : public ::testing::Test {
protected:
    std::shared_ptr<ManualClock> clock = ManualClock::install();
    void TearDown() override {
        QuietNetwork::passPlannedChecks(*clock);
        Clock::install(nullptr);
    }

    // Advances in status-timer steps, letting the network thread catch up.
    void advance(double secondsToAdvance) {
        for (double done = 0; done < secondsToAdvance; done += 0.25) {
            clock->advanceSeconds(0.25);
            QuietNetwork::settle();
        }
    }

    // Ends a request without a report and lets the network thread see it go.
    static void cancelAndSettle(TxHTTPRequest& request) {
        request.clearDelegatesAndCancel();
        RunLoop::main().runUntil([&] { return request.isFinished(); }, std::chrono::seconds(5));
        QuietNetwork::settle();
    }
};

}  // namespace

TEST(TxHTTPRequestTest, NewRequestDefaults) {
    auto request = requestFor("http://example.com/");
    EXPECT_EQ(request->timeOutSeconds(), 20.0);
    EXPECT_EQ(request->persistentConnectionTimeoutSeconds(), 60.0);
    EXPECT_EQ(request->defaultResponseEncoding(), TxHTTPRequest::kISOLatin1StringEncoding);
    EXPECT_EQ(request->requestMethod(), "GET");
    EXPECT_TRUE(request->shouldAttemptPersistentConnection());
    EXPECT_TRUE(request->validatesSecureCertificate());
    EXPECT_TRUE(request->shouldWaitToInflateCompressedResponses());

    TxHTTPRequest::setDefaultTimeOutSeconds(7);
    EXPECT_EQ(requestFor("http://example.com/")->timeOutSeconds(), 7.0);
    EXPECT_EQ(request->timeOutSeconds(), 20.0);
    TxHTTPRequest::setDefaultTimeOutSeconds(20);
}

TEST(TxHTTPRequestTest, RequestWithoutURLFailsWithBadURLOnTheMainThread) {
    auto request = TxHTTPRequest::requestWithURL(std::nullopt);
    auto recorder = runToEnd(*request);
    EXPECT_EQ(recorder->failed, 1);
    EXPECT_FALSE(recorder->offMainThread);
    EXPECT_EQ(request->error()->code(), TxErrorBadURL);
    EXPECT_EQ(request->error()->localizedDescription(), "Unable to create request (bad url?)");
    RunLoop::main().runUntil([&] { return request->isFinished(); }, std::chrono::seconds(5));
    EXPECT_TRUE(request->isFinished());
}

TEST(TxHTTPRequestTest, GetsAReplyIntoMemoryFromNginx) {
    if (!NginxServer::available()) GTEST_SKIP() << NginxServer::kMissingMessage;
    NginxServer nginx;
    nginx.writeFile("hello.xml", "<a>héllo</a>");
    auto request = requestFor(nginx.url("/hello.xml"));
    auto recorder = runToEnd(*request);
    EXPECT_EQ(recorder->finished, 1);
    EXPECT_EQ(recorder->failed, 0);
    EXPECT_EQ(recorder->started, 1);
    EXPECT_EQ(recorder->headers, 1);
    EXPECT_FALSE(recorder->offMainThread);
    EXPECT_EQ(request->responseStatusCode(), 200);
    EXPECT_EQ(request->responseStatusMessage(), "HTTP/1.1 200 OK");
    EXPECT_EQ(responseText(*request), "<a>héllo</a>");
    EXPECT_EQ(request->contentLength(), std::string("<a>héllo</a>").size());
    // No charset in the reply: the text reads as ISO Latin-1.
    EXPECT_EQ(request->responseString(), "<a>hÃ©llo</a>");
}

TEST(TxHTTPRequestTest, GetWithABodyGoesOutAsPostWithItsLengthAndNoPooledConnection) {
    if (!NginxServer::available()) GTEST_SKIP() << NginxServer::kMissingMessage;
    NginxServer nginx;
    auto request = requestFor(nginx.url("/echo"));
    request->addRequestHeader("Content-Length", "999");
    request->appendPostData(Bytes{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'});
    auto recorder = runToEnd(*request);
    EXPECT_EQ(recorder->finished, 1);
    EXPECT_EQ(request->requestMethod(), "POST");
    EXPECT_EQ(request->requestHeaders()->get("Content-Length").string(), "10");
    EXPECT_EQ(responseText(*request), "POST 0123456789");
    EXPECT_FALSE(request->shouldAttemptPersistentConnection());
    EXPECT_EQ(request->connectionInfo(), nullptr);
    EXPECT_EQ(request->totalBytesSent(), 10u);
}

TEST(TxHTTPRequestTest, GzipReplyIsKeptCompressedAndInflatedOnRead) {
    if (!NginxServer::available()) GTEST_SKIP() << NginxServer::kMissingMessage;
    NginxServer nginx;
    std::string content;
    for (int i = 0; i < 2000; ++i) content += "compressible line " + std::to_string(i % 7) + "\n";
    nginx.writeFile("text.txt", content);
    auto request = requestFor(nginx.url("/text.txt"));
    request->setAllowCompressedResponse(true);
    auto recorder = runToEnd(*request);
    EXPECT_TRUE(request->isResponseCompressed());
    EXPECT_LT(request->rawResponseData()->size(), content.size() / 4);
    EXPECT_EQ(responseText(*request), content);
}

TEST(TxHTTPRequestTest, GzipReplyDownloadedToAFileIsInflatedIntoPlace) {
    if (!NginxServer::available()) GTEST_SKIP() << NginxServer::kMissingMessage;
    NginxServer nginx;
    TempDirectory folder;
    std::string content(100000, 'z');
    nginx.writeFile("zeds.txt", content);
    auto request = requestFor(nginx.url("/zeds.txt"));
    request->setAllowCompressedResponse(true);
    request->setDownloadDestinationPath(folder / "zeds.txt");
    auto recorder = runToEnd(*request);
    EXPECT_EQ(recorder->finished, 1);
    EXPECT_EQ(readFile(folder / "zeds.txt"), content);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1) << "no temporary file is left";
}

TEST(TxHTTPRequestTest, TruncatedGzipReplyIsAnError) {
    auto gzip = *TxDataCompressor::compressData(Bytes(5000, 'x'));
    std::string cut(gzip.begin(), gzip.begin() + static_cast<long>(gzip.size() / 2));
    ScriptedHttpPeer peer([&](const RecordedRequest&) {
        return ScriptedReply::withLength(200, cut, {{"Content-Encoding", "gzip"}});
    });
    auto inMemory = requestFor(peer.baseUrl() + "/");
    inMemory->setAllowCompressedResponse(true);
    auto recorder = runToEnd(*inMemory);
    EXPECT_EQ(inMemory->responseData(), std::nullopt);

    TempDirectory folder;
    auto download = requestFor(peer.baseUrl() + "/");
    download->setAllowCompressedResponse(true);
    download->setDownloadDestinationPath(folder / "file");
    auto downloadRecorder = runToEnd(*download);
    EXPECT_EQ(downloadRecorder->failed, 1);
    EXPECT_EQ(download->error()->code(), TxErrorCompression);
    EXPECT_FALSE(std::filesystem::exists(folder / "file"));
}

TEST(TxHTTPRequestTest, ResumedDownloadAppendsTheRestFromNginxAndReplacesTheDestination) {
    if (!NginxServer::available()) GTEST_SKIP() << NginxServer::kMissingMessage;
    NginxServer nginx;
    TempDirectory folder;
    std::string content = sampleContent(300000);
    nginx.writeFile("movie.bin", content);
    std::string destination = folder / "movie.bin";
    writeFile(destination, "old version");
    writeFile(destination + "_temp", content.substr(0, 1000));

    auto request = resumableDownload(nginx.url("/movie.bin"), destination);
    auto recorder = runToEnd(*request);
    EXPECT_EQ(recorder->finished, 1);
    EXPECT_EQ(request->requestHeaders()->get("Range").string(), "bytes=1000-");
    EXPECT_EQ(request->responseStatusCode(), 206);
    EXPECT_EQ(request->partialDownloadSize(), 1000u);
    EXPECT_EQ(sha256(readFile(destination)), sha256(content));
    EXPECT_FALSE(std::filesystem::exists(destination + "_temp"));
}

TEST(TxHTTPRequestTest, ResumeAnsweredWithTheWholeFileStartsOver) {
    const std::string content = sampleContent(5000);
    ScriptedHttpPeer peer([&](const RecordedRequest&) { return ScriptedReply::withLength(200, content); });
    TempDirectory folder;
    std::string destination = folder / "file";
    writeFile(destination + "_temp", content.substr(0, 700));
    auto request = resumableDownload(peer.baseUrl() + "/file", destination);
    auto recorder = runToEnd(*request);
    EXPECT_EQ(recorder->finished, 1);
    EXPECT_EQ(readFile(destination), content);
    EXPECT_EQ(request->partialDownloadSize(), 0u);
}

TEST(TxHTTPRequestTest, ResumeOfAPartialFileThatIsAlreadyWholeFinishesWithThatFile) {
    if (!NginxServer::available()) GTEST_SKIP() << NginxServer::kMissingMessage;
    NginxServer nginx;
    TempDirectory folder;
    std::string content = sampleContent(300000);
    nginx.writeFile("movie.bin", content);
    std::string destination = folder / "movie.bin";
    writeFile(destination, "old version");
    writeFile(destination + "_temp", content);

    auto request = resumableDownload(nginx.url("/movie.bin"), destination);
    request->setAllowCompressedResponse(true);
    auto recorder = runToEnd(*request);
    EXPECT_EQ(recorder->finished, 1);
    EXPECT_EQ(request->requestHeaders()->get("Range").string(), "bytes=300000-");
    EXPECT_EQ(request->responseStatusCode(), 416);
    EXPECT_EQ(sha256(readFile(destination)), sha256(content));
    EXPECT_FALSE(std::filesystem::exists(destination + "_temp"));
}

TEST(TxHTTPRequestTest, InterruptedDownloadRequestedAgainEndsIdenticalToTheSource) {
    const std::string content = sampleContent(400000);
    std::atomic<int> served{0};
    ScriptedHttpPeer peer([&](const RecordedRequest& request) {
        auto reply = ScriptedReply::forRange(request.header("Range"), content);
        // The first two answers (the attempt and its one silent retry) drop halfway.
        return served++ < 2 ? reply.dropAfter(content.size() / 2) : reply;
    });
    TempDirectory folder;
    std::string destination = folder / "song.mp3";
    auto download = [&] {
        auto request = resumableDownload(peer.baseUrl() + "/song.mp3", destination);
        return request;
    };
    auto first = download();
    auto firstRecorder = runToEnd(*first);
    EXPECT_EQ(firstRecorder->failed, 1);
    EXPECT_EQ(first->error()->code(), TxErrorConnectionFailure);
    EXPECT_EQ(first->retryCount(), 1);
    EXPECT_FALSE(std::filesystem::exists(destination));
    auto partial = std::filesystem::file_size(destination + "_temp");
    EXPECT_GT(partial, 0u);

    auto second = download();
    auto secondRecorder = runToEnd(*second);
    EXPECT_EQ(secondRecorder->finished, 1);
    EXPECT_EQ(peer.recorder().requests().back().header("Range"), "bytes=" + std::to_string(partial) + "-");
    EXPECT_EQ(sha256(readFile(destination)), sha256(content));
}

TEST(TxHTTPRequestTest, DownloadAnsweredWithAnErrorStatusFailsAndKeepsThePartialFile) {
    struct Case {
        const char* name;
        ScriptedReply reply;
    } cases[] = {
        {"404", ScriptedReply::withLength(404, "not found")},
        {"416 for a file of another length",
         ScriptedReply::withLength(416, "range not satisfiable", {{"Content-Range", "bytes */5"}})},
    };
    for (const auto& c : cases) {
        ScriptedHttpPeer peer([&](const RecordedRequest&) { return c.reply; });
        TempDirectory folder;
        std::string destination = folder / "doc.pdf";
        writeFile(destination + "_temp", "partial");
        auto request = resumableDownload(peer.baseUrl() + "/doc.pdf", destination);
        auto recorder = runToEnd(*request);
        EXPECT_EQ(recorder->failed, 1) << c.name;
        EXPECT_EQ(request->error()->code(), TxErrorConnectionFailure) << c.name;
        EXPECT_EQ(readFile(destination + "_temp"), "partial") << c.name;
        EXPECT_FALSE(std::filesystem::exists(destination)) << c.name;
    }
}

TEST(TxHTTPRequestTest, HTTPSExchangeVerifiesTheCertificate) {
    if (!NginxServer::available()) GTEST_SKIP() << NginxServer::kMissingMessage;
    NginxServer nginx;
    nginx.writeFile("secret.txt", "over TLS");

    TLSContext::setExtraTrustedAuthorityFile("");
    auto untrusted = requestFor(nginx.secureURL("/secret.txt"));
    auto untrustedRecorder = runToEnd(*untrusted);
    EXPECT_EQ(untrustedRecorder->failed, 1);
    EXPECT_EQ(untrusted->error()->code(), TxErrorConnectionFailure);
    EXPECT_EQ(untrusted->error()->localizedDescription(),
              "A connection failure occurred: SSL problem (Possible causes may include a bad/expired/self-signed "
              "certificate, clock set to wrong date)");

    TLSContext::setExtraTrustedAuthorityFile(nginx.certificatePath());
    auto trusted = requestFor(nginx.secureURL("/secret.txt"));
    auto trustedRecorder = runToEnd(*trusted);
    EXPECT_EQ(trustedRecorder->finished, 1);
    EXPECT_EQ(responseText(*trusted), "over TLS");
    TLSContext::setExtraTrustedAuthorityFile("");
}

TEST(TxHTTPRequestTest, RefusedConnectionFailsOnceWithAConnectionFailure) {
    std::string url;
    {
        ScriptedHttpPeer gone(empty200);
        url = gone.baseUrl() + "/";
    }
    auto request = requestFor(url);
    auto recorder = runToEnd(*request);
    EXPECT_EQ(recorder->failed, 1);
    EXPECT_EQ(recorder->finished, 0);
    EXPECT_FALSE(recorder->offMainThread);
    EXPECT_EQ(request->error()->code(), TxErrorConnectionFailure);
    EXPECT_EQ(request->error()->localizedDescription(), "A connection failure occurred");
    ASSERT_TRUE(request->error()->underlyingError());
}

TEST(TxHTTPRequestTest, DroppedConnectionIsRetriedOnceSilently) {
    struct Case {
        int drops;
        bool succeeds;
    } cases[] = {{1, true}, {2, false}};
    for (const auto& c : cases) {
        std::atomic<int> served{0};
        ScriptedHttpPeer peer([&](const RecordedRequest&) {
            return served++ < c.drops ? ScriptedReply().close() : ScriptedReply::withLength(200, "ok");
        });
        auto request = requestFor(peer.baseUrl() + "/");
        auto recorder = runToEnd(*request);
        EXPECT_EQ(recorder->finished, c.succeeds ? 1 : 0);
        EXPECT_EQ(recorder->failed, c.succeeds ? 0 : 1);
        EXPECT_EQ(request->retryCount(), 1);
        EXPECT_EQ(peer.acceptedConnections(), 2);
    }
}

// A forked child has none of its parent's threads, the network thread among them.
TEST(TxHTTPRequestTest, AForkedChildSendsOnANetworkThreadOfItsOwn) {
    ScriptedHttpPeer peer([](const RecordedRequest&) { return ScriptedReply::withLength(200, "ok"); });
    auto first = requestFor(peer.baseUrl() + "/");
    ASSERT_EQ(runToEnd(*first)->finished, 1);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto again = requestFor(peer.baseUrl() + "/");
        auto recorder = RequestReportRecorder::attach(*again);
        again->startAsynchronous();
        ::_exit(recorder->waitForEnd() && recorder->finished == 1 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(peer.recorder().count(), 2u);
}

TEST(TxHTTPRequestTest, KeptAliveConnectionIsReusedByTheNextRequestUnlessTheReplyCloses) {
    struct Case {
        const char* extraHeader;
        int connections;
    } cases[] = {{"", 1}, {"Connection: close\r\n", 2}, {"Keep-Alive: timeout=5, max=5\r\n", 2},
                 {"Keep-Alive: timeout=5, max=6\r\n", 1}};
    for (const auto& c : cases) {
        ScriptedHttpPeer peer([&](const RecordedRequest&) {
            return ScriptedReply().send(std::string("HTTP/1.1 200 OK\r\n") + c.extraHeader + "Content-Length: 2\r\n\r\nok");
        });
        int firstID = 0;
        for (int round = 0; round < 2; ++round) {
            auto request = requestFor(peer.baseUrl() + "/");
            auto recorder = runToEnd(*request);
            EXPECT_EQ(recorder->finished, 1);
            ASSERT_TRUE(request->connectionInfo());
            if (round == 0) firstID = request->connectionInfo()->id;
            if (round == 1 && c.connections == 1) {
                EXPECT_EQ(request->connectionInfo()->id, firstID);
            }
        }
        EXPECT_EQ(peer.acceptedConnections(), c.connections) << c.extraHeader;
    }
}

TEST(TxHTTPRequestTest, ChunkedAndCloseDelimitedRepliesEndWithTheirLength) {
    struct Case {
        const char* reply;
        const char* body;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n1\r\ne\r\n0\r\n\r\n", "abcde"},
        {"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nto the end", "to the end"},
    };
    for (const auto& c : cases) {
        ScriptedHttpPeer peer([&](const RecordedRequest&) { return ScriptedReply().send(c.reply).close(); });
        auto request = requestFor(peer.baseUrl() + "/");
        auto recorder = runToEnd(*request);
        EXPECT_EQ(responseText(*request), c.body);
        EXPECT_EQ(request->contentLength(), std::string(c.body).size());
    }
}

TEST(TxHTTPRequestTest, CancelReportsOnceAndKeepsTheTemporaryFile) {
    ScriptedHttpPeer peer(stall);
    TempDirectory folder;
    std::string destination = folder / "big.iso";
    writeFile(destination + "_temp", "first part");
    auto request = resumableDownload(peer.baseUrl() + "/big.iso", destination);
    auto recorder = RequestReportRecorder::attach(*request);
    startAndWaitForPeer(*request, peer);
    request->cancel();
    request->cancel();
    ASSERT_TRUE(recorder->waitForEnd());
    EXPECT_EQ(recorder->failed, 1);
    EXPECT_FALSE(recorder->offMainThread);
    EXPECT_EQ(request->error()->code(), TxErrorCancelled);
    EXPECT_EQ(request->error()->localizedDescription(), "The request was cancelled");
    EXPECT_TRUE(request->isCancelled());
    RunLoop::main().runUntil([&] { return request->isFinished(); }, std::chrono::seconds(5));
    EXPECT_TRUE(request->isFinished());
    EXPECT_EQ(readFile(destination + "_temp"), "first part");
}

TEST(TxHTTPRequestTest, ClearDelegatesAndCancelReportsNothingButEnds) {
    ScriptedHttpPeer peer(stall);
    auto request = requestFor(peer.baseUrl() + "/");
    auto recorder = RequestReportRecorder::attach(*request);
    startAndWaitForPeer(*request, peer);
    request->clearDelegatesAndCancel();
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return request->isFinished(); }, std::chrono::seconds(5)));
    QuietNetwork::settle();
    EXPECT_EQ(recorder->reports(), 0);
}

TEST(TxHTTPRequestTest, FifthRequestOnTheSharedQueueWaitsForAFreeSlot) {
    ScriptedHttpPeer peer(stall);
    std::vector<TxHTTPRequestRef> requests;
    for (int i = 0; i < 5; ++i) {
        requests.push_back(requestFor(peer.baseUrl() + "/"));
        requests.back()->startAsynchronous();
    }
    // Each request the queue started reaches the peer: a fifth one would too.
    const auto started = [&] {
        return std::ranges::count_if(requests, [](const auto& request) { return request->isExecuting(); });
    };
    RunLoop::main().runUntil(
        [&] {
            const auto arrived = static_cast<long>(peer.recorder().requests().size());
            return arrived >= 4 && arrived >= started();
        },
        std::chrono::seconds(10));
    EXPECT_EQ(peer.recorder().requests().size(), 4u);
    requests[0]->cancel();
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return peer.recorder().requests().size() == 5; }, std::chrono::seconds(10)));
    for (auto& request : requests) request->clearDelegatesAndCancel();
    RunLoop::main().runUntil([&] { return requests.back()->isFinished(); }, std::chrono::seconds(5));
}

TEST_F(TxHTTPRequestTimeOutTest, StalledRequestTimesOutAfterItsTimeOut) {
    ScriptedHttpPeer peer(stall);
    auto request = requestFor(peer.baseUrl() + "/");
    auto recorder = RequestReportRecorder::attach(*request);
    startAndWaitForPeer(*request, peer);
    advance(20);
    EXPECT_EQ(recorder->reports(), 0) << "not idle for more than 20 seconds yet";
    advance(0.5);
    ASSERT_TRUE(recorder->waitForEnd(std::chrono::seconds(5)));
    EXPECT_EQ(recorder->failed, 1);
    EXPECT_FALSE(recorder->offMainThread);
    EXPECT_EQ(request->error()->code(), TxErrorTimedOut);
    EXPECT_EQ(request->error()->localizedDescription(), "The request timed out");
}

TEST_F(TxHTTPRequestTimeOutTest, StalledRequestIsSentThreeTimesWithTwoRetries) {
    ScriptedHttpPeer peer(stall);
    auto request = requestFor(peer.baseUrl() + "/");
    request->setNumberOfTimesToRetryOnTimeout(2);
    auto recorder = RequestReportRecorder::attach(*request);
    startAndWaitForPeer(*request, peer);
    for (std::size_t sent = 2; sent <= 3; ++sent) {
        advance(20.5);
        RunLoop::main().runUntil([&] { return peer.recorder().requests().size() >= sent; }, std::chrono::seconds(5));
        EXPECT_EQ(peer.recorder().requests().size(), sent);
    }
    EXPECT_EQ(recorder->reports(), 0);
    advance(20.5);
    ASSERT_TRUE(recorder->waitForEnd(std::chrono::seconds(5)));
    EXPECT_EQ(request->error()->code(), TxErrorTimedOut);
    EXPECT_EQ(request->retryCount(), 2);
}

// Each byte comes well within the idle time-out, so only the reply time
// limit ends the exchange; without one the reply arrives whole.
TEST_F(TxHTTPRequestTimeOutTest, AReplyTrickledWithinTheIdleTimeOutEndsAtTheReplyTimeLimit) {
    RecordingApplication application;
    // The indicator's check after the request's end comes due on this clock, not a later test's.
    auto settle = [&] {
        EXPECT_TRUE(RunLoop::main().runUntil(
            [&] {
                clock->advanceSeconds(0.25);
                return !application.isNetworkActivityIndicatorVisible();
            },
            std::chrono::seconds(5)));
    };
    for (double limit : {30.0, 0.0}) {
        SCOPED_TRACE(limit);
        ScriptedHttpPeer trickling([](const RecordedRequest&) { return trickledReply(5); });
        auto request = requestFor(trickling.baseUrl() + "/");
        request->setReplyTimeLimitSeconds(limit);
        auto recorder = RequestReportRecorder::attach(*request);
        startAndWaitForPeer(*request, trickling);
        for (std::uint64_t byte = 1; byte <= 3; ++byte) {
            clock->advanceSeconds(10);
            trickling.releaseStall();
            ASSERT_TRUE(RunLoop::main().runUntil([&] { return request->totalBytesRead() == byte; }, std::chrono::seconds(5)));
        }
        EXPECT_EQ(recorder->reports(), 0) << "30 seconds are not more than 30";
        clock->advanceSeconds(10);
        if (limit > 0) {
            ASSERT_TRUE(recorder->waitForEnd(std::chrono::seconds(5)));
            EXPECT_EQ(recorder->failed, 1);
            EXPECT_EQ(request->error()->code(), TxErrorTimedOut);
        } else {
            trickling.releaseStall();
            trickling.releaseStall();
            ASSERT_TRUE(recorder->waitForEnd(std::chrono::seconds(5)));
            EXPECT_EQ(recorder->finished, 1);
            EXPECT_EQ(responseText(*request), "xxxxx");
        }
        settle();
    }
}

TEST(TxHTTPRequestHelpersTest, Base64AndDates) {
    EXPECT_EQ(TxHTTPRequest::base64forData(Bytes{'a', 'b', 'c'}), "YWJj");
    EXPECT_EQ(TxHTTPRequest::base64forData(Bytes{'a', 'b'}), "YWI=");
    EXPECT_EQ(TxHTTPRequest::base64forData(Bytes{}), "");

    EXPECT_EQ(TxHTTPRequest::dateFromRFC1123String("06 Nov 1994 08:49:37 GMT")->secondsSince1970, 784111777);
}

TEST(TxHTTPRequestHelpersTest, MimeTypeOfAFile) {
    TempDirectory folder;
    writeFile(folder / "photo.JPG", "x");
    writeFile(folder / "blob.unknown", "x");
    EXPECT_EQ(TxHTTPRequest::mimeTypeForFileAtPath(folder / "photo.JPG"), "image/jpeg");
    EXPECT_EQ(TxHTTPRequest::mimeTypeForFileAtPath(folder / "blob.unknown"), "application/octet-stream");
    EXPECT_EQ(TxHTTPRequest::mimeTypeForFileAtPath(folder / "absent.txt"), std::nullopt);
}

TEST(TxHTTPRequestBuildingTest, BasicCredentialsGoOutOnceTheSchemeIsKnownAndAreRememberedForTheServer) {
    TxSessionStore::clearSession();
    ScriptedHttpPeer peer(empty200);
    auto withoutScheme = requestFor(peer.baseUrl() + "/a");
    withoutScheme->setUsername("user");
    withoutScheme->setPassword("password");
    runToEnd(*withoutScheme);
    EXPECT_FALSE(peer.recorder().requests().back().hasHeader("Authorization"));

    auto basic = requestFor(peer.baseUrl() + "/a");
    basic->setUsername("user");
    basic->setPassword("password");
    basic->setAuthenticationScheme("Basic");
    runToEnd(*basic);
    EXPECT_EQ(peer.recorder().requests().back().header("Authorization"), "Basic dXNlcjpwYXNzd29yZA==");

    auto later = requestFor(peer.baseUrl() + "/b");
    runToEnd(*later);
    EXPECT_EQ(peer.recorder().requests().back().header("Authorization"), "Basic dXNlcjpwYXNzd29yZA==");

    auto ownHeader = requestFor(peer.baseUrl() + "/a");
    ownHeader->addRequestHeader("Authorization", "Token mine");
    runToEnd(*ownHeader);
    EXPECT_EQ(peer.recorder().requests().back().header("Authorization"), "Token mine");
    TxSessionStore::clearSession();
}

TEST(TxHTTPRequestBuildingTest, MethodFollowsTheBody) {
    struct Case {
        const char* method;
        const char* sent;
    } cases[] = {{"DELETE", "POST"}, {"HEAD", "POST"}, {"PUT", "PUT"}};
    for (const auto& c : cases) {
        ScriptedHttpPeer peer(empty200);
        auto request = requestFor(peer.baseUrl() + "/");
        request->setRequestMethod(c.method);
        request->appendPostData(Bytes{'x'});
        runToEnd(*request);
        EXPECT_EQ(peer.recorder().requests().back().method, c.sent) << c.method;
    }
    auto bodiless = requestFor("http://example.com/");
    bodiless->setRequestMethod("POST");
    EXPECT_FALSE(bodiless->shouldAttemptPersistentConnection());
}

TEST(TxHTTPRequestBuildingTest, BodyStreamedFromAFileTheRequestMadeIsSentAndRemoved) {
    if (!NginxServer::available()) GTEST_SKIP() << NginxServer::kMissingMessage;
    NginxServer nginx;
    auto request = requestFor(nginx.url("/echo"));
    request->setShouldStreamPostDataFromDisk(true);
    request->appendPostData(Bytes{'f', 'r', 'o', 'm', ' '});
    request->appendPostData(Bytes{'d', 'i', 's', 'k'});
    std::string bodyFile = request->postBodyFilePath();
    EXPECT_TRUE(std::filesystem::exists(bodyFile));
    auto recorder = runToEnd(*request);
    EXPECT_EQ(recorder->finished, 1);
    EXPECT_EQ(responseText(*request), "POST from disk");
    EXPECT_FALSE(std::filesystem::exists(bodyFile));
}

TEST(TxHTTPRequestTest, SynchronousStartOnTheMainThreadReturnsAfterTheReport) {
    ScriptedHttpPeer peer([](const RecordedRequest&) { return ScriptedReply::withLength(200, "sync"); });
    auto request = requestFor(peer.baseUrl() + "/");
    auto recorder = RequestReportRecorder::attach(*request);
    request->startSynchronous();
    EXPECT_TRUE(request->complete());
    EXPECT_EQ(recorder->finished, 1);
    EXPECT_EQ(responseText(*request), "sync");
    EXPECT_EQ(request->runLoopMode(), "TxHTTPRequestRunLoopMode");
}

TEST(TxHTTPRequestTest, CancelFromAnotherThreadEndsASynchronousRequestOnItsCallersThread) {
    ScriptedHttpPeer peer(stall);
    auto request = requestFor(peer.baseUrl() + "/");
    auto recorder = RequestReportRecorder::attach(*request);
    std::thread canceller([&] {
        while (peer.recorder().count() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        request->cancel();
    });
    request->startSynchronous();
    canceller.join();
    EXPECT_EQ(recorder->failed, 1);
    EXPECT_EQ(request->error()->code(), TxErrorCancelled);
    EXPECT_TRUE(request->isFinished());
    EXPECT_FALSE(request->readStream());
    EXPECT_FALSE(request->statusTimer());
}

TEST(TxHTTPRequestTest, CopyCarriesTheSettingsButNotTheReply) {
    auto request = requestFor("http://example.com/file");
    request->setRequestMethod("PUT");
    request->addRequestHeader("X-Kind", "copy");
    request->setTimeOutSeconds(3);
    request->setDownloadDestinationPath("/tmp/dest");
    request->setTag(42);
    request->setShouldUseRFC2616RedirectBehaviour(true);
    request->setShouldRedirect(false);
    request->setIsShowProgress(true);
    auto copy = request->copy();
    EXPECT_TRUE(copy->shouldUseRFC2616RedirectBehaviour());
    EXPECT_FALSE(copy->shouldRedirect());
    EXPECT_FALSE(copy->isShowProgress()) << "the system's progress switches start off";
    EXPECT_EQ(copy->url(), request->url());
    EXPECT_EQ(copy->requestMethod(), "PUT");
    EXPECT_EQ(copy->requestHeaders()->get("X-Kind").string(), "copy");
    EXPECT_NE(copy->requestHeaders(), request->requestHeaders());
    EXPECT_EQ(copy->timeOutSeconds(), 3.0);
    EXPECT_EQ(copy->downloadDestinationPath(), "/tmp/dest");
    EXPECT_EQ(copy->tag(), 42);
}

TEST(TxHTTPRequestTest, HEADRequestCarriesTheSharedSettingsAndServesItsRequest) {
    auto request = requestFor("http://example.com/file");
    request->addRequestHeader("X-Kind", "head");
    request->setTimeOutSeconds(3);
    request->setShouldUseRFC2616RedirectBehaviour(true);
    request->setShouldRedirect(false);
    request->setDownloadDestinationPath("/tmp/dest");
    auto head = request->HEADRequest();
    EXPECT_EQ(head->requestMethod(), "HEAD");
    EXPECT_EQ(head->mainRequest(), request);
    EXPECT_EQ(head->requestHeaders()->get("X-Kind").string(), "head");
    EXPECT_EQ(head->timeOutSeconds(), 3.0);
    EXPECT_TRUE(head->shouldUseRFC2616RedirectBehaviour());
    EXPECT_TRUE(head->shouldRedirect()) << "a HEAD request follows redirects whatever its request does";
    EXPECT_EQ(head->downloadDestinationPath(), "");
}

TEST(TxHTTPRequestTest, FailureBeforeTheStartIsReportedOnceAndTheStartThenEndsQuietly) {
    auto request = requestFor("http://example.com/");
    auto recorder = RequestReportRecorder::attach(*request);
    request->failWithError(TxHTTPRequestError::make(TxErrorConnectionFailure, "early"));
    RunLoop::main().runUntil([&] { return recorder->reports() > 0; }, std::chrono::seconds(5));
    EXPECT_EQ(recorder->failed, 1);
    EXPECT_FALSE(request->isFinished());
    request->startAsynchronous();
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return request->isFinished(); }, std::chrono::seconds(5)));
    QuietNetwork::settle();
    EXPECT_EQ(recorder->reports(), 1);
    EXPECT_EQ(recorder->started, 0);
}

TEST(TxHTTPRequestTest, ReplacingTheStatusTimerInvalidatesOnlyADifferentOne) {
    auto request = requestFor("http://example.com/");
    auto first = RunLoop::main().addTimer(seconds(60), false, [](Timer&) {});
    request->setStatusTimer(first);
    request->setStatusTimer(first);
    EXPECT_TRUE(first->isValid());
    auto second = RunLoop::main().addTimer(seconds(60), false, [](Timer&) {});
    request->setStatusTimer(second);
    EXPECT_FALSE(first->isValid());
    request->setStatusTimer(nullptr);
    EXPECT_FALSE(second->isValid());
}

TEST(TxHTTPRequestTest, RemovingAFileThatCannotGoIsAFileManagementError) {
    TempDirectory folder;
    std::filesystem::create_directories(folder / "full/inside");
    EXPECT_TRUE(TxHTTPRequest::removeFileAtPath(folder / "absent", nullptr));
    ErrorRef error;
    EXPECT_FALSE(TxHTTPRequest::removeFileAtPath(folder / "full", &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), TxErrorFileManagement);
    EXPECT_EQ(error->localizedDescription(), "Failed to delete file at path '" + (folder / "full") + "'");
}

TEST_F(TxHTTPRequestTimeOutTest, ActivityIndicatorGoesOutHalfASecondAfterTheLastStream) {
    RecordingApplication application;
    ScriptedHttpPeer peer(stall);
    auto request = requestFor(peer.baseUrl() + "/");
    startAndWaitForPeer(*request, peer);
    EXPECT_TRUE(TxHTTPRequest::isNetworkInUse());
    EXPECT_TRUE(application.isNetworkActivityIndicatorVisible());
    cancelAndSettle(*request);
    EXPECT_FALSE(TxHTTPRequest::isNetworkInUse());
    EXPECT_TRUE(application.isNetworkActivityIndicatorVisible());
    advance(0.5);
    EXPECT_FALSE(application.isNetworkActivityIndicatorVisible());
}

TEST_F(TxHTTPRequestTimeOutTest, ActivityIndicatorStaysOnWhenAStreamRunsAtTheCheckAndGoesOutAfterIt) {
    RecordingApplication application;
    ScriptedHttpPeer peer(stall);
    auto first = requestFor(peer.baseUrl() + "/first");
    startAndWaitForPeer(*first, peer);
    cancelAndSettle(*first);
    auto second = requestFor(peer.baseUrl() + "/second");
    startAndWaitForPeer(*second, peer, 2);
    advance(0.5);
    EXPECT_TRUE(application.isNetworkActivityIndicatorVisible()) << "a stream runs";
    cancelAndSettle(*second);
    EXPECT_TRUE(application.isNetworkActivityIndicatorVisible());
    advance(0.5);
    EXPECT_FALSE(application.isNetworkActivityIndicatorVisible());
}

// The check set going by an earlier stream's end does not cut the half
// second after a later one.
TEST_F(TxHTTPRequestTimeOutTest, ActivityIndicatorWaitsHalfASecondAfterAStreamThatEndedAfterTheCheckWasSet) {
    RecordingApplication application;
    ScriptedHttpPeer peer(stall);
    auto first = requestFor(peer.baseUrl() + "/first");
    startAndWaitForPeer(*first, peer);
    cancelAndSettle(*first);
    advance(0.25);
    auto second = requestFor(peer.baseUrl() + "/second");
    startAndWaitForPeer(*second, peer, 2);
    cancelAndSettle(*second);
    advance(0.25);
    EXPECT_TRUE(application.isNetworkActivityIndicatorVisible()) << "a quarter second after the last stream";
    advance(0.25);
    EXPECT_FALSE(application.isNetworkActivityIndicatorVisible());
}

TEST(TxHTTPRequestBuildingTest, StoredCookiesAreJoinedAndReplaceTheCallersCookieHeader) {
    TxSessionStore::clearSession();
    ScriptedHttpPeer peer([](const RecordedRequest&) {
        return ScriptedReply::withLength(200, "", {{"Set-Cookie", "a=1"}, {"Set-Cookie", "b=2"}});
    });
    auto own = requestFor(peer.baseUrl() + "/");
    own->addRequestHeader("Cookie", "mine=0");
    runToEnd(*own);
    EXPECT_EQ(peer.recorder().requests().back().header("Cookie"), "mine=0") << "nothing stored yet";
    ASSERT_EQ(own->responseCookies().size(), 2u);
    EXPECT_EQ(TxSessionStore::sessionCookies().size(), 2u);

    auto later = requestFor(peer.baseUrl() + "/");
    later->addRequestHeader("Cookie", "mine=0");
    runToEnd(*later);
    EXPECT_EQ(peer.recorder().requests().back().header("Cookie"), "a=1; b=2");
    EXPECT_EQ(TxSessionStore::sessionCookies().size(), 2u) << "the same cookies replace each other";

    TxSessionStore::clearSession();
    EXPECT_TRUE(HTTPCookieStorage::sharedHTTPCookieStorage().cookiesForURL(*Url::parse(peer.baseUrl() + "/")).empty());
}

// ---- A hostile peer and an unlucky network

TEST(TxHTTPRequestHostilePeerTest, AResumeRetriedAfterADropAsksForWhatThePartialFileLacks) {
    const std::string content = sampleContent(100000);
    std::atomic<int> served{0};
    ScriptedHttpPeer peer([&](const RecordedRequest& request) {
        auto reply = ScriptedReply::forRange(request.header("Range"), content);
        return served++ == 0 ? reply.dropAfter(20000) : reply;
    });
    TempDirectory folder;
    std::string destination = folder / "file.bin";
    writeFile(destination + "_temp", content.substr(0, 10000));
    auto request = resumableDownload(peer.baseUrl() + "/file.bin", destination);
    auto recorder = runToEnd(*request);
    EXPECT_EQ(recorder->finished, 1);
    EXPECT_EQ(request->retryCount(), 1);
    ASSERT_EQ(peer.recorder().requests().size(), 2u);
    EXPECT_EQ(peer.recorder().requests()[0].header("Range"), "bytes=10000-");
    EXPECT_NE(peer.recorder().requests()[1].header("Range"), "bytes=10000-");
    EXPECT_EQ(sha256(readFile(destination)), sha256(content));
}

TEST(TxHTTPRequestHostilePeerTest, ABrokenChunkedBodyFailsAndIsNeverMovedIntoPlace) {
    const std::string head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    const std::string first = "5\r\nfirst\r\n";
    struct Case {
        const char* name;
        std::string rest;
    } cases[] = {
        {"a size that is not hexadecimal", "zz\r\nmore\r\n0\r\n\r\n"},
        {"data not followed by a line break", "4\r\nmoreXX\r\n0\r\n\r\n"},
        {"a size line over the limit", std::string(5000, '0') + "1\r\n"},
        {"a size past 64 bits", "100000000000000000000\r\nx\r\n0\r\n\r\n"},
    };
    for (const auto& c : cases) {
        ScriptedHttpPeer peer([&](const RecordedRequest&) { return ScriptedReply().send(head + first + c.rest).close(); });
        TempDirectory folder;
        std::string destination = folder / "file";
        writeFile(destination, "the old file");
        auto request = resumableDownload(peer.baseUrl() + "/file", destination);
        auto recorder = runToEnd(*request);
        EXPECT_EQ(recorder->failed, 1) << c.name;
        ASSERT_TRUE(request->error()) << c.name;
        EXPECT_EQ(request->error()->code(), TxErrorConnectionFailure) << c.name;
        EXPECT_EQ(request->error()->underlyingError()->code(), StreamError::kBadServerResponse) << c.name;
        EXPECT_EQ(readFile(destination), "the old file") << c.name;
        // Only bytes of the body before the fault may be kept for a resume.
        EXPECT_TRUE(std::string("first").starts_with(readFile(destination + "_temp"))) << c.name;
    }
}

TEST(TxHTTPRequestHostilePeerTest, ARangeThatDoesNotContinueThePartialFileIsNeverTheFile) {
    const std::string content = sampleContent(5000);
    const std::string total = "/" + std::to_string(content.size());
    struct Case {
        const char* name;
        ScriptedReply::Headers range;
    } cases[] = {
        {"no Content-Range", {}},
        {"an unreadable Content-Range", {{"Content-Range", "bytes seven-/x"}}},
        {"a range starting elsewhere", {{"Content-Range", "bytes 300-4999" + total}}},
    };
    for (const auto& c : cases) {
        for (bool serverMendsItsWays : {true, false}) {
            ScriptedHttpPeer peer([&](const RecordedRequest& request) {
                if (serverMendsItsWays && !request.hasHeader("Range")) return ScriptedReply::withLength(200, content);
                return ScriptedReply::withLength(206, content.substr(300), c.range);
            });
            TempDirectory folder;
            std::string destination = folder / "file";
            writeFile(destination, "the old file");
            writeFile(destination + "_temp", content.substr(0, 700));
            auto request = resumableDownload(peer.baseUrl() + "/file", destination);
            auto recorder = runToEnd(*request);
            ASSERT_EQ(peer.recorder().requests().size(), 2u) << c.name;
            EXPECT_FALSE(peer.recorder().requests()[1].hasHeader("Range")) << c.name;
            if (serverMendsItsWays) {
                EXPECT_EQ(recorder->finished, 1) << c.name;
                EXPECT_EQ(sha256(readFile(destination)), sha256(content)) << c.name;
            } else {
                EXPECT_EQ(recorder->failed, 1) << c.name;
                EXPECT_EQ(request->error()->code(), TxErrorConnectionFailure) << c.name;
                EXPECT_EQ(readFile(destination), "the old file") << c.name;
            }
        }
    }
}

TEST(TxHTTPRequestHostilePeerTest, AFileChangedBetweenTwoAttemptsIsFetchedWholeNotSpliced) {
    std::mutex versionLock;
    std::string content = sampleContent(200000);
    std::string etag = "\"v1\"";
    bool honoursIfRange = true;
    // The first attempt and its silent retry are cut short.
    std::atomic<int> dropsLeft{2};
    ScriptedHttpPeer peer([&](const RecordedRequest& request) {
        std::lock_guard lock(versionLock);
        const ScriptedReply::Headers validators = {{"ETag", etag}};
        const bool sameVersion = !request.hasHeader("If-Range") || request.header("If-Range") == etag;
        auto reply = honoursIfRange && !sameVersion ? ScriptedReply::withLength(200, content, validators)
                                                    : ScriptedReply::forRange(request.header("Range"), content, validators);
        return dropsLeft-- > 0 ? reply.dropAfter(50000) : reply;
    });
    for (bool honours : {true, false}) {
        TempDirectory folder;
        std::string destination = folder / "file";
        {
            std::lock_guard lock(versionLock);
            content = sampleContent(200000);
            etag = "\"v1\"";
            honoursIfRange = honours;
        }
        dropsLeft = 2;
        auto first = resumableDownload(peer.baseUrl() + "/file", destination);
        EXPECT_EQ(runToEnd(*first)->failed, 1);
        ASSERT_TRUE(std::filesystem::exists(destination + "_temp"));
        {
            std::lock_guard lock(versionLock);
            const std::string changed = sampleContent(300000);
            content = std::string(changed.rbegin(), changed.rend());
            etag = "\"v2\"";
        }
        auto second = resumableDownload(peer.baseUrl() + "/file", destination);
        auto recorder = runToEnd(*second);
        EXPECT_EQ(recorder->finished, 1) << honours;
        EXPECT_EQ(peer.recorder().requests().back().header("If-Range"), honours ? "\"v1\"" : "") << honours;
        EXPECT_EQ(sha256(readFile(destination)), sha256(content)) << honours;
        EXPECT_FALSE(std::filesystem::exists(destination + "_temp.validators")) << honours;
    }
}

TEST(TxHTTPRequestHostilePeerTest, ACompressionBombStopsWithinBoundedMemory) {
    const std::string bomb = gzipOfZeros(1024);  // 1 GiB of zeros in about 1 MB
    ASSERT_LT(bomb.size(), 2u << 20);
    ScriptedHttpPeer peer([&](const RecordedRequest&) {
        return ScriptedReply::withLength(200, bomb, {{"Content-Encoding", "gzip"}});
    });
    // Far above what the limit lets through (16 MiB, or 100 times the input),
    // far below the gibibyte the bomb unpacks to.
    constexpr long kBoundMiB = 300;
    TempDirectory folder;
    std::string destination = folder / "file";
    writeFile(destination, "the old file");
    for (bool waitToInflate : {true, false}) {
        auto download = requestFor(peer.baseUrl() + "/bomb");
        download->setAllowCompressedResponse(true);
        download->setShouldWaitToInflateCompressedResponses(waitToInflate);
        download->setDownloadDestinationPath(destination);
        std::shared_ptr<RequestReportRecorder> recorder;
        EXPECT_LT(peakGrowthMiB([&] { recorder = runToEnd(*download); }), kBoundMiB) << waitToInflate;
        EXPECT_EQ(recorder->failed, 1) << waitToInflate;
        ASSERT_TRUE(download->error());
        EXPECT_EQ(download->error()->code(), TxErrorCompression) << waitToInflate;
        EXPECT_EQ(readFile(destination), "the old file") << waitToInflate;
    }

    auto inMemory = requestFor(peer.baseUrl() + "/bomb");
    inMemory->setAllowCompressedResponse(true);
    EXPECT_LT(peakGrowthMiB([&] {
                  runToEnd(*inMemory);
                  EXPECT_EQ(inMemory->responseData(), std::nullopt);
              }),
              kBoundMiB);

    // Not asked for: delivered as it came.
    auto unasked = requestFor(peer.baseUrl() + "/bomb");
    unasked->setDownloadDestinationPath(destination);
    auto recorder = runToEnd(*unasked);
    EXPECT_EQ(recorder->finished, 1);
    EXPECT_EQ(sha256(readFile(destination)), sha256(bomb));
}

// Text that gzip packs about ten times smaller, within the inflate ratio limit.
std::string numberedLines(std::size_t size) {
    std::string text;
    for (int line = 0; text.size() < size; ++line) text += "line " + std::to_string(line * 7919 % 100003) + "\n";
    text.resize(size);
    return text;
}

TEST(TxHTTPRequestHostilePeerTest, AReplyKeptInMemoryFailsPastItsLimitWhileADownloadToAFileIsNotHeld) {
    constexpr std::uint64_t kLimit = 100000;
    const std::string atLimit = numberedLines(kLimit);
    const std::string pastLimit = numberedLines(3 * kLimit);
    ScriptedHttpPeer peer([&](const RecordedRequest& request) {
        const std::string& body = request.path.starts_with("/at") ? atLimit : pastLimit;
        if (!request.path.ends_with(".gz")) return ScriptedReply::withLength(200, body);
        const Bytes packed = *TxDataCompressor::compressData(Bytes(body.begin(), body.end()));
        return ScriptedReply::withLength(200, std::string(packed.begin(), packed.end()), {{"Content-Encoding", "gzip"}});
    });
    struct Case {
        const char* path;
        bool waitToInflate;
    } cases[] = {{"/plain", true}, {"/kept.gz", true}, {"/inflated.gz", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto past = requestFor(peer.baseUrl() + "/past" + c.path);
        past->setAllowCompressedResponse(true);
        past->setShouldWaitToInflateCompressedResponses(c.waitToInflate);
        past->setMaxResponseDataLength(kLimit);
        EXPECT_EQ(runToEnd(*past)->failed, 1);
        ASSERT_TRUE(past->error());
        EXPECT_EQ(past->error()->code(), TxErrorConnectionFailure);
        EXPECT_EQ(past->error()->localizedFailureReason(),
                  "The reply is larger than the 100000 bytes a reply kept in memory may have");
        EXPECT_EQ(past->rawResponseData(), std::nullopt) << "the body so far is let go";

        auto at = requestFor(peer.baseUrl() + "/at" + c.path);
        at->setAllowCompressedResponse(true);
        at->setShouldWaitToInflateCompressedResponses(c.waitToInflate);
        at->setMaxResponseDataLength(kLimit);
        EXPECT_EQ(runToEnd(*at)->finished, 1);
        EXPECT_EQ(responseText(*at), atLimit);

        TempDirectory folder;
        auto download = requestFor(peer.baseUrl() + "/past" + c.path);
        download->setAllowCompressedResponse(true);
        download->setShouldWaitToInflateCompressedResponses(c.waitToInflate);
        download->setMaxResponseDataLength(kLimit);
        download->setDownloadDestinationPath(folder / "file");
        EXPECT_EQ(runToEnd(*download)->finished, 1);
        EXPECT_EQ(readFile(folder / "file"), pastLimit);
    }
}

// A file download may be bounded too: past its limit it fails as a reply
// kept in memory does, and leaves no part of the file.
TEST(TxHTTPRequestHostilePeerTest, ADownloadToAFilePastItsOwnLimitFails) {
    constexpr std::uint64_t kLimit = 100000;
    const std::string atLimit = numberedLines(kLimit);
    const std::string pastLimit = numberedLines(kLimit + 1);
    ScriptedHttpPeer peer([&](const RecordedRequest& request) {
        return ScriptedReply::withLength(200, request.path == "/at" ? atLimit : pastLimit);
    });
    TempDirectory folder;
    auto past = requestFor(peer.baseUrl() + "/past");
    past->setMaxFileDataLength(kLimit);
    past->setDownloadDestinationPath(folder / "past");
    EXPECT_EQ(runToEnd(*past)->failed, 1);
    EXPECT_TRUE(TxHTTPRequestError::isReplyTooLarge(past->error()));
    ASSERT_TRUE(past->error());
    EXPECT_EQ(past->error()->localizedFailureReason(),
              "The reply is larger than the 100000 bytes a reply written to a file may have");
    EXPECT_FALSE(std::filesystem::exists(folder / "past"));

    auto at = requestFor(peer.baseUrl() + "/at");
    at->setMaxFileDataLength(kLimit);
    at->setDownloadDestinationPath(folder / "at");
    EXPECT_EQ(runToEnd(*at)->finished, 1);
    EXPECT_EQ(readFile(folder / "at"), atLimit);
}

TEST(TxHTTPRequestHostilePeerTest, AGibibyteReplyIsNotHeldInMemory) {
    const std::string mebibyte(1 << 20, 'x');
    ScriptedHttpPeer peer([&](const RecordedRequest&) {
        return ScriptedReply().send("HTTP/1.1 200 OK\r\nContent-Length: 1073741824\r\n\r\n").stream([&](std::string& next) {
            next = mebibyte;
            return true;
        });
    });
    auto request = requestFor(peer.baseUrl() + "/");
    EXPECT_EQ(request->maxResponseDataLength(), 64u << 20);
    std::shared_ptr<RequestReportRecorder> recorder;
    EXPECT_LT(peakGrowthMiB([&] { recorder = runToEnd(*request); }), 300);
    EXPECT_EQ(recorder->failed, 1);
    ASSERT_TRUE(request->error());
    EXPECT_EQ(request->error()->code(), TxErrorConnectionFailure);
    EXPECT_LE(request->totalBytesRead(), (64u << 20) + (1u << 20));
}

TEST(TxHTTPRequestHostilePeerTest, MalformedRepliesFailAsConnectionFailuresSayingWhy) {
    const char* replies[] = {
        "HTTP/9.9 200 OK\r\nContent-Length: 2\r\n\r\nok",
        "HTTP/1.1 200abc\r\nContent-Length: 2\r\n\r\nok",
        "HTTP/1.1 200 OK\r\nContent-Length: 5x\r\n\r\nhello",
        "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\nhello",
        "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 7\r\n\r\nok",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0x2\r\nok\r\n0\r\n\r\n",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10000000000000000000\r\nok\r\n0\r\n\r\n",
    };
    for (const char* reply : replies) {
        ScriptedHttpPeer peer([&](const RecordedRequest&) { return ScriptedReply().send(reply).close(); });
        auto request = requestFor(peer.baseUrl() + "/");
        auto recorder = runToEnd(*request);
        EXPECT_EQ(recorder->failed, 1) << reply;
        ASSERT_TRUE(request->error()) << reply;
        EXPECT_EQ(request->error()->code(), TxErrorConnectionFailure) << reply;
        EXPECT_EQ(request->error()->localizedDescription(), "A connection failure occurred") << reply;
        EXPECT_FALSE(request->error()->localizedFailureReason().empty()) << reply;
    }
    // A last coding other than "chunked" is read to the close of the connection.
    ScriptedHttpPeer peer([&](const RecordedRequest&) {
        return ScriptedReply().send("HTTP/1.1 200 OK\r\nTransfer-Encoding: bigchunked\r\n\r\n2\r\nok").close();
    });
    auto request = requestFor(peer.baseUrl() + "/");
    runToEnd(*request);
    EXPECT_EQ(responseText(*request), "2\r\nok");
}

TEST(TxHTTPRequestHostilePeerTest, AQuarterMegabyteOfDistinctHeaderFieldsIsReadWhole) {
    std::string head = "HTTP/1.1 200 OK\r\n";
    int fields = 0;
    while (head.size() < 250 * 1024) head += "X-Field-" + std::to_string(fields++) + ": v\r\n";
    ScriptedHttpPeer peer([&](const RecordedRequest&) { return ScriptedReply().send(head + "Content-Length: 2\r\n\r\nok"); });
    auto request = requestFor(peer.baseUrl() + "/");
    auto recorder = runToEnd(*request);
    EXPECT_EQ(recorder->finished, 1);
    EXPECT_EQ(request->responseHeaders()->size(), static_cast<std::size_t>(fields + 1));
}

TEST(TxHTTPRequestHostilePeerTest, ASecureConnectionCutWithoutCloseNotifyIsNotACertificateProblem) {
    TestCertificateAuthority authority;
    TLSContext::setExtraTrustedAuthorityFile(authority.caCertificatePath());
    ScriptedHttpPeer peer(
        [](const RecordedRequest&) { return ScriptedReply().send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npart").cutOff(); },
        &authority);
    auto request = requestFor(peer.baseUrl() + "/");
    auto recorder = runToEnd(*request);
    TLSContext::setExtraTrustedAuthorityFile("");
    EXPECT_EQ(recorder->failed, 1);
    ASSERT_TRUE(request->error());
    EXPECT_EQ(request->error()->code(), TxErrorConnectionFailure);
    EXPECT_EQ(request->error()->localizedDescription(), "A connection failure occurred");
    EXPECT_EQ(request->error()->localizedFailureReason(),
              "The server closed the secure connection without a TLS close_notify.");
    EXPECT_EQ(request->error()->underlyingError()->code(), StreamError::kConnectionLost);
}

TEST(TxHTTPRequestHostilePeerTest, AConnectionOpenedWithoutCheckingTheCertificateServesNoRequestThatChecks) {
    if (!NginxServer::available()) GTEST_SKIP() << NginxServer::kMissingMessage;
    NginxServer nginx;
    nginx.writeFile("a.txt", "a");
    auto get = [&](bool validates) {
        auto request = requestFor(nginx.secureURL("/a.txt"));
        request->setValidatesSecureCertificate(validates);
        runToEnd(*request);
        return request;
    };
    TLSContext::setExtraTrustedAuthorityFile("");
    EXPECT_FALSE(get(false)->error());
    auto checking = get(true);
    ASSERT_TRUE(checking->error()) << "the unchecked connection was reused";
    EXPECT_EQ(checking->error()->underlyingError()->code(), StreamError::kSSLCertificateChainInvalid);

    // Nor does one checked against an authority no longer trusted.
    TLSContext::setExtraTrustedAuthorityFile(nginx.certificatePath());
    EXPECT_FALSE(get(true)->error());
    TLSContext::setExtraTrustedAuthorityFile("");
    EXPECT_TRUE(get(true)->error()) << "the connection checked against another authority was reused";
}

TEST(TxHTTPRequestTest, ClearDelegatesAndCancelAlsoLetsGoOfTheProgressDelegates) {
    ScriptedHttpPeer peer(stall);
    auto request = requestFor(peer.baseUrl() + "/");
    auto progress = std::make_shared<TxProgressDelegate>();
    request->setDownloadProgressDelegate(progress);
    request->setUploadProgressDelegate(progress);
    startAndWaitForPeer(*request, peer);
    request->clearDelegatesAndCancel();
    EXPECT_EQ(request->downloadProgressDelegate(), nullptr);
    EXPECT_EQ(request->uploadProgressDelegate(), nullptr);
    RunLoop::main().runUntil([&] { return request->isFinished(); }, std::chrono::seconds(5));
}

TEST(TxHTTPRequestTest, ARequestThatMayContinueInTheBackgroundHoldsABackgroundTaskWhileItRuns) {
    RecordingApplication application;
    ScriptedHttpPeer peer(stall);
    auto request = requestFor(peer.baseUrl() + "/");
    request->setShouldContinueWhenAppEntersBackground(true);
    auto recorder = RequestReportRecorder::attach(*request);
    const std::size_t before = application.outstandingBackgroundTaskCount();
    startAndWaitForPeer(*request, peer);
    EXPECT_EQ(application.outstandingBackgroundTaskCount(), before + 1);
    EXPECT_NE(request->backgroundTask(), TxBackgroundTask::kInvalid);

    // The time runs out: the task ends and the request is cancelled.
    application.expireBackgroundTasks();
    ASSERT_TRUE(recorder->waitForEnd(std::chrono::seconds(5)));
    EXPECT_EQ(request->error()->code(), TxErrorCancelled);
    EXPECT_EQ(request->backgroundTask(), TxBackgroundTask::kInvalid);
    EXPECT_EQ(application.outstandingBackgroundTaskCount(), before);

    // One that finishes ends its task on the main thread.
    ScriptedHttpPeer quick(empty200);
    auto finished = requestFor(quick.baseUrl() + "/");
    finished->setShouldContinueWhenAppEntersBackground(true);
    EXPECT_EQ(runToEnd(*finished)->finished, 1);
    RunLoop::main().runUntil([&] { return application.outstandingBackgroundTaskCount() == before; }, std::chrono::seconds(5));
    EXPECT_EQ(application.outstandingBackgroundTaskCount(), before);
}

TEST(TxHTTPRequestTest, AClientCertificateOpensAServerThatVerifiesClients) {
    if (!NginxServer::available()) GTEST_SKIP() << NginxServer::kMissingMessage;
    NginxServer nginx(true);
    nginx.writeFile("member.txt", "members only");
    TLSContext::setExtraTrustedAuthorityFile(nginx.certificatePath());
    std::string archive = readFile(nginx.clientIdentityPath());
    auto identity = SecIdentity::fromPKCS12(Bytes(archive.begin(), archive.end()), NginxServer::kClientIdentityPassword);
    ASSERT_TRUE(identity);
    EXPECT_FALSE(SecIdentity::fromPKCS12(Bytes(archive.begin(), archive.end()), "wrong password"));

    auto anonymous = requestFor(nginx.clientCertificateURL("/member.txt"));
    runToEnd(*anonymous);
    EXPECT_TRUE(anonymous->error() || anonymous->responseStatusCode() == 400) << "nginx refuses a client without one";

    auto member = requestFor(nginx.clientCertificateURL("/member.txt"));
    member->setClientCertificateIdentity(identity);
    auto recorder = runToEnd(*member);
    EXPECT_EQ(recorder->finished, 1);
    EXPECT_EQ(member->responseStatusCode(), 200);
    EXPECT_EQ(responseText(*member), "members only");

    // The copy carries the identity; the anonymous request's kept-alive
    // connection never serves it.
    auto again = member->copy();
    EXPECT_EQ(again->clientCertificateIdentity(), identity);
    runToEnd(*again);
    EXPECT_EQ(responseText(*again), "members only");
    TLSContext::setExtraTrustedAuthorityFile("");
}
