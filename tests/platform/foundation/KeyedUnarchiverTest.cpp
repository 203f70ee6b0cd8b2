/*
 * Feeds the unarchiver damaged, incomplete or disallowed archives and checks that each gives a nil
 * value together with an error. Most damage starts from one valid sample archive, which is cut
 * short or opened as a property list, changed in one place and written again. Other tests register
 * factories that fail or count their calls. Class registration is shared across the process, so a
 * factory stays in place until another is registered under the same name.
 */
#include "platform/foundation/KeyedUnarchiver.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "platform/foundation/Array.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "support/foundation/SampleTask.h"
#include "support/system/TempDirectory.h"

using namespace velora::platform;
using namespace velora::testsupport;

namespace {

class KeyedUnarchiverTest : public ::testing::Test {
protected:
    void SetUp() override { SampleTask::registerClass(); }

    static Bytes archiveOf(const Value& root) { return *KeyedArchiver::archivedDataWithRootObject(root); }

    // The sample nests tasks in both kinds of container: the root holds a child in its array, and
    // that child holds another task in its dictionary.
    static Bytes sampleArchive() {
        auto root = std::make_shared<SampleTask>();
        root->name = "root";
        root->payload = Bytes{1, 2, 3};
        auto child = std::make_shared<SampleTask>();
        child->byName = Dict::make({{"x", std::make_shared<SampleTask>()}});
        root->children = Array::make({child});
        return archiveOf(root);
    }

    // The archive's property list with one change made to the root object's keys.
    static Bytes editedArchive(const std::function<void(Dict& keys)>& edit) {
        Value archive = PropertyList::valueFromData(sampleArchive());
        // Follows the archive's layout down to the root object's encoded fields. The dictionary is
        // edited in place, so the change shows in the archive value written out next.
        edit(*archive["$top"]["keys"]["root"]["$coder"]["keys"].dict());
        return *PropertyList::dataFromValue(archive);
    }

    // Reads under the default root key and requires both signs of failure, a nil result and an
    // error. The text says which damage was not noticed.
    static void expectRejected(const Bytes& data, const std::string& why) {
        ErrorRef error;
        EXPECT_TRUE(KeyedUnarchiver::unarchiveObjectWithData(data, KeyedArchiver::kDefaultRootKey, &error).isNil())
            << why;
        EXPECT_TRUE(error) << why;
    }
};

// A class whose decoding throws, as a buggy model might.
class ThrowingTask : public SampleTask {
public:
    static constexpr const char* kClassName = "ThrowingTask";
    // Encoding is inherited from SampleTask, so only the class name in the archive differs, and
    // that name selects the factory used for decoding.
    std::string archiveClassName() const override { return kClassName; }
};

}  // namespace

TEST_F(KeyedUnarchiverTest, TruncatedArchiveIsRejectedAtEveryLength) {
    Bytes whole = sampleArchive();
    ASSERT_TRUE(KeyedUnarchiver::unarchiveObjectWithData(whole).objectAs<SampleTask>());
    // Cuts that leave the last element's closing tag whole still parse.
    std::size_t lastCut = whole.size() - std::string_view("</plist>\n").size();
    for (std::size_t length = 0; length < lastCut; ++length) {
        ErrorRef error;
        Bytes truncated(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_TRUE(KeyedUnarchiver::unarchiveObjectWithData(truncated, KeyedArchiver::kDefaultRootKey, &error).isNil())
            << length;
        ASSERT_TRUE(error) << length;
        // The domain shows that the property list parser turned the data down, before any object
        // was decoded.
        EXPECT_EQ(error->domain(), PropertyList::kErrorDomain);
    }
}

TEST_F(KeyedUnarchiverTest, TruncatedArchiveFileIsRejected) {
    TempDirectory temp;
    std::string path = temp / "13800138000.downloader";
    Bytes whole = sampleArchive();
    // Dropping 40 bytes removes more than the 9-byte ending, so the file can no longer be parsed.
    ASSERT_TRUE(FileManager::defaultManager().writeAtomically(path, Bytes(whole.begin(), whole.end() - 40)));
    ErrorRef error;
    EXPECT_TRUE(KeyedUnarchiver::unarchiveObjectWithFile(path, "TaskInfo", &error).isNil());
    ASSERT_TRUE(error);
    // When reading from a file, the error also has to name that file.
    EXPECT_NE(error->localizedDescription().find(path), std::string::npos);
}

TEST_F(KeyedUnarchiverTest, DamagedContentIsRejected) {
    // The content is valid but stored under "TaskInfo", while the helper looks under the default
    // key.
    expectRejected(*KeyedArchiver::archivedDataWithRootObject("x", "TaskInfo"), "nothing under the root key");
    expectRejected(*PropertyList::dataFromValue(Dict::make({{"a", 1}})), "a property list that is not an archive");
    expectRejected(editedArchive([](Dict& keys) { keys.set("chunk", "text"); }), "text for a 32-bit integer");
    // The number 1LL << 40 is a valid integer but does not fit the 32-bit field, so it must be
    // refused rather than cut down to its low bits, which would give 0.
    expectRejected(editedArchive([](Dict& keys) { keys.set("chunk", 1LL << 40); }), "out of 32 bits");
    expectRejected(editedArchive([](Dict& keys) { keys.set("size", 1.5); }), "real for an integer");
    expectRejected(editedArchive([](Dict& keys) { keys.set("done", Bytes{1}); }), "data for a bool");
    expectRejected(editedArchive([](Dict& keys) { keys.set("extra", Dict::make({{"$kind", "set"}})); }),
                   "unknown kind");
    expectRejected(editedArchive([](Dict& keys) { keys.set("extra", Dict::make({{"$kind", "dict"}})); }),
                   "dictionary without entries");
    expectRejected(editedArchive([](Dict& keys) {
                       // The damage is placed in the nested child, so an error below the root has
                       // to fail the whole archive.
                       DictRef child = keys.get("children")[std::size_t{0}].dict();
                       child->set("$class", "Unregistered");
                   }),
                   "unregistered class");
    expectRejected(editedArchive([](Dict& keys) {
                       DictRef child = keys.get("children")[std::size_t{0}].dict();
                       child->remove("$coder");
                   }),
                   "object without its coder");
}

TEST_F(KeyedUnarchiverTest, FactoryFailuresBecomeErrors) {
    // An exception from a factory must not leave the unarchiver. It has to arrive as an error like
    // other damage.
    Archivable::registerClass(ThrowingTask::kClassName, [](KeyedUnarchiver&) -> std::shared_ptr<Archivable> {
        throw std::runtime_error("model refused");
    });
    expectRejected(archiveOf(Array::make({std::make_shared<ThrowingTask>()})), "factory threw");
    // Registering the name again replaces the throwing factory. A factory that returns null is a
    // refusal, and here too the enclosing array is rejected instead of getting a gap.
    Archivable::registerClass(ThrowingTask::kClassName, [](KeyedUnarchiver&) { return nullptr; });
    expectRejected(archiveOf(Array::make({std::make_shared<ThrowingTask>()})), "factory refused");
}

TEST_F(KeyedUnarchiverTest, MissingKeysReadAsPlatformDefaults) {
    // The archive has no top-level key "absent", so each call falls back to nil, zero or false.
    // The final check matters most: a missing key must not set the error, unlike a value of the
    // wrong type.
    auto unarchiver = KeyedUnarchiver::forReadingWithData(sampleArchive());
    ASSERT_TRUE(unarchiver);
    EXPECT_TRUE(unarchiver->decodeObjectForKey("absent").isNil());
    EXPECT_EQ(unarchiver->decodeInt32ForKey("absent"), 0);
    EXPECT_EQ(unarchiver->decodeInt64ForKey("absent"), 0);
    EXPECT_FALSE(unarchiver->decodeBoolForKey("absent"));
    EXPECT_EQ(unarchiver->decodeFloatForKey("absent"), 0.0f);
    EXPECT_EQ(unarchiver->decodeDoubleForKey("absent"), 0.0);
    EXPECT_FALSE(unarchiver->decodeDataObject());
    EXPECT_FALSE(unarchiver->error());
}

TEST_F(KeyedUnarchiverTest, ClassesOutsideTheAllowedOnesAreNeverMade) {
    class OtherTask : public SampleTask {
    public:
        std::string archiveClassName() const override { return "OtherTask"; }
    };
    int made = 0;
    // The factory counts its calls, which shows whether a class was refused before or after an
    // object of it was made.
    Archivable::registerClass("OtherTask", [&made](KeyedUnarchiver&) {
        ++made;
        return std::make_shared<OtherTask>();
    });
    TempDirectory temp;
    const std::string path = temp / "delegate";
    auto root = std::make_shared<SampleTask>();
    root->children = Array::make({std::make_shared<OtherTask>()});
    ASSERT_TRUE(KeyedArchiver::archiveRootObject(root, path));

    ErrorRef error;
    EXPECT_TRUE(KeyedUnarchiver::unarchiveObjectOfClassesWithFile({SampleTask::kClassName}, path,
                                                                  KeyedArchiver::kDefaultRootKey, &error)
                    .isNil());
    EXPECT_TRUE(error);
    EXPECT_EQ(made, 0) << "refused nested, before its factory runs";
    // This time the nested class is allowed and the root's is not, so being on the list must be
    // checked for the root object too.
    EXPECT_TRUE(KeyedUnarchiver::unarchiveObjectOfClassesWithFile({"OtherTask"}, path).isNil()) << "and at the root";

    auto decoded = KeyedUnarchiver::unarchiveObjectOfClassesWithFile({SampleTask::kClassName, "OtherTask"}, path)
                       .objectAs<SampleTask>();
    ASSERT_TRUE(decoded);
    // The count is 1 after three reads, so only the read that allowed both classes ran the
    // factory.
    EXPECT_EQ(made, 1);
    // The counting factory refers to the local variable made, so it is replaced before that
    // variable goes out of scope.
    Archivable::registerClass("OtherTask", [](KeyedUnarchiver&) { return nullptr; });
}
