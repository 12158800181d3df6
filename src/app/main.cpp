// The desktop client. Its command line has only --help and --version, read
// before any window exists; Config.ini in /etc/guardrail or beside the program.
// Start-up: the log, configuration, the data module, the login, then the main
// window; without a working database or a login the process ends.
#include "cli/DesktopProgram.h"
#include "cli/LogFile.h"
#include "core/DiagramCanvas.h"
#include "work/Config.h"
#include "data/DM.h"
#include "data/Session.h"
#include "store/FileStore.h"
#include "work/ChangeWatch.h"
#include "work/StoreFolder.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/MessageBoxPrompt.h"
#include "ui/shell/Startup.h"
#include "ui/shell/Tfrm_main.h"
#include "ui/shell/Translations.h"
#include "ui/shell/WheelGuard.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QCoreApplication::setApplicationName("guardrail");
    QCoreApplication::setOrganizationName("Talvik");
    if (const std::optional<int> done = handleDesktopCommandLine(commandLineArguments(argc, argv), GUARDRAIL_VERSION))
        return *done;

    ensureRuntimeFolder();
    QApplication app(argc, argv);
    // No display name: the platform would append it to every window title,
    // which already names what the window is.
    installLogFile(QStringLiteral("guardrail"), LogEcho::Warnings);
    installFontSubstitutions();
    installUiFont();
    installQtTranslations(qtTextsLocale());
    installWheelGuard(app);

    MessageBoxPrompt prompt;
    Session session;
    session.DrawScale = 10;
    TDM dm(&prompt);
    const std::optional<AppConfig> config =
        openDataModule(dm, [] { return AppConfig::loadFromProgramFolder(); },
                       [&prompt](const QString& message) { return prompt.retryOrQuit(message); });
    if (!config)
        return 0;
    session.CompanyTitle = config->companyName;

    AppContext ctx{dm, prompt, session, *config, [opened = *config] { return makeStoreFor(opened); }};
    if (!runLogin(ctx))
        return 0;

    // The windows follow what other clients change.
    ChangeWatch changes(dm);
    ctx.changes = &changes;
    changes.start();

    Tfrm_main mainWindow(ctx);
    prompt.setParent(&mainWindow);
    mainWindow.showMaximized();
    return app.exec();
}
