#pragma once
// The projects a user had open in the feeding workspace, kept per login in
// the client's own settings (QSettings, INI format, user scope, group
// "OpenedProjects"), so that the next login opens them again. Kept on the
// client rather than in the shared database: what is open is a matter of
// one desk, and no table has to change for it.
#include <QList>
#include <QString>

class TDM;

void rememberOpenedProjects(const QString& logname, const QList<int>& projectIDs);
QList<int> rememberedProjects(const QString& logname);

// The remembered projects the user may still open (his own and those
// granted to him), in the remembered order; a database error gives none.
QList<int> reopenedProjects(TDM& dm, int userID, const QString& logname);
