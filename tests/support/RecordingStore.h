#pragma once
// A file store that keeps uploads in memory and can be made unreachable or
// made to fail an upload; it records what the code under test asked of it.
#include "store/FileStore.h"

#include <QFile>
#include <QMap>
#include <QStringList>

class RecordingStore : public FileStore {
public:
    struct State {
        bool reachable = true;
        bool uploadFails = false;
        int uploadsBeforeFailure = -1; // >= 0: that many uploads succeed, then one fails
        bool flushFails = false;        // the disk refuses to sync a batch's uploads
        QStringList calls;
        QMap<QString, QByteArray> files;
    };
    explicit RecordingStore(State& s) : m_s(s) {}
    bool InitFtpClient() override
    {
        m_s.calls << "init";
        return m_s.reachable;
    }
    bool SendFtpFile(const QString& localPath, const QString& remoteName, Folder) override
    {
        m_s.calls << "send " + remoteName;
        QFile f(localPath);
        if (m_s.uploadsBeforeFailure == 0) {
            m_s.uploadsBeforeFailure = -1;
            return false;
        }
        if (m_s.uploadFails || !f.open(QIODevice::ReadOnly))
            return false;
        if (m_s.uploadsBeforeFailure > 0)
            --m_s.uploadsBeforeFailure;
        m_s.files[remoteName] = f.readAll();
        return true;
    }
    std::optional<QByteArray> downloadftpfile(const QString& remoteName) override
    {
        const auto it = m_s.files.constFind(remoteName);
        return it == m_s.files.constEnd() ? std::nullopt : std::optional<QByteArray>(*it);
    }
    bool getFtpFile(const QString&, const QString&) override { return false; }
    bool DeleteFtpFile(const QString& remoteName, Folder) override
    {
        m_s.calls << "delete " + remoteName;
        return m_s.files.remove(remoteName) > 0;
    }
    std::optional<QStringList> listFiles(Folder) override
    {
        if (!m_s.reachable)
            return std::nullopt;
        return m_s.files.keys();
    }
    QString remotePath(const QString& name, Folder) override { return name; }
    QString workingDirectory() const override { return "/"; }
    bool isConnected() const override { return m_s.reachable; }
    QString lastError() const override { return {}; }
    void deferUploadSync() override { m_s.calls << "defer"; }
    bool flushUploads() override
    {
        m_s.calls << "flush";
        return !m_s.flushFails;
    }

private:
    State& m_s;
};
