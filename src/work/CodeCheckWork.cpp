/*
 * Runs the national code checks over a project's bills, stores their findings and builds the check
 * report. Project settings come from their stored keys, with the defaults standing in for keys
 * that no longer map to a value. checkProjectBills walks every bill in one transaction. Through
 * ProjectChecker it computes each straight bill on a shared canvas, and each corner piece only
 * once per piece number. It replaces the stored findings of each bill that computed. Storing or
 * updating settings reruns the checks, so the stored findings follow the settings, and the report
 * runs the checks afresh.
 */
#include "CodeCheckWork.h"

#include "CornerSave.h"
#include "StraightWork.h"
#include "core/CornerFeed.h"
#include "core/DiagramCanvas.h"
#include "data/FeedingBill.h"
#include "data/Lookups.h"
#include "sheets/XlsxWriter.h"
#include "data/Workspace.h"

#include <QHash>
#include <memory>

CodeSettings codeSettingsFrom(const StoredCodeSettings& stored)
{
    const CodeSettings defaults;
    // checksOn is taken as stored. use and drop fall back to the defaults when their key is
    // unknown.
    return {buildingUseFromKey(stored.buildingUse).value_or(defaults.use),
            dropClassFromKey(stored.dropClass).value_or(defaults.drop), stored.checksOn};
}

StoredCodeSettings storedCodeSettings(const CodeSettings& s)
{
    return {buildingUseKey(s.use), dropClassKey(s.drop), s.checksOn};
}

CodeSettings projectCodeSettings(TDM& dm, int projectID)
{
    // Read through dm.lookup under "code settings:<projectID>". A project with no stored settings
    // gets the default CodeSettings.
    const auto stored = dm.lookup<std::optional<StoredCodeSettings>>(
        QStringLiteral("code settings:%1").arg(projectID), [&] { return readProjectCodeSettings(dm, projectID); });
    return stored ? codeSettingsFrom(*stored) : CodeSettings{};
}

QList<StoredFinding> storedFindings(const QList<CodeFinding>& findings)
{
    QList<StoredFinding> out;
    for (const CodeFinding& f : findings)
        out.append({codeRuleKey(f.rule), f.value, f.limit, f.place, f.text()});
    return out;
}

QList<StoredFinding> segmentFindings(const QList<CodeFinding>& findings, int segment)
{
    QList<CodeFinding> own;
    // Segment numbers start at 1. For segment 2, only findings with segment 2 are kept.
    for (const CodeFinding& f : findings)
        if (f.segment == segment)
            own << f;
    return storedFindings(own);
}

namespace {

// The engines of one check run: a project may hold thousands of bills, and
// a canvas costs more to allocate than a piece to compute.
class ProjectChecker {
public:
    // One canvas is shared by the StraightWork of every straight bill in the run.
    ProjectChecker(TDM& dm, int projectID)
        : m_dm(dm)
        , m_projectID(projectID)
        , m_settings(projectCodeSettings(dm, projectID))
        , m_canvas(std::make_shared<DiagramCanvas>())
    {
    }

    BillCheck straight(int billID, const QString& suitNum)
    {
        BillCheck c{billID, suitNum, {}, {}};
        const std::optional<StraightBill> stored = readStraightBill(m_dm, billID);
        // A bill that cannot be read has no findings and no error, so its stored findings are
        // replaced by none.
        if (!stored)
            return c;
        StraightWork work(m_canvas);
        // A layout failure sets the error and leaves the findings empty.
        if (const LayoutStatus s = work.computeStoredBill(*stored); !s)
            c.error = s.error;
        else
            c.findings = storedFindings(checkStraightPiece(work.in, work.layout(), m_settings));
        return c;
    }

    BillCheck corner(int billID, const QString& suitNum, const QString& conerSetNum)
    {
        BillCheck c{billID, suitNum, {}, {}};
        // Trimmed, so " 3" and "3" share one computed piece.
        const Piece& piece = cornerPiece(conerSetNum.trimmed());
        c.error = piece.error;
        // Finds which segment of the piece this row is, as segment k+1. A row not among the
        // piece's billIDs gets no findings, but the piece's error goes to every row.
        for (int k = 0; k < kCornerSegmentCount; ++k)
            if (piece.billIDs[size_t(k)] == billID)
                c.findings = segmentFindings(piece.findings, k + 1);
        return c;
    }

private:
    struct Piece {
        std::array<int, kCornerSegmentCount> billIDs{};
        QList<CodeFinding> findings;
        QString error;
    };

    // A corner piece is computed once for all its rows.
    const Piece& cornerPiece(const QString& conerSetNum)
    {
        // Failures are kept too, so a failing piece is not computed again for its other rows.
        if (const auto it = m_pieces.constFind(conerSetNum); it != m_pieces.constEnd())
            return *it;
        Piece piece;
        // A piece that does not load is kept with empty billIDs and no error, so its rows get
        // neither findings nor an error.
        if (const std::optional<CornerBill> bill = loadDetailBill(m_dm, m_projectID, conerSetNum)) {
            piece.billIDs = bill->DetailBillIDs;
            if (const std::optional<CornerPieceInput> input = cornerPieceInput(*bill, BillMode::Add, &piece.error)) {
                const CornerPassResult pass = batch().BatchCornerFeed(*input);
                if (pass.ok())
                    piece.findings = checkCornerPiece(pass, m_settings);
                else
                    piece.error = pass.error->text();
            }
        }
        return *m_pieces.insert(conerSetNum, piece);
    }

    CornerBatch& batch()
    {
        // Made on the first corner piece and reset before each one, so no state carries over from
        // the previous piece.
        if (!m_batch)
            m_batch = std::make_unique<CornerBatch>();
        m_batch->reset();
        return *m_batch;
    }

    TDM& m_dm;
    int m_projectID;
    CodeSettings m_settings;
    std::shared_ptr<DiagramCanvas> m_canvas;
    std::unique_ptr<CornerBatch> m_batch;
    QHash<QString, Piece> m_pieces;
};

} // namespace

QList<BillCheck> checkProjectBills(TDM& dm, int projectID)
{
    const RecordSet bills = detailBills(dm, projectID);
    ProjectChecker checker(dm, projectID);
    QList<BillCheck> out;
    // All the findings writes commit together after the last bill.
    Transaction tx(dm);
    for (int r = 0; r < bills.rowCount(); ++r) {
        const int id = bills.value(r, QStringLiteral("DetailBillID")).toInt();
        const QString suitNum = bills.text(r, QStringLiteral("SuitOrderNum"));
        const QVariant conerSetNum = bills.value(r, QStringLiteral("conerSetNum"));
        // The raw conerSetNum value decides whether the row is computed as part of a corner piece.
        const BillCheck c = isCornerBill(conerSetNum) ? checker.corner(id, suitNum, conerSetNum.toString())
                                                      : checker.straight(id, suitNum);
        // A bill that no longer computes keeps what its save recorded.
        if (c.error.isEmpty())
            replaceBillFindings(dm, id, c.findings);
        out.append(c);
    }
    tx.commit();
    return out;
}

void storeProjectCodeSettings(TDM& dm, int projectID, const CodeSettings& settings)
{
    Transaction tx(dm);
    writeProjectCodeSettings(dm, projectID, storedCodeSettings(settings));
    // Runs inside this transaction, so the settings and the refreshed findings commit together.
    checkProjectBills(dm, projectID);
    tx.commit();
}

ProcResult insertProjectWithSettings(TDM& dm, int userID, const NewProject& project, const CodeSettings& settings)
{
    Transaction tx(dm); // the procedure's own transaction nests in this one
    const ProcResult r = insertProject(dm, userID, project);
    // A failed procedure returns before the commit, so no settings are written.
    if (!r.ok())
        return r;
    // The new project's id comes from the procedure's @returnProjectID out value.
    writeProjectCodeSettings(dm, r.out.value("@returnProjectID").toInt(), storedCodeSettings(settings));
    tx.commit();
    return r;
}

ProcResult updateProjectWithSettings(TDM& dm, int projectID, const NewProject& project, const CodeSettings& settings)
{
    Transaction tx(dm);
    const ProcResult r = updateProject(dm, projectID, project);
    if (!r.ok())
        return r;
    // Unlike an insert, an update reruns the checks through storeProjectCodeSettings.
    storeProjectCodeSettings(dm, projectID, settings);
    tx.commit();
    return r;
}

namespace {

QString ruleCaption(const QString& key)
{
    // Any key other than Height or Gap is captioned 底部空隙.
    if (key == codeRuleKey(CodeRuleKind::Height))
        return QStringLiteral("高度");
    if (key == codeRuleKey(CodeRuleKind::Gap))
        return QStringLiteral("净间距");
    return QStringLiteral("底部空隙");
}

} // namespace

sheets::CodeCheckReport projectCodeCheckReport(TDM& dm, int projectID)
{
    const CodeSettings settings = projectCodeSettings(dm, projectID);
    sheets::CodeCheckReport report;
    report.projectName = getProjectName(dm, projectID);
    report.settings = QStringLiteral("建筑用途：%1　临空高度：%2")
                          .arg(buildingUseCaption(settings.use), dropClassCaption(settings.drop));
    report.sources = nationalCodeRules().sources;
    report.checksOn = settings.checksOn;
    // Running the checks for the report also rewrites every computed bill's stored findings.
    for (const BillCheck& bill : checkProjectBills(dm, projectID)) {
        // A bill that failed is listed as unchecked by its 序号, with its error.
        if (!bill.error.isEmpty())
            report.unchecked << QStringLiteral("序号 %1：%2").arg(bill.SuitOrderNum, bill.error);
        for (const StoredFinding& f : bill.findings)
            report.lines.append({bill.SuitOrderNum, ruleCaption(f.rule), f.place, f.value, f.limit, f.text});
    }
    return report;
}

void writeCodeCheckWorkbook(const sheets::CodeCheckReport& report, const QString& path)
{
    // The workbook has one sheet, titled kCodeCheckTitle.
    sheets::Sheet sheet(sheets::kCodeCheckTitle);
    buildCodeCheckSheet(report, sheet);
    sheets::writeXlsx(sheet, path);
}
