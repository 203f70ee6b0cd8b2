#include "platform/stores/PersistentStoreCoordinator.h"

#include <gtest/gtest.h>

#include "platform/foundation/FileManager.h"
#include "support/TempDirectory.h"

namespace velora::platform::stores {
namespace {

using testsupport::TempDirectory;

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
    first.removeStore();

    ErrorRef error;
    PersistentStoreCoordinator strict(modelWith({"userID", "contentID"}));
    EXPECT_FALSE(strict.addSQLiteStore(path, false, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), PersistentStoreCoordinator::kIncompatibleStoreError);

    auto model = modelWith({"userID", "contentID"});
    PersistentStoreCoordinator migrating(model);
    ASSERT_TRUE(migrating.addSQLiteStore(path, true));
    auto rows = migrating.fetchRows(*model->entity("DocumentEntity"), nullptr);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(rows->front().values.at("userID"), "u");
    EXPECT_EQ(rows->front().values.at("contentID"), std::nullopt);
}

TEST(PersistentStoreCoordinatorTest, AFileThatIsNoDatabaseCannotBeAddedAndSavesThenFail) {
    TempDirectory folder;
    std::string path = folder / "quindleplancoredata.sqlite";
    ASSERT_TRUE(FileManager::defaultManager().writeAtomically(path, std::string_view("not a database at all")));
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
    EXPECT_FALSE(model.addEntity("DocumentEntity", {"other"}));
    EXPECT_FALSE(model.addEntity("Bad\"Name", {"a"}));
    EXPECT_FALSE(model.addEntity("Fine", {"a b"}));
    EXPECT_FALSE(model.addEntity("Twice", {"a", "a"}));
    EXPECT_EQ(model.entities().size(), 1u);
}

}  // namespace
}  // namespace velora::platform::stores
