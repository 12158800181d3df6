#include "BillSave.h"

#include "Config.h"
#include "data/Lookups.h"
#include "data/Procedures.h"
#include "data/TextLimits.h"
#include "data/Workspace.h"
#include "store/FileStore.h"
#include "store/StoreMessages.h"

#include <QDir>

namespace {

bool isNumberText(const QString& text)
{
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}

bool isWholeNumberText(const QString& text)
{
    bool ok = false;
    text.trimmed().toInt(&ok);
    return ok;
}

BillSaveResult refused(const QString& message, const QString& field = {})
{
    BillSaveResult r;
    r.message = message;
    r.focusField = field;
    return r;
}

} // namespace

QString billNumberProblem(const StraightBill& b, QString* field)
{
    struct NumberBox {
        const QString& text;
        const char* column;
        const char* label;
    };
    const NumberBox boxes[] = {
        {b.Guardraillen, "Guardraillen", "长度（mm）"},
        {b.ColumnMaxSpace, "ColumnMaxSpace", "每档<="},
        {b.GuardrailHeight, "GuardrailHeight", "总高（mm）"},
        {b.LeftValue, "LeftValue", "左边距"},
        {b.Rightvalue, "Rightvalue", "右边距"},
        {b.TopValue, "TopValue", "上边距"},
        {b.lowerValue, "lowerValue", "下边距"},
        {b.TwoSpace, "TwoSpace", "双立柱间距"},
        {b.ColumnMargin, "ColumnMargin", "接插量或者焊接损耗量"},
        {b.CrosspieceMargin, "CrosspieceMargin", "余量"},
        {b.StandPipeSpace, "StandPipeSpace", "竖杆最大间距"},
        {b.FixedValue, "FixedValue", "固定间距值"},
        {b.standpipeLeft, "standpipeLeft", "接插量/超出间距 左"},
        {b.StandpipeRight, "StandpipeRight", "接插量/超出间距 右"},
        {b.StandpipeTop, "StandpipeTop", "接插量/超出间距 上"},
        {b.StandpipeLow, "StandpipeLow", "接插量/超出间距 下"},
    };
    for (const NumberBox& box : boxes) {
        if (!box.text.trimmed().isEmpty() && !isNumberText(box.text)) {
            if (field)
                *field = QString::fromLatin1(box.column);
            return QString::fromUtf8(box.label) + QStringLiteral("不是有效的数字，请检查输入");
        }
    }
    // The sheets multiply by the number of sets: it must be a whole number.
    if (!isWholeNumberText(b.GuardrailPin) || b.GuardrailPin.trimmed().toInt() < 1) {
        if (field)
            *field = QStringLiteral("GuardrailPin");
        return b.GuardrailPin.trimmed().isEmpty() ? QStringLiteral("榀数不能为空")
                                                  : QStringLiteral("榀数必须是大于0的整数");
    }
    if (!b.replaceedStandpipesCount.trimmed().isEmpty() && !isWholeNumberText(b.replaceedStandpipesCount)) {
        if (field)
            *field = QStringLiteral("replaceedStandpipesCount");
        return QStringLiteral("造型更换的竖杆数量（根）必须是整数");
    }
    return {};
}

QString billTextProblem(const StraightBill& bill, QString* field)
{
    return rowTextProblem(QStringLiteral("DetailBill"), insertDetailBillArgs(bill), field);
}

BillSaveResult saveStraightBill(TDM& dm, BillMode mode, const StraightBill& bill, const StoreFactory& makeStore,
                                const DiagramExport& exportDiagram)
{
    const QString suitOrder = bill.SuitOrderNum.trimmed();
    if (suitOrder.isEmpty())
        return refused(kSuitOrderEmptyText, "SuitOrderNum");
    if (bill.Guardraillen.trimmed().isEmpty())
        return refused(kLengthEmptyText, "Guardraillen");
    QString field;
    if (const QString textProblem = billTextProblem(bill, &field); !textProblem.isEmpty())
        return refused(textProblem, field);
    const QString numberProblem = billNumberProblem(bill, &field);
    if (!numberProblem.isEmpty())
        return refused(numberProblem, field);

    try {
        if (mode == BillMode::Add && suitOrderExists(dm, bill.projectID, suitOrder))
            return refused(kDuplicateSuitOrderText, "SuitOrderNum");
    } catch (const DbError&) {
        return refused(kDbErrorText);
    }

    // The diagram must be storable before the bill is written.
    std::unique_ptr<FileStore> store = makeStore ? makeStore() : nullptr;
    if (!store || !store->InitFtpClient())
        return refused(StoreMessages::kUploadConnectFailed);

    if (mode == BillMode::Edit) {
        if (!bill.glass && bill.standpipeName.trimmed().isEmpty())
            return refused(kChooseStandpipeText, "standpipeName");
        if (bill.glass && bill.glassName.trimmed().isEmpty())
            return refused(kChooseGlassText, "glassName");
    }

    const ProcResult proc = mode == BillMode::Add ? dm.callProc("insertDetailBill", insertDetailBillArgs(bill))
                                                  : dm.callProc("updateDetailBill", updateDetailBillArgs(bill));
    BillSaveResult r;
    if (!proc.ok()) {
        // Nothing was stored: there is no bill to attach a diagram to.
        r.message = proc.error == kUniqueViolationError ? kDuplicateSuitOrderText : kProcFailedText;
        if (proc.error == kUniqueViolationError)
            r.focusField = "SuitOrderNum";
        return r;
    }
    r.written = true;
    r.billID = proc.out.value("@returnBillID").toInt();
    if (r.billID == 0)
        r.billID = bill.DetailBillID;

    const QString name = billDiagramName(r.billID);
    const QString localPath = QDir(AppConfig::tempFolder()).filePath(name);
    if (!exportDiagram || !exportDiagram(localPath)) {
        r.message = StoreMessages::kUploadStepFailed;
        return r;
    }
    // The bill stays stored; the user learns that its diagram is missing.
    if (!store->SendFtpFile(localPath, name, FileStore::Folder::BillBmp)) {
        r.message = StoreMessages::kUploadFailed;
        return r;
    }
    r.succeeded = true;
    r.messageIsError = false;
    r.message = kProcOkText;
    return r;
}
