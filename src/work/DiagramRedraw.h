#pragma once
// Draws a stored bill's diagram again from its stored inputs, as the add
// windows computed it: a straight bill alone, a corner segment with all the
// segments of its piece (as the corner edit window loads them). The engine
// is deterministic, so a bill whose inputs are all in its rows gets back the
// very picture it was saved with. Not stored, hence not redrawn: columns
// removed by hand in the straight editor, and the edit windows' own
// rounding and caption placement of a bill saved from them.
#include "data/Workspace.h"

#include <QHash>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class DiagramCanvas;
class TDM;

class DiagramRedraw {
public:
    explicit DiagramRedraw(TDM& dm);
    ~DiagramRedraw();
    DiagramRedraw(const DiagramRedraw&) = delete;
    DiagramRedraw& operator=(const DiagramRedraw&) = delete;

    // A file holding the bill's diagram in the format of the name it is
    // stored under, valid while this object lives (the bills of one corner
    // piece share one); empty with *error when the
    // bill's inputs no longer compute. Throws DbError.
    QString draw(const BillRef& bill, QString* error);

private:
    QString drawStraight(const BillRef& bill, QString* error);
    QString drawCorner(const BillRef& bill, QString* error);
    QString newFile(const BillRef& bill);

    TDM& m_dm;
    QTemporaryDir m_folder;
    std::shared_ptr<DiagramCanvas> m_canvas;
    QHash<QString, QString> m_pieces;   // "projectID/conerSetNum" -> drawn file
    int m_files = 0;
};
