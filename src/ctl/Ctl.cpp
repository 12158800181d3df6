#include "Ctl.h"
#include "CtlLog.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <iostream>
#include <QMap>
#include <cstdio>
#include <cstdlib>

Q_LOGGING_CATEGORY(lcCtl, "guardrail.ctl", QtWarningMsg)

const AppConfig& CtlContext::config()
{
    if (!m_config)
        m_config = m_configPath.isEmpty() ? AppConfig::loadFromProgramFolder() : AppConfig::load(m_configPath);
    // A script must not write into the default database because of a typo
    // in --config or in the driver.
    if (!m_config->problem.isEmpty())
        throw CtlError(m_config->problem);
    return *m_config;
}

TDM& CtlContext::dm()
{
    if (!m_dm) {
        m_dm = std::make_unique<TDM>(&m_prompt);
        if (!m_dm->open(config().db))
            throw CtlError(kDbErrorText + ": " + m_dm->lastError());
    }
    return *m_dm;
}

const SignedInUser& CtlContext::user() const
{
    if (!m_user)
        throw std::logic_error("guardrailctl: a command that needs a user ran without one");
    return *m_user;
}

const QList<CtlOption>& actingUserOptions()
{
    static const QList<CtlOption> options{
        {"as", "LOGIN", "the user the command acts as, with his rights"},
        {"password-file", "FILE", "read that user's password from the first line of FILE (- : standard input)"},
    };
    return options;
}

CtlArgs::CtlArgs(const CtlCommand& command, const QStringList& args, const QMap<QString, QString>& global)
    : m_values(global)
{
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{"h", "help"});
    parser.addOption(help);
    for (const CtlOption& o : command.options)
        parser.addOption(QCommandLineOption(o.name, o.help, o.valueName));
    for (const CtlOption& o : actingUserOptions())
        parser.addOption(QCommandLineOption(o.name, o.help, o.valueName));
    // parse() takes the program name first.
    if (!parser.parse(QStringList{"guardrailctl"} + args))
        throw CtlUsageError(parseErrorText(parser, args));
    QStringList operands = parser.positionalArguments();
    if (!command.operand.isEmpty() && !operands.isEmpty())
        m_operand = operands.takeFirst();
    if (!operands.isEmpty())
        throw CtlUsageError(QStringLiteral("unexpected argument: %1").arg(operands.first()));
    m_help = parser.isSet(help);
    for (const CtlOption& o : actingUserOptions()) {
        if (!parser.isSet(o.name))
            continue;
        const QString value = parser.value(o.name);
        if (global.contains(o.name) && global.value(o.name).trimmed() != value.trimmed())
            throw CtlUsageError(QStringLiteral("--%1 is given twice with different values").arg(o.name));
        m_values[o.name] = value;
    }
    for (const CtlOption& o : command.options) {
        if (!parser.isSet(o.name))
            continue;
        if (o.valueName.isEmpty())
            m_flags << o.name;
        else
            m_values[o.name] = parser.value(o.name);   // the last one given wins
    }
    if (m_help)
        return;
    for (const CtlOption& o : command.options) {
        if (o.required)
            required(o.name);
        checkValue(o);
    }
}

// Values whose form the table states are checked before anything runs (no
// sign-in, no database): a malformed one is a wrong command line.
void CtlArgs::checkValue(const CtlOption& o) const
{
    if (!m_values.contains(o.name))
        return;
    const QString v = m_values.value(o.name).trimmed();
    if (o.valueName == QLatin1String("ID"))
        intValue(o.name);
    else if (o.valueName == QLatin1String("YYYY-MM-DD"))
        dateValue(o.name, {});
    else if (o.valueName.startsWith(QLatin1String("FILE.")) && v == QLatin1String("-"))
        throw CtlUsageError(QStringLiteral("--%1 - is not possible: %2 is no stream, name a file").arg(o.name, o.valueName));
}

QString CtlArgs::value(const QString& name, const QString& fallback) const
{
    return m_values.value(name, fallback);
}

QString CtlArgs::required(const QString& name) const
{
    if (!m_values.contains(name))
        throw CtlUsageError(QStringLiteral("--%1 is required").arg(name));
    return m_values.value(name);
}

bool CtlArgs::has(const QString& name) const
{
    return m_flags.contains(name) || m_values.contains(name);
}

int CtlArgs::intValue(const QString& name) const
{
    bool ok = false;
    const int v = required(name).toInt(&ok);
    if (!ok)
        throw CtlUsageError(QStringLiteral("--%1 must be a whole number").arg(name));
    return v;
}

InputLines::InputLines(const QString& source) : m_in(&std::cin)
{
    if (source == QLatin1String("-"))
        return;
    // A folder opens as a stream that reads nothing: that is no input.
    if (QFileInfo(source).isDir())
        throw CtlError(QStringLiteral("cannot read %1").arg(source));
    m_file.open(QFile::encodeName(source).toStdString());
    if (!m_file)
        throw CtlError(QStringLiteral("cannot read %1").arg(source));
    m_in = &m_file;
}

InputLines::~InputLines()
{
    std::free(m_stdinLine);
}

bool InputLines::next(QByteArray& line)
{
    if (m_in == &std::cin) {
        // A line at a time from stdin's own buffer (std::cin, kept in step
        // with stdio, takes it a character at a time); what std::cin read
        // before, a password say, came from the same buffer.
        const ssize_t length = ::getline(&m_stdinLine, &m_stdinCapacity, stdin);
        if (length < 0)
            return false;
        line = QByteArray(m_stdinLine, qsizetype(length)).trimmed();
        return true;
    }
    std::string text;
    if (!std::getline(*m_in, text))
        return false;
    line = QByteArray::fromStdString(text).trimmed();
    return true;
}

QDate CtlArgs::dateValue(const QString& name, const QDate& fallback) const
{
    if (!has(name))
        return fallback;
    const QDate d = QDate::fromString(value(name).trimmed(), Qt::ISODate);
    if (!d.isValid())
        throw CtlUsageError(QStringLiteral("--%1 must be a date YYYY-MM-DD").arg(name));
    return d;
}

void printJson(const QJsonObject& object)
{
    printLine(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void printLine(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
