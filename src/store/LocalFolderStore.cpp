#include "LocalFolderStore.h"
#include "StoreLog.h"

#include "StoreNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

LocalFolderStore::LocalFolderStore(QString root, QString billBmpFolder, QString projectDocFolder)
    : m_root(std::move(root))
    , m_billBmpFolder(std::move(billBmpFolder))
    , m_projectDocFolder(std::move(projectDocFolder))
{
}

QString LocalFolderStore::defaultRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/store");
}

bool LocalFolderStore::fail(const QString& error)
{
    qCWarning(lcStore).noquote() << error;
    m_error = error;
    return false;
}

bool LocalFolderStore::InitFtpClient()
{
    m_connected = false;
    m_error.clear();
    if (m_root.isEmpty())
        return fail(QStringLiteral("no store folder given"));
    if (!QDir().mkpath(m_root))
        return fail(QStringLiteral("cannot create the store folder %1").arg(m_root));
    const QFileInfo info(m_root);
    if (!info.isDir() || !info.isWritable())
        return fail(QStringLiteral("the store folder %1 is not a writable folder").arg(m_root));
    m_connected = true;
    return true;
}

QString LocalFolderStore::remotePath(const QString& remoteName, Folder folder)
{
    const QString& dir = folder == Folder::BillBmp ? m_billBmpFolder : m_projectDocFolder;
    return QDir::cleanPath(m_root + u'/' + dir + u'/' + remoteName);
}

QString LocalFolderStore::workingDirectory() const
{
    return m_connected ? QDir::cleanPath(m_root) : QString();
}

QString LocalFolderStore::storedPath(const QString& remoteName, Folder folder)
{
    m_error.clear();
    if (!m_connected) {
        fail(QStringLiteral("the store is not set up (InitFtpClient)"));
        return {};
    }
    const QString& dir = folder == Folder::BillBmp ? m_billBmpFolder : m_projectDocFolder;
    if (!StoreNames::checkFileName(remoteName, &m_error) || !StoreNames::checkFolderStaysInside(dir, &m_error))
        return {};
    return remotePath(remoteName, folder);
}

bool LocalFolderStore::SendFtpFile(const QString& localPath, const QString& remoteName, Folder folder)
{
    return store(remoteName, folder, [&](const QString& target, StoreNames::Durability durability) {
        if (!QFileInfo(localPath).isFile())
            return fail(QStringLiteral("no local file %1").arg(localPath));
        return StoreNames::copyAtomically(localPath, target, &m_error, durability);
    });
}

bool LocalFolderStore::sendData(const QByteArray& data, const QString& remoteName, Folder folder)
{
    return store(remoteName, folder, [&](const QString& target, StoreNames::Durability durability) {
        return StoreNames::writeAtomically(data, target, &m_error, durability);
    });
}

bool LocalFolderStore::store(const QString& remoteName, Folder folder, const Writer& write)
{
    const QString target = storedPath(remoteName, folder);
    if (target.isEmpty())
        return false;
    const StoreNames::Durability durability =
        m_deferSync ? StoreNames::Durability::Later : StoreNames::Durability::Now;
    // A batch writes hundreds of files into one folder: it is made once, and
    // made again only when a write finds it gone.
    const QString dir = QFileInfo(target).path();
    const bool folderKnown = dir == m_madeFolder;
    if (!folderKnown && !makeFolder(dir, target))
        return false;
    bool written = write(target, durability);
    if (!written && folderKnown && !QFileInfo(dir).isDir())
        written = makeFolder(dir, target) && write(target, durability);
    if (written && m_deferSync)
        m_unsynced.append(target);
    return written;
}

bool LocalFolderStore::makeFolder(const QString& dir, const QString& target)
{
    m_madeFolder.clear();
    if (!QDir().mkpath(dir))
        return fail(QStringLiteral("cannot create the folder of %1").arg(target));
    m_madeFolder = dir;
    return true;
}

bool LocalFolderStore::flushUploads()
{
    QString error;
    const bool synced = StoreNames::syncToDisk(m_unsynced, &error);
    m_unsynced.clear();
    return synced || fail(error);
}

std::optional<QByteArray> LocalFolderStore::downloadftpfile(const QString& remoteName)
{
    if (!m_connected && !InitFtpClient())
        return std::nullopt;
    const QString source = storedPath(remoteName, Folder::BillBmp);
    if (source.isEmpty())
        return std::nullopt;
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("cannot read %1: %2").arg(source, file.errorString()));
        return std::nullopt;
    }
    return file.readAll();
}

bool LocalFolderStore::getFtpFile(const QString& remoteName, const QString& localPath)
{
    const QString source = storedPath(remoteName, Folder::ProjectDoc);
    m_connected = false;   // released after the transfer, as on the FTP store
    if (source.isEmpty())
        return false;
    if (!QFileInfo(source).isFile())
        return fail(QStringLiteral("no stored file %1").arg(source));
    return StoreNames::copyAtomically(source, localPath, &m_error);
}

bool LocalFolderStore::DeleteFtpFile(const QString& remoteName, Folder folder)
{
    const QString target = storedPath(remoteName, folder);
    m_connected = false;
    if (target.isEmpty())
        return false;
    QFile file(target);
    if (!file.exists())
        return fail(QStringLiteral("no stored file %1").arg(target));
    if (!file.remove())
        return fail(QStringLiteral("cannot delete %1: %2").arg(target, file.errorString()));
    return true;
}

std::optional<QStringList> LocalFolderStore::listFiles(Folder folder)
{
    m_error.clear();
    if (!m_connected) {
        fail(QStringLiteral("the store is not set up (InitFtpClient)"));
        return std::nullopt;
    }
    const QString& dir = folder == Folder::BillBmp ? m_billBmpFolder : m_projectDocFolder;
    if (!StoreNames::checkFolderStaysInside(dir, &m_error))
        return std::nullopt;
    const QDir where(QDir::cleanPath(m_root + u'/' + dir));
    if (!where.exists())
        return QStringList();
    if (!where.isReadable()) {
        fail(QStringLiteral("cannot read the folder %1").arg(where.path()));
        return std::nullopt;
    }
    return where.entryList(QDir::Files, QDir::Name);
}
