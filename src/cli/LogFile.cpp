#include "LogFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QStandardPaths>
#include <cstdio>
#include <unistd.h>

namespace {

LogEcho g_echo = LogEcho::None;
QString g_path;
QByteArray g_program;
QMutex g_mutex;

const char* levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return "debug";
    case QtInfoMsg: return "info";
    case QtWarningMsg: return "warning";
    case QtCriticalMsg: return "critical";
    case QtFatalMsg: return "fatal";
    }
    return "?";
}

void rotateIfFull(const QString& path)
{
    if (QFileInfo(path).size() < kLogFileLimit)
        return;
    const QString older = path + QLatin1String(".1");
    QFile::remove(older);
    QFile::rename(path, older);
}

void writeLine(const QByteArray& line)
{
    QMutexLocker lock(&g_mutex);
    if (g_path.isEmpty())
        return;
    rotateIfFull(g_path);
    QFile file(g_path);
    // A log that cannot be written never stops the program.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line);
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    QString text = message;
    text.replace('\n', QLatin1String("\n    "));   // a continuation stays under its line
    const QByteArray line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8() + ' ' +
                            g_program + '[' + QByteArray::number(::getpid()) +
                            "] " + levelName(type) + ' ' + (context.category ? context.category : "default") +
                            ": " + text.toUtf8() + '\n';
    writeLine(line);
    if (g_echo == LogEcho::Warnings && type >= QtWarningMsg) {
        std::fputs(text.toLocal8Bit().constData(), stderr);
        std::fputc('\n', stderr);
    }
}

QString stateHome()
{
    const QString fromEnv = qEnvironmentVariable("XDG_STATE_HOME");
    if (QDir::isAbsolutePath(fromEnv))
        return fromEnv;
    return QDir::homePath() + QLatin1String("/.local/state");
}

} // namespace

QString logFilePath()
{
    QString folder = stateHome();
    for (const QString& part : {QCoreApplication::organizationName(), QCoreApplication::applicationName()}) {
        if (!part.isEmpty())
            folder += '/' + part;
    }
    return folder + QLatin1String("/guardrail.log");
}

void installLogFile(const QString& program, LogEcho echo)
{
    const QString path = logFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QMutexLocker lock(&g_mutex);
        g_path = path;
        g_echo = echo;
        g_program = program.toUtf8();
    }
    // The categories of the layers show only warnings where no log is
    // installed (tests, benchmarks); the log takes their information too.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\nguardrail.*.info=true"));
    qInstallMessageHandler(handler);
}

void ensureRuntimeFolder()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const QString folder = QDir::tempPath() + QStringLiteral("/guardrail-runtime-%1").arg(::getuid());
    QDir().mkpath(folder);
    const QFileInfo info(folder);
    // Someone else's folder (or one open to others) is not ours to use: Qt
    // then warns, which is better than a shared runtime folder.
    if (!info.isDir() || info.ownerId() != ::getuid())
        return;
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
}
