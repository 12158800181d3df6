#include "FileDialogs.h"

#include <QFileDialog>

namespace {
QString chosenPath(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}
} // namespace

QString QtFileDialogs::saveFileName(QWidget* parent, const QString& filter, const QString& defaultSuffix)
{
    return saveFileNameIn(parent, QString(), filter, defaultSuffix);
}

QString QtFileDialogs::saveFileNameIn(QWidget* parent, const QString& directory, const QString& filter,
                                      const QString& defaultSuffix)
{
    QFileDialog dialog(parent, QString(), directory, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    return chosenPath(dialog);
}

QString QtFileDialogs::openFileName(QWidget* parent, const QString& filter)
{
    QFileDialog dialog(parent, QString(), QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return chosenPath(dialog);
}
