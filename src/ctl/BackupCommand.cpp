#include "Ctl.h"

#include "data/Backup.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <iostream>

namespace {
int report(const BackupOutcome& r, const QString& file)
{
    if (!r.ok)
        throw CtlError(r.reason);
    printJson({{"ok", true}, {"file", file}});
    return 0;
}

// The database writes its backup into a file; "-" gets that file's bytes.
int backupToStdout(TDM& dm)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("guardrail.backup");
    const BackupOutcome r = backupDatabase(dm, file);
    if (!r.ok)
        throw CtlError(r.reason);
    QFile backup(file);
    if (!backup.open(QIODevice::ReadOnly))
        throw CtlError(QStringLiteral("cannot read the backup: %1").arg(backup.errorString()));
    OutputStream out(QStringLiteral("-"));
    while (!backup.atEnd())
        out.write(backup.read(1 << 20));
    if (!out.finish())
        throw CtlError(QStringLiteral("cannot write the backup to standard output"));
    return 0;
}

// Standard input is copied into a file first: a restore checks the whole
// backup before it replaces anything.
QString stdinToFile(const QTemporaryDir& dir)
{
    const QString file = dir.filePath("guardrail.backup");
    QFile copy(file);
    if (!copy.open(QIODevice::WriteOnly))
        throw CtlError(QStringLiteral("cannot write %1: %2").arg(file, copy.errorString()));
    char buffer[1 << 16];
    while (std::cin.read(buffer, sizeof buffer) || std::cin.gcount() > 0) {
        if (copy.write(buffer, std::cin.gcount()) != std::cin.gcount())
            throw CtlError(QStringLiteral("cannot write %1: %2").arg(file, copy.errorString()));
    }
    return file;
}
} // namespace

// backup --out FILE ("-": the backup on standard output, no JSON line)
int cmdBackup(CtlContext& ctx, const CtlArgs& a)
{
    const QString file = a.required("out");
    if (file == QLatin1String("-"))
        return backupToStdout(ctx.dm());
    return report(backupDatabase(ctx.dm(), file), file);
}

// restore --from FILE ("-": standard input)
int cmdRestore(CtlContext& ctx, const CtlArgs& a)
{
    const QString file = a.required("from");
    if (file != QLatin1String("-"))
        return report(restoreDatabase(ctx.dm(), file), file);
    QTemporaryDir dir;
    TDM& dm = ctx.dm();
    return report(restoreDatabase(dm, stdinToFile(dir)), file);
}
