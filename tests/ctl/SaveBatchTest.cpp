// The groups of bill add / corner add: the diagrams of a group reach the
// disk before its rows commit, and a group whose diagrams cannot be synced
// stores nothing.
#include "ctl/SaveBatch.h"
#include "support/BillFixture.h"
#include "support/RecordingStore.h"
#include "support/TestDb.h"
#include "store/StoreNames.h"

#include <QJsonObject>

namespace {

class SaveBatchTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        userID = insertTestUser(*dm, "batch", "批量");
        projectID = insertTestProject(*dm, userID, "批量工程");
    }

    // One line of a group: a bill row and its diagram on the store.
    QJsonObject saveBill(SaveBatch& batch, const QString& suit)
    {
        return batch.saveLine([&] {
            const int id = insertTestBill(*dm, projectID, TestBill(suit));
            state.files[StoreNames::billDiagramName(id)] = "png";
            return QJsonObject{{"DetailBillID", id}};
        });
    }

    int billsOfProject()
    {
        return dm->scalar("SELECT COUNT(*) FROM DetailBill WHERE projectID = ?", {projectID}).toInt();
    }

    RecordingStore::State state;
    int userID = 0;
    int projectID = 0;
};

SaveBatch makeBatch(TDM& dm, FileStore& store)
{
    return SaveBatch(
        dm, store,
        [](const QJsonObject& stored) {
            return QStringList{StoreNames::billDiagramName(stored.value("DetailBillID").toInt())};
        },
        [](const QString& message) { return QJsonObject{{"error", message}}; });
}

} // namespace

TEST_P(SaveBatchTest, TheGroupsDiagramsAreSyncedOnceBeforeItsRowsCommit)
{
    RecordingStore store(state);
    SaveBatch batch = makeBatch(*dm, store);
    QList<QJsonObject> answers;
    for (const QString suit : {"1", "2", "3"})
        answers << saveBill(batch, suit);
    batch.finishGroup(answers);

    EXPECT_EQ(state.calls.count("defer"), 1);
    EXPECT_EQ(state.calls.count("flush"), 1);
    EXPECT_EQ(billsOfProject(), 3);
    for (const QJsonObject& a : answers)
        EXPECT_FALSE(a.contains("error"));
}

TEST_P(SaveBatchTest, AGroupWhoseDiagramsCannotBeSyncedStoresNothing)
{
    RecordingStore store(state);
    state.flushFails = true;
    SaveBatch batch = makeBatch(*dm, store);
    QList<QJsonObject> answers;
    for (const QString suit : {"1", "2"})
        answers << saveBill(batch, suit);
    batch.finishGroup(answers);

    EXPECT_EQ(billsOfProject(), 0);
    EXPECT_TRUE(state.files.isEmpty()) << state.calls.join(", ").toStdString();
    for (const QJsonObject& a : answers)
        EXPECT_TRUE(a.value("error").toString().contains("文件上传失败")) << a.value("error").toString().toStdString();

    // The next group is stored again once the disk takes the files.
    state.flushFails = false;
    QList<QJsonObject> next{saveBill(batch, "3")};
    batch.finishGroup(next);
    EXPECT_EQ(billsOfProject(), 1);
}

// Diagrams stored on the diagram thread while the group goes on: one the
// store refuses fails the whole group, and no row or diagram is left.
TEST_P(SaveBatchTest, AGroupWhoseQueuedDiagramCannotBeStoredStoresNothing)
{
    RecordingStore store(state);
    SaveBatch batch = makeBatch(*dm, store);
    const auto saveQueued = [&](const QString& suit) {
        return batch.saveLine([&] {
            const int id = insertTestBill(*dm, projectID, TestBill(suit));
            batch.diagrams().add(StoreNames::billDiagramName(id), [] { return QByteArray("\x89PNG"); });
            return QJsonObject{{"DetailBillID", id}};
        });
    };
    QList<QJsonObject> stored{saveQueued("1")};
    batch.finishGroup(stored);
    EXPECT_EQ(billsOfProject(), 1);
    EXPECT_FALSE(stored.first().contains("error"));
    EXPECT_EQ(state.files.size(), 1);

    // The next group: the store refuses its diagrams (once more on a
    // renewed connection too).
    state.uploadFails = true;
    QList<QJsonObject> answers{saveQueued("2"), saveQueued("3")};
    batch.finishGroup(answers);
    EXPECT_EQ(billsOfProject(), 1);
    EXPECT_EQ(state.files.size(), 1) << state.calls.join(", ").toStdString();
    for (const QJsonObject& a : answers)
        EXPECT_TRUE(a.value("error").toString().contains("文件上传失败")) << a.value("error").toString().toStdString();
}

INSTANTIATE_DB_TEST(SaveBatchTest);
