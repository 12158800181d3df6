#include "Config.h"
#include "ConfigSearch.h"
#include "WorkLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcWork, "guardrail.work", QtWarningMsg)

namespace {

// Why a named configuration file cannot be read; empty when it can.
QString fileProblem(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("no configuration file %1").arg(path);
    if (!info.isFile() || !info.isReadable())
        return QStringLiteral("cannot read the configuration file %1").arg(path);
    return {};
}

} // namespace

AppConfig AppConfig::load(const QString& path)
{
    AppConfig c;
    if (!path.isEmpty())
        c.problem = fileProblem(path);
    if (!path.isEmpty() && c.problem.isEmpty()) {
        c.path = path;
        QSettings ini(path, QSettings::IniFormat);
        if (ini.status() != QSettings::NoError)
            c.problem = QStringLiteral("%1 is not a readable Config.ini").arg(path);
        auto text = [&ini](const char* key) { return ini.value(QLatin1String(key)).toString(); };
        c.db.driver = text("Database/Driver");
        c.db.database = text("Database/Database");
        c.db.userID = text("Database/UserID");
        c.db.password = text("Database/DatabasePassword");
        c.db.dataSource = text("Database/DataSource");
        c.companyName = text("TitleCompanyName/CompanyName");
        c.ftp.serverIP = text("FtpTransfer/serverIP");
        c.ftp.serverPort = text("FtpTransfer/serverPort");
        c.ftp.serverUser = text("FtpTransfer/serverUser");
        c.ftp.serverPassword = text("FtpTransfer/serverPassword");
        c.ftp.billIDbmpPath = text("FtpTransfer/billIDbmpPath");
        c.ftp.projectMapDocumentPath = text("FtpTransfer/projectMapDocumentPath");
    }
    if (c.db.driver.trimmed().isEmpty())
        c.db.driver = "SQLITE";
    // A mistyped driver would otherwise open a local SQLite file in silence.
    else if (!c.usesPostgres() && c.problem.isEmpty()
             && !QStringList{"SQLITE", "QSQLITE"}.contains(c.db.driver.trimmed(), Qt::CaseInsensitive))
        c.problem = QStringLiteral("unknown database driver %1 in %2 (SQLITE or QPSQL)").arg(c.db.driver, path);
    if (!c.usesPostgres() && c.db.database.trimmed().isEmpty())
        c.db.database = defaultSqlitePath();
    return c;
}

QStringList installedConfigFolders()
{
    return {QStringLiteral("/etc/guardrail"), QCoreApplication::applicationDirPath()};
}

AppConfig AppConfig::loadFromProgramFolder()
{
    return loadConfigFromFolders(installedConfigFolders());
}

AppConfig loadConfigFromFolders(const QStringList& folders)
{
    for (const QString& folder : folders) {
        const QDir dir(folder);
        for (const char* name : {"Config.ini", "config.ini"}) {
            const QString p = dir.filePath(QLatin1String(name));
            if (!QFileInfo::exists(p))
                continue;
            if (folder == folders.first())
                qCInfo(lcWork).noquote() << "configuration:" << p;
            else
                qCInfo(lcWork).noquote() << "configuration:" << p << "(none in" << folders.first()
                                         << "- a shared installation keeps it there)";
            return AppConfig::load(p);
        }
    }
    qCInfo(lcWork).noquote() << "configuration: no Config.ini in" << folders.join(", ") << "- the defaults";
    return AppConfig::load(QString());
}

QString AppConfig::defaultSqlitePath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dir);
    return QDir(dir).filePath("GuardrailProject.sqlite");
}

QString AppConfig::tempFolder()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/temp/";
    QDir().mkpath(dir);
    return dir;
}
