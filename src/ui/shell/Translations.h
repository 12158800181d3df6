#pragma once
// Qt's own texts (standard buttons of message boxes, file dialogs) in the
// user's language, from Qt's translation files (Debian: qt6-translations-l10n).
#include <QLocale>

// Loads qtbase_<language>.qm for the locale from Qt's translations folder
// and installs it on the application, replacing what an earlier call
// installed. False when the folder holds no translation for the locale;
// Qt's English texts stay then.
bool installQtTranslations(const QLocale& locale = QLocale::system());

// The locale for Qt's own texts: the program's windows speak Chinese on any
// system, so its standard buttons and file dialogs do too. A Chinese system
// keeps its own variant (Traditional on a zh_TW system).
QLocale qtTextsLocale(const QLocale& system = QLocale::system());
