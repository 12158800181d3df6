// Every sheet kind as the workshop gets it: numbers as number cells and texts
// as texts in the written workbook, the page setup, the PDF of the same
// sheet (A4 landscape, the totals in its text), pictures inside their cells,
// and exports into a home without a documents folder.
#include "SheetDbTest.h"
#include "PdfReadBack.h"
#include "XlsxReadBack.h"
#include "sheets/SheetMessages.h"
#include "support/SheetFixture.h"
#include "work/SheetExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace sheets;

namespace {

bool isPlainDecimal(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    return re.match(text.trimmed()).hasMatch();
}

QString columnOf(const QString& address)
{
    return address.left(address.indexOf(QRegularExpression(QStringLiteral("[0-9]"))));
}

} // namespace

class SheetOutputTest : public SheetDbTest {
protected:
    // A project with glass, column crafts and coated and uncoated parts.
    SheetProject partsProject(const QString& login)
    {
        const SheetProject p = makeSheetProject(*dm, login, {.glass = true, .drilling = false});
        const int cap = addTestPart(*dm, 1, QStringLiteral("扶手堵头"), "M1", QStringLiteral("喷粉"));
        bindPartToBill(*dm, p.bills[0], cap);
        bindPartToBill(*dm, p.bills[1], cap);
        bindPartToProject(*dm, p.projectID, addTestPart(*dm, 2, QStringLiteral("螺丝"), "M6", QStringLiteral("不喷粉")),
                          "M6x20", 4);
        return p;
    }

    SheetRequest request(const SheetProject& p) const
    {
        return {p.projectID, p.userID, QStringLiteral("公司"), sheetPictureFolder()};
    }

    struct Kind {
        const char* name;
        const SheetExport* run;
        QList<std::pair<const char*, double>> numbers;        // cells that must be numbers
        QList<std::pair<const char*, QString>> texts;         // cells that must stay texts
        // Columns whose texts may be digits: order numbers, models (the glass
        // model "8"), 材质 ("304").
        QStringList digitTextColumns;
        const char* titleRows;
        QStringList pdfTexts;           // what the PDF must say
    };

    QList<Kind> kinds() const
    {
        return {
            {"packing", &mainmaterFeedpackToExcel,
             {{"H2", 24}, {"N2", 24}, {"E4", 3200}, {"F4", 2}, {"F12", 32}, {"I12", 5}, {"J12", 10},
              {"G19", 48}, {"F25", 192}, {"F26", 6}},
             {{"D4", "9"}, {"D5", "10,2"}, {"D6", "12*3"}, {"E26", "800x600"}, {"J13", "M6"}, {"N4", "面管总支数：8"}},
             {"B", "D"}, "$1:$3",
             {QStringLiteral("面管总支数：8"), QStringLiteral("立柱所需总数：32"), QStringLiteral("横杆总支数：48"),
              QStringLiteral("竖杆所需总数:192"), QStringLiteral("307.38")}},
            {"guardrail note", &GuardrailSendToExcel,
             {{"F5", 2800}, {"G5", 2}, {"I5", 2}, {"G9", 32}, {"G11", 48}, {"G13", 192}, {"G14", 6}, {"D19", 4}},
             {{"F14", "800x600"}, {"A19", "M1"}, {"C19", "304"}},
             {"B", "C", "H"}, "$1:$2",
             {QStringLiteral("192"), QStringLiteral("玻璃"), QStringLiteral("扶手堵头")}},
            {"parts packing", &PartsFeedpackToExcel,
             {{"C5", 4}, {"D5", 4}, {"I5", 4}},
             {{"A5", "M1"}, {"E5", "304"}, {"G5", "M6x20"}},
             {"E", "K"}, "$1:$4",
             {QStringLiteral("扶手堵头"), QStringLiteral("螺丝")}},
            {"main shipping", &mainmaterSendtoExecl,
             {{"F4", 3000}, {"G4", 2}, {"G8", 8}, {"F16", 980}, {"G16", 48}},
             {{"F17", "800x600"}, {"B3", "规格"}},
             {"B"}, "$1:$3",
             {QStringLiteral("主材发货单"), QStringLiteral("玻璃"), QStringLiteral("阳光花园")}},
            {"main summary", &mainmaterFeedtoExecl,
             {{"E4", 3200}, {"F4", 6}, {"G4", 2}, {"G7", 32}, {"G9", 192}},
             {{"D4", "9"}, {"D5", "10,2"}, {"D8", "10,9,12*3,2"}, {"E10", "800x600"}},
             {"B", "D"}, "$1:$3",
             {QStringLiteral("主材生产下料汇总"), QStringLiteral("10,9,12*3,2"), QStringLiteral("192")}},
            {"parts shipping", &PartsSendOuttoExecl,
             {{"A4", 1}, {"G4", 4}, {"A5", 2}, {"G5", 4}},
             {{"C4", "M1"}, {"D4", "304"}},
             {"D"}, "$1:$3",
             {QStringLiteral("扶手堵头"), QStringLiteral("螺丝")}},
            {"parts summary", &mainmaterPartstoExecl,
             {{"A4", 1}, {"H4", 4}, {"H5", 4}},
             {{"G4", "喷粉"}, {"G5", "不喷粉"}, {"D5", "304"}},
             {"D"}, "$1:$3",
             {QStringLiteral("不喷粉"), QStringLiteral("螺丝")}},
        };
    }
};

TEST_P(SheetOutputTest, NumbersAreNumberCellsAndTextsStayTexts)
{
    const SheetProject p = partsProject("alice");
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        const QString path = tempDir.filePath(QString(k.name) + ".xlsx");
        const SheetExportResult r = (*k.run)(*dm, prompt, request(p), path);
        ASSERT_TRUE(r.written && r.complete) << r.message.toStdString();
        const QJsonObject cells = readXlsxSheet(path)["cells"].toObject();
        for (const auto& [address, value] : k.numbers) {
            const QJsonObject c = cells[address].toObject();
            EXPECT_EQ(c["type"].toString(), "n") << address;
            EXPECT_DOUBLE_EQ(c["value"].toDouble(), value) << address;
        }
        for (const auto& [address, value] : k.texts) {
            const QJsonObject c = cells[address].toObject();
            EXPECT_EQ(c["type"].toString(), "s") << address;
            EXPECT_EQ(c["value"].toString(), value) << address;
        }
        // No other digits hide in a text cell.
        for (auto it = cells.begin(); it != cells.end(); ++it) {
            const QJsonObject c = it.value().toObject();
            if (c["type"].toString() == "s" && isPlainDecimal(c["value"].toString())) {
                EXPECT_TRUE(k.digitTextColumns.contains(columnOf(it.key())))
                    << it.key().toStdString() << " holds the number " << c["value"].toString().toStdString()
                    << " as text";
            }
        }
    }
}

TEST_P(SheetOutputTest, WeightsShowTwoDecimals)
{
    const SheetProject p = partsProject("alice");
    const QString path = tempDir.filePath("packing.xlsx");
    ASSERT_TRUE(mainmaterFeedpackToExcel(*dm, prompt, request(p), path).written);
    const QJsonObject cells = readXlsxSheet(path)["cells"].toObject();
    for (const char* address : {"J2", "L2"}) {
        EXPECT_EQ(cells[address].toObject()["type"].toString(), "n") << address;
        EXPECT_EQ(cells[address].toObject()["format"].toString(), "0.00") << address;
    }
    EXPECT_EQ(cells["E4"].toObject()["format"].toString(), "General");
}

TEST_P(SheetOutputTest, PagesAreA4LandscapeOnePageWideWithTitlesAndFooter)
{
    const SheetProject p = partsProject("alice");
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        const QString path = tempDir.filePath(QString(k.name) + ".xlsx");
        ASSERT_TRUE((*k.run)(*dm, prompt, request(p), path).written);
        const QJsonObject page = readXlsxSheet(path)["page"].toObject();
        EXPECT_EQ(page["paper"].toInt(), 9);   // A4
        EXPECT_EQ(page["orientation"].toString(), "landscape");
        EXPECT_TRUE(page["fitToPage"].toBool());
        EXPECT_EQ(page["fitToWidth"].toInt(), 1);
        EXPECT_EQ(page["fitToHeight"].toInt(), 0);
        EXPECT_EQ(page["titleRows"].toString(), k.titleRows);
        const QJsonObject footer = page["footer"].toObject();
        EXPECT_TRUE(footer["left"].toString().contains(QStringLiteral("阳光花园"))) << footer["left"].toString().toStdString();
        EXPECT_TRUE(footer["center"].toString().contains(k.run->title));
        EXPECT_TRUE(footer["right"].toString().contains("&P")) << footer["right"].toString().toStdString();
    }
}

TEST_P(SheetOutputTest, PdfOfEverySheetIsA4LandscapeWithItsTotals)
{
    const SheetProject p = partsProject("alice");
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        const QString path = tempDir.filePath(QString(k.name) + ".pdf");
        const SheetExportResult r = (*k.run)(*dm, prompt, request(p), path);
        ASSERT_TRUE(r.written && r.complete) << r.message.toStdString();
        EXPECT_TRUE(allA4Landscape(path));
        // Numbers and totals as the sheet shows them (a text mixing Latin and
        // digits, "800x600", comes out of the reader in pieces).
        const QString text = pdfWords(path);
        for (const QString& t : k.pdfTexts + QStringList{k.run->title, QStringLiteral("第1页/共")})
            EXPECT_TRUE(text.contains(QString(t).remove(' '))) << t.toStdString();
    }
}

// The tick boxes keep their 40 × 40 pixels, each inside its cell, side by side.
TEST_P(SheetOutputTest, PicturesLieInsideTheirCells)
{
    const SheetProject p = partsProject("alice");
    const QString path = tempDir.filePath("packing.xlsx");
    ASSERT_TRUE(mainmaterFeedpackToExcel(*dm, prompt, request(p), path).written);
    const QJsonArray images = readXlsxSheet(path)["images"].toArray();
    ASSERT_EQ(images.size(), 13);
    constexpr int emu = 9525;   // per pixel
    QMap<std::pair<int, int>, QList<std::pair<int, int>>> spans;   // cell -> x ranges
    for (const QJsonValue& v : images) {
        const QJsonObject i = v.toObject();
        const int row = i["row"].toInt(), col = i["col"].toInt();
        SCOPED_TRACE(QStringLiteral("%1%2").arg(columnName(col)).arg(row).toStdString());
        EXPECT_EQ(i["toRow"].toInt(), row);
        EXPECT_EQ(i["toCol"].toInt(), col);
        EXPECT_GT(i["toRowOff"].toInt(), i["rowOff"].toInt());
        EXPECT_GT(i["toColOff"].toInt(), i["colOff"].toInt());
        if (row == 1)
            continue;   // the header picture is fitted to its cell
        EXPECT_NEAR(i["width"].toInt(), 40 * emu, emu / 2);   // 96 dpi is 3780 dots per metre: a hair off
        EXPECT_NEAR(i["height"].toInt(), 40 * emu, emu / 2);
        const int x = i["colOff"].toInt();
        for (const auto& [from, to] : spans[{row, col}])
            EXPECT_TRUE(x >= to || x + i["width"].toInt() <= from) << "overlaps another picture";
        spans[{row, col}] << std::pair{x, x + i["width"].toInt()};
    }
}

// Without ~/Documents the export creates it; where it cannot be made (a
// file of that name), the home folder takes the sheet.
TEST_P(SheetOutputTest, ExportIntoAHomeWithoutDocuments)
{
    const SheetProject p = partsProject("alice");
    const QByteArray oldHome = qgetenv("HOME");
    for (const bool documentsBlocked : {false, true}) {
        SCOPED_TRACE(documentsBlocked ? "Documents is a file" : "no Documents");
        QTemporaryDir home;
        if (documentsBlocked) {
            QFile blocker(home.filePath("Documents"));
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        qputenv("HOME", QFile::encodeName(home.path()));
        const QString path = sheetFilePath(QStringLiteral("阳光花园"), GuardrailSendToExcel.title,
                                           QDateTime::currentDateTime());
        const SheetExportResult r = GuardrailSendToExcel(*dm, prompt, request(p), path);
        qputenv("HOME", oldHome);
        EXPECT_TRUE(r.written) << r.message.toStdString();
        EXPECT_TRUE(QFileInfo::exists(path));
        EXPECT_EQ(QFileInfo(path).absolutePath(),
                  documentsBlocked ? QDir(home.path()).absolutePath() : QDir(home.filePath("Documents")).absolutePath());
    }
}

// A file that cannot be written is named with the system's reason.
TEST_P(SheetOutputTest, FailureNamesTheFileAndTheReason)
{
    const SheetProject p = partsProject("alice");
    for (const char* name : {"missing/x.xlsx", "missing/x.pdf"}) {
        SCOPED_TRACE(name);
        prompt.clear();
        const QString path = tempDir.filePath(name);
        const SheetExportResult r = mainmaterSendtoExecl(*dm, prompt, request(p), path);
        EXPECT_FALSE(r.written);
        EXPECT_EQ(prompt.last(), exportFailedText(path, QStringLiteral("No such file or directory")));
        EXPECT_FALSE(prompt.last().contains("excel", Qt::CaseInsensitive));
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

INSTANTIATE_DB_TEST(SheetOutputTest);
