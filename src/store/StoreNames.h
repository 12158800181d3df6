#pragma once
// Checks shared by both stores: which file and folder names are accepted,
// where a configured folder is on the FTP server, and the atomic replace of
// a local file.
#include <QByteArray>
#include <QString>
#include <optional>

namespace StoreNames {

// The stored name of a bill's diagram. This is the one place that decides
// it: everything that stores, fetches, lists or sweeps diagrams asks here.
QString billDiagramName(int detailBillID);
// The bill a stored file name is the diagram of; nothing for a name that is
// not a diagram name (a document, a check file, a half-written temporary).
std::optional<int> billOfDiagram(const QString& fileName);

// A file name (no folders): not empty, not "." or "..", no path separator,
// no control character (a CR/LF would end an FTP command early).
bool checkFileName(const QString& name, QString* error);
// A configured folder: no control characters. Any text else is used as is.
bool checkFolder(const QString& folder, QString* error);
// The folder stays below the store's root: no ".." segment.
bool checkFolderStaysInside(const QString& folder, QString* error);

// The folder a setting names on the FTP server: the working directory
// after login (the PWD reply) and the setting joined by exactly one "/".
// The setting is relative to the working directory whether or not it starts
// with "/"; an empty setting is the working directory itself. Runs of "/"
// count as one, "." segments of the setting are dropped and so is a trailing
// "/" (the root stays "/"). A ".." segment is the caller's to refuse
// (checkFolderStaysInside).
// Bytes, not text: the PWD reply is passed on as the server sent it and the
// setting comes already encoded (UTF-8 or GBK). Neither encoding has "/"
// inside a multi-byte character, so no character is cut.
QByteArray remoteFolder(const QByteArray& workingDirectory, const QByteArray& folder);

// Copies `from` to `to` through a temporary file beside `to`, so that an
// existing `to` is replaced only by a complete copy.
bool copyAtomically(const QString& from, const QString& to, QString* error);

} // namespace StoreNames
