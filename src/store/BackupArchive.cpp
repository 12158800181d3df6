#include "BackupArchive.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <archive.h>
#include <archive_entry.h>
#include <algorithm>
#include <memory>

namespace BackupArchive {

namespace {

constexpr qint64 kChunk = 256 * 1024;

struct ArchiveFree {
    void operator()(archive* a) const
    {
        if (a)
            archive_free(a);   // closes first when still open
    }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveFree>;

struct EntryFree {
    void operator()(archive_entry* e) const { archive_entry_free(e); }
};

QString archiveError(archive* a)
{
    const char* text = archive_error_string(a);
    return text ? QString::fromUtf8(text) : QStringLiteral("unknown archive error");
}

bool fail(QString* error, const QString& text)
{
    *error = text;
    return false;
}

bool writeEntry(archive* a, const Entry& entry, QString* error)
{
    QFile in(entry.localPath);
    if (!in.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("cannot read %1: %2").arg(entry.localPath, in.errorString()));
    std::unique_ptr<archive_entry, EntryFree> header(archive_entry_new());
    const QByteArray name = entry.name.toUtf8();
    archive_entry_set_pathname_utf8(header.get(), name.constData());
    archive_entry_set_size(header.get(), in.size());
    archive_entry_set_filetype(header.get(), AE_IFREG);
    archive_entry_set_perm(header.get(), 0644);
    archive_entry_set_mtime(header.get(), QDateTime::currentSecsSinceEpoch(), 0);
    if (archive_write_header(a, header.get()) != ARCHIVE_OK)
        return fail(error, QStringLiteral("cannot add %1: %2").arg(entry.name, archiveError(a)));
    QByteArray buffer(kChunk, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0)
            return fail(error, QStringLiteral("cannot read %1: %2").arg(entry.localPath, in.errorString()));
        if (n == 0)
            break;
        if (archive_write_data(a, buffer.constData(), size_t(n)) != n)
            return fail(error, QStringLiteral("cannot add %1: %2").arg(entry.name, archiveError(a)));
        total += n;
    }
    if (total != archive_entry_size(header.get()))
        return fail(error, QStringLiteral("%1 changed while it was added").arg(entry.localPath));
    return true;
}

// The archive's last entry, written here byte for byte rather than by
// libarchive: "archive.sha256" holding the SHA-256 of every byte before it,
// then the two zero blocks that end a tar. A reader rebuilds these 2048
// bytes from the digest of the rest and compares: a changed byte anywhere,
// before or inside them, fails. (The checksums of tar itself leave the
// padding and the end blocks unchecked.)
constexpr qint64 kBlock = 512;
constexpr qint64 kTrailerSize = 4 * kBlock;
const char kDigestEntry[] = "archive.sha256";

void putOctal(QByteArray& header, int offset, int width, qint64 value)
{
    // width - 1 digits and a NUL, as ustar writes its numbers.
    const QByteArray digits = QByteArray::number(value, 8).rightJustified(width - 1, '0');
    header.replace(offset, width - 1, digits);
    header[offset + width - 1] = '\0';
}

QByteArray trailer(const QByteArray& digestHex)
{
    const QByteArray content = digestHex + '\n';
    QByteArray header(kBlock, '\0');
    header.replace(0, int(sizeof kDigestEntry) - 1, kDigestEntry);
    putOctal(header, 100, 8, 0644);           // mode
    putOctal(header, 108, 8, 0);              // uid
    putOctal(header, 116, 8, 0);              // gid
    putOctal(header, 124, 12, content.size());
    putOctal(header, 136, 12, 0);             // mtime
    header[156] = '0';                        // a regular file
    header.replace(257, 6, QByteArray("ustar\0", 6));
    header.replace(263, 2, "00");
    header.replace(148, 8, QByteArray(8, ' ')); // the checksum counts its own field as blanks
    int sum = 0;
    for (char c : header)
        sum += static_cast<unsigned char>(c);
    putOctal(header, 148, 7, sum);
    header[155] = ' ';
    QByteArray data = content;
    data.append(QByteArray(kBlock - content.size(), '\0'));
    return header + data + QByteArray(2 * kBlock, '\0');
}

// The SHA-256 of the first `length` bytes of the file, as hex.
QByteArray digestOfStart(QFile& file, qint64 length)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray buffer(kChunk, Qt::Uninitialized);
    file.seek(0);
    for (qint64 left = length; left > 0;) {
        const qint64 n = file.read(buffer.data(), std::min<qint64>(left, buffer.size()));
        if (n <= 0)
            return {};
        hash.addData(QByteArrayView(buffer.constData(), n));
        left -= n;
    }
    return hash.result().toHex();
}

// Replaces the end blocks libarchive wrote by the digest entry and new end blocks.
bool sealArchive(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return fail(error, QStringLiteral("cannot seal %1: %2").arg(path, file.errorString()));
    const qint64 body = file.size() - 2 * kBlock;
    if (body < kBlock || !file.seek(body) || file.read(2 * kBlock) != QByteArray(2 * kBlock, '\0'))
        return fail(error, QStringLiteral("cannot seal %1: unexpected end of the tar").arg(path));
    const QByteArray digest = digestOfStart(file, body);
    if (digest.isEmpty() || !file.resize(body) || !file.seek(body))
        return fail(error, QStringLiteral("cannot seal %1: %2").arg(path, file.errorString()));
    const QByteArray tail = trailer(digest);
    if (file.write(tail) != tail.size() || !file.flush())
        return fail(error, QStringLiteral("cannot seal %1: %2").arg(path, file.errorString()));
    return true;
}

bool checkSeal(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    const qint64 body = file.size() - kTrailerSize;
    if (body < kBlock || file.size() % kBlock != 0)
        return fail(error, QStringLiteral("the archive is cut short or has bytes added"));
    const QByteArray digest = digestOfStart(file, body);
    if (!file.seek(body) || file.read(kTrailerSize) != trailer(digest))
        return fail(error, QStringLiteral("the archive does not match its SHA-256 (archive.sha256)"));
    return true;
}

} // namespace

bool write(const QString& path, const QList<Entry>& entries, QString* error)
{
    const QString partial = path + QStringLiteral(".writing");
    QFile::remove(partial);
    {
        ArchivePtr a(archive_write_new());
        // No padding of the last record: the end blocks are replaced by the seal.
        if (!a || archive_write_set_format_pax_restricted(a.get()) != ARCHIVE_OK
            || archive_write_set_bytes_in_last_block(a.get(), 1) != ARCHIVE_OK)
            return fail(error, QStringLiteral("cannot set up the archive writer"));
        const QByteArray local = QFile::encodeName(partial);
        if (archive_write_open_filename(a.get(), local.constData()) != ARCHIVE_OK)
            return fail(error, QStringLiteral("cannot write %1: %2").arg(path, archiveError(a.get())));
        for (const Entry& entry : entries) {
            if (!writeEntry(a.get(), entry, error)) {
                a.reset();
                QFile::remove(partial);
                return false;
            }
        }
        if (archive_write_close(a.get()) != ARCHIVE_OK) {
            *error = QStringLiteral("cannot write %1: %2").arg(path, archiveError(a.get()));
            a.reset();
            QFile::remove(partial);
            return false;
        }
    }
    if (!sealArchive(partial, error)) {
        QFile::remove(partial);
        return false;
    }
    QFile::remove(path);
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        return fail(error, QStringLiteral("cannot write %1").arg(path));
    }
    return true;
}

bool looksLikeArchive(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(512);
    // Database dumps begin "SQLite format 3" or "PGDMP"; anything else is
    // taken for an archive and must then pass its checks.
    return !head.startsWith("SQLite format 3") && !head.startsWith("PGDMP");
}

bool hasArchiveHeader(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(kBlock).mid(257, 5) == "ustar";
}

std::optional<QList<Entry>> extract(const QString& path, const QString& folder, QString* error)
{
    if (!checkSeal(path, error))
        return std::nullopt;
    ArchivePtr a(archive_read_new());
    archive_read_support_format_tar(a.get());
    const QByteArray local = QFile::encodeName(path);
    if (archive_read_open_filename(a.get(), local.constData(), size_t(kChunk)) != ARCHIVE_OK) {
        fail(error, QStringLiteral("not a backup archive: %1").arg(archiveError(a.get())));
        return std::nullopt;
    }
    QList<Entry> entries;
    QSet<QString> names;
    QByteArray buffer(kChunk, Qt::Uninitialized);
    for (;;) {
        archive_entry* header = nullptr;
        const int r = archive_read_next_header(a.get(), &header);
        if (r == ARCHIVE_EOF)
            break;
        if (r != ARCHIVE_OK) {
            fail(error, QStringLiteral("damaged archive: %1").arg(archiveError(a.get())));
            return std::nullopt;
        }
        const char* rawName = archive_entry_pathname_utf8(header);
        const QString name = rawName ? QString::fromUtf8(rawName) : QString();
        if (name.isEmpty() || archive_entry_filetype(header) != AE_IFREG || names.contains(name)) {
            fail(error, QStringLiteral("unexpected archive entry \"%1\"").arg(name));
            return std::nullopt;
        }
        names.insert(name);
        if (name == QLatin1String(kDigestEntry))
            continue;   // checked above as bytes
        const QString target = QDir(folder).filePath(QStringLiteral("entry-%1").arg(entries.size()));
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly)) {
            fail(error, QStringLiteral("cannot write %1: %2").arg(target, out.errorString()));
            return std::nullopt;
        }
        for (;;) {
            const la_ssize_t n = archive_read_data(a.get(), buffer.data(), size_t(buffer.size()));
            if (n < 0) {
                fail(error, QStringLiteral("damaged archive at \"%1\": %2").arg(name, archiveError(a.get())));
                return std::nullopt;
            }
            if (n == 0)
                break;
            if (out.write(buffer.constData(), n) != n) {
                fail(error, QStringLiteral("cannot write %1: %2").arg(target, out.errorString()));
                return std::nullopt;
            }
        }
        entries.append({name, target});
    }
    return entries;
}

QString sha256OfFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

QString sha256OfBytes(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace BackupArchive
