#pragma once
// 数据备份 / 数据恢复 and `guardrailctl backup` / `restore`: the whole
// workshop in one archive (store/BackupArchive: a POSIX tar). It holds, in
// this order:
//   manifest.json    format, formatVersion, schemaVersion, createdAt (UTC),
//                    database ("sqlite" or "postgresql"), dump {entry, size,
//                    sha256}, files [{entry, folder, name, size, sha256}],
//                    missing [{folder, name}] (rows whose file the store
//                    did not have at backup time)
//   manifest.sha256  the SHA-256 of manifest.json, as sha256sum prints it
//   database.dump    the database's own backup (data/Backup)
//   diagrams/NAME    every stored diagram of a bill, under its stored name
//                    (a corner piece's one picture, older BMPs too)
//   documents/NAME   every project document, under its stored name
//   archive.sha256   the SHA-256 of every byte before it (the seal)
// Diagrams are kept, not redrawn on restore: a restore gives back the very
// files the workshop had, whatever program version, fonts or model data the
// restoring computer has.
#include "BillSave.h"

#include <QString>
#include <QStringList>
#include <functional>

class TDM;

// Called before each file is fetched from or put into the store.
using BackupProgress = std::function<void(int done, int total, const QString& name)>;

struct WorkshopBackupResult {
    bool ok = false;
    QString message;       // what the user is told
    int diagrams = 0;      // files in the archive
    int documents = 0;
    QStringList missing;   // stored names the store did not have
};

// Reads which bills and documents there are, dumps the database, fetches
// every diagram and document from the store and writes the archive at
// `path` (replaced only by a complete archive). A store that cannot be
// reached fails the backup; a single file the store does not have is listed
// in the manifest and in the result, and the backup goes on.
WorkshopBackupResult backupWorkshop(TDM& dm, const StoreFactory& makeStore, const QString& path,
                                    const BackupProgress& progress = {});

struct WorkshopRestoreResult {
    bool ok = false;
    QString message;             // what the user is told
    bool filesIncluded = false;  // false: a database-only backup of an earlier version
    int diagrams = 0;            // files put back
    int documents = 0;
    int billsWithoutDiagram = -1; // after the restore; -1 when the store could not be listed
};

// Checks the archive first: the manifest against its digest, every entry
// against the manifest (no entry missing, none extra, each size and SHA-256),
// the database kind and schema version, and the dump as a backup of this
// system; then that the store can be reached. Any failure refuses with the
// database and the store unchanged. Then the files are put back (the ones
// they replace kept aside) and the database restored; when either fails the
// replaced files are put back as they were and the database stays as it was.
// A bare database backup of an earlier version restores the database only,
// and the message says that no files were included and how many bills lack
// their diagram afterwards.
WorkshopRestoreResult restoreWorkshop(TDM& dm, const StoreFactory& makeStore, const QString& path,
                                      const BackupProgress& progress = {});
