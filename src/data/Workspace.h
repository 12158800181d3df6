#pragma once
// The reads and the bill deletion of the feeding workspace. Reads throw
// DbError; the window shows the message and keeps its grid as it was.
#include "DM.h"
#include "RecordSet.h"

#include <QList>
#include <optional>

// The opened projects with their creator's name (username), by project ID.
// An empty list gives no rows without asking the database.
// Of the given projects, those the user may open (own ones and those granted
// to him; every one when userID is 0), with their creator's name.
RecordSet openedProjects(TDM& dm, const QList<int>& projectIDs, int userID = 0);

// The bills of a project in DetailBillID order, with Guardrailsize
// (Guardraillen + "X" + GuardrailHeight) and the columns the workspace shows
// or acts on.
RecordSet detailBills(TDM& dm, int projectID);

// The result rows of a bill from subfieldMaterResult_view, by material type.
RecordSet materialResults(TDM& dm, int detailBillID);

// The project's parts bindings, numbered (rownum) by material category.
RecordSet projectBindings(TDM& dm, int projectID);

// Deletes the bill, its result rows and its bound parts in one transaction;
// throws DbError after rolling back.
void deleteDetailBill(TDM& dm, int detailBillID);

// A bill as the file store knows it: the key its diagram is named by, and
// what a person needs to find it.
struct BillRef {
    int DetailBillID = 0;
    int projectID = 0;
    QString SuitOrderNum;
    QString conerSetNum;   // empty for a straight bill
};
// Every bill of every project, by DetailBillID.
QList<BillRef> allBills(TDM& dm);

// A corner bill has a conerSetNum that is neither NULL nor empty.
bool isCornerBill(const QVariant& conerSetNum);

// The project and corner piece number (empty for a straight bill) of a
// bill; nothing when the bill does not exist.
struct BillPiece {
    int projectID = 0;
    QString conerSetNum;
};
std::optional<BillPiece> billPiece(TDM& dm, int detailBillID);
