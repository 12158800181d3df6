#include "StoreNames.h"

#include "FileStore.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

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

bool copyAtomically(const QString& from, const QString& to, QString* error)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(from, in.errorString());
        return false;
    }
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write %1: %2").arg(to, out.errorString());
        return false;
    }
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) {
            *error = QStringLiteral("cannot read %1: %2").arg(from, in.errorString());
            out.cancelWriting();
            return false;
        }
        if (n == 0)
            break;
        if (out.write(buffer, n) != n) {
            *error = QStringLiteral("cannot write %1: %2").arg(to, out.errorString());
            out.cancelWriting();
            return false;
        }
    }
    if (!out.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(to, out.errorString());
        return false;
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

QString diagramTempTemplate()
{
    return QStringLiteral("diagram_XXXXXX") + kDiagramSuffix;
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
