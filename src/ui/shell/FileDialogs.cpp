#include "FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QHeaderView>
#include <QStandardPaths>
#include <QTreeView>

namespace {

// Type names in the detail view in Chinese (Qt's own say "Folder", "File").
class ChineseTypeNames : public QFileIconProvider {
public:
    QString type(const QFileInfo& info) const override
    {
        if (info.isDir())
            return QStringLiteral("文件夹");
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("文件") : suffix.toUpper() + QStringLiteral(" 文件");
    }
};

// Large enough that name, size, type and date all show; the columns after
// the name as wide as their contents.
void setUp(QFileDialog& dialog, ChineseTypeNames& types)
{
    dialog.setIconProvider(&types);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.resize(960, 560);
    for (QTreeView* view : dialog.findChildren<QTreeView*>()) {
        QHeaderView* header = view->header();
        header->setStretchLastSection(false);
        header->setMinimumSectionSize(90);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int c = 1; c < header->count(); ++c)
            header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    }
}

QString chosenPath(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString startIn(const QString& directory)
{
    return directory.isEmpty() ? documentsFolder() : directory;
}

} // namespace

QString documentsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A desktop without one gets it, rather than a dialog in the program's folder.
    QDir().mkpath(folder);
    return folder;
}

QString QtFileDialogs::saveFileName(QWidget* parent, const QString& filter, const QString& defaultSuffix)
{
    return saveFileNameIn(parent, QString(), filter, defaultSuffix);
}

QString QtFileDialogs::saveFileNameIn(QWidget* parent, const QString& directory, const QString& filter,
                                      const QString& defaultSuffix)
{
    QFileDialog dialog(parent, QString(), startIn(directory), filter);
    ChineseTypeNames types;
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    setUp(dialog, types);
    return chosenPath(dialog);
}

QString QtFileDialogs::openFileName(QWidget* parent, const QString& filter)
{
    QFileDialog dialog(parent, QString(), documentsFolder(), filter);
    ChineseTypeNames types;
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    setUp(dialog, types);
    return chosenPath(dialog);
}
