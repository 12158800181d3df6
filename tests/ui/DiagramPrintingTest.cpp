// 打印分栏图 and 导出PDF of the workspace offscreen on both databases: the
// selected bills or the whole project, one page per bill and corner piece in
// order-number order.
#include "UiFixture.h"
#include "support/PopplerReadBack.h"

#include "ui/grid/DataGrid.h"
#include "ui/workspace/Tfrm_Feeding.h"

#include <QItemSelectionModel>
#include <QTreeWidget>

namespace {

struct PdfChoice : FileDialogs {
    QString saveFileName(QWidget*, const QString&, const QString&) override { return path; }
    QString saveFileNameIn(QWidget*, const QString&, const QString& filter, const QString& suffix) override
    {
        EXPECT_EQ(filter, QStringLiteral("PDF文件(*.pdf)"));
        EXPECT_EQ(suffix, "pdf");
        return path;
    }
    QString openFileName(QWidget*, const QString&) override { return {}; }
    QString path;
};

} // namespace

class DiagramPrintingTest : public UiTest {
protected:
    void open(Tfrm_Feeding& w)
    {
        projectID = insertTestProject(*dm, userID, QStringLiteral("阳光花园"));
        insertTestBill(*dm, projectID, {"3", "2400", "1100"});
        insertTestBill(*dm, projectID, {"2*1", "3000", "1100", "1"});
        insertTestBill(*dm, projectID, {"1", "2400", "1100"});
        session.OpenedProjectIDs = {projectID};
        w.CreateProjectTree();
        QTreeWidgetItem* node = w.projectTree()->topLevelItem(0)->child(0);
        w.projectTree()->setCurrentItem(node);
        w.TreeView1Click(node);
        ASSERT_EQ(w.billsGrid()->rowCount(), 3);
    }
    // Selects the grid rows (in DetailBillID order: 3, 2*1, 1).
    static void select(Tfrm_Feeding& w, const QList<int>& rows)
    {
        QItemSelectionModel* s = w.billsGrid()->selectionModel();
        s->clearSelection();
        for (int r : rows)
            s->select(w.billsGrid()->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    int projectID = 0;
};

TEST_P(DiagramPrintingTest, SelectedBillsOrTheWholeProjectInOrderNumberOrder)
{
    Tfrm_Feeding w(*ctx);
    open(w);
    PdfChoice chosen;
    w.setFileDialogs(&chosen);

    chosen.path = tempDir.filePath("selected.pdf");
    select(w, {0, 2});
    w.exportDiagramPdfClick(false);
    ASSERT_EQ(pdfPageCount(chosen.path), 2) << prompt.texts().join('\n').toStdString();
    EXPECT_TRUE(pdfText(chosen.path, 1).contains(QStringLiteral("序号：1")));
    EXPECT_TRUE(pdfText(chosen.path, 2).contains(QStringLiteral("序号：3")));
    EXPECT_TRUE(prompt.last().contains("selected.pdf"));

    chosen.path = tempDir.filePath("project.pdf");
    w.exportDiagramPdfClick(true);
    ASSERT_EQ(pdfPageCount(chosen.path), 3);
    EXPECT_TRUE(pdfText(chosen.path, 2).contains(QStringLiteral("转角护栏")));

    const QString printed = tempDir.filePath("printed.pdf");
    w.diagramPrinting().setPrintToFile(printed);
    select(w, {1});
    w.printDiagramsClick(false);
    EXPECT_EQ(pdfPageCount(printed), 1);
    EXPECT_TRUE(pdfText(printed, 1).contains(QStringLiteral("转角护栏")));
}

TEST_P(DiagramPrintingTest, NothingToDrawIsSaid)
{
    Tfrm_Feeding w(*ctx);
    w.printDiagramsClick(true);
    w.exportDiagramPdfClick(false);
    EXPECT_EQ(prompt.texts(), (QStringList{QStringLiteral("当前没有记录"), QStringLiteral("当前没有记录")}));
}

INSTANTIATE_DB_TEST(DiagramPrintingTest);
