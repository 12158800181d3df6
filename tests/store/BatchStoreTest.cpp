#include "store/BatchStore.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// A store that counts logins and can lose its connection or refuse uploads.
class CountingStore : public FileStore {
public:
    bool InitFtpClient() override
    {
        ++logins;
        connected = reachable;
        return connected;
    }
    bool SendFtpFile(const QString&, const QString& remoteName, Folder) override
    {
        if (!connected || refuseUploads)
            return false;
        sent << remoteName;
        return true;
    }
    std::optional<QByteArray> downloadftpfile(const QString&) override { return std::nullopt; }
    bool getFtpFile(const QString&, const QString&) override { return false; }
    bool DeleteFtpFile(const QString&, Folder) override
    {
        connected = false;   // releases the connection, as the real stores do
        return true;
    }
    std::optional<QStringList> listFiles(Folder) override { return sent; }
    QString remotePath(const QString& remoteName, Folder) override { return remoteName; }
    QString workingDirectory() const override { return "/"; }
    bool isConnected() const override { return connected; }
    QString lastError() const override { return {}; }

    int logins = 0;
    bool connected = false;
    bool reachable = true;
    bool refuseUploads = false;
    QStringList sent;
};

// One action of a bill save: log in, upload.
bool saveOne(CountingStore& shared, const QString& name)
{
    BatchStore store(shared);
    return store.InitFtpClient() && store.SendFtpFile("/tmp/x.bmp", name, FileStore::Folder::BillBmp);
}

} // namespace

TEST(BatchStore, ABatchLogsInOnceAndAgainOnlyWhenTheConnectionWasReleased)
{
    CountingStore shared;
    for (const QString& name : {"BillID_1.bmp", "BillID_2.bmp", "BillID_3.bmp"})
        EXPECT_TRUE(saveOne(shared, name));
    EXPECT_EQ(shared.logins, 1);
    EXPECT_EQ(shared.sent, (QStringList{"BillID_1.bmp", "BillID_2.bmp", "BillID_3.bmp"}));

    BatchStore(shared).DeleteFtpFile("BillID_3.bmp", FileStore::Folder::BillBmp);
    EXPECT_TRUE(saveOne(shared, "BillID_4.bmp"));
    EXPECT_EQ(shared.logins, 2);
}

TEST(BatchStore, AStaleConnectionIsRenewedOnceAndARealRefusalStaysARefusal)
{
    CountingStore shared;
    ASSERT_TRUE(saveOne(shared, "BillID_1.bmp"));
    // The server closed the idle connection; the store still believes it is up.
    shared.refuseUploads = true;
    EXPECT_FALSE(saveOne(shared, "BillID_2.bmp"));
    EXPECT_EQ(shared.logins, 2) << "one fresh login for the retry, no more";

    shared.refuseUploads = false;
    shared.reachable = false;
    shared.connected = false;
    EXPECT_FALSE(saveOne(shared, "BillID_3.bmp"));
    EXPECT_EQ(shared.logins, 3);
    EXPECT_EQ(shared.sent, QStringList{"BillID_1.bmp"});
}
