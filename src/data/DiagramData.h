#pragma once
// What the dimensioned diagrams read besides the stored bill: which bills
// there are, their project and corner piece, and their cut rows. Throws DbError.
#include "DM.h"

#include <QList>
#include <QString>

struct BillPlace {
    int DetailBillID = 0;
    int projectID = 0;
    QString SuitOrderNum;
    QString conerSetNum;   // empty: a straight bill
};

// The named bills that exist, in the order named.
QList<BillPlace> billPlaces(TDM& dm, const QList<int>& detailBillIDs);
// The bills of a project.
QList<BillPlace> projectBillPlaces(TDM& dm, int projectID);

// A stored result row that is cut (count above 0), with its category name.
struct BillCutRow {
    QString category;
    QString model;
    QString size;
    double count = 0;
};
QList<BillCutRow> billCutRows(TDM& dm, int detailBillID);
