#include "StoreFolder.h"

#include "store/LocalFolderStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Whose the old shared folder is, kept inside it. A hidden name, so no
// listing of a store folder counts it as a file.
const QString kOwnerMark = QStringLiteral(".database");

QString readOwner(const QString& legacyRoot)
{
    QFile f(QDir(legacyRoot).filePath(kOwnerMark));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).trimmed();
}

bool writeOwner(const QString& legacyRoot, const QString& identity)
{
    QFile f(QDir(legacyRoot).filePath(kOwnerMark));
    return f.open(QIODevice::WriteOnly) && f.write(identity.toUtf8() + '\n') > 0;
}

bool holdsFiles(const QString& folder)
{
    return !QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

QString databaseIdentity(const DatabaseConfig& db)
{
    if (db.usesPostgres())
        return QStringLiteral("postgresql:%1:%2/%3").arg(db.host()).arg(db.port()).arg(db.database.trimmed());
    const QFileInfo file(db.database.trimmed());
    const QString canonical = file.canonicalFilePath();
    return QStringLiteral("sqlite:") + (canonical.isEmpty() ? file.absoluteFilePath() : canonical);
}

QString storeFolderName(const DatabaseConfig& db)
{
    const QString identity = databaseIdentity(db);
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha256).toHex().left(12));
    const QString label = db.usesPostgres()
        ? QStringLiteral("postgresql-%1-%2-%3").arg(db.host()).arg(db.port()).arg(db.database.trimmed())
        : QStringLiteral("sqlite-") + QFileInfo(db.database.trimmed()).fileName();
    QString safe = FileStore::safeFileName(label).left(60);
    safe.replace(u' ', u'_');
    return safe + u'-' + digest;
}

QString localStoreRoot(const DatabaseConfig& db, const QString& base)
{
    const QString identity = databaseIdentity(db);
    const QString legacy = QDir(base).filePath(QStringLiteral("store"));
    const QString own = QDir(base).filePath(QStringLiteral("stores/") + storeFolderName(db));
    const QString owner = readOwner(legacy);
    if (owner == identity)
        return legacy;
    // Unclaimed files of an earlier installation: they are the files of the
    // database that installation used, which is the one configured now
    // unless this database already has a folder of its own.
    if (owner.isEmpty() && holdsFiles(legacy) && !QFileInfo::exists(own) && writeOwner(legacy, identity))
        return legacy;
    return own;
}

QString localStoreRoot(const DatabaseConfig& db)
{
    return localStoreRoot(db, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

std::unique_ptr<FileStore> makeStoreFor(const AppConfig& config)
{
    if (config.usesFtp())
        return makeFileStore(config.ftp);
    return std::make_unique<LocalFolderStore>(localStoreRoot(config.db), config.ftp.billIDbmpPath,
                                              config.ftp.projectMapDocumentPath);
}
