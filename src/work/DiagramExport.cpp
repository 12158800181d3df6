#include "DiagramExport.h"

#include "CornerSave.h"
#include "StraightWork.h"

#include "core/CornerFeed.h"
#include "core/DiagramCanvas.h"
#include "core/Numeric.h"
#include "data/DiagramData.h"
#include "data/FeedingBill.h"
#include "data/Lookups.h"
#include "data/PackingSheetData.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <memory>

namespace {

// Order-number order: the leading number, then the text, then the key.
void sortByOrderNumber(QList<BillPlace>& bills)
{
    std::stable_sort(bills.begin(), bills.end(), [](const BillPlace& a, const BillPlace& b) {
        const long long na = leadingNumber(a.SuitOrderNum), nb = leadingNumber(b.SuitOrderNum);
        if (na != nb)
            return na < nb;
        if (a.SuitOrderNum != b.SuitOrderNum)
            return a.SuitOrderNum < b.SuitOrderNum;
        return a.DetailBillID < b.DetailBillID;
    });
}

// The cut rows of a bill, counted for one set and for all of them; rows of
// the same cut (a corner piece's segments) are added up.
void addCuts(QList<DiagramCut>& cuts, TDM& dm, const StraightBill& bill)
{
    const qint64 sets = std::max<qint64>(1, parseWholeNumber(bill.GuardrailPin).value_or(1));
    for (const BillCutRow& row : billCutRows(dm, bill.DetailBillID)) {
        const qint64 count = qint64(Round(row.count));
        auto same = std::find_if(cuts.begin(), cuts.end(), [&](const DiagramCut& c) {
            return c.category == row.category && c.model == row.model && c.colour == bill.GuardrailColor &&
                   c.length == row.size;
        });
        if (same == cuts.end()) {
            cuts.append({row.category, row.model, bill.GuardrailColor, row.size, count, count * sets});
        } else {
            same->perSet += count;
            same->total += count * sets;
        }
    }
}

QString holesNote(const StraightBill& b)
{
    if (b.glass || !b.fixedSpacing || b.CrosspieceHoleNum.trimmed().isEmpty())
        return {};
    return QStringLiteral("横杆孔数：%1    第一孔距：%2").arg(b.CrosspieceHoleNum, b.CrosspieceHolePosition);
}

class PageReader {
public:
    explicit PageReader(TDM& dm) : m_dm(dm) {}

    QList<DiagramPage> pages(QList<BillPlace> bills)
    {
        sortByOrderNumber(bills);
        QList<DiagramPage> out;
        QSet<QString> piecesDone;
        for (const BillPlace& b : bills) {
            if (b.conerSetNum.isEmpty()) {
                if (auto page = straightPage(b))
                    out << *page;
                continue;
            }
            const QString piece = QStringLiteral("%1/%2").arg(b.projectID).arg(b.conerSetNum);
            if (piecesDone.contains(piece))
                continue;
            piecesDone.insert(piece);
            if (auto page = cornerPage(b))
                out << *page;
        }
        return out;
    }

private:
    QString projectName(int projectID)
    {
        auto it = m_projectNames.constFind(projectID);
        if (it == m_projectNames.constEnd())
            it = m_projectNames.insert(projectID, getProjectName(m_dm, projectID));
        return *it;
    }

    std::optional<DiagramPage> straightPage(const BillPlace& place)
    {
        const std::optional<StraightBill> stored = readStraightBill(m_dm, place.DetailBillID);
        if (!stored)
            return std::nullopt;
        const StraightBill& b = *stored;
        DiagramPage page;
        page.title = QStringLiteral("%1    序号：%2    尺寸：%3x%4    榀数：%5")
                         .arg(projectName(b.projectID), b.SuitOrderNum, b.Guardraillen, b.GuardrailHeight,
                              b.GuardrailPin);
        page.captions << b.feedSubFieldstr;
        if (const QString holes = holesNote(b); !holes.isEmpty())
            page.notes << holes;
        // The stored boxes through the editor's own computation (edit mode:
        // the lengths as typed), on a canvas nothing is drawn on.
        StraightWork work(std::make_shared<DiagramCanvas>(1, 1));
        work.addMode = false;
        work.setModel(kHandrailCategory, b.handrailID, b.HandrailWidth);
        work.setModel(kColumnCategory, b.ColumnID, b.ColumnWidth);
        work.setModel(kCrosspieceCategory, b.CrosspieceID, b.CrosspieceWidth);
        work.setModel(kStandpipeCategory, b.standpipeID, b.standpipeWidth);
        work.setGlass(b.glassID, b.glassThick);
        work.setSwitches(b.HandrailHas, b.ColumnIsTwo, b.CrosspieceTopHas, b.CrosspieceLowHas, b.glass,
                         b.fixedSpacing);
        work.setPickerTexts({b.handrailname + '-', b.ColumnName + '-', b.CrosspieceName + '-',
                             b.standpipeName + '-', b.glassName});
        work.setDiagramLists({}, b.standpipeTomodelFields, b.replaceedStandpipes);
        work.setTexts(b.Guardraillen, b.GuardrailHeight, {});
        if (const LayoutStatus s = work.computeFromBoxes(b); s)
            page.pieces << DiagramPiece{work.in, work.layout(), 0, false, {}};
        else
            page.notes << QStringLiteral("按存储的数据无法重新计算，未绘出：%1").arg(s.error);
        addCuts(page.cuts, m_dm, b);
        return page;
    }

    std::optional<DiagramPage> cornerPage(const BillPlace& place)
    {
        const std::optional<CornerBill> corner = loadDetailBill(m_dm, place.projectID, place.conerSetNum);
        if (!corner)
            return std::nullopt;
        DiagramPage page;
        QStringList orders;
        QStringList storedCaptions;
        for (size_t j = 0; j < corner->DetailBillIDs.size(); ++j) {
            const int id = corner->DetailBillIDs[j];
            if (id == 0)
                continue;
            const std::optional<StraightBill> row = readStraightBill(m_dm, id);
            if (!row)
                continue;
            orders << row->SuitOrderNum;
            if (!storedCaptions.contains(row->feedSubFieldstr))
                storedCaptions << row->feedSubFieldstr;
            if (const QString holes = holesNote(*row); !holes.isEmpty())
                page.notes << QStringLiteral("%1（序号 %2）%3").arg(cornerSegmentName(int(j) + 1), row->SuitOrderNum,
                                                                  holes);
            addCuts(page.cuts, m_dm, *row);
        }
        page.title = QStringLiteral("%1    转角护栏 %2    序号：%3    总高：%4    榀数：%5")
                         .arg(projectName(place.projectID), corner->conerSetNum, orders.join(QStringLiteral("、")),
                              corner->GuardrailHeight, corner->GuardrailPin);
        QString error, field;
        const std::optional<CornerPieceInput> input = cornerPieceInput(*corner, BillMode::Edit, &error, &field);
        if (!input) {
            page.captions = storedCaptions;
            page.notes << QStringLiteral("按存储的数据无法重新计算，未绘出：%1").arg(error);
            return page;
        }
        if (!m_batch)
            m_batch = std::make_unique<CornerBatch>();
        m_batch->reset();
        const CornerPassResult pass = m_batch->BatchCornerFeed(*input);
        for (const CornerSegmentResult& s : pass.segments) {
            const QString label = QStringLiteral("%1 序号 %2")
                                      .arg(cornerSegmentName(s.segment),
                                           corner->segments[size_t(s.segment - 1)].SuitOrderNum.trimmed());
            page.pieces << DiagramPiece{s.input, s.layout, s.startX, true, label};
            // Every row of a piece stores the caption of its last segment:
            // each segment's own line comes from the pass.
            page.captions << s.caption;
        }
        if (page.captions.isEmpty())
            page.captions = storedCaptions;
        if (pass.error)
            page.notes << QStringLiteral("按存储的数据无法重新计算，未绘出：%1").arg(pass.error->text());
        return page;
    }

    TDM& m_dm;
    QHash<int, QString> m_projectNames;
    std::unique_ptr<CornerBatch> m_batch;   // its canvas is costly: one for all pieces
};

} // namespace

QList<DiagramPage> billDiagramPages(TDM& dm, const QList<int>& detailBillIDs)
{
    return PageReader(dm).pages(billPlaces(dm, detailBillIDs));
}

QList<DiagramPage> projectDiagramPages(TDM& dm, int projectID)
{
    return PageReader(dm).pages(projectBillPlaces(dm, projectID));
}

DiagramExportResult writeDiagramFile(const QList<DiagramPage>& pages, const QString& path)
{
    DiagramExportResult r;
    if (pages.isEmpty()) {
        r.message = QStringLiteral("当前没有记录！");
        return r;
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("pdf") && suffix != QLatin1String("svg")) {
        r.message = kDiagramSuffixText;
        return r;
    }
    const QString error = suffix == QLatin1String("pdf") ? writeDiagramPdf(pages, path) : writeDiagramSvg(pages, path);
    if (!error.isEmpty()) {
        r.message = error;
        return r;
    }
    r.written = true;
    r.pages = int(pages.size());
    r.message = kDiagramWrittenText.arg(pages.size()).arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    return r;
}
