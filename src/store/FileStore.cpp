#include "FileStore.h"

#include "FtpStore.h"
#include "LocalFolderStore.h"
#include "StoreLog.h"

#include <QDir>
#include <QTemporaryFile>

Q_LOGGING_CATEGORY(lcStore, "guardrail.store", QtWarningMsg)

std::unique_ptr<FileStore> makeFileStore(const FtpConfig& config)
{
    if (config.usesFtp())
        return std::make_unique<FtpStore>(config);
    return std::make_unique<LocalFolderStore>(LocalFolderStore::defaultRoot(), config.billIDbmpPath,
                                              config.projectMapDocumentPath);
}

bool FileStore::sendData(const QByteArray& data, const QString& remoteName, Folder folder)
{
    QTemporaryFile file(QDir(QDir::tempPath()).filePath(QStringLiteral("upload_XXXXXX")));
    if (!file.open() || file.write(data) != data.size() || !file.flush())
        return false;
    return SendFtpFile(file.fileName(), remoteName, folder);
}
