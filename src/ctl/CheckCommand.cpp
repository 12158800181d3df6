// check --project ID --user LOGIN: the building-code findings of every bill.
#include "Ctl.h"

#include "work/CodeCheckWork.h"

#include <QJsonObject>

int cmdCheck(CtlContext& ctx, const CtlArgs& args)
{
    const int projectID = args.intValue("project");
    // authorize() has found the project and the user's right to it.
    const QList<BillCheck> bills = checkProjectBills(ctx.dm(), projectID);
    bool found = false;
    bool unchecked = false;
    for (const BillCheck& bill : bills) {
        if (!bill.error.isEmpty()) {
            // Not a finding, but not a pass either.
            ctx.prompt().error(QStringLiteral("序号 %1：%2").arg(bill.SuitOrderNum, bill.error));
            unchecked = true;
        }
        for (const StoredFinding& f : bill.findings) {
            printJson({{"DetailBillID", bill.DetailBillID},
                       {"SuitOrderNum", bill.SuitOrderNum},
                       {"rule", f.rule},
                       {"value", f.value},
                       {"limit", f.limit},
                       {"place", f.place}});
            found = true;
        }
    }
    return found || unchecked ? 1 : 0;
}
