/*
 * Checks the audit log that bill saves and deletions, function and project grants, bindings and
 * base-data edits write. Each real change leaves exactly one entry, which carries the actor set by
 * `setActor`, and an entry exists only when its change commits. The fixture seeds two users and a
 * project of alice and acts as alice. Bills are saved through `saveStraightBill` with a
 * `RecordingStore` over the shared `store` state, so a test can make uploads fail and force a
 * rollback. `entries()` reads the whole log with `seesAll`; the reader test instead calls
 * `readAudit` with a viewer to check visibility and each filter.
 */
#include "support/BillFixture.h"
#include "support/RecordingStore.h"
#include "support/SampleBill.h"
#include "support/TestDb.h"

#include "data/Audit.h"
#include "data/BaseData.h"
#include "data/Bindings.h"
#include "data/Users.h"
#include "data/Workspace.h"
#include "work/BillSave.h"

#include <QFile>

namespace {

StraightBill auditedBill(int projectID, const QString& suit)
{
    return sampleStraightBill(projectID, suit);
}

} // namespace

class AuditTrailTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // alice owns the project and acts for every change. bob is the grantee and the restricted
        // reader.
        alice = insertTestUser(*dm, "alice", QStringLiteral("张三"));
        bob = insertTestUser(*dm, "bob", QStringLiteral("李四"));
        project = insertTestProject(*dm, alice, QStringLiteral("阳光花园"));
        // Set before any change, so every entry carries alice's user ID and logname.
        dm->setActor(alice, "alice");
    }

    BillSaveResult save(BillMode mode, const StraightBill& b)
    {
        // Each save builds a new `RecordingStore` over the same `store` state; the diagram bytes
        // are fixed.
        return saveStraightBill(
            *dm, mode, b, [this] { return std::make_unique<RecordingStore>(store); },
            [] { return QByteArray("BM"); });
    }

    QList<AuditRecord> entries(AuditFilter f = {})
    {
        // Forced, so tests count every entry whatever the viewer. The reader test builds its own
        // filter without this.
        f.seesAll = true;
        return readAudit(*dm, f);
    }

    int alice = 0, bob = 0, project = 0;
    RecordingStore::State store;
};

TEST_P(AuditTrailTest, BillAddEditAndDeleteEachLeaveOneEntryWithWhatChanged)
{
    const BillSaveResult added = save(BillMode::Add, auditedBill(project, "A1"));
    ASSERT_TRUE(added.succeeded) << added.message.toStdString();
    StraightBill edited = auditedBill(project, "A1");
    edited.DetailBillID = added.billID;
    edited.Guardraillen = "3000";
    edited.GuardrailColor = QStringLiteral("黑色");
    ASSERT_TRUE(save(BillMode::Edit, edited).succeeded);
    // Saved again unchanged: no entry for nothing.
    ASSERT_TRUE(save(BillMode::Edit, edited).succeeded);
    deleteDetailBill(*dm, added.billID);

    const QList<AuditRecord> log = entries();
    ASSERT_EQ(log.size(), 3);
    const QString key = QString::number(added.billID);
    for (const AuditRecord& r : log) {
        EXPECT_EQ(r.table, "DetailBill");
        EXPECT_EQ(r.key, key);
        EXPECT_EQ(r.projectID, project);
        EXPECT_EQ(r.projectName, QStringLiteral("阳光花园"));
        EXPECT_EQ(r.logname, "alice");
        EXPECT_EQ(r.userID, alice);
        // The server's time, taken now.
        EXPECT_LE(std::abs(r.time.secsTo(QDateTime::currentDateTime())), 120) << r.time.toString().toStdString();
    }
    EXPECT_EQ(log[0].action, kAuditAdd);
    EXPECT_TRUE(log[0].description.contains(QStringLiteral("序号: A1"))) << log[0].description.toStdString();
    EXPECT_EQ(log[1].action, kAuditEdit);
    // An edit lists only the fields that changed, each as "label: old → new", joined by "; ".
    EXPECT_EQ(log[1].description, QStringLiteral("长度: 2400 → 3000; 颜色: 白色 → 黑色"));
    EXPECT_EQ(log[2].action, kAuditDelete);
    // A deletion summarises the row as it last stood, so it carries the edited length 3000.
    EXPECT_TRUE(log[2].description.contains(QStringLiteral("长度: 3000"))) << log[2].description.toStdString();
}

// A new bill's entry is written from the values its insert bound: it reads
// exactly as the summary of the row the database then holds.
TEST_P(AuditTrailTest, ANewBillsEntryReadsAsItsStoredRow)
{
    // The padded suit number, the decimal length and the padded pin show that the entry reads as
    // the stored row and not as the typed text.
    StraightBill bill = auditedBill(project, QStringLiteral(" 07 "));
    bill.Guardraillen = "2400.50";
    bill.GuardrailPin = " 2";
    const BillSaveResult added = save(BillMode::Add, bill);
    ASSERT_TRUE(added.succeeded) << added.message.toStdString();
    const StoredRow stored = readStoredRow(*dm, "DetailBill", "DetailBillID", added.billID);
    const QList<AuditRecord> log = entries();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].description, rowSummary("DetailBill", stored));
    EXPECT_EQ(log[0].projectID, project);
}

// The entry belongs to the change's transaction: a save that rolls back
// leaves none, nor does a deletion of a bill that is not there.
TEST_P(AuditTrailTest, ARolledBackChangeLeavesNoEntry)
{
    // A failing upload rolls the add back, and its entry goes with it.
    store.uploadFails = true;
    EXPECT_FALSE(save(BillMode::Add, auditedBill(project, "A1")).written);
    store.uploadFails = false;
    const BillSaveResult added = save(BillMode::Add, auditedBill(project, "A2"));
    ASSERT_TRUE(added.succeeded);
    StraightBill edited = auditedBill(project, "A2");
    edited.DetailBillID = added.billID;
    edited.Guardraillen = "3000";
    store.uploadFails = true;
    // The failed edit leaves the earlier add as the only entry.
    EXPECT_FALSE(save(BillMode::Edit, edited).succeeded);
    // No bill has this ID, so the deletion changes nothing and writes no entry.
    deleteDetailBill(*dm, added.billID + 100);

    const QList<AuditRecord> log = entries();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].action, kAuditAdd);
    EXPECT_EQ(log[0].key, QString::number(added.billID));
}

TEST_P(AuditTrailTest, GrantsBindingsAndBaseDataChangesAreOnRecord)
{
    const int bill = insertTestBill(*dm, project, {"B1"});
    const int part = dm->scalar("SELECT MIN(partsID) FROM PartsTab").toInt();
    int binding = 0;

    // An empty `action` means the step must add no entry. A `project` of 0 marks an entry that
    // belongs to no project.
    struct Step {
        std::function<bool()> run;
        QString action;
        QString table;
        int project;
    };
    const Step steps[] = {
        {[&] { return grantFunction(*dm, bob, kFunBaseData).ok; }, kAuditGrant, "userFunAuth", 0},
        {[&] { return grantFunction(*dm, bob, kFunBaseData).ok; }, {}, {}, 0},   // granted already: no entry
        {[&] { return revokeFunction(*dm, bob, kFunBaseData).ok; }, kAuditRevoke, "userFunAuth", 0},
        {[&] { return grantProject(*dm, bob, project).ok; }, kAuditGrant, "userDataAuth", project},
        {[&] { return revokeProject(*dm, bob, project).ok; }, kAuditRevoke, "userDataAuth", project},
        {[&] {
             // `binding` receives the new binding's ID, which the unbind step that follows uses.
             return bindPartToProject(*dm, {QString::number(part), project, QStringLiteral("扶手"), {}, "2", {}, {}},
                                      &binding)
                 == BindOutcome::Bound;
         },
         kAuditBind, "mountBindParts", project},
        {[&] { return unbindProjectBinding(*dm, binding); }, kAuditUnbind, "mountBindParts", project},
        {[&] { return bindPartsToBill(*dm, bill, {part}).isEmpty(); }, kAuditBind, "billBindingParts", project},
        {[&] { return insertColour(*dm, QStringLiteral("香槟金"), {}).ok(); }, kAuditAdd, "colorTab", 0},
        {[&] { return deleteColour(*dm, QStringLiteral("香槟金")); }, kAuditDelete, "colorTab", 0},
        {[&] { return insertPartsType(*dm, QStringLiteral("玻璃配件")).ok(); }, kAuditAdd, "PartsType", 0},
    };
    // Counts the entries so far. Each step with an action must add exactly one entry, and the
    // entry is checked as the last one in the log.
    int expected = 0;
    for (const Step& step : steps) {
        ASSERT_TRUE(step.run());
        const QList<AuditRecord> log = entries();
        if (step.action.isEmpty()) {
            EXPECT_EQ(log.size(), expected);
            continue;
        }
        ASSERT_EQ(log.size(), ++expected) << step.table.toStdString();
        EXPECT_EQ(log.last().action, step.action) << step.table.toStdString();
        EXPECT_EQ(log.last().table, step.table);
        EXPECT_EQ(log.last().projectID, step.project) << step.table.toStdString();
    }
    // An edit names the old and the new value.
    const int type = dm->scalar("SELECT MAX(PartsTypeID) FROM PartsType").toInt();
    // The type just inserted as the last step has the highest ID.
    ASSERT_TRUE(updatePartsType(*dm, type, QStringLiteral("玻璃夹")).ok());
    EXPECT_EQ(entries().last().description, QStringLiteral("配件类别: 玻璃配件 → 玻璃夹"));
}

// Without 系统管理维护 a user reads the entries of his own projects and of
// those granted to him, nothing workshop-wide.
TEST_P(AuditTrailTest, AReaderWithoutSystemRightSeesHisProjectsOnly)
{
    // bob owns this project. alice's second project is never granted to bob, so its bill must stay
    // hidden from him.
    const int bobsProject = insertTestProject(*dm, bob, QStringLiteral("B的工程"));
    const int othersProject = insertTestProject(*dm, alice, QStringLiteral("别的工程"));
    ASSERT_TRUE(save(BillMode::Add, auditedBill(project, "A1")).succeeded);
    ASSERT_TRUE(save(BillMode::Add, auditedBill(bobsProject, "B1")).succeeded);
    ASSERT_TRUE(save(BillMode::Add, auditedBill(othersProject, "C1")).succeeded);
    ASSERT_TRUE(grantProject(*dm, bob, project).ok);   // alice's, granted to bob: an entry of that project

    AuditFilter asBob;
    asBob.viewerID = bob;
    QList<int> projects;
    for (const AuditRecord& r : readAudit(*dm, asBob))
        projects << r.projectID;
    // bob sees the bill of alice's granted project, the bill of his own project, and the grant
    // entry, in the order they were written.
    EXPECT_EQ(projects, QList<int>({project, bobsProject, project}));
    // Four entries in all: three bill adds and the grant.
    EXPECT_EQ(entries().size(), 4);

    // The filters: project, action, user and period.
    AuditFilter f;
    f.projectID = project;
    // The project filter keeps that project's bill add and its grant entry.
    EXPECT_EQ(entries(f).size(), 2);
    f = {};
    f.action = kAuditGrant;
    EXPECT_EQ(entries(f).size(), 1);
    f = {};
    f.logname = "bob";
    // No change was made as bob, so this filter finds nothing.
    EXPECT_EQ(entries(f).size(), 0);
    f = {};
    // A period that starts tomorrow excludes every entry; a window of one day either side of now
    // includes all four.
    f.since = QDateTime::currentDateTime().addDays(1);
    EXPECT_EQ(entries(f).size(), 0);
    f.since = QDateTime::currentDateTime().addDays(-1);
    f.until = QDateTime::currentDateTime().addDays(1);
    EXPECT_EQ(entries(f).size(), 4);
}

// Runs every test of the fixture once for each database backend parameter.
INSTANTIATE_DB_TEST(AuditTrailTest);
