#pragma once
// A logged-in client on a fresh database of each backend, for the windows of
// the shell.
#include "support/TestDb.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/FileDialogs.h"
#include "store/LocalFolderStore.h"

#include <QStringList>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

// Answers the file dialogs from lists (an empty list answers "cancel").
class ScriptedFileDialogs : public FileDialogs {
public:
    QString saveFileName(QWidget*, const QString& filter, const QString& defaultSuffix) override
    {
        saveFilter = filter;
        saveSuffix = defaultSuffix;
        ++asked;
        return savePaths.isEmpty() ? QString() : savePaths.takeFirst();
    }
    QString saveFileNameIn(QWidget* parent, const QString& directory, const QString& filter,
                           const QString& defaultSuffix) override
    {
        saveDirectory = directory;
        return saveFileName(parent, filter, defaultSuffix);
    }
    QString openFileName(QWidget*, const QString&) override
    {
        ++asked;
        return openPaths.isEmpty() ? QString() : openPaths.takeFirst();
    }
    QStringList savePaths;
    QStringList openPaths;
    QString saveFilter;
    QString saveSuffix;
    QString saveDirectory; // where the dialog opened, with a suggested name
    int asked = 0;
};

class ShellTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A local store of the test's own, so backup and restore have files to move.
        const QString storeRoot = tempDir.filePath("store");
        ctx = std::make_unique<AppContext>(AppContext{*dm, prompt, session, config, [storeRoot] {
            return std::unique_ptr<FileStore>(std::make_unique<LocalFolderStore>(storeRoot, "billbmp", "docs"));
        }});
    }
    void TearDown() override
    {
        ctx.reset();
        DbTest::TearDown();
    }
    // Stores a user with the given functions; returns its userID.
    int addUser(const QString& logname, const QString& password, const QList<int>& functions = {});
    // Logs the user in as the login window would.
    void loginAs(const QString& logname, int userID);

    Session session;
    std::unique_ptr<AppContext> ctx;
};
