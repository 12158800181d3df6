#pragma once
// Config.ini: where the database and the file store are, and the company
// name of the sheet titles. The data module and the file store each get
// their own section; this is the only place that reads the file.
#include "data/DatabaseConfig.h"
#include "store/FtpConfig.h"

#include <QString>

struct AppConfig {
    DatabaseConfig db;
    FtpConfig ftp;
    QString companyName;
    QString path;          // the file read, empty when none was found
    // Why the file named to load() cannot be trusted (missing, unreadable,
    // malformed, an unknown driver); empty when it was read or none was named.
    // The defaults are filled in all the same: the caller decides.
    QString problem;

    bool usesPostgres() const { return db.usesPostgres(); }
    bool usesFtp() const { return ftp.usesFtp(); }

    // Reads the given file; a missing file gives the defaults (and a problem).
    static AppConfig load(const QString& path);
    // The installation's Config.ini or config.ini: /etc/guardrail first, then
    // the program folder (see ConfigSearch.h).
    static AppConfig loadFromProgramFolder();
    // Default SQLite file in the user's data folder.
    static QString defaultSqlitePath();
    // "<CacheLocation>/temp/", created on demand.
    static QString tempFolder();
};
