#include "StoreNames.h"

#include "FileStore.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QSaveFile>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

bool hasControl(const QString& text)
{
    for (QChar c : text)
        if (isControl(c))
            return true;
    return false;
}

} // namespace

QString FileStore::safeFileName(const QString& name)
{
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    QString out = name;
    for (QChar& c : out)
        if (isControl(c) || forbidden.contains(c))
            c = u'_';
    return out;
}

namespace StoreNames {

bool checkFileName(const QString& name, QString* error)
{
    if (name.isEmpty() || name == "." || name == "..") {
        *error = QStringLiteral("not a file name: \"%1\"").arg(name);
        return false;
    }
    if (name.contains(u'/') || name.contains(u'\\') || hasControl(name)) {
        *error = QStringLiteral("file name with a path separator or control character: \"%1\"").arg(name);
        return false;
    }
    return true;
}

bool checkFolder(const QString& folder, QString* error)
{
    if (hasControl(folder)) {
        *error = QStringLiteral("folder with a control character: \"%1\"").arg(folder);
        return false;
    }
    return true;
}

bool checkFolderStaysInside(const QString& folder, QString* error)
{
    if (!checkFolder(folder, error))
        return false;
    const QString unified = QString(folder).replace(u'\\', u'/');
    if (unified.split(u'/').contains(QStringLiteral(".."))) {
        *error = QStringLiteral("folder leaves the store: \"%1\"").arg(folder);
        return false;
    }
    return true;
}

QByteArray remoteFolder(const QByteArray& workingDirectory, const QByteArray& folder)
{
    // libcurl drops "." segments from a URL but a DELE sends the path as it
    // is: without them the upload and the delete name the same file.
    QByteArray kept;
    for (const QByteArray& segment : folder.split('/'))
        if (!segment.isEmpty() && segment != ".")
            kept += '/' + segment;
    const QByteArray joined = workingDirectory + kept;
    QByteArray path;
    path.reserve(joined.size());
    for (char c : joined)
        if (c != '/' || !path.endsWith('/'))
            path += c;
    if (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path.isEmpty() ? QByteArray("/") : path;
}

namespace {

// Writes a file's contents into `out`; false with the reason in *error.
using ContentWriter = std::function<bool(QFileDevice& out, QString* error)>;

// Streams `in` into `out`.
ContentWriter fileContents(QFile& in, const QString& from, const QString& to)
{
    return [&in, from, to](QFileDevice& out, QString* error) {
        char buffer[64 * 1024];
        for (;;) {
            const qint64 n = in.read(buffer, sizeof buffer);
            if (n < 0) {
                *error = QStringLiteral("cannot read %1: %2").arg(from, in.errorString());
                return false;
            }
            if (n == 0)
                return true;
            if (out.write(buffer, n) != n) {
                *error = QStringLiteral("cannot write %1: %2").arg(to, out.errorString());
                return false;
            }
        }
    };
}

ContentWriter bytesContents(const QByteArray& data, const QString& to)
{
    return [&data, to](QFileDevice& out, QString* error) {
        if (out.write(data) == data.size())
            return true;
        *error = QStringLiteral("cannot write %1: %2").arg(to, out.errorString());
        return false;
    };
}

// The copy of a batch: written beside `to` and renamed over it, not synced
// (syncToDisk). Created as QSaveFile creates its files (0666 less the umask).
bool writeUnsynced(const ContentWriter& contents, const QString& to, QString* error)
{
    static std::atomic<int> serial{0};
    const QString partial = QStringLiteral("%1.part-%2-%3").arg(to).arg(::getpid()).arg(++serial);
    QFile out(partial);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *error = QStringLiteral("cannot write %1: %2").arg(to, out.errorString());
        return false;
    }
    auto removePartial = qScopeGuard([&out] { out.remove(); });
    if (!contents(out, error))
        return false;
    out.close();
    if (out.error() != QFileDevice::NoError) {
        *error = QStringLiteral("cannot write %1: %2").arg(to, out.errorString());
        return false;
    }
    // rename(2) replaces an existing `to` in one step, as QSaveFile does.
    if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(to).constData()) != 0) {
        *error = QStringLiteral("cannot write %1: %2").arg(to, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    removePartial.dismiss();
    return true;
}

bool writeSynced(const ContentWriter& contents, const QString& to, QString* error)
{
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write %1: %2").arg(to, out.errorString());
        return false;
    }
    if (!contents(out, error)) {
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(to, out.errorString());
        return false;
    }
    return true;
}

bool writeAtomicallyWith(const ContentWriter& contents, const QString& to, QString* error, Durability durability)
{
    return durability == Durability::Later ? writeUnsynced(contents, to, error) : writeSynced(contents, to, error);
}

QString syncError(const QString& path)
{
    return QStringLiteral("cannot sync %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

bool copyAtomically(const QString& from, const QString& to, QString* error, Durability durability)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(from, in.errorString());
        return false;
    }
    return writeAtomicallyWith(fileContents(in, from, to), to, error, durability);
}

bool writeAtomically(const QByteArray& data, const QString& to, QString* error, Durability durability)
{
    return writeAtomicallyWith(bytesContents(data, to), to, error, durability);
}

bool syncToDisk(const QStringList& paths, QString* error)
{
    // One sync of the file system the files are on: synced one by one, each
    // new file waits for a journal commit of its own (about 4 ms on ext4),
    // while syncfs(2) carries all of them, with their folders' entries, in one.
    QSet<QString> folders;
    for (const QString& path : paths)
        folders.insert(QFileInfo(path).absolutePath());
    QSet<dev_t> synced;
    for (const QString& folder : std::as_const(folders)) {
        struct stat st {};
        if (::stat(QFile::encodeName(folder).constData(), &st) != 0) {
            if (errno == ENOENT)
                continue;   // taken back meanwhile with its group
            *error = syncError(folder);
            return false;
        }
        if (synced.contains(st.st_dev))
            continue;
        const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
        if (fd < 0 || ::syncfs(fd) != 0) {
            *error = syncError(folder);
            if (fd >= 0)
                ::close(fd);
            return false;
        }
        ::close(fd);
        synced.insert(st.st_dev);
    }
    return true;
}

namespace {
const QString kDiagramSuffix = QStringLiteral(".png");
const QString kLegacyDiagramSuffix = QStringLiteral(".bmp");
} // namespace

QString billDiagramName(int detailBillID)
{
    return QStringLiteral("BillID_%1").arg(detailBillID) + kDiagramSuffix;
}

QString cornerDiagramName(int projectID, const QString& conerSetNum)
{
    return FileStore::safeFileName(QStringLiteral("Corner_%1_%2").arg(projectID).arg(conerSetNum.trimmed()))
        + kDiagramSuffix;
}

QString legacyBillDiagramName(int detailBillID)
{
    return QStringLiteral("BillID_%1").arg(detailBillID) + kLegacyDiagramSuffix;
}

QString currentDiagramName(const DiagramOwner& owner)
{
    return owner.isCornerSegment() ? cornerDiagramName(owner.projectID, owner.conerSetNum)
                                   : billDiagramName(owner.detailBillID);
}

QStringList diagramNamesToRead(const DiagramOwner& owner)
{
    QStringList names{currentDiagramName(owner)};
    if (owner.isCornerSegment())
        names << billDiagramName(owner.detailBillID);
    names << legacyBillDiagramName(owner.detailBillID);
    return names;
}

std::optional<DiagramOwner> diagramOwnerOf(const QString& fileName)
{
    // The numbers are read out, then the name must be exactly the one the
    // naming functions give for them.
    static const QRegularExpression bill(QStringLiteral("^BillID_([1-9][0-9]{0,8})\\.[a-z]+$"));
    static const QRegularExpression corner(QStringLiteral("^Corner_([1-9][0-9]{0,8})_(.+)\\.[a-z]+$"));
    if (const auto m = bill.match(fileName); m.hasMatch()) {
        const int id = m.captured(1).toInt();
        if (fileName == billDiagramName(id) || fileName == legacyBillDiagramName(id))
            return DiagramOwner{id, 0, {}};
    } else if (const auto c = corner.match(fileName); c.hasMatch()) {
        DiagramOwner owner{0, c.captured(1).toInt(), c.captured(2)};
        if (fileName == cornerDiagramName(owner.projectID, owner.conerSetNum))
            return owner;
    }
    return std::nullopt;
}

QString versionDiagramName(qint64 versionID, bool legacyBmp)
{
    return QStringLiteral("BillVersion_%1").arg(versionID) + (legacyBmp ? kLegacyDiagramSuffix : kDiagramSuffix);
}

std::optional<qint64> versionOfDiagram(const QString& fileName)
{
    static const QRegularExpression version(QStringLiteral("^BillVersion_([1-9][0-9]{0,17})\\.(png|bmp)$"));
    const auto m = version.match(fileName);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toLongLong();
}

} // namespace StoreNames
