#pragma once
// Earlier versions of a straight bill as the user meets them: the edit and
// the deletion keep the version they replace (rows in data/BillVersions, a
// copy of the diagram on the store), 历史版本 restores one as a new edit,
// and a system administrator brings a deleted bill back.
#include "BillSave.h"
#include "data/BillVersions.h"

#include <QString>
#include <optional>

class FileStore;
class TDM;

// Keeps the bill as it was before a change. Construct before the change
// (it reads the rows), then, inside the change's transaction, keepRows;
// copyDiagram puts the copy of the diagram on the store before the change
// replaces or removes it.
class BillVersionKeeper {
public:
    // Throws DbError.
    BillVersionKeeper(TDM& dm, int detailBillID);
    // An edit (kVersionEdited) whose rows came out the same keeps nothing;
    // a deletion always keeps. Whether a version row was written. Throws DbError.
    bool keepRows(const QString& reason);
    // Copies the bill's stored diagram under the version's name and names it
    // in the row. True when copied or when the store has no diagram of the
    // bill (the version then has none); false when the store failed (*error).
    // The store must be set up (InitFtpClient). Throws DbError.
    bool copyDiagram(FileStore& store, QString* error);
    // The change failed after copyDiagram: the copy goes again.
    void discardDiagram(FileStore& store);
    qint64 versionID() const { return m_versionID; }

private:
    TDM& m_dm;
    int m_billID = 0;
    BillSnapshot m_before;
    qint64 m_versionID = 0;
    QString m_diagram;
};

// Keeps a corner piece as it was before a change: a version of each of its
// rows, grouped as one piece version, and one copy of the piece's picture.
// Used like BillVersionKeeper.
class CornerVersionKeeper {
public:
    // The piece's rows, read now. Throws DbError.
    CornerVersionKeeper(TDM& dm, const QList<int>& detailBillIDs);
    // Inside the change's transaction: a row that is gone is kept as
    // deleted, the others with `reason`. An edit that changed no row keeps
    // nothing; otherwise every row is kept, so the version is the whole
    // piece. Whether versions were written. Throws DbError.
    bool keepRows(const QString& reason);
    // Copies the piece's picture (`pictureName`) under the version's name
    // and names it in every row's version; as copyDiagram.
    bool copyPicture(FileStore& store, const QString& pictureName, QString* error);
    // The change failed: the copy goes again and, when the change had
    // written over the picture, the picture as it was is put back.
    void discardPicture(FileStore& store, bool pictureReplaced = false);
    qint64 pieceVersion() const { return m_pieceVersion; }

private:
    TDM& m_dm;
    QList<std::pair<int, BillSnapshot>> m_before;
    qint64 m_pieceVersion = 0;
    QString m_picture;       // the piece's picture's name
    std::optional<QByteArray> m_pictureBytes;
    QString m_copy;          // the copy's name on the store
};

// The bill a version describes, with its results and findings, ready for
// saveStraightBill.
StraightBill versionBill(const BillVersion& version, int detailBillID);

// 恢复 of 历史版本: saves the version as a new edit of the bill, its stored
// results and its diagram copy as they were (the current bill is kept as a
// version in turn). Refused when the version is not one of the bill's or its
// diagram copy cannot be read.
BillSaveResult restoreBillVersion(TDM& dm, int detailBillID, qint64 versionID, const StoreFactory& makeStore);

// A deleted bill back, from the version its deletion kept, as a new bill of
// its project with its earlier versions and its diagram; for users with
// 系统管理维护 (the connection's acting user). Refused when the project is
// gone, its 序号 is taken meanwhile, or the bill was restored already. A
// deleted corner piece comes back whole under its number (refused while
// another piece has that number); a segment deleted from a piece does not
// come back alone.
BillSaveResult restoreDeletedBill(TDM& dm, qint64 deletionVersionID, const StoreFactory& makeStore);

// 恢复 of the corner edit window's 历史版本: writes the piece version back
// over the piece's rows (its stored results exactly, and its picture), the
// piece as it is now kept as a version in turn. Rows the piece no longer
// has (a segment deleted since) are not brought back.
BillSaveResult restoreCornerVersion(TDM& dm, int projectID, const QString& conerSetNum, qint64 pieceVersion,
                                    const StoreFactory& makeStore);

inline const QString kVersionRestoredText = QStringLiteral("已恢复到版本 %1，原来的内容保存为新的历史版本。");
inline const QString kDeletedBillRestoredText = QStringLiteral("下料单 %1 已恢复。");
inline const QString kVersionNotFoundText = QStringLiteral("找不到这个历史版本，可能已经恢复或删除。");
inline const QString kSegmentAloneText = QStringLiteral("这是从转角下料单中删除的一段，不能单独恢复。");
inline const QString kPieceNumberTakenText = QStringLiteral("该工程中已有编号为 %1 的转角下料单，不能恢复。");
inline const QString kPieceRestoredText = QStringLiteral("转角下料单 %1 已恢复。");
inline const QString kVersionDiagramMissingText = QStringLiteral("这个历史版本的分栏图不在文件存储中，不能恢复。");
