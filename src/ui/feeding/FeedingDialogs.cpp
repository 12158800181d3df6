/*
 * Opens each feeding editor as a modal dialog that lives on the stack, gives it a refresh callback
 * built from the workspace, and, for the straight bill editors, reports whether anything was
 * saved. The callback reloads the workspace's bills for the session's current project and then
 * replays its bill click. A null workspace gives an empty callback.
 */
#include "FeedingDialogs.h"

#include "FeedingBillForm.h"
#include "Tfrm_defaultParams.h"
#include "ui/corner/CornerFeedingForm.h"
#include "ui/shell/AppContext.h"
#include "ui/workspace/Tfrm_Feeding.h"

namespace {
// The editors show the new state in the workspace after saving.
std::function<void()> workspaceRefresh(AppContext& ctx, Tfrm_Feeding* workspace)
{
    if (!workspace)
        return {};
    // The lambda holds a reference to ctx and the raw workspace pointer, so it may only run while
    // both are alive; the editors below run it only within exec().
    return [&ctx, workspace] {
        workspace->loadDetailBill(ctx.session.CurrentProjectID);
        workspace->DBGrid3CellClick();
    };
}
} // namespace

bool openAddFeeding(AppContext& ctx, Tfrm_Feeding* workspace)
{
    Tfrm_addFeeding editor(ctx, workspace);
    editor.setWorkspaceRefresh(workspaceRefresh(ctx, workspace));
    editor.exec();
    // savedBills counts every save made while the window was open, so an add window that saved
    // twice still returns true.
    return editor.savedBills() > 0;
}

bool openEditFeeding(AppContext& ctx, int detailBillID, Tfrm_Feeding* workspace)
{
    Tfrm_editFeeding editor(ctx, detailBillID, workspace);
    editor.setWorkspaceRefresh(workspaceRefresh(ctx, workspace));
    editor.setWindowState(editor.windowState() | Qt::WindowMaximized);
    editor.exec();
    return editor.savedBills() > 0;
}

void openAddCornerFeeding(AppContext& ctx, Tfrm_Feeding* workspace)
{
    Tfrm_addCornerFeeding editor(ctx, workspace);
    editor.setWorkspaceRefresh(workspaceRefresh(ctx, workspace));
    editor.setWindowState(editor.windowState() | Qt::WindowMaximized);
    editor.exec();
}

void openEditCornerFeeding(AppContext& ctx, const QString& conerSetNum, const QString& suitPrefix,
                           Tfrm_Feeding* workspace)
{
    Tfrm_editCornerFeeding editor(ctx, conerSetNum, suitPrefix, workspace);
    editor.setWorkspaceRefresh(workspaceRefresh(ctx, workspace));
    editor.setWindowState(editor.windowState() | Qt::WindowMaximized);
    editor.exec();
}

void openDefaultParams(AppContext& ctx, QWidget* parent)
{
    Tfrm_defaultParams dialog(ctx, parent);
    dialog.exec();
}
