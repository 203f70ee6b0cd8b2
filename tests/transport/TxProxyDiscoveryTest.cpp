/*
 * Checks how a proxy is found for one page: from the options, from a proxy script, or not at all.
 * A discovery works on the options object it was built with and writes the script's answer into
 * it, so the tests read the result from their own TxProxyOptions after runScript or the last piece
 * of a local read. Each case therefore takes fresh options, or an earlier host would pass for a
 * new answer. A local script has to be opened with openLocalScript before its pieces are read.
 */
#include "transport/TxProxyDiscovery.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/system/TempDirectory.h"

using namespace velora::testsupport;
using namespace velora::transport;

namespace {

const Url kPage = *Url::parse("http://origin.test:8080/page");
constexpr const char* kScript =
    "function FindProxyForURL(url, host) {\n"
    "  return host == 'origin.test' ? 'PROXY cache.test:3128' : 'DIRECT';\n"
    "}\n";

}  // namespace

TEST(TxProxyDiscoveryTest, AGivenProxyOrAScriptComesBeforeTheSystemsSettings) {
    TxProxyOptions givenProxy{.host = "cache.test"};
    TxProxyDiscovery given(givenProxy);
    EXPECT_EQ(given.choose(kPage), TxProxyDiscovery::Next::Connect);
    EXPECT_EQ(givenProxy.host, "cache.test");

    // With no host given, the script's address alone makes the next step a fetch.
    TxProxyOptions scriptedProxy{.PACurl = Url::parse("http://config.test/proxy.pac")};
    TxProxyDiscovery scripted(scriptedProxy);
    EXPECT_EQ(scripted.choose(kPage), TxProxyDiscovery::Next::FetchScript);

    TxProxyOptions noProxy;
    TxProxyDiscovery scriptFetch(noProxy);
    // Without this exception, getting the script could itself wait for a proxy choice that depends
    // on the script.
    scriptFetch.setIsPACFileRequest(true);
    EXPECT_EQ(scriptFetch.choose(kPage), TxProxyDiscovery::Next::Connect) << "a script's own fetch goes direct";
}

TEST(TxProxyDiscoveryTest, TheScriptsSchemeSaysHowItIsHad) {
    struct Case {
        const char* url;
        TxProxyDiscovery::ScriptSource source;
    } cases[] = {{"file:///etc/proxy.pac", TxProxyDiscovery::ScriptSource::LocalFile},
                 {"HTTPS://config.test/proxy.pac", TxProxyDiscovery::ScriptSource::HTTP},
                 {"ftp://config.test/proxy.pac", TxProxyDiscovery::ScriptSource::None}};
    // Schemes are matched without regard to case, so HTTPS in capitals counts as HTTP, while ftp
    // gives no source.
    for (const auto& c : cases) {
        TxProxyOptions proxy{.PACurl = Url::parse(c.url)};
        TxProxyDiscovery discovery(proxy);
        EXPECT_EQ(discovery.scriptSource(), c.source) << c.url;
    }
}

TEST(TxProxyDiscoveryTest, TheScriptsFirstAnswerIsTakenAndDirectLeavesNoProxy) {
    TxProxyOptions proxy;
    TxProxyDiscovery discovery(proxy);
    discovery.runScript(kScript, kPage);
    EXPECT_EQ(proxy.host, "cache.test");
    EXPECT_EQ(proxy.port, 3128);

    TxProxyOptions directProxy;
    TxProxyDiscovery direct(directProxy);
    // This host fails the script's comparison, so the answer is DIRECT and host stays empty.
    direct.runScript(kScript, *Url::parse("http://elsewhere.test/"));
    EXPECT_TRUE(directProxy.host.empty());
    TxProxyOptions brokenProxy;
    TxProxyDiscovery broken(brokenProxy);
    // The script breaks off inside its parameter list, and an unusable script ends like DIRECT,
    // with no proxy set.
    broken.runScript(std::string("function FindProxyForURL("), kPage);
    EXPECT_TRUE(brokenProxy.host.empty());
}

TEST(TxProxyDiscoveryTest, ALocalScriptIsReadInPiecesAndRunAtItsEnd) {
    TempDirectory folder;
    // The blank lines mean nothing to the script but make the file too long for one read. The
    // stream is a temporary, so the file is flushed and closed when this statement ends, before
    // the discovery opens it.
    std::ofstream(folder / "proxy.pac", std::ios::binary) << std::string(20000, '\n') << kScript;
    TxProxyOptions proxy{.PACurl = Url::parse("file://" + (folder / "proxy.pac"))};
    TxProxyDiscovery discovery(proxy);
    EXPECT_EQ(discovery.readLocalScriptPiece(false, kPage), TxProxyDiscovery::Piece::NotReading);
    discovery.openLocalScript();
    // Counts the calls that return More; the call that returns Done ends the loop uncounted.
    int pieces = 0;
    TxProxyDiscovery::Piece piece;
    while ((piece = discovery.readLocalScriptPiece(false, kPage)) == TxProxyDiscovery::Piece::More) ++pieces;
    EXPECT_EQ(piece, TxProxyDiscovery::Piece::Done);
    EXPECT_EQ(pieces, 2);
    EXPECT_FALSE(discovery.isReadingLocalScript());
    EXPECT_EQ(proxy.host, "cache.test");

    TxProxyOptions givenUpProxy{.PACurl = proxy.PACurl};
    TxProxyDiscovery givenUp(givenUpProxy);
    givenUp.openLocalScript();
    // Passing true gives the read up: it reports Done at once, although the file holds a script
    // that would have set a host.
    EXPECT_EQ(givenUp.readLocalScriptPiece(true, kPage), TxProxyDiscovery::Piece::Done);
    EXPECT_TRUE(givenUpProxy.host.empty()) << "a read given up runs nothing";
}
