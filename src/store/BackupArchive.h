#pragma once
// The backup archive as a file: a POSIX tar (pax), written and read with
// libarchive, so any tar program can list and unpack it. Its last entry,
// "archive.sha256", holds the SHA-256 of every byte before it.
// This layer only packs and unpacks named files; what the entries mean (the
// manifest, the dump, the diagrams, the documents) is the backup's business.
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace BackupArchive {

struct Entry {
    QString name;        // the name inside the archive ("diagrams/BillID_5.bmp")
    QString localPath;   // the file on this computer
};

// Writes the entries in order into a new archive at `path`, sealed with
// archive.sha256; an existing file there is replaced only by a complete
// archive.
bool write(const QString& path, const QList<Entry>& entries, QString* error);

// False for a bare database dump (SQLite file or pg_dump custom format), the
// backups of earlier versions; anything else is to be read as an archive.
bool looksLikeArchive(const QString& path);
// The file begins with a tar header.
bool hasArchiveHeader(const QString& path);

// Checks the whole file first against archive.sha256 (and that entry and the
// end of the tar byte for byte), so a changed byte anywhere is found. Then
// unpacks every entry into `folder` under names of its
// own choosing (never the archive's names, so no entry can reach outside the
// folder) and returns the entries in archive order with their unpacked
// paths. Nothing when the file is not such an archive, is damaged or cut
// short, or holds anything but plain files or one name twice; *error says
// what.
std::optional<QList<Entry>> extract(const QString& path, const QString& folder, QString* error);

// The SHA-256 of a file as lower-case hex; empty when it cannot be read.
QString sha256OfFile(const QString& path);
QString sha256OfBytes(const QByteArray& bytes);

} // namespace BackupArchive
