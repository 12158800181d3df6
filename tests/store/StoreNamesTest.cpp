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
