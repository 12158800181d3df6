#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/DiagramCanvas.h"
#include "ui/shell/WheelGuard.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName("guardrail-tests");
    installFontSubstitutions();
    // As the client starts: choice and number boxes take the wheel only with the focus.
    installWheelGuard(app);
    // The client's own settings (projects reopened at login) never reach
    // the real home folder.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    return RUN_ALL_TESTS();
}
