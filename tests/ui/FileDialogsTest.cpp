// The desktop's file dialogs as the windows open them: in the documents
// folder, with a suggested name where one is given, wide enough for every
// column of the detail view, and with Chinese type names.
#include "Screenshot.h"
#include "ui/shell/FileDialogs.h"

#include "ui/shell/Translations.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct SeenDialog {
    QString directory;
    QStringList selected;
    int width = 0;
    QString folderType;
    bool columnsFit = false;
};

// Runs `open` and looks at the dialog it opens, then cancels it.
SeenDialog lookAt(const std::function<QString()>& open)
{
    SeenDialog seen;
    QTimer::singleShot(0, [&seen] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d) {
            ADD_FAILURE() << "no file dialog";
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        seen.directory = QDir(d->directory()).absolutePath();
        seen.selected = d->selectedFiles();
        seen.width = d->width();
        seen.folderType = d->iconProvider() ? d->iconProvider()->type(QFileInfo(documentsFolder())) : QString();
        auto* view = d->findChild<QTreeView*>("treeView");
        if (view) {
            // Every column shows its whole title within the view.
            QHeaderView* h = view->header();
            int total = 0;
            seen.columnsFit = true;
            for (int c = 0; c < h->count(); ++c) {
                const QString title = view->model()->headerData(c, Qt::Horizontal).toString();
                seen.columnsFit = seen.columnsFit && h->sectionSize(c) >= h->fontMetrics().horizontalAdvance(title);
                total += h->sectionSize(c);
            }
            seen.columnsFit = seen.columnsFit && total <= view->viewport()->width() + 1;
        }
        d->reject();
    });
    EXPECT_EQ(open(), QString());
    return seen;
}

} // namespace

TEST(QtFileDialogs, OpenInTheDocumentsFolderWithAllColumnsInSight)
{
    QtFileDialogs dialogs;
    const QString documents = QDir(documentsFolder()).absolutePath();
    const QString suggested = QDir(documents).filePath(QStringLiteral("东立面图.dwg"));
    struct Case {
        const char* what;
        std::function<QString()> open;
        QString selected; // the file name suggested, if any
    };
    const Case cases[] = {
        {"upload", [&] { return dialogs.openFileName(nullptr, QString()); }, QString()},
        {"export", [&] { return dialogs.saveFileName(nullptr, QStringLiteral("BMP文件(*.BMP)"), "BMP"); }, QString()},
        {"download",
         [&] { return dialogs.saveFileNameIn(nullptr, suggested, QStringLiteral(".dwg文件(*.dwg)"), "dwg"); },
         suggested},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SeenDialog seen = lookAt(c.open);
        EXPECT_EQ(seen.directory, documents);
        if (!c.selected.isEmpty()) {
            EXPECT_EQ(seen.selected, QStringList{c.selected});
        }
        EXPECT_GE(seen.width, 900);
        EXPECT_TRUE(seen.columnsFit);
        EXPECT_EQ(seen.folderType, QStringLiteral("文件夹"));
    }
}

// The download dialog over a folder with a sub-folder and two files.
TEST(QtFileDialogsScreenshot, Screenshot)
{
    QTemporaryDir folder;
    QDir(folder.path()).mkdir(QStringLiteral("施工图"));
    for (const char* name : {"东立面图.dwg", "合同.pdf"}) {
        QFile f(QDir(folder.path()).filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(20480, 'x'));
    }
    // As the program shows it on any system: Qt's own texts in Chinese.
    ASSERT_TRUE(installQtTranslations(qtTextsLocale(QLocale::c())));
    QtFileDialogs dialogs;
    QString shot;
    QTimer::singleShot(0, [&shot] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d)
            return;
        // The folder is read in the background: give it a moment.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 1500)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        shot = saveScreenshot(d, "file-dialog", QSize());
        d->reject();
    });
    dialogs.saveFileNameIn(nullptr, QDir(folder.path()).filePath(QStringLiteral("东立面图-下载.dwg")),
                           QStringLiteral(".dwg文件(*.dwg)"), "dwg");
    installQtTranslations(QLocale::c()); // Qt's English back for the other tests
    EXPECT_FALSE(shot.isEmpty());
}
