#pragma once
// A straight bill as the editor hands it to the save, with plausible
// results: for the tests and benchmarks of the save path, which store what
// they are given and compute nothing.
#include "data/FeedingBill.h"

inline StraightBill sampleStraightBill(int projectID, const QString& suit, const QString& length = QStringLiteral("2400"))
{
    StraightBill b;
    b.projectID = projectID;
    b.UserID = "1";
    b.SuitOrderNum = suit;
    b.Guardraillen = length;
    b.GuardrailHeight = "1100";
    b.ColumnMaxSpace = "1200";
    b.GuardrailPin = "2";
    b.GuardrailColor = QStringLiteral("白色");
    b.subfield = "2";
    b.handrailname = "50x50";
    b.ColumnName = "50x50";
    b.CrosspieceName = "40x20";
    b.standpipeName = "20x20";
    b.results = {{{length, "1"}, {"1050", "3"}, {"1025", "4"}, {"770", "16"}, {"0", "0"}}};
    return b;
}
