#pragma once
// One store connection for a batch of actions (a script saving hundreds of
// bills): InitFtpClient logs in only when the connection is not up, and an
// upload over a connection that went stale between two actions (the server
// closed it while the script was idle) is tried once more on a fresh one.
// The batch's store outlives every BatchStore lent from it.
#include "FileStore.h"

#include <functional>

class BatchStore : public FileStore {
public:
    explicit BatchStore(FileStore& shared) : m_shared(shared) {}

    bool InitFtpClient() override;
    bool SendFtpFile(const QString& localPath, const QString& remoteName, Folder folder) override;
    bool sendData(const QByteArray& data, const QString& remoteName, Folder folder) override;
    std::optional<QByteArray> downloadftpfile(const QString& remoteName) override
    {
        return m_shared.downloadftpfile(remoteName);
    }
    bool getFtpFile(const QString& remoteName, const QString& localPath) override
    {
        return m_shared.getFtpFile(remoteName, localPath);
    }
    bool DeleteFtpFile(const QString& remoteName, Folder folder) override
    {
        return m_shared.DeleteFtpFile(remoteName, folder);
    }
    std::optional<QStringList> listFiles(Folder folder) override { return m_shared.listFiles(folder); }
    QString remotePath(const QString& remoteName, Folder folder) override
    {
        return m_shared.remotePath(remoteName, folder);
    }
    QString workingDirectory() const override { return m_shared.workingDirectory(); }
    bool isConnected() const override { return m_shared.isConnected(); }
    QString lastError() const override { return m_shared.lastError(); }
    void deferUploadSync() override { m_shared.deferUploadSync(); }
    bool flushUploads() override { return m_shared.flushUploads(); }

private:
    // An upload over a reused connection that fails is tried once more on a
    // fresh one.
    bool sendRenewingOnce(const std::function<bool()>& send);

    FileStore& m_shared;
    bool m_reused = false;   // InitFtpClient found the connection up
};
