#include "store/StoreNames.h"
#include "support/BillFixture.h"
#include "support/CornerSample.h"
#include "support/RecordingStore.h"
#include "support/TestDb.h"

#include "data/Lookups.h"
#include "data/Workspace.h"
#include "work/CornerDelete.h"
#include "work/CornerSave.h"

#include <QSqlQuery>

namespace {

// A U of three segments: 1*1 and 1*2 with one shared end, 1*3 with both.
std::array<CornerSegmentInput, 3> threeSegmentRows()
{
    return {sampleCornerSegment("1*1", "1500", "100", "0", CornerMode::OneEndShared, "1500"),
            sampleCornerSegment("1*2", "2000", "0", "100", CornerMode::OneEndShared, "2000"),
            sampleCornerSegment("1*3", "1000", "0", "0", CornerMode::BothEndsShared, "1000")};
}

std::vector<QString> totalsOf(const ProjectTotals& t)
{
    return {QString::number(t.totalMeters),   QString::number(t.totalInputLength),
            QString::number(t.totalSurface),  QString::number(t.totalWeight),
            t.guardrailSets,                  t.handrailPieces,
            t.columnTotal,                    t.bayTotal,
            t.crosspiecePieces,               t.holeTotal,
            t.standpipeTotal};
}

} // namespace

class CornerDeleteTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        user = insertTestUser(*dm, "corner", "Corner");
    }
    StoreFactory recording()
    {
        return [this] { return std::make_unique<RecordingStore>(store); };
    }
    // A new project holding one piece of the given segment rows, 公用立柱数量 2, 榀数 3.
    int projectWithPiece(const QList<CornerSegmentInput>& segments, QList<int>* ids = nullptr)
    {
        const int project = insertTestProject(*dm, user, QStringLiteral("P%1").arg(++projects));
        CornerBill c = sampleCornerBill(project);
        c.GuardrailPin = "3";
        for (int k = 0; k < segments.size(); ++k)
            c.segments[size_t(k)] = segments[k];
        CornerBatch batch;
        const CornerSaveResult r = batchSave(*dm, BillMode::Add, batch, c, recording());
        EXPECT_TRUE(r.succeeded) << r.message.toStdString();
        if (ids)
            *ids = r.DetailBillIDs;
        return project;
    }
    // Per row of the project: number, publicColumns, and size x count of its result rows.
    QStringList rowsOf(int project)
    {
        QSqlQuery q = dm->run("SELECT d.SuitOrderNum, d.publicColumns, r.Size, r.count FROM DetailBill d "
                              "JOIN subfieldMaterResult r ON r.DetailBillID = d.DetailBillID "
                              "WHERE d.projectID = ? ORDER BY d.SuitOrderNum, r.ResultID",
                              {project});
        QStringList out;
        while (q.next())
            out << QStringLiteral("%1 %2 %3x%4")
                       .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                            q.value(3).toString());
        return out;
    }

    int user = 0;
    int projects = 0;
    RecordingStore::State store;
};

// Whichever segment goes, the project then holds what a piece entered without
// it holds: the same rows, results and totals, the shared columns counted
// once (on the new first row), and the piece's one picture drawn anew. The
// copies a piece stored before kept per row go; the picture stays.
TEST_P(CornerDeleteTest, ASegmentDeletedLeavesThePieceEnteredWithoutIt)
{
    const auto all = threeSegmentRows();
    for (int gone = 0; gone < 3; ++gone) {
        SCOPED_TRACE(gone);
        QList<CornerSegmentInput> without;
        for (int k = 0; k < 3; ++k)
            if (k != gone)
                without << all[size_t(k)];
        const int expected = projectWithPiece(without);

        QList<int> ids;
        const int project = projectWithPiece({all[0], all[1], all[2]}, &ids);
        for (int id : ids)
            store.files[StoreNames::legacyBillDiagramName(id)] = "BM";
        const CornerDeleteResult r = deleteCornerSegment(*dm, project, "1", ids[gone], recording());
        ASSERT_TRUE(r.deleted) << r.message.toStdString();
        EXPECT_TRUE(r.message.isEmpty()) << r.message.toStdString();

        EXPECT_EQ(rowsOf(project), rowsOf(expected));
        EXPECT_EQ(totalsOf(projectTotals(*dm, project)), totalsOf(projectTotals(*dm, expected)));
        EXPECT_EQ(getColumnTotal(*dm, project), getColumnTotal(*dm, expected));
        const QString picture = StoreNames::cornerDiagramName(project, "1");
        for (int id : ids)
            EXPECT_FALSE(store.files.contains(StoreNames::legacyBillDiagramName(id))) << id;
        ASSERT_TRUE(store.files.contains(picture));
        EXPECT_EQ(store.files.value(picture), store.files.value(StoreNames::cornerDiagramName(expected, "1")));
    }
}

// A rest that does not compute keeps the whole piece; deleting the whole
// piece then takes every row, its results and diagrams.
TEST_P(CornerDeleteTest, ARestThatDoesNotComputeLeavesThePieceForAWholeDelete)
{
    const auto all = threeSegmentRows();
    QList<int> ids;
    const int project = projectWithPiece({all[0], all[1], all[2]}, &ids);
    // A stored row whose corner type was lost: the piece cannot be computed again.
    dm->run("UPDATE DetailBill SET cornerMode = '' WHERE DetailBillID = ?", {ids[2]});
    const QStringList before = rowsOf(project);

    CornerDeleteResult r = deleteCornerSegment(*dm, project, "1", ids[0], recording());
    EXPECT_FALSE(r.deleted);
    EXPECT_TRUE(r.restDoesNotCompute);
    EXPECT_FALSE(r.message.isEmpty());
    EXPECT_EQ(rowsOf(project), before);

    const QString picture = StoreNames::cornerDiagramName(project, "1");
    EXPECT_TRUE(store.files.contains(picture));
    r = deleteCornerPiece(*dm, project, "1", recording());
    EXPECT_TRUE(r.deleted);
    EXPECT_TRUE(r.message.isEmpty()) << r.message.toStdString();
    EXPECT_TRUE(rowsOf(project).isEmpty());
    EXPECT_EQ(countRows(*dm, "DetailBill", "projectID", project), 0);
    EXPECT_FALSE(store.files.contains(picture));

    // The last segment of a piece goes like a bill.
    QList<int> lone;
    const int single = projectWithPiece({all[0]}, &lone);
    r = deleteCornerSegment(*dm, single, "1", lone[0], recording());
    EXPECT_TRUE(r.deleted);
    EXPECT_TRUE(r.message.isEmpty()) << r.message.toStdString();
    EXPECT_EQ(countRows(*dm, "DetailBill", "projectID", single), 0);
    EXPECT_FALSE(store.files.contains(StoreNames::cornerDiagramName(single, "1")));
}

INSTANTIATE_DB_TEST(CornerDeleteTest);
