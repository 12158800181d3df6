#include "Startup.h"

#include "AppContext.h"
#include "Tfrm_firstAdmin.h"
#include "Tfrm_login.h"
#include "UiLog.h"
#include "cli/LogFile.h"
#include "prompt/Prompt.h"
#include "work/Config.h"
#include "data/DM.h"
#include "data/Users.h"

#include <QApplication>
#include <QFont>
#include <QLineEdit>

Q_LOGGING_CATEGORY(lcUi, "guardrail.ui", QtWarningMsg)

namespace {
// Only a reachable, empty user table asks for the administrator; an
// unreachable database goes straight to the login, which reports it.
bool needsAdministrator(TDM& dm)
{
    try {
        return dm.isOpen() && projectUserCount(dm) == 0;
    } catch (const DbError&) {
        return false;
    }
}
} // namespace

std::optional<AppConfig> openDataModule(TDM& dm, const std::function<AppConfig()>& readConfig,
                                        const AskRetry& askRetry)
{
    for (;;) {
        const AppConfig config = readConfig();
        // A Config.ini that cannot be read or names an unknown driver must not
        // silently open the local database instead of the shared one.
        QString error = config.problem;
        if (error.isEmpty()) {
            if (dm.open(config.db))
                return config;
            error = dm.lastError();
        }
        qCWarning(lcUi).noquote() << "start: the database cannot be opened:" << error;
        if (!askRetry(databaseFailureText(config, error))) {
            qCInfo(lcUi) << "start: the user quit";
            return std::nullopt;
        }
        qCInfo(lcUi) << "start: trying again";
    }
}

QString databaseFailureReason(const QString& driverError)
{
    static const struct {
        const char* marker;   // in the driver's text, any case
        const char* reason;
    } kReasons[] = {
        {"unknown database driver", "Config.ini 中的数据库驱动 (Driver) 无法识别，应为 SQLITE 或 QPSQL。"},
        {"no configuration file", "找不到指定的配置文件 Config.ini。"},
        {"configuration file", "配置文件 Config.ini 无法读取。"},
        {"Config.ini", "配置文件 Config.ini 无法读取。"},
        {"driver not loaded", "没有安装该数据库的驱动程序 (libqt6sql6-psql 或 libqt6sql6-sqlite)。"},
        {"connection refused", "服务器拒绝连接：该地址和端口上没有运行数据库服务，或被防火墙拦截。"},
        {"timeout expired", "连接超时：服务器没有在规定时间内应答。"},
        {"timed out", "连接超时：服务器没有在规定时间内应答。"},
        {"could not translate host name", "找不到服务器：无法解析该主机名。"},
        {"name or service not known", "找不到服务器：无法解析该主机名。"},
        {"no route to host", "无法到达服务器：网络不通。"},
        {"network is unreachable", "无法到达服务器：网络不通。"},
        {"password authentication failed", "数据库用户名或密码不正确。"},
        {"no password supplied", "数据库要求密码，但 Config.ini 中没有填写 DatabasePassword。"},
        {"no pg_hba.conf entry", "数据库服务器不允许从本机以该用户连接 (pg_hba.conf)。"},
        {"role", "数据库服务器上没有这个用户。"},
        {"does not exist", "数据库服务器上没有这个数据库。"},
        {"too many clients", "数据库服务器的连接数已满，请稍后重试。"},
        {"the database system is starting up", "数据库服务器正在启动，请稍后重试。"},
        {"the database system is shutting down", "数据库服务器正在关闭。"},
        {"unable to open database file", "无法打开数据库文件：文件夹不存在，或没有读写权限。"},
        {"file is not a database", "该文件不是数据库文件，或已损坏。"},
        {"database disk image is malformed", "数据库文件已损坏。"},
        {"readonly database", "数据库文件是只读的，无法写入。"},
        {"database is locked", "数据库文件被其他程序锁定，请稍后重试。"},
    };
    for (const auto& r : kReasons) {
        if (driverError.contains(QLatin1String(r.marker), Qt::CaseInsensitive))
            return QString::fromUtf8(r.reason);
    }
    return QStringLiteral("数据库驱动报告了一个未知的错误：%1").arg(driverError.simplified());
}

QString databaseFailureText(const AppConfig& config, const QString& driverError)
{
    QStringList lines{QStringLiteral("无法打开数据库。")};
    const DatabaseConfig& db = config.db;
    if (db.usesPostgres()) {
        lines << QStringLiteral("驱动：QPSQL (PostgreSQL)") << QStringLiteral("服务器：%1:%2").arg(db.host()).arg(db.port())
              << QStringLiteral("数据库：%1").arg(db.database.trimmed()) << QStringLiteral("用户：%1").arg(db.userID);
    } else {
        lines << QStringLiteral("驱动：%1").arg(db.driver.trimmed()) << QStringLiteral("数据库文件：%1").arg(db.database);
    }
    lines << QStringLiteral("配置文件：%1").arg(config.path.isEmpty() ? QStringLiteral("无 (使用默认设置)") : config.path)
          << QString() << QStringLiteral("原因：%1").arg(databaseFailureReason(driverError)) << QString()
          << QStringLiteral("详细信息已写入日志：%1").arg(logFilePath());
    return lines.join('\n');
}

bool runLogin(AppContext& ctx)
{
    ctx.session.LoginAccepted = false;
    QString logname;
    if (needsAdministrator(ctx.dm)) {
        Tfrm_firstAdmin admin(ctx);
        if (admin.exec() != QDialog::Accepted)
            return false;
        logname = admin.logname();
    }
    Tfrm_login login(ctx);
    if (!logname.isEmpty()) {
        login.Edit1->setText(logname);
        login.Edit2->setFocus();
    }
    login.exec();
    return ctx.session.LoginAccepted;
}

void installUiFont()
{
    QFont font = QApplication::font();
    QStringList families = font.families();
    if (families.isEmpty())
        families << font.family();
    for (const char* f : {"Noto Sans CJK SC", "Source Han Sans SC", "WenQuanYi Micro Hei", "Microsoft YaHei", "SimSun"}) {
        if (!families.contains(QLatin1String(f)))
            families << QLatin1String(f);
    }
    font.setFamilies(families);
    QApplication::setFont(font);
}
