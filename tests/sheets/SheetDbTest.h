#pragma once
// Base of the sheet tests on both databases: the fixture's model names and
// what a reader sees in a cell of a built sheet.
#include "sheets/Workbook.h"
#include "support/BillFixture.h"
#include "support/TestDb.h"

class SheetDbTest : public DbTest {
protected:
    // A field of the catalogue's first model of the category.
    QString model(int category, const char* column = "ModelName")
    {
        return dm->scalar(QStringLiteral("select %1 from mainmaterial where mainmaterialID = ?").arg(column),
                          {testModelID(*dm, category)})
            .toString();
    }
    // Inside a merge, the merge's value.
    static QString at(const sheets::Sheet& s, const char* address)
    {
        const sheets::Range r = sheets::Range::parse(address);
        return s.shownText(r.top, r.left);
    }
    static bool merged(const sheets::Sheet& s, const char* address)
    {
        return s.merges().contains(sheets::Range::parse(address));
    }
};
