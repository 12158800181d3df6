#pragma once
// Runs the built guardrailctl (GUARDRAIL_BIN_DIR) as a child process; `input`
// is its standard input, closed after it. Commands that touch stored data
// act as a signed-in user: runGuardrailctlAs gives --as and the password.
#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class TDM;

struct CtlResult {
    bool finished = false;   // false: did not start or did not end in time
    int exitCode = -1;
    QString out;
    QString err;
};

CtlResult runGuardrailctl(const QStringList& args,
                          const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                          int timeoutMs = 60000, const QByteArray& input = {});
// The same with `input` written to its stdin (then closed).
CtlResult runGuardrailctlWithInput(const QStringList& args, const QByteArray& input,
                                   const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                                   int timeoutMs = 60000);

// The password the tests' users sign in with.
inline const QString kTestPassword = QStringLiteral("pw 测试'1");

// Stores the password (its hash) for the user; argon2id is slow, so only the
// users a test signs in as get one.
void setTestPassword(TDM& dm, int userID, const QString& password = kTestPassword);

// The environment with GUARDRAIL_PASSWORD set.
QProcessEnvironment withPassword(const QString& password = kTestPassword,
                                 QProcessEnvironment env = QProcessEnvironment::systemEnvironment());

// guardrailctl --as LOGIN ARGS... with the password in GUARDRAIL_PASSWORD.
CtlResult runGuardrailctlAs(const QString& login, const QStringList& args, const QByteArray& input = {},
                            const QString& password = kTestPassword, int timeoutMs = 60000);
