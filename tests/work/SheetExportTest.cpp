// Where a window saves a sheet and what the user hears when no program opens it.
#include "prompt/Prompt.h"
#include "work/SheetExport.h"

#include <QDir>
#include <QStandardPaths>
#include <gtest/gtest.h>

TEST(SheetFilePath, NamesProjectSheetAndTime)
{
    const QDateTime when(QDate(2026, 3, 1), QTime(9, 5, 7));
    const struct {
        QString project, sheet, file;
    } cases[] = {
        {"阳光花园", "主材生产下料包装单", "阳光花园_主材生产下料包装单_20260301_090507.xlsx"},
        {" A/B:C*? ", "主材发货单", "A_B_C___主材发货单_20260301_090507.xlsx"},
        {"x\"<y>|z\\w", "s", "x__y__z_w_s_20260301_090507.xlsx"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sheetFilePath(c.project, c.sheet, when, "/tmp/out"), "/tmp/out/" + c.file) << c.project.toStdString();
    EXPECT_EQ(QFileInfo(sheetFilePath("p", "s", when)).absolutePath(),
              QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).absolutePath());
}

TEST(OpenWorkbook, SaysWhereTheFileIsWhenNothingOpensIt)
{
    for (const bool opens : {true, false}) {
        ScriptedPrompt prompt;
        QUrl asked;
        const bool r = openWorkbook(prompt, "/tmp/out/a.xlsx", [&](const QUrl& u) {
            asked = u;
            return opens;
        });
        EXPECT_EQ(r, opens);
        EXPECT_EQ(asked, QUrl::fromLocalFile("/tmp/out/a.xlsx"));
        EXPECT_EQ(prompt.texts(), opens ? QStringList{} : QStringList{workbookNotOpenedText("/tmp/out/a.xlsx")});
    }
    EXPECT_TRUE(workbookNotOpenedText("/tmp/out/a.xlsx").endsWith("/tmp/out/a.xlsx"));
}
