/*
 * Checks how a coordinator opens a store file in good, outdated, damaged and unreachable
 * condition, and which models it can be given. The store tests build a small model, add a SQLite
 * store at a path, and then save and fetch raw rows without a context. The model tests cover the
 * names an entity may have, both when added in code and when read from a property list.
 */
#include "platform/stores/PersistentStoreCoordinator.h"

#include <gtest/gtest.h>

#include "platform/foundation/FileManager.h"
#include "support/system/TempDirectory.h"

namespace velora::platform::stores {
namespace {

using testsupport::TempDirectory;

// The entity name stays fixed and only the attributes vary, so two models made here differ in
// nothing else.
std::shared_ptr<ManagedObjectModel> modelWith(std::vector<std::string> attributes) {
    auto model = std::make_shared<ManagedObjectModel>("QuindlePlanCoreData");
    model->addEntity("DocumentEntity", std::move(attributes));
    return model;
}

TEST(PersistentStoreCoordinatorTest, ANewAttributeIsAddedOnlyWithAutomaticMigration) {
    TempDirectory folder;
    std::string path = folder / "quindleplancoredata.sqlite";
    PersistentStoreCoordinator first(modelWith({"userID"}));
    ASSERT_TRUE(first.addSQLiteStore(path, true));
    ASSERT_TRUE(first.save({{"DocumentEntity", {{"userID", "u"}}}}, {}, {}));
    // The first coordinator gives up the store before others open the same path.
    first.removeStore();

    ErrorRef error;
    PersistentStoreCoordinator strict(modelWith({"userID", "contentID"}));
    // With migration off, the file lacks contentID and is refused with an error that tells the
    // mismatch apart from a failed open.
    EXPECT_FALSE(strict.addSQLiteStore(path, false, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), PersistentStoreCoordinator::kIncompatibleStoreError);

    auto model = modelWith({"userID", "contentID"});
    PersistentStoreCoordinator migrating(model);
    ASSERT_TRUE(migrating.addSQLiteStore(path, true));
    // A null predicate fetches every row. The one saved under the old model survives both the
    // refused open and the migration, and its new attribute is present but empty.
    auto rows = migrating.fetchRows(*model->entity("DocumentEntity"), nullptr);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(rows->front().values.at("userID"), "u");
    EXPECT_EQ(rows->front().values.at("contentID"), std::nullopt);
}

TEST(PersistentStoreCoordinatorTest, AFileThatIsNoDatabaseIsSetAsideAndANewStoreTakesItsPlace) {
    TempDirectory folder;
    std::string path = folder / "quindleplancoredata.sqlite";
    const std::string_view text = "not a database at all";
    ASSERT_TRUE(FileManager::defaultManager().writeAtomically(path, text));
    auto model = modelWith({"userID"});
    PersistentStoreCoordinator coordinator(model);
    ASSERT_TRUE(coordinator.addSQLiteStore(path, true));
    // The unreadable file is kept byte for byte under a new name, so opening a store does not
    // destroy what was there.
    EXPECT_EQ(FileManager::defaultManager().contentsAtPath(path + ".damaged"), Bytes(text.begin(), text.end()));
    ASSERT_TRUE(coordinator.save({{"DocumentEntity", {{"userID", "u"}}}}, {}, {}));
    EXPECT_EQ(coordinator.fetchRows(*model->entity("DocumentEntity"), nullptr)->size(), 1u);
}

TEST(PersistentStoreCoordinatorTest, AStoreThatCannotBeReachedCannotBeAddedAndSavesThenFail) {
    TempDirectory folder;
    // The parent folder does not exist, so there is no file to open and none can be created.
    // Unlike a damaged file, this ends in an error, and a later save returns false.
    std::string path = folder / "no such folder/quindleplancoredata.sqlite";
    PersistentStoreCoordinator coordinator(modelWith({"userID"}));
    ErrorRef error;
    EXPECT_FALSE(coordinator.addSQLiteStore(path, true, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), PersistentStoreCoordinator::kStoreOpenError);
    EXPECT_FALSE(coordinator.save({{"DocumentEntity", {{"userID", "u"}}}}, {}, {}));
}

TEST(ManagedObjectModelTest, OnlyIdentifiersBecomeEntitiesAndAttributes) {
    ManagedObjectModel model("M");
    EXPECT_TRUE(model.addEntity("DocumentEntity", {"userID", "pic_path2"}));
    // A name already taken is refused even with valid attributes. The calls below fail on a quote,
    // a space and a repeated attribute, and none of them leaves an entity behind, so the count
    // stays 1.
    EXPECT_FALSE(model.addEntity("DocumentEntity", {"other"}));
    EXPECT_FALSE(model.addEntity("Bad\"Name", {"a"}));
    EXPECT_FALSE(model.addEntity("Fine", {"a b"}));
    EXPECT_FALSE(model.addEntity("Twice", {"a", "a"}));
    EXPECT_EQ(model.entities().size(), 1u);
}

TEST(ManagedObjectModelTest, AModelFileDeclaresEntitiesWithTheirAttributesInOrder) {
    TempDirectory folder;
    // Wraps the body in a property list and overwrites the same file on each call; the model is
    // parsed before the next call replaces it.
    const auto modelIn = [&](std::string_view body) {
        const std::string path = folder / "Model.momd";
        const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">" +
                                 std::string(body) + "</plist>";
        EXPECT_TRUE(FileManager::defaultManager().writeAtomically(path, std::string_view(text)));
        return ManagedObjectModel::modelWithContentsOfFile("Model", path);
    };
    // The attributes come as b, a to show that file order is kept, not sorted. B has no attributes
    // and still counts as an entity.
    auto model = modelIn("<dict><key>A</key><array><string>b</string><string>a</string></array>"
                         "<key>B</key><array/></dict>");
    ASSERT_TRUE(model);
    EXPECT_EQ(model->name(), "Model");
    ASSERT_EQ(model->entities().size(), 2u);
    EXPECT_EQ(model->entity("A")->attributes, (std::vector<std::string>{"b", "a"}));

    // Each body is well-formed XML with one fault: a root that is no dictionary, attributes that
    // are no array, an attribute that is no string, a bad entity name, a bad attribute name. One
    // fault refuses the whole model.
    for (std::string_view bad : {"<array/>", "<dict><key>A</key><string>b</string></dict>",
                                 "<dict><key>A</key><array><integer>1</integer></array></dict>",
                                 "<dict><key>A;DROP</key><array/></dict>",
                                 "<dict><key>A</key><array><string>b c</string></array></dict>"})
        EXPECT_FALSE(modelIn(bad)) << bad;
    EXPECT_FALSE(ManagedObjectModel::modelWithContentsOfFile("Model", folder / "missing.momd"));
}

}  // namespace
}  // namespace velora::platform::stores
