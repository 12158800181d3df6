#include "OpenedProjects.h"

#include "data/DM.h"
#include "data/Projects.h"

#include <QCoreApplication>
#include <QSettings>

namespace {
QSettings userSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                     QCoreApplication::applicationName());
}

// Login names may hold characters QSettings treats as separators.
QString keyOf(const QString& logname)
{
    return QStringLiteral("OpenedProjects/") + QString::fromLatin1(logname.trimmed().toUtf8().toHex());
}
} // namespace

void rememberOpenedProjects(const QString& logname, const QList<int>& projectIDs)
{
    QStringList ids;
    for (const int id : projectIDs)
        ids << QString::number(id);
    userSettings().setValue(keyOf(logname), ids.join(','));
}

QList<int> rememberedProjects(const QString& logname)
{
    QList<int> ids;
    const QString stored = userSettings().value(keyOf(logname)).toString();
    for (const QString& part : stored.split(',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (ok && !ids.contains(id))
            ids << id;
    }
    return ids;
}

QList<int> reopenedProjects(TDM& dm, int userID, const QString& logname)
{
    const QList<int> remembered = rememberedProjects(logname);
    if (remembered.isEmpty())
        return {};
    QList<int> openable;
    try {
        const RecordSet rows = openableProjects(dm, userID);
        for (int r = 0; r < rows.rowCount(); ++r)
            openable << rows.value(r, "projectID").toInt();
    } catch (const DbError&) {
        return {};
    }
    QList<int> ids;
    for (const int id : remembered) {
        if (openable.contains(id))
            ids << id;
    }
    return ids;
}
