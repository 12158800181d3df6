#include "DiagramRedraw.h"

#include "CornerSave.h"
#include "StoreSweep.h"
#include "StraightWork.h"
#include "core/CornerFeed.h"
#include "core/DiagramCanvas.h"
#include "data/FeedingBill.h"
#include "data/MaterialPicks.h"

DiagramRedraw::DiagramRedraw(TDM& dm)
    : m_dm(dm)
    , m_canvas(std::make_shared<DiagramCanvas>())
{
}

DiagramRedraw::~DiagramRedraw() = default;

QString DiagramRedraw::newFile(const BillRef& bill)
{
    // Ends as the stored name does, so the file is written in its format.
    return m_folder.filePath(QString::number(m_files++) + u'-' + StoreNames::currentDiagramName(diagramOwner(bill)));
}

QString DiagramRedraw::draw(const BillRef& bill, QString* error)
{
    if (!m_folder.isValid()) {
        *error = QStringLiteral("no temporary folder for the diagrams");
        return {};
    }
    return bill.conerSetNum.trimmed().isEmpty() ? drawStraight(bill, error) : drawCorner(bill, error);
}

QString DiagramRedraw::drawStraight(const BillRef& ref, QString* error)
{
    const std::optional<StraightBill> stored = readStraightBill(m_dm, ref.DetailBillID);
    if (!stored) {
        *error = QStringLiteral("the bill is gone");
        return {};
    }
    StraightWork work(m_canvas);
    if (const LayoutStatus s = work.computeStoredBill(*stored); !s) {
        *error = s.error;
        return {};
    }
    work.draw();
    const QString path = newFile(ref);
    if (!work.exportBmp(path, work.in.Guardraillen)) {
        *error = QStringLiteral("cannot write %1").arg(path);
        return {};
    }
    return path;
}

QString DiagramRedraw::drawCorner(const BillRef& ref, QString* error)
{
    const QString key = QString::number(ref.projectID) + u'/' + ref.conerSetNum.trimmed();
    if (const auto it = m_pieces.constFind(key); it != m_pieces.constEnd())
        return *it;
    const std::optional<CornerBill> piece = loadDetailBill(m_dm, ref.projectID, ref.conerSetNum.trimmed());
    if (!piece) {
        *error = QStringLiteral("the corner piece is gone");
        return {};
    }
    // As the add window computed it: the rows do not tell whether a piece
    // was edited since, and the edit window places captions a little apart.
    const std::optional<CornerPieceInput> input = cornerPieceInput(*piece, BillMode::Add, error);
    if (!input)
        return {};
    CornerBatch batch;
    const CornerPassResult pass = batch.BatchCornerFeed(*input);
    if (!pass.ok()) {
        *error = pass.error->text();
        return {};
    }
    const QString path = newFile(ref);
    if (!batch.diagram().SaveBmp(m_folder.path(), path, batch.getimgwidth()).isOk()) {
        *error = QStringLiteral("cannot write %1").arg(path);
        return {};
    }
    m_pieces.insert(key, path);
    return path;
}
