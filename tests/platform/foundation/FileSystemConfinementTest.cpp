/*
 * Starts shell commands under a set of path rules and checks through their exit status what they
 * could reach. The rules combine the system paths a shell needs with folders opened for different
 * kinds of access, while "outside" gets no rule. The confinement is made once and then starts one
 * child per case.
 */
#include "platform/foundation/FileSystemConfinement.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "support/system/TempDirectory.h"

using namespace velora::platform;
using velora::testsupport::TempDirectory;
using namespace std::chrono_literals;
using Access = FileSystemConfinement::Access;

namespace {

// What a shell and its tools need to run.
const std::vector<FileSystemConfinement::Rule> kShell = {
    {"/usr", Access::Read}, {"/lib", Access::Read}, {"/lib64", Access::Read},
    {"/bin", Access::Read}, {"/etc/ld.so.cache", Access::Read}, {"/dev/null", Access::ReadWrite},
};

// The temporary stream is closed at the end of the statement, so the text is on file when the
// function returns.
void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

}  // namespace

TEST(FileSystemConfinementTest, AChildReachesOnlyWhatItIsAllowed) {
    TempDirectory folder;
    for (const char* name : {"read", "write", "sockets", "outside"}) std::filesystem::create_directory(folder / name);
    for (const char* name : {"read/file", "write/file", "sockets/file", "outside/file"}) writeFile(folder / name, "x");
    ASSERT_EQ(mkfifo((folder / "outside/pipe").c_str(), 0600), 0);
    std::vector<FileSystemConfinement::Rule> rules = kShell;
    // The last rule names a folder that does not exist, so make is also given a path it cannot
    // find.
    rules.insert(rules.end(), {{folder / "read", Access::Read},
                               {folder / "write", Access::ReadWrite},
                               {folder / "sockets", Access::Sockets},
                               {folder / "missing", Access::ReadWrite}});
    const auto confinement = FileSystemConfinement::make(rules);
    if (!confinement) GTEST_SKIP() << "this kernel has no Landlock";

    struct Case {
        std::string script;
        bool allowed;
    };
    // The cases share the folder and run in order. Reading sockets/file has to be tried before it
    // is removed, otherwise cat would fail merely because the file is gone.
    const std::vector<Case> cases = {
        {"cat read/file", true},
        {"ls read", true},
        {"echo y > read/file", false},
        {"echo y > read/new", false},
        {"cat write/file && echo y > write/new && mkdir write/sub && rm -r write/file write/sub", true},
        {"cat sockets/file", false},
        {"rm sockets/file", true},
        {"cat outside/file", false},
        {"ls outside", false},
        // A pipe that nobody writes to is refused at once rather than waited on.
        {"cat outside/pipe", false},
        // What the child starts in turn is confined as well.
        {"sh -c 'cat outside/file'", false},
    };
    for (const Case& test : cases) {
        // Landlock does not restrict changing directory, so cd succeeds although no rule names the
        // folder itself.
        auto child = confinement->start("sh", {"-c", "cd '" + folder.path().string() + "' && " + test.script}, {});
        ASSERT_NE(child, nullptr) << test.script;
        const ChildProcess::Result result = child->wait(60s);
        // A refused command must still exit by itself, so a child that hangs is not mistaken for
        // one that was denied.
        EXPECT_EQ(result.outcome, ChildProcess::Outcome::Exited) << test.script;
        EXPECT_EQ(result.exitStatus == 0, test.allowed) << test.script;
    }

    // The caller itself stays free.
    EXPECT_TRUE(std::ifstream(folder / "outside/file").good());
}
