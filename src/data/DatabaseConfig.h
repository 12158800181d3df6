#pragma once
// Where the database is: the [Database] section of Config.ini as the data
// module needs it. Every value is text as read; a missing key reads empty.
#include <QString>

struct DatabaseConfig {
    QString driver;        // "SQLITE" (default) or "QPSQL"
    QString database;      // SQLite file path or PostgreSQL database name
    QString userID;
    QString password;
    QString dataSource;    // host or host:port (PostgreSQL)

    bool usesPostgres() const;
    // The server of DataSource (127.0.0.1 when empty) and its port (5432 when
    // not given).
    QString host() const;
    int port() const;
};
