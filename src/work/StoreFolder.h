#pragma once
// Which local store folder belongs to which database. Two databases used on
// one computer (a SQLite file and a PostgreSQL server, or two SQLite files)
// name their diagrams alike ("BillID_5"), so each gets a folder of its own,
// named from its identity. An installation from before this split keeps its
// files where they are: the first database that uses the store afterwards
// takes the old shared folder as its own, and a mark there says whose it is.
#include "work/Config.h"
#include "store/FileStore.h"

#include <memory>

// "sqlite:" + the absolute path of the file, or "postgresql:" + server +
// ":" + port + "/" + database name.
QString databaseIdentity(const DatabaseConfig& db);

// The folder name the identity gives: the kind, a readable part and the
// first 12 hex digits of the identity's SHA-256 (two paths that end alike
// still differ).
QString storeFolderName(const DatabaseConfig& db);

// The local store root of the database below `base`: `base`/store when the
// old shared folder is this database's (or has just been taken for it), else
// `base`/stores/<storeFolderName>. `base` is the user's data folder.
QString localStoreRoot(const DatabaseConfig& db, const QString& base);
QString localStoreRoot(const DatabaseConfig& db);

// The configured store for the configured database: FTP when serverIP is
// set, else the database's local folder.
std::unique_ptr<FileStore> makeStoreFor(const AppConfig& config);
