/*
 * Checks where the data folders lie, how the default place is chosen from the environment, and
 * that the folders are closed to other users. The data directory and the environment belong to the
 * whole process, so the fixture and the scoped variables undo what a test changed, and the folders
 * are made inside a temporary one.
 */
#include "platform/foundation/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "support/system/ScopedUmask.h"
#include "support/system/TempDirectory.h"

using namespace velora::platform;
using namespace velora::testsupport;

namespace {

// Sets or unsets an environment variable for one test, restoring it after.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        // Copied, as setenv() may invalidate the pointer from getenv(). No saved value means the
        // variable was unset, and the destructor then unsets it again.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedVariable() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class PathsTest : public ::testing::Test {
protected:
    TempDirectory temp;
    void TearDown() override { Paths::setDataDirectory(""); }
};

}  // namespace

TEST_F(PathsTest, FoldersLieUnderTheDataDirectoryAndAreCreated) {
    std::filesystem::path data = temp.path() / "data";
    Paths::setDataDirectory(data);
    struct Case {
        std::string path;
        const char* relative;
    } cases[] = {{Paths::homeDirectory(), "."},
                 {Paths::documentsDirectory(), "Documents"},
                 {Paths::cachesDirectory(), "Library/Caches"},
                 {Paths::preferencesDirectory(), "Library/Preferences"},
                 {Paths::temporaryDirectory(), "tmp"}};
    for (const auto& c : cases) {
        // Compares the folders on disk and not their text, so the directory followed by a dot
        // matches the home directory.
        EXPECT_TRUE(std::filesystem::equivalent(c.path, data / c.relative)) << c.relative;
        EXPECT_TRUE(std::filesystem::is_directory(c.path)) << c.path;
    }
}

TEST_F(PathsTest, DefaultComesFromTheEnvironment) {
    std::string xdg = temp / "xdg";
    std::string overridden = temp / "override";
    std::string home = temp / "home";
    ScopedVariable homeVariable("HOME", home.c_str());
    // In order of precedence: VELORA_DATA_DIR is used as it stands, even with the other set,
    // XDG_DATA_HOME gets /velora added, and HOME gets /.local/share/velora.
    struct Case {
        const char* veloraDataDir;
        const char* xdgDataHome;
        std::string expected;
    } cases[] = {{overridden.c_str(), xdg.c_str(), overridden},
                 {nullptr, xdg.c_str(), xdg + "/velora"},
                 {"", nullptr, home + "/.local/share/velora"}};
    for (const auto& c : cases) {
        ScopedVariable velora("VELORA_DATA_DIR", c.veloraDataDir);
        ScopedVariable xdgHome("XDG_DATA_HOME", c.xdgDataHome);
        Paths::setDataDirectory("");
        EXPECT_EQ(Paths::dataDirectory(), c.expected);
    }
}

TEST_F(PathsTest, DataFoldersAreTheUsersAloneWhateverTheUmask) {
    // Nothing is masked off under a umask of 0, so a folder made with the usual mode would show
    // 0777; 0700 has to come from the code that creates it.
    ScopedUmask open(0);
    Paths::setDataDirectory(temp.path() / "data");
    for (const std::string& folder : {Paths::dataDirectory(), Paths::documentsDirectory(), Paths::libraryDirectory(),
                                      Paths::preferencesDirectory(), Paths::temporaryDirectory()}) {
        EXPECT_EQ(ScopedUmask::permissionsOf(folder), 0700u) << folder;
    }
}
