#pragma once
// The [FtpTransfer] section of Config.ini as the file store needs it. Every
// value is text as read; a missing key reads empty.
#include <QString>

struct FtpConfig {
    QString serverIP;
    QString serverPort;
    QString serverUser;
    QString serverPassword;
    QString billIDbmpPath;
    QString projectMapDocumentPath;

    // An empty serverIP means the local folder store.
    bool usesFtp() const { return !serverIP.trimmed().isEmpty(); }
};
