// Where a configured folder lands on the FTP server: no server needed.
#include "store/StoreNames.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

TEST(StoreNames, RemoteFolderJoinsWithExactlyOneSlash)
{
    struct Case {
        QByteArray workingDirectory;
        QByteArray folder;
        QByteArray expected;
    };
    const Case cases[] = {
        {"/", "billbmp", "/billbmp"},
        {"/", "/billbmp", "/billbmp"},
        {"/", "billbmp/", "/billbmp"},
        {"/", "/billbmp/", "/billbmp"},
        {"/", "", "/"},
        {"/", "/", "/"},
        {"/home/u", "billbmp", "/home/u/billbmp"},
        {"/home/u", "/billbmp", "/home/u/billbmp"},
        {"/home/u", "billbmp/", "/home/u/billbmp"},
        {"/home/u", "/billbmp/", "/home/u/billbmp"},
        {"/home/u", "", "/home/u"},
        {"/home/u/", "billbmp", "/home/u/billbmp"},
        {"/home/u/", "/billbmp/", "/home/u/billbmp"},
        {"/home/u/", "", "/home/u"},
        {"/home/u", "a/b/c", "/home/u/a/b/c"},
        {"/home/u", "//a//b//", "/home/u/a/b"},
        {"/home/u", "./a/./b/.", "/home/u/a/b"},
        {"/", ".", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.workingDirectory.toStdString() + " + " + c.folder.toStdString());
        EXPECT_EQ(StoreNames::remoteFolder(c.workingDirectory, c.folder), c.expected);
    }
}

TEST(StoreNames, RemoteFolderKeepsTheBytesOfBothParts)
{
    // A UTF-8 login directory and a GBK document folder: joined as sent,
    // neither decoded nor re-encoded.
    const QByteArray home = QStringLiteral("/home/用户").toUtf8();
    QStringEncoder gbk("GBK");
    ASSERT_TRUE(gbk.isValid());
    const QByteArray folder = gbk.encode(QStringLiteral("/图纸/"));
    EXPECT_EQ(StoreNames::remoteFolder(home, folder), home + '/' + folder.mid(1, folder.size() - 2));
}

// A diagram name and the bill it belongs to go both ways; anything else in
// the diagram folder (documents, check files, half-written copies) belongs
// to no bill.
TEST(StoreNames, DiagramNamesNameTheirBill)
{
    for (int id : {1, 57, 123456789}) {
        const QString name = StoreNames::billDiagramName(id);
        EXPECT_EQ(StoreNames::billOfDiagram(name), id) << name.toStdString();
    }
    EXPECT_EQ(StoreNames::billDiagramName(57), QStringLiteral("BillID_57.bmp"));
    const QString kept = StoreNames::billDiagramName(5);
    for (const QString& other : {QStringLiteral("BillID_0.bmp"), QStringLiteral("BillID_05.bmp"),
                                 QStringLiteral("BillID_.bmp"), QStringLiteral("BillID_5"),
                                 QString(kept + ".tmp1234"), QString("x" + kept), QStringLiteral("billid_5.bmp"),
                                 QStringLiteral("BillID_99999999999.bmp"),
                                 QStringLiteral("guardrail-store-check-1700000000000.bmp")})
        EXPECT_FALSE(StoreNames::billOfDiagram(other).has_value()) << other.toStdString();
}
