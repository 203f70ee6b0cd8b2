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
    TxProxyDiscovery given;
    given.setHost("cache.test");
    EXPECT_EQ(given.choose(kPage), TxProxyDiscovery::Next::Connect);
    EXPECT_EQ(given.host(), "cache.test");

    TxProxyDiscovery scripted;
    scripted.setPACurl(Url::parse("http://config.test/proxy.pac"));
    EXPECT_EQ(scripted.choose(kPage), TxProxyDiscovery::Next::FetchScript);

    TxProxyDiscovery scriptFetch;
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
    for (const auto& c : cases) {
        TxProxyDiscovery discovery;
        discovery.setPACurl(Url::parse(c.url));
        EXPECT_EQ(discovery.scriptSource(), c.source) << c.url;
    }
}

TEST(TxProxyDiscoveryTest, TheScriptsFirstAnswerIsTakenAndDirectLeavesNoProxy) {
    TxProxyDiscovery discovery;
    discovery.runScript(kScript, kPage);
    EXPECT_EQ(discovery.host(), "cache.test");
    EXPECT_EQ(discovery.port(), 3128);

    TxProxyDiscovery direct;
    direct.runScript(kScript, *Url::parse("http://elsewhere.test/"));
    EXPECT_TRUE(direct.host().empty());
    TxProxyDiscovery broken;
    broken.runScript(std::string("function FindProxyForURL("), kPage);
    EXPECT_TRUE(broken.host().empty());
}

TEST(TxProxyDiscoveryTest, ALocalScriptIsReadInPiecesAndRunAtItsEnd) {
    TempDirectory folder;
    std::ofstream(folder / "proxy.pac", std::ios::binary) << std::string(20000, '\n') << kScript;
    TxProxyDiscovery discovery;
    discovery.setPACurl(Url::parse("file://" + (folder / "proxy.pac")));
    EXPECT_EQ(discovery.readLocalScriptPiece(false, kPage), TxProxyDiscovery::Piece::NotReading);
    discovery.openLocalScript();
    int pieces = 0;
    TxProxyDiscovery::Piece piece;
    while ((piece = discovery.readLocalScriptPiece(false, kPage)) == TxProxyDiscovery::Piece::More) ++pieces;
    EXPECT_EQ(piece, TxProxyDiscovery::Piece::Done);
    EXPECT_EQ(pieces, 2);
    EXPECT_FALSE(discovery.isReadingLocalScript());
    EXPECT_EQ(discovery.host(), "cache.test");

    TxProxyDiscovery givenUp;
    givenUp.setPACurl(discovery.PACurl());
    givenUp.openLocalScript();
    EXPECT_EQ(givenUp.readLocalScriptPiece(true, kPage), TxProxyDiscovery::Piece::Done);
    EXPECT_TRUE(givenUp.host().empty()) << "a read given up runs nothing";
}
