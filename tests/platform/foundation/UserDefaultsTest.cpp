/*
 * Checks a settings store kept in a property list file: typed readings, refused values, damaged
 * files, permissions, threads and killed writers. Most tests play a restart by opening another
 * store on the same path, so what it reads has to come from the file. In several of them the first
 * store is still open, which means a setter must reach the file without waiting for the
 * destructor. The test of the standard store works on process-wide state instead: the data
 * directory and the shared instance.
 */
#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "platform/foundation/Array.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "support/system/KilledWriter.h"
#include "support/system/ScopedUmask.h"
#include "support/system/TempDirectory.h"

using namespace velora::platform;
using namespace velora::testsupport;

namespace {

// GoogleTest builds a new fixture for each test, so no test finds the file of another.
class UserDefaultsTest : public ::testing::Test {
protected:
    // Has to be declared before path, whose initializer uses it, because members are initialized
    // in declaration order.
    TempDirectory temp;
    std::string path = temp / "defaults.plist";
};

}  // namespace

TEST_F(UserDefaultsTest, ValuesSurviveARestart) {
    {
        // The inner scope destroys this store before the next one opens the file.
        UserDefaults defaults(path);
        defaults.setObject("13800138000", "userName");
        defaults.setBool(true, "autoLogin");
        defaults.setInteger(2, "loginType");
        defaults.setDouble(1362474421.5, "LASTLOGINTIME");
        defaults.setObject(Array::make({"a", 1}), "list");
        defaults.setObject(Dict::make({{"token", "t"}}), "SinaMicroblogAuthData_13800138000");
        defaults.setObject(Bytes{1, 2}, "blob");
        defaults.setObject("gone", "temporary");
        defaults.removeObjectForKey("temporary");
    }
    UserDefaults restarted(path);
    EXPECT_EQ(restarted.stringForKey("userName"), Value("13800138000"));
    EXPECT_TRUE(restarted.boolForKey("autoLogin"));
    EXPECT_EQ(restarted.integerForKey("loginType"), 2);
    // The number ends in .5 and has an exact double form, so plain equality is right. The file
    // must keep all its digits.
    EXPECT_EQ(restarted.doubleForKey("LASTLOGINTIME"), 1362474421.5);
    // Wrapping both sides in Value compares the contents of the arrays and not the references to
    // them.
    EXPECT_EQ(Value(restarted.arrayForKey("list")), Value(Array::make({"a", 1})));
    EXPECT_EQ(restarted.dictionaryForKey("SinaMicroblogAuthData_13800138000")->get("token"), Value("t"));
    EXPECT_EQ(restarted.dataForKey("blob"), (Bytes{1, 2}));
    EXPECT_TRUE(restarted.objectForKey("temporary").isNil());
}

TEST_F(UserDefaultsTest, StandardDefaultsLiveInTheDataDirectory) {
    Paths::setDataDirectory(temp / "data");
    // The reset comes after the directory change, so the next access opens a store under the new
    // directory.
    UserDefaults::resetStandardUserDefaults();
    UserDefaults::standardUserDefaults().setBool(true, "isFirstNewUserForVelora");
    ASSERT_TRUE(UserDefaults::standardUserDefaults().synchronize());
    EXPECT_TRUE(FileManager::defaultManager().fileExists(temp / "data/Library/Preferences/velora.plist"));

    // Drops the store held in memory, so the reading below has to come from the file.
    UserDefaults::resetStandardUserDefaults();
    EXPECT_TRUE(UserDefaults::standardUserDefaults().boolForKey("isFirstNewUserForVelora"));

    Paths::setDataDirectory(temp / "other");
    UserDefaults::resetStandardUserDefaults();
    EXPECT_FALSE(UserDefaults::standardUserDefaults().boolForKey("isFirstNewUserForVelora"));
    Paths::setDataDirectory("");
}

TEST_F(UserDefaultsTest, TypedReadingsFollowThePlatform) {
    UserDefaults defaults(path);
    defaults.setObject("42abc", "text");
    defaults.setObject(7, "number");
    defaults.setObject(Array::make(), "list");

    EXPECT_TRUE(defaults.stringForKey("absent").isNil());
    // A number can be read as text, but a list cannot and gives nil.
    EXPECT_EQ(defaults.stringForKey("number"), Value("7"));
    EXPECT_TRUE(defaults.stringForKey("list").isNil());
    // Reading stops at the first character that is no digit, so "42abc" gives 42. An absent key
    // gives 0, false or nil, so these readings alone cannot tell it from a stored zero.
    EXPECT_EQ(defaults.integerForKey("text"), 42);
    EXPECT_EQ(defaults.integerForKey("absent"), 0);
    EXPECT_FALSE(defaults.boolForKey("absent"));
    EXPECT_EQ(defaults.doubleForKey("absent"), 0.0);
    // Containers and data are not converted from other types: a mismatch gives an empty result.
    EXPECT_FALSE(defaults.arrayForKey("text"));
    EXPECT_FALSE(defaults.dictionaryForKey("list"));
    EXPECT_FALSE(defaults.dataForKey("text"));
}

TEST_F(UserDefaultsTest, StoredContainersAreNotSharedWithCallers) {
    UserDefaults defaults(path);
    auto list = Array::make({1});
    defaults.setObject(list, "list");
    // Pushing 2 tests the copy made on the way in, pushing 3 the copy handed out. If either were
    // shared, the stored list would have more than one item.
    list->push(2);
    defaults.arrayForKey("list")->push(3);
    EXPECT_EQ(defaults.arrayForKey("list")->size(), 1u);
}

TEST_F(UserDefaultsTest, ValuesAFileCannotHoldAreRefusedWithoutHarm) {
    UserDefaults defaults(path);
    defaults.setObject("kept", "before");
    // An arbitrary object and a null inside an array are refused, as is U+0001, which XML 1.0
    // cannot hold. setObject reports this by returning false.
    EXPECT_FALSE(defaults.setObject(Value(std::make_shared<Object>()), "object"));
    EXPECT_FALSE(defaults.setObject(Array::make({Value::null()}), "null"));
    EXPECT_FALSE(defaults.setObject("bad \x01 text", "control"));
    // A refused value that stayed in memory could spoil each later save, so a good value must
    // still go through afterwards.
    EXPECT_TRUE(defaults.setObject("after", "after"));
    EXPECT_TRUE(defaults.synchronize());

    UserDefaults restarted(path);
    EXPECT_EQ(restarted.stringForKey("before"), Value("kept"));
    EXPECT_EQ(restarted.stringForKey("after"), Value("after"));
    EXPECT_TRUE(restarted.objectForKey("object").isNil());
}

TEST_F(UserDefaultsTest, DamagedFileIsSetAsideSayingSoAndTheSettingsStartEmpty) {
    const std::string arrayRoot = R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><array/></plist>)";
    // The four contents are XML cut short, a well-formed list whose root is an array and not a
    // dictionary, raw bytes, and an empty file. The length 2 is given because the bytes start with
    // a NUL, which would otherwise end the string at once.
    for (const std::string& damaged : {std::string("<plist><dict><key>"), arrayRoot, std::string("\x00\xff", 2), std::string()}) {
        // Removes the copy of the round before, so that the check below cannot pass on an old one.
        std::filesystem::remove(path + ".damaged");
        ASSERT_TRUE(FileManager::defaultManager().writeAtomically(path, std::string_view(damaged)));
        // Only the constructor runs while stderr is captured, so the message must appear on
        // opening and not at the first reading.
        testing::internal::CaptureStderr();
        UserDefaults defaults(path);
        const std::string console = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(defaults.objectForKey("anything").isNil()) << damaged;
        EXPECT_NE(console.find("damaged"), std::string::npos) << damaged;
        EXPECT_NE(console.find(path + ".damaged"), std::string::npos) << console;
        const auto kept = FileManager::defaultManager().contentsAtPath(path + ".damaged");
        ASSERT_TRUE(kept) << damaged;
        EXPECT_EQ(std::string(kept->begin(), kept->end()), damaged);
        // The store must stay usable after setting the file aside. The second store opens while
        // this one is alive, so the 5 must already be in the new file.
        defaults.setInteger(5, "count");
        EXPECT_EQ(UserDefaults(path).integerForKey("count"), 5) << damaged;
    }
}

TEST_F(UserDefaultsTest, AMissingFileIsNoDamage) {
    testing::internal::CaptureStderr();
    UserDefaults defaults(path);
    // A missing file is the normal first start, so it must be neither reported nor set aside.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));
}

TEST_F(UserDefaultsTest, ConcurrentWritersLoseNothing) {
    // Four threads share this store and write 25 different keys each, so the result does not
    // depend on their interleaving. A save that put an older snapshot over a newer one could lose
    // a writer's last key, which is the one checked.
    UserDefaults defaults(path);
    std::vector<std::thread> writers;
    for (int writer = 0; writer < 4; ++writer) {
        writers.emplace_back([&defaults, writer] {
            for (int i = 0; i < 25; ++i) defaults.setInteger(i, "w" + std::to_string(writer) + "_" + std::to_string(i));
        });
    }
    for (auto& thread : writers) thread.join();
    UserDefaults restarted(path);
    for (int writer = 0; writer < 4; ++writer)
        EXPECT_EQ(restarted.integerForKey("w" + std::to_string(writer) + "_24"), 24);
}

TEST_F(UserDefaultsTest, TheFileIsTheUsersAloneWhateverTheUmaskOrItsOldPermissions) {
    // A umask of 0 takes no bits away, so the 0600 below has to come from the store itself.
    ScopedUmask open(0);
    UserDefaults defaults(path);
    defaults.setObject("a", "k");
    EXPECT_EQ(ScopedUmask::permissionsOf(path), 0600u);
    ::chmod(path.c_str(), 0644);
    // The file is now 0644, so the write must set the mode afresh and not carry over that of the
    // old file.
    defaults.setObject("b", "k");
    EXPECT_EQ(ScopedUmask::permissionsOf(path), 0600u);
}

TEST_F(UserDefaultsTest, TemporaryFilesOfInterruptedWritesGoWhenTheStoreOpens) {
    // The name is a dot, the store's file name, another dot and six characters. The second file
    // has the same shape but another store's name, so it must stay.
    const std::string leftover = temp / ".defaults.plist.Q7wE2r";
    const std::string stranger = temp / ".notes.plist.Q7wE2r";
    for (const std::string& file : {leftover, stranger}) {
        ASSERT_TRUE(FileManager::defaultManager().writeAtomically(file, std::string_view("old password")));
    }
    UserDefaults defaults(path);
    EXPECT_FALSE(FileManager::defaultManager().fileExists(leftover));
    EXPECT_TRUE(FileManager::defaultManager().fileExists(stranger));
}

TEST_F(UserDefaultsTest, AKilledWriterLeavesTheOldOrTheNewValuesAndNoTemporaryFile) {
    // The whole state follows from the round: round 27 gives 64 KiB of 'b', as 27 % 26 is 1. A
    // file mixing two rounds would therefore not match.
    auto stateOf = [](std::int64_t round) {
        return Dict::make({{"round", round}, {"payload", std::string(64 * 1024, static_cast<char>('a' + round % 26))}});
    };
    // Saved before the first kill, so that a writer stopped before finishing any save still leaves
    // a state to read.
    UserDefaults(path).setObject(stateOf(0), "state");
    std::optional<UserDefaults> writer;  // made in the child
    for (int kill = 0; kill < 20; ++kill) {
        KilledWriter::killWhileWriting(
            [&](int round) {
                if (!writer) writer.emplace(path);
                writer->setObject(stateOf(round), "state");
            },
            std::chrono::milliseconds(30));
        // Has to run before the store is reopened, since opening removes these files. The mask 077
        // keeps the group and other bits: 0600 gives 0, while 0644 would give 044.
        for (const std::string& leftover : KilledWriter::temporaryFilesOf(path)) {
            EXPECT_EQ(ScopedUmask::permissionsOf(leftover) & 077, 0u) << leftover;
        }
        UserDefaults reopened(path);
        EXPECT_TRUE(KilledWriter::temporaryFilesOf(path).empty());
        const DictRef state = reopened.dictionaryForKey("state");
        ASSERT_TRUE(state) << "after kill " << kill;
        // The expected state is rebuilt from the round found in the file, so either the old or the
        // new values pass, but no blend of them.
        EXPECT_EQ(*state, *stateOf(state->get("round").longLongValue()));
    }
}
