#include "CtlRunner.h"

#include "data/DM.h"
#include "data/Users.h"

#include <QProcess>

CtlResult runGuardrailctl(const QStringList& args, const QProcessEnvironment& env, int timeoutMs,
                          const QByteArray& input)
{
    return runGuardrailctlWithInput(args, input, env, timeoutMs);
}

CtlResult runGuardrailctlWithInput(const QStringList& args, const QByteArray& input, const QProcessEnvironment& env,
                                   int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(qEnvironmentVariable("GUARDRAIL_BIN_DIR") + "/guardrailctl", args);
    if (process.waitForStarted(timeoutMs))
        process.write(input);
    process.closeWriteChannel();
    CtlResult result;
    result.finished = process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit;
    if (!result.finished)
        process.kill();
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

void setTestPassword(TDM& dm, int userID, const QString& password)
{
    dm.run(QStringLiteral("UPDATE projectuser SET passwd = ? WHERE userID = ?"), {hashPassword(password), userID});
}

QProcessEnvironment withPassword(const QString& password, QProcessEnvironment env)
{
    env.insert(QStringLiteral("GUARDRAIL_PASSWORD"), password);
    return env;
}

CtlResult runGuardrailctlAs(const QString& login, const QStringList& args, const QByteArray& input,
                            const QString& password, int timeoutMs)
{
    return runGuardrailctlWithInput(QStringList{"--as", login} + args, input, withPassword(password), timeoutMs);
}
