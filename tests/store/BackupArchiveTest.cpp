// The archive container of the backup: written and read back with the names
// and bytes given, and refused when it is anything else.
#include "support/TestStore.h"
#include "store/BackupArchive.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class BackupArchiveTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(work.isValid()); }

    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = work.filePath(name);
        EXPECT_TRUE(writeFileBytes(path, bytes));
        return path;
    }

    QTemporaryDir work;
};

} // namespace

TEST_F(BackupArchiveTest, EntriesComeBackInOrderWithTheirBytes)
{
    QByteArray big(3 * 1024 * 1024 + 17, '\0');
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char(i * 7 + (i >> 11));
    const QList<BackupArchive::Entry> entries = {
        {"manifest.json", file("a", "{}")},
        {"diagrams/BillID_5.bmp", file("b", big)},
        {QStringLiteral("documents/施工图_东区 阳台_3_图纸 1.dwg"), file("c", "")},
    };
    const QString archive = work.filePath("w.Bak");
    QString error;
    ASSERT_TRUE(BackupArchive::write(archive, entries, &error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(archive + ".writing"));
    EXPECT_TRUE(BackupArchive::looksLikeArchive(archive));
    EXPECT_TRUE(BackupArchive::hasArchiveHeader(archive));

    QTemporaryDir out;
    const auto back = BackupArchive::extract(archive, out.path(), &error);
    ASSERT_TRUE(back.has_value()) << error.toStdString();
    ASSERT_EQ(back->size(), entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(back->at(i).name, entries[i].name);
        EXPECT_TRUE(back->at(i).localPath.startsWith(out.path())) << "unpacked inside the folder only";
        EXPECT_EQ(readFileBytes(back->at(i).localPath), readFileBytes(entries[i].localPath));
    }
    // Any tar program reads it: the digest entry comes last.
    QProcess tar;
    tar.start("tar", {"-tf", archive});
    ASSERT_TRUE(tar.waitForFinished());
    EXPECT_EQ(QString::fromUtf8(tar.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
              QStringList({"manifest.json", "diagrams/BillID_5.bmp", QStringLiteral("documents/施工图_东区 阳台_3_图纸 1.dwg"),
                           "archive.sha256"}));
    EXPECT_EQ(BackupArchive::sha256OfFile(entries[0].localPath),
              "44136fa355b3678a1146ad16f7e8649e94fb4fc21fe77e8310c060f61caaff8a");
}

// A database dump is not an archive; everything else that is not a sound
// archive of ours is refused: foreign data, a file cut short or grown, a
// byte changed where tar itself checks nothing.
TEST_F(BackupArchiveTest, OnlyASoundArchiveIsRead)
{
    EXPECT_FALSE(BackupArchive::looksLikeArchive(file("db", QByteArray("SQLite format 3\0", 16) + "rest")));
    EXPECT_FALSE(BackupArchive::looksLikeArchive(file("pg", "PGDMP\x01\x0e")));

    const QString archive = work.filePath("w.Bak");
    QString error;
    QByteArray payload(200000, 'x');
    for (qsizetype i = 0; i < payload.size(); ++i)
        payload[i] = char(i * 13 + (i >> 5));
    ASSERT_TRUE(BackupArchive::write(archive, {{"database.dump", file("p", payload)}}, &error));
    const QByteArray sound = readFileBytes(archive);
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"text", "just some text"},
        {"cut short", sound.left(sound.size() / 2)},
        {"cut short by a block", sound.left(sound.size() - 512)},
        {"a block added", sound + QByteArray(512, '\0')},
        {"bytes added", sound + "more"},
        {"a header byte", QByteArray(sound).replace(0, 1, "X")},
        {"a data byte", QByteArray(sound).replace(sound.size() / 2, 1, "\x7f")},
        // The digest's first hex digit differs between runs (the entries carry
        // their time): another digit, whichever it is.
        {"the digest", QByteArray(sound).replace(sound.size() - 1536, 1, sound[sound.size() - 1536] == '0' ? "1" : "0")},
        {"an end block", QByteArray(sound).replace(sound.size() - 1, 1, "\x01")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir out;
        EXPECT_FALSE(BackupArchive::extract(file("bad", c.bytes), out.path(), &error).has_value());
        EXPECT_FALSE(error.isEmpty());
    }
}
