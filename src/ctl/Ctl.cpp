#include "Ctl.h"

#include <QCommandLineParser>
#include <QMap>
#include <cstdio>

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

QString parseErrorText(const QCommandLineParser& parser, const QStringList& args)
{
    const QStringList unknown = parser.unknownOptionNames();
    if (unknown.isEmpty())
        return parser.errorText();
    for (const QString& a : args) {
        if (a == "--" + unknown.first() || a.startsWith("--" + unknown.first() + '='))
            return QStringLiteral("unknown option: --%1").arg(unknown.first());
    }
    return QStringLiteral("unknown option: -%1").arg(unknown.first());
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
    if (!parser.positionalArguments().isEmpty())
        throw CtlUsageError(QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first()));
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
    }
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

void printLine(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
