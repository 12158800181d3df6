#pragma once
// A project for the sheet tests: bills with suit orders 10, 9, 2 and the
// corner member 12*3 (handrails of three sizes, 9 before 10 only when sorted
// as numbers), column craft processes, a drilling binding, optional glass.
#include "data/DM.h"

#include <QString>

struct SheetProject {
    int userID = 0;
    int projectID = 0;
    QList<int> bills;
};

struct SheetProjectOptions {
    bool glass = false;
    bool crafts = true;
    bool columns = true;       // false: the column rows are absent (count 0)
    bool drilling = true;
    int extraBills = 0;        // more bills of suit orders 100, 101, ...
};

SheetProject makeSheetProject(TDM& dm, const QString& login, const SheetProjectOptions& options = {});

// Adds a glass result row (category 17, "800x600", count 3) to the bill.
void addGlassRow(TDM& dm, int projectID, int billID);
// A column craft process of the bill's order.
void addColumnCraft(TDM& dm, int projectID, const QString& suitOrderNum, const QString& name, const QString& count,
                    const QString& size, const QString& pin);

// A part of the catalogue (type 1 or 2 ...); returns its partsID.
int addTestPart(TDM& dm, int typeID, const QString& name, const QString& model, const QString& dusting);
// Binds the part to every set of the bill / to the whole project.
void bindPartToBill(TDM& dm, int billID, int partsID);
void bindPartToProject(TDM& dm, int projectID, int partsID, const QString& model, double count);

// The folder holding images/ with the sheet pictures (the source tree's resources/).
QString sheetPictureFolder();
