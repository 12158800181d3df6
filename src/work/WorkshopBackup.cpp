#include "WorkshopBackup.h"

#include "DocumentWork.h"
#include "StoreSweep.h"
#include "WorkLog.h"
#include "data/Audit.h"
#include "data/Backup.h"
#include "data/BillVersions.h"
#include "data/DM.h"
#include "data/Documents.h"
#include "data/Schema.h"
#include "data/Workspace.h"
#include "store/BackupArchive.h"
#include "store/FileStore.h"
#include "store/StoreNames.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

namespace {

using Folder = FileStore::Folder;

const QString kFormat = QStringLiteral("guardrail-backup");
constexpr int kFormatVersion = 1;
const QString kManifest = QStringLiteral("manifest.json");
const QString kManifestDigest = QStringLiteral("manifest.sha256");
const QString kDump = QStringLiteral("database.dump");
const QString kUnchanged = QStringLiteral("数据库和文件均未作改动");

QString folderWord(Folder folder)
{
    return folder == Folder::BillBmp ? QStringLiteral("diagrams") : QStringLiteral("documents");
}

std::optional<Folder> folderOfWord(const QString& word)
{
    if (word == QLatin1String("diagrams"))
        return Folder::BillBmp;
    if (word == QLatin1String("documents"))
        return Folder::ProjectDoc;
    return std::nullopt;
}

// One file of the store as the archive holds it.
struct StoredFile {
    Folder folder = Folder::BillBmp;
    QString name;        // the stored name
    QString localPath;   // the staged copy
    qint64 size = 0;
    QString sha256;

    QString entry() const { return folderWord(folder) + u'/' + name; }
};

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a backup and a restore both work with: the database, the store, a
// staging folder for the files on their way.
class StoreRun {
public:
    StoreRun(TDM& dm, const StoreFactory& makeStore, const BackupProgress& progress)
        : m_dm(dm)
        , m_makeStore(makeStore)
        , m_progress(progress)
    {
    }

protected:
    TDM& m_dm;
    const StoreFactory& m_makeStore;
    const BackupProgress& m_progress;
    QTemporaryDir m_stage;
    std::unique_ptr<FileStore> m_store;
};

// --- backup -------------------------------------------------------------

class BackupRun : public StoreRun {
public:
    using StoreRun::StoreRun;

    WorkshopBackupResult run(const QString& path)
    {
        if (!m_stage.isValid())
            return failed(QStringLiteral("备份失败：不能建立临时文件夹"));
        QList<BillRef> bills;
        QList<StoredDocument> documents;
        QStringList versionDiagrams;
        try {
            bills = allBills(m_dm);
            documents = allStoredDocuments(m_dm);
            versionDiagrams = versionDiagramNames(m_dm);
        } catch (const DbError& e) {
            return failed(e.text);
        }
        m_store = m_makeStore ? m_makeStore() : nullptr;
        if (!m_store || !m_store->InitFtpClient())
            return failed(QStringLiteral("备份失败：文件存储无法连接：%1").arg(m_store ? m_store->lastError() : QString()));

        const QString dump = m_stage.filePath(kDump);
        const BackupOutcome dumped = backupDatabase(m_dm, dump);
        if (!dumped.ok)
            return failed(dumped.reason);

        const std::optional<QStringList> diagrams = diagramsToFetch(bills, versionDiagrams);
        if (!diagrams)
            return failed(QStringLiteral("备份失败：%1").arg(m_store->lastError()));
        m_total = int(diagrams->size() + documents.size());
        for (const QString& name : *diagrams)
            if (!fetchDiagram(name))
                return failed(QStringLiteral("备份失败：%1").arg(m_store->lastError()));
        for (const StoredDocument& d : documents)
            if (!fetchDocument(documentStoreName(d)))
                return failed(QStringLiteral("备份失败：%1").arg(m_store->lastError()));

        QList<BackupArchive::Entry> entries;
        const QString manifest = m_stage.filePath(kManifest);
        const QByteArray manifestBytes = manifestJson(dump);
        const QString digest = m_stage.filePath(kManifestDigest);
        if (!writeBytes(manifest, manifestBytes)
            || !writeBytes(digest, (BackupArchive::sha256OfBytes(manifestBytes) + "  " + kManifest + '\n').toUtf8()))
            return failed(QStringLiteral("备份失败：不能写入临时文件"));
        entries << BackupArchive::Entry{kManifest, manifest} << BackupArchive::Entry{kManifestDigest, digest}
                << BackupArchive::Entry{kDump, dump};
        for (const StoredFile& f : m_files)
            entries << BackupArchive::Entry{f.entry(), f.localPath};
        QString error;
        if (!BackupArchive::write(path, entries, &error))
            return failed(QStringLiteral("备份失败：%1").arg(error));

        WorkshopBackupResult r;
        r.ok = true;
        for (const StoredFile& f : m_files)
            (f.folder == Folder::BillBmp ? r.diagrams : r.documents) += 1;
        r.missing = m_missing;
        r.message = QStringLiteral("数据库已经备份到%1!\n备份中有分栏图 %2 个，文档 %3 个。").arg(path).arg(r.diagrams).arg(r.documents);
        if (!m_missing.isEmpty())
            r.message += QStringLiteral("\n文件存储中找不到 %1 个文件，备份中没有它们：%2")
                             .arg(m_missing.size())
                             .arg(m_missing.join(QStringLiteral("、")));
        return r;
    }

private:
    WorkshopBackupResult failed(const QString& message)
    {
        WorkshopBackupResult r;
        r.message = message;
        return r;
    }

    void tell(const QString& name)
    {
        if (m_progress)
            m_progress(m_done, m_total, name);
        ++m_done;
    }

    // The staged copy's path: numbered, so no stored name decides a local path.
    QString stagePath()
    {
        return m_stage.filePath(QStringLiteral("file-%1").arg(m_files.size() + m_missing.size()));
    }

    bool keep(Folder folder, const QString& name, const QString& local)
    {
        m_files << StoredFile{folder, name, local, QFileInfo(local).size(), BackupArchive::sha256OfFile(local)};
        return true;
    }

    // Every stored diagram a bill may be shown by: its own under the current
    // and the older names, its corner piece's picture (once for the piece).
    // A bill none of whose names the listing has is asked for under its
    // current name all the same (a listing may spell a name differently), and
    // noted as missing when the store does not have it either. Then the
    // diagram copies of the bills' earlier versions (deleted bills' too).
    std::optional<QStringList> diagramsToFetch(const QList<BillRef>& bills, const QStringList& versionDiagrams)
    {
        const std::optional<QStringList> listing = m_store->listFiles(Folder::BillBmp);
        if (!listing)
            return std::nullopt;
        const QSet<QString> stored(listing->begin(), listing->end());
        QStringList names;
        QSet<QString> taken;
        const auto take = [&](const QString& name) {
            if (!taken.contains(name)) {
                taken.insert(name);
                names << name;
            }
        };
        for (const BillRef& b : bills) {
            const StoreNames::DiagramOwner owner = diagramOwner(b);
            bool any = false;
            for (const QString& name : StoreNames::diagramNamesToRead(owner)) {
                if (stored.contains(name)) {
                    take(name);
                    any = true;
                }
            }
            if (!any)
                take(StoreNames::currentDiagramName(owner));
        }
        for (const QString& name : versionDiagrams)
            take(name);
        return names;
    }

    // False only when the store itself is lost; a missing file is noted.
    bool fetchDiagram(const QString& name)
    {
        tell(name);
        const std::optional<QByteArray> bytes = m_store->downloadftpfile(name);
        if (!bytes) {
            if (!m_store->isConnected())
                return false;
            m_missing << folderWord(Folder::BillBmp) + u'/' + name;
            return true;
        }
        const QString local = stagePath();
        if (!writeBytes(local, *bytes))
            return false;
        return keep(Folder::BillBmp, name, local);
    }

    bool fetchDocument(const QString& name)
    {
        tell(name);
        // A document download releases the connection, as in the document window.
        if (!m_store->isConnected() && !m_store->InitFtpClient())
            return false;
        const QString local = stagePath();
        if (m_store->getFtpFile(name, local))
            return keep(Folder::ProjectDoc, name, local);
        if (!m_store->InitFtpClient())
            return false;
        m_missing << folderWord(Folder::ProjectDoc) + u'/' + name;
        return true;
    }

    QByteArray manifestJson(const QString& dump) const
    {
        QJsonArray files;
        for (const StoredFile& f : m_files)
            files.append(QJsonObject{{"entry", f.entry()},
                                     {"folder", folderWord(f.folder)},
                                     {"name", f.name},
                                     {"size", f.size},
                                     {"sha256", f.sha256}});
        QJsonArray missing;
        for (const QString& m : m_missing)
            missing.append(QJsonObject{{"folder", m.section(u'/', 0, 0)}, {"name", m.section(u'/', 1)}});
        const QJsonObject manifest{
            {"format", kFormat},
            {"formatVersion", kFormatVersion},
            {"schemaVersion", schemaVersion(m_dm)},
            {"createdAt", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
            {"database", databaseKind(m_dm)},
            {"dump", QJsonObject{{"entry", kDump},
                                 {"size", QFileInfo(dump).size()},
                                 {"sha256", BackupArchive::sha256OfFile(dump)}}},
            {"files", files},
            {"missing", missing},
        };
        return QJsonDocument(manifest).toJson(QJsonDocument::Indented);
    }

    QList<StoredFile> m_files;
    QStringList m_missing;
    int m_done = 0;
    int m_total = 0;
};

// --- restore ------------------------------------------------------------

// What a checked archive holds.
struct CheckedArchive {
    QString dump;
    QList<StoredFile> files;
};

class RestoreRun : public StoreRun {
public:
    using StoreRun::StoreRun;

    WorkshopRestoreResult run(const QString& path)
    {
        if (!QFileInfo(path).isFile())
            return refused(QStringLiteral("无法读取备份文件：%1").arg(path));
        if (!m_dm.isOpen())
            return refused(kDbErrorText);
        if (!BackupArchive::looksLikeArchive(path))
            return restoreDatabaseOnly(path);
        if (!m_stage.isValid())
            return refused(QStringLiteral("不能建立临时文件夹，") + kUnchanged);

        QString problem;
        const std::optional<CheckedArchive> archive = check(path, &problem);
        if (!archive)
            return refused(problem);

        m_store = m_makeStore ? m_makeStore() : nullptr;
        if (!m_store || !m_store->InitFtpClient())
            return refused(QStringLiteral("文件存储无法连接：%1，").arg(m_store ? m_store->lastError() : QString())
                           + kUnchanged);
        m_total = int(archive->files.size());
        if (!keepReplacedFiles(archive->files))
            return refused(QStringLiteral("不能读取文件存储中现有的文件：%1，").arg(m_store->lastError()) + kUnchanged);
        if (!putFiles(archive->files)) {
            const QString why = m_store->lastError();
            putBack();
            return refused(QStringLiteral("文件放回文件存储失败：%1，").arg(why) + kUnchanged);
        }
        const BackupOutcome restored = restoreDatabase(m_dm, archive->dump);
        if (!restored.ok) {
            putBack();
            return refused(restored.reason + QStringLiteral("（文件存储已恢复原状）"));
        }

        WorkshopRestoreResult r;
        r.ok = true;
        r.filesIncluded = true;
        for (const StoredFile& f : archive->files)
            (f.folder == Folder::BillBmp ? r.diagrams : r.documents) += 1;
        r.billsWithoutDiagram = billsWithoutDiagram();
        r.message = QStringLiteral("数据库恢复成功!\n已放回分栏图 %1 个，文档 %2 个。").arg(r.diagrams).arg(r.documents);
        if (r.billsWithoutDiagram > 0)
            r.message += lackingText(r.billsWithoutDiagram);
        return r;
    }

private:
    static WorkshopRestoreResult refused(const QString& message)
    {
        WorkshopRestoreResult r;
        r.message = message;
        return r;
    }

    static QString lackingText(int count)
    {
        return QStringLiteral("\n有 %1 张下料单缺少分栏图（guardrailctl store sweep 列出它们）。").arg(count);
    }

    static QString damaged(const QString& detail)
    {
        return QStringLiteral("备份文件已损坏或被改动（%1），").arg(detail) + kUnchanged;
    }

    // The number of bills without a diagram in the store, -1 when it cannot be told.
    int billsWithoutDiagram()
    {
        std::unique_ptr<FileStore> store = m_makeStore ? m_makeStore() : nullptr;
        if (!store || !store->InitFtpClient())
            return -1;
        QString error;
        try {
            const std::optional<StoreLeftovers> found = findLeftovers(m_dm, *store, &error);
            return found ? int(found->billsWithoutDiagram.size()) : -1;
        } catch (const DbError&) {
            return -1;
        }
    }

    // A bare dump of an earlier version: the database only, and say so.
    WorkshopRestoreResult restoreDatabaseOnly(const QString& path)
    {
        const BackupOutcome restored = restoreDatabase(m_dm, path);
        if (!restored.ok)
            return refused(restored.reason);
        WorkshopRestoreResult r;
        r.ok = true;
        r.billsWithoutDiagram = billsWithoutDiagram();
        r.message = QStringLiteral("数据库恢复成功!\n这是只含数据库的旧备份，不含分栏图和文档文件");
        if (r.billsWithoutDiagram < 0)
            r.message += QStringLiteral("；文件存储无法连接，未能清点缺少分栏图的下料单。");
        else
            r.message += QStringLiteral("；恢复后有 %1 张下料单缺少分栏图。").arg(r.billsWithoutDiagram);
        return r;
    }

    std::optional<CheckedArchive> check(const QString& path, QString* problem)
    {
        QString error;
        const std::optional<QList<BackupArchive::Entry>> entries = BackupArchive::extract(path, m_stage.path(), &error);
        if (!entries) {
            *problem = BackupArchive::hasArchiveHeader(path) ? damaged(error)
                                                             : QStringLiteral("所选文件不是本系统的备份，") + kUnchanged;
            return std::nullopt;
        }
        QHash<QString, QString> unpacked;   // entry name -> unpacked file
        for (const BackupArchive::Entry& e : *entries)
            unpacked.insert(e.name, e.localPath);
        if (!unpacked.contains(kManifest) || !unpacked.contains(kManifestDigest)) {
            *problem = QStringLiteral("所选文件不是本系统的备份，") + kUnchanged;
            return std::nullopt;
        }
        const QByteArray manifestBytes = readBytes(unpacked.value(kManifest));
        const QByteArray expectedDigest = (BackupArchive::sha256OfBytes(manifestBytes) + "  " + kManifest + '\n').toUtf8();
        if (readBytes(unpacked.value(kManifestDigest)) != expectedDigest) {
            *problem = damaged(QStringLiteral("manifest.json 与其 SHA-256 不符"));
            return std::nullopt;
        }
        QJsonParseError parseError;
        const QJsonObject manifest = QJsonDocument::fromJson(manifestBytes, &parseError).object();
        if (parseError.error != QJsonParseError::NoError || manifest.value("format").toString() != kFormat) {
            *problem = QStringLiteral("所选文件不是本系统的备份，") + kUnchanged;
            return std::nullopt;
        }
        if (manifest.value("formatVersion").toInt() > kFormatVersion
            || manifest.value("schemaVersion").toInt() > kSchemaVersion) {
            *problem = QStringLiteral("备份文件来自更新版本的程序，不能恢复，") + kUnchanged;
            return std::nullopt;
        }
        const QString kind = manifest.value("database").toString();
        if (kind != databaseKind(m_dm)) {
            *problem = QStringLiteral("备份来自 %1 数据库，当前连接的是 %2 数据库，不能恢复，")
                           .arg(kind, databaseKind(m_dm))
                + kUnchanged;
            return std::nullopt;
        }

        CheckedArchive archive;
        QSet<QString> listed{kManifest, kManifestDigest};
        const QJsonObject dump = manifest.value("dump").toObject();
        const QString dumpEntry = dump.value("entry").toString();
        if (!checkEntry(unpacked, dumpEntry, dump, problem))
            return std::nullopt;
        listed.insert(dumpEntry);
        archive.dump = unpacked.value(dumpEntry);
        for (const QJsonValue& v : manifest.value("files").toArray()) {
            const QJsonObject f = v.toObject();
            const std::optional<Folder> folder = folderOfWord(f.value("folder").toString());
            StoredFile file;
            file.name = f.value("name").toString();
            QString nameError;
            if (!folder || !StoreNames::checkFileName(file.name, &nameError)) {
                *problem = damaged(QStringLiteral("清单中的文件名 \"%1\" 无效").arg(file.name));
                return std::nullopt;
            }
            file.folder = *folder;
            if (f.value("entry").toString() != file.entry() || listed.contains(file.entry())) {
                *problem = damaged(QStringLiteral("\"%1\" 与清单不符").arg(file.entry()));
                return std::nullopt;
            }
            if (!checkEntry(unpacked, file.entry(), f, problem))
                return std::nullopt;
            listed.insert(file.entry());
            file.localPath = unpacked.value(file.entry());
            file.size = QFileInfo(file.localPath).size();
            archive.files << file;
        }
        for (const BackupArchive::Entry& e : *entries) {
            if (!listed.contains(e.name)) {
                *problem = damaged(QStringLiteral("清单中没有 \"%1\"").arg(e.name));
                return std::nullopt;
            }
        }
        const QString dumpProblem = checkDatabaseBackup(m_dm, archive.dump);
        if (!dumpProblem.isEmpty()) {
            *problem = dumpProblem;
            return std::nullopt;
        }
        return archive;
    }


    // The entry is in the archive with the size and SHA-256 the manifest gives.
    static bool checkEntry(const QHash<QString, QString>& unpacked, const QString& entry, const QJsonObject& listed,
                           QString* problem)
    {
        const QString local = unpacked.value(entry);
        if (entry.isEmpty() || local.isEmpty()) {
            *problem = damaged(QStringLiteral("缺少 \"%1\"").arg(entry));
            return false;
        }
        if (QFileInfo(local).size() != listed.value("size").toInteger(-1)
            || BackupArchive::sha256OfFile(local) != listed.value("sha256").toString()) {
            *problem = damaged(QStringLiteral("\"%1\" 的 SHA-256 与清单不符").arg(entry));
            return false;
        }
        return true;
    }

    bool connected()
    {
        return m_store->isConnected() || m_store->InitFtpClient();
    }

    // Copies of the files the restore will replace, so a failure can put
    // them back; a name the store does not give is noted as new. (Fetched
    // by name rather than looked up in a listing: names go to the server in
    // the encoding of their transfers, listings may come back in another.)
    bool keepReplacedFiles(const QList<StoredFile>& files)
    {
        for (const StoredFile& f : files) {
            Replaced r{f.folder, f.name, m_stage.filePath(QStringLiteral("kept-%1").arg(m_replaced.size()))};
            if (!connected())
                return false;
            if (!fetch(f.folder, f.name, r.keptCopy)) {
                // Not there, unless the store itself went away.
                if (!connected())
                    return false;
                r.keptCopy.clear();
            }
            m_replaced << r;
        }
        return true;
    }

    bool fetch(Folder folder, const QString& name, const QString& local)
    {
        if (folder == Folder::ProjectDoc)
            return m_store->getFtpFile(name, local);
        const std::optional<QByteArray> bytes = m_store->downloadftpfile(name);
        return bytes && writeBytes(local, *bytes);
    }

    bool putFiles(const QList<StoredFile>& files)
    {
        int done = 0;
        for (const StoredFile& f : files) {
            if (m_progress)
                m_progress(done++, m_total, f.name);
            if (!connected() || !m_store->SendFtpFile(f.localPath, f.name, f.folder))
                return false;
            m_put << f;
        }
        return true;
    }

    // Undoes putFiles: the kept copies back, the new names removed.
    void putBack()
    {
        for (const StoredFile& f : m_put) {
            for (const Replaced& r : m_replaced) {
                if (r.folder != f.folder || r.name != f.name)
                    continue;
                if (!connected())
                    return;
                if (r.keptCopy.isEmpty())
                    m_store->DeleteFtpFile(r.name, r.folder);
                else
                    m_store->SendFtpFile(r.keptCopy, r.name, r.folder);
                break;
            }
        }
    }

    struct Replaced {
        Folder folder;
        QString name;
        QString keptCopy;   // empty: the store did not have the file
    };

    QList<Replaced> m_replaced;
    QList<StoredFile> m_put;
    int m_total = 0;
};

// A backup or restore is no transaction of rows: its entry follows it. The
// archive is made (or put back) whether or not the entry can be written.
void recordWholeDatabaseAction(TDM& dm, const QString& action, const QString& file)
{
    try {
        Transaction tx(dm);
        auditChange(dm, action, QStringLiteral("database"), {}, file);
        tx.commit();
    } catch (const DbError& e) {
        qCWarning(lcWork).noquote() << "the audit entry of" << action << "was not written:" << e.text;
    }
}

} // namespace

WorkshopBackupResult backupWorkshop(TDM& dm, const StoreFactory& makeStore, const QString& path,
                                    const BackupProgress& progress)
{
    WorkshopBackupResult r;
    if (path.trimmed().isEmpty()) {
        r.message = QStringLiteral("没有选择备份文件");
        return r;
    }
    const QFileInfo target(path);
    const QFileInfo folder(target.absolutePath());
    if (target.isDir() || !folder.isDir() || !folder.isWritable()) {
        r.message = QStringLiteral("备份失败：不能写入 %1").arg(target.absoluteFilePath());
        return r;
    }
    if (!dm.isOpen()) {
        r.message = kDbErrorText;
        return r;
    }
    const WorkshopBackupResult made = BackupRun(dm, makeStore, progress).run(target.absoluteFilePath());
    if (made.ok)
        recordWholeDatabaseAction(dm, kAuditBackup, target.absoluteFilePath());
    return made;
}

WorkshopRestoreResult restoreWorkshop(TDM& dm, const StoreFactory& makeStore, const QString& path,
                                      const BackupProgress& progress)
{
    WorkshopRestoreResult r = RestoreRun(dm, makeStore, progress).run(path);
    // Written into the restored database, so that its trail says where its
    // rows came from.
    if (r.ok)
        recordWholeDatabaseAction(dm, kAuditRestore, QFileInfo(path).absoluteFilePath());
    return r;
}
