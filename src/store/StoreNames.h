#pragma once
// Checks shared by both stores: which file and folder names are accepted,
// where a configured folder is on the FTP server, and the atomic replace of
// a local file.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace StoreNames {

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

// When a copy reaches the disk: before copyAtomically returns, or only when
// the caller syncs it later (syncToDisk), so that a batch of copies waits
// for the disk once instead of once per file.
enum class Durability { Now, Later };

// Copies `from` to `to` through a temporary file beside `to`, so that an
// existing `to` is replaced only by a complete copy.
bool copyAtomically(const QString& from, const QString& to, QString* error, Durability durability = Durability::Now);
// The same for bytes already in memory (a diagram just encoded).
bool writeAtomically(const QByteArray& data, const QString& to, QString* error,
                     Durability durability = Durability::Now);
// Waits until the files (and their folders' entries) are on the disk. A file
// that is gone meanwhile is skipped.
bool syncToDisk(const QStringList& paths, QString* error);

// Diagram names: the one place that knows how a diagram is named on the
// store and so in which format it is kept: everything that stores, fetches,
// lists, backs up or sweeps diagrams asks here (the writers write the format the
// name's suffix says). Diagrams are PNG: lossless and about a tenth of the
// 8-bit BMPs stored before, which stay readable under their old names.

// The bill a diagram is shown for. A corner segment row also names its
// piece (project and piece number): the piece keeps one picture that all its
// rows show.
struct DiagramOwner {
    int detailBillID = 0;
    int projectID = 0;
    QString conerSetNum;   // empty for a straight bill
    bool isCornerSegment() const { return !conerSetNum.trimmed().isEmpty(); }
};

// A straight bill's diagram: "BillID_<id>.png".
QString billDiagramName(int detailBillID);
// A corner piece's one picture: "Corner_<project>_<piece number>.png".
QString cornerDiagramName(int projectID, const QString& conerSetNum);
// How every bill's diagram was stored before, a corner segment's too:
// "BillID_<id>.bmp".
QString legacyBillDiagramName(int detailBillID);
// The name a bill's diagram is stored under now.
QString currentDiagramName(const DiagramOwner& owner);
// The names a bill's diagram may be found under, the current one first.
QStringList diagramNamesToRead(const DiagramOwner& owner);
// What a stored file name is the diagram of (detailBillID 0 for a piece's
// picture, which all the piece's rows show); nothing for a name that is not
// exactly one the functions above give (a document, a check file, a
// half-written temporary, "BillID_05.bmp").
std::optional<DiagramOwner> diagramOwnerOf(const QString& fileName);

// The copy of a diagram an earlier version of a bill keeps:
// "BillVersion_<version>.png", or ".bmp" when the copied diagram was one.
QString versionDiagramName(qint64 versionID, bool legacyBmp = false);
// The version a stored name is the diagram copy of; nothing for any other name.
std::optional<qint64> versionOfDiagram(const QString& fileName);

} // namespace StoreNames
