// Writes the manual pages of guardrail and guardrailctl and the bash
// completion of guardrailctl into a folder, from the same tables that make
// their --help. Run by the build; not installed.
//   guardrail_make_docs FOLDER
#include "Ctl.h"
#include "cli/DesktopProgram.h"

#include <QDir>
#include <QFile>
#include <cstdio>

#ifndef GUARDRAIL_VERSION
#define GUARDRAIL_VERSION "1.0.0"
#endif

namespace {
bool writeFile(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: guardrail_make_docs FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(folder.path());
    const QString version = QStringLiteral(GUARDRAIL_VERSION);
    const bool ok = writeFile(folder.filePath("guardrail.1"), manPage(desktopProgram(), version))
                    && writeFile(folder.filePath("guardrailctl.1"), manPage(ctlProgram(), version))
                    && writeFile(folder.filePath("guardrailctl.bash-completion"), bashCompletion(ctlProgram()));
    return ok ? 0 : 1;
}
