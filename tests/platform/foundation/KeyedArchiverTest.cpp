/*
 * Archives object graphs and reads them back, through a file and in memory. SampleTask serves as
 * the archivable class: its fields cover the basic types, and its array and dictionary can hold
 * further tasks, so nesting is tested as well. The last test turns to values that cannot be
 * archived and checks that a failed archive leaves the earlier file as it was.
 */
#include "platform/foundation/KeyedArchiver.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/foundation/Array.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "support/foundation/SampleTask.h"
#include "support/system/TempDirectory.h"

using namespace velora::platform;
using namespace velora::testsupport;

namespace {

std::shared_ptr<SampleTask> task(const std::string& name) {
    auto made = std::make_shared<SampleTask>();
    made->name = name;
    return made;
}

class KeyedArchiverTest : public ::testing::Test {
protected:
    TempDirectory temp;
    // Decoding finds a class by its registered name, so registration has to come before any
    // archive is read.
    void SetUp() override { SampleTask::registerClass(); }
};

}  // namespace

TEST_F(KeyedArchiverTest, NestedObjectsRoundTripThroughAFile) {
    auto root = task("upload queue");
    // The extremes of both integer widths would expose a value that is narrowed or passed through
    // a double on its way.
    root->chunk = std::numeric_limits<std::int32_t>::min();
    root->size = std::numeric_limits<std::int64_t>::max();
    root->done = true;
    root->progress = 0.25f;
    // One third has no exact binary form, so it survives only if the archive writes enough digits
    // to restore the same double.
    root->rate = 1.0 / 3.0;
    root->payload = Bytes{9, 8, 7};
    root->extra = Dict::make({{"null", Value::null()}, {"when", Date{1362474421}}, {"list", Array::make({1, "x"})}});
    auto child = task("child");
    child->children = Array::make({task("grandchild")});
    root->children = Array::make({child, task("second")});
    root->byName = Dict::make({{"keyed", task("in a dictionary")}});

    std::string path = temp / "13800138000.uploader";
    ErrorRef error;
    // The key "TaskInfo" must be the same when writing and reading. The error is dereferenced only
    // if the assertion fails, so it may be empty on success.
    ASSERT_TRUE(KeyedArchiver::archiveRootObject(root, path, "TaskInfo", &error)) << error->description();
    auto back = KeyedUnarchiver::unarchiveObjectWithFile(path, "TaskInfo", &error).objectAs<SampleTask>();
    ASSERT_TRUE(back) << error->description();

    EXPECT_EQ(back->name, "upload queue");
    EXPECT_EQ(back->chunk, root->chunk);
    EXPECT_EQ(back->size, root->size);
    EXPECT_TRUE(back->done);
    EXPECT_EQ(back->progress, 0.25f);
    EXPECT_EQ(back->rate, 1.0 / 3.0);
    EXPECT_EQ(back->payload, root->payload);
    EXPECT_EQ(back->extra, root->extra);
    EXPECT_TRUE(back->extra["null"].isNull());

    ASSERT_EQ(back->children->size(), 2u);
    auto backChild = back->children->get(0).objectAs<SampleTask>();
    ASSERT_TRUE(backChild);
    EXPECT_EQ(backChild->name, "child");
    EXPECT_EQ(backChild->children->get(0).objectAs<SampleTask>()->name, "grandchild");
    // The child's payload was never set and must come back absent, not as empty bytes.
    EXPECT_FALSE(backChild->payload);
    EXPECT_EQ(back->children->get(1).objectAs<SampleTask>()->name, "second");
    EXPECT_EQ(back->byName->get("keyed").objectAs<SampleTask>()->name, "in a dictionary");
}

TEST_F(KeyedArchiverTest, ArchiveHoldsSeveralTopLevelKeys) {
    KeyedArchiver archiver;
    archiver.encodeObject(Array::make({task("a"), task("b")}), "tasks");
    archiver.encodeInt32(7, "counter");
    // Encoding a nil value leaves no entry, so the key is not found later and asking for it is no
    // error.
    archiver.encodeObject(Value(), "nothing");
    auto data = archiver.encodedData();
    ASSERT_TRUE(data);

    auto unarchiver = KeyedUnarchiver::forReadingWithData(*data);
    ASSERT_TRUE(unarchiver);
    EXPECT_EQ(unarchiver->decodeObjectForKey("tasks").array()->size(), 2u);
    EXPECT_EQ(unarchiver->decodeInt32ForKey("counter"), 7);
    EXPECT_FALSE(unarchiver->containsValueForKey("nothing"));
    EXPECT_FALSE(unarchiver->error());

    // Neither call names a key, so both use the default root key.
    EXPECT_EQ(KeyedUnarchiver::unarchiveObjectWithData(*KeyedArchiver::archivedDataWithRootObject("plain")),
              Value("plain"));
}

TEST_F(KeyedArchiverTest, UnarchivableContentFailsTheWholeArchiveAndKeepsTheOldFile) {
    std::string path = temp / "localMusic.out";
    ASSERT_TRUE(KeyedArchiver::archiveRootObject(Array::make({task("old")}), path, "music"));
    auto before = FileManager::defaultManager().contentsAtPath(path);

    auto cycle = task("cycle");
    cycle->children = Array::make({cycle});
    // Each value fails for its own reason: a plain Object that is not archivable, even beside a
    // good task, a task that contains itself, and a control character that XML text cannot carry.
    const Value refused[] = {
        Array::make({task("fine"), Value(std::make_shared<Object>())}),
        Value(cycle),
        Dict::make({{"text", "bad \x01 text"}}),
    };
    for (const auto& value : refused) {
        ErrorRef error;
        EXPECT_FALSE(KeyedArchiver::archiveRootObject(value, path, "music", &error));
        EXPECT_TRUE(error);
    }
    // The task and its array refer to each other, and emptying the array breaks that loop so both
    // can be freed.
    cycle->children->clear();
    EXPECT_EQ(FileManager::defaultManager().contentsAtPath(path), before);
}
