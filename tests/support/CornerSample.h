#pragma once
// The shared boxes of a corner piece with the worked example's sizes (hh 50,
// Wc 50, Wx 20, Ws 20, H 1100, 每档<= 1200, S 110, equal division, both
// rails, allowances 0) and no segment filled, for tests and benchmarks.
#include "work/CornerSave.h"

inline CornerBill sampleCornerBill(int projectID)
{
    CornerBill c;
    c.projectID = projectID;
    c.UserID = "1";
    c.ColumnMaxSpace = "1200";
    c.GuardrailHeight = "1100";
    c.GuardrailPin = "1";
    c.GuardrailColor = QStringLiteral("白色");
    c.sharedColumnCount = "2";
    c.ColumnMargin = c.CrosspieceMargin = "0";
    c.StandPipeSpace = c.FixedValue = "110";
    c.standpipeLeft = c.StandpipeRight = c.StandpipeTop = c.StandpipeLow = "0";
    c.handrailID = "2";
    c.ColumnID = "3";
    c.CrosspieceID = "5";
    c.standpipeID = "6";
    c.handrailname = c.ColumnName = "50x50";
    c.CrosspieceName = c.standpipeName = "20x20";
    c.HandrailWidth = c.ColumnWidth = 50;
    c.CrosspieceWidth = c.standpipeWidth = 20;
    c.glassID = c.glassName = c.glassThick = "8";
    return c;
}

// A segment row with top and bottom margins 100.
inline CornerSegmentInput sampleCornerSegment(const QString& suit, const QString& length, const QString& left,
                                              const QString& right, CornerMode mode, const QString& handrail)
{
    CornerSegmentInput s;
    s.SuitOrderNum = suit;
    s.inputLen = length;
    s.LeftValue = left;
    s.Rightvalue = right;
    s.TopValue = s.lowerValue = "100";
    s.cornerMode = cornerModeText(mode);
    s.handrailSize = handrail;
    return s;
}
