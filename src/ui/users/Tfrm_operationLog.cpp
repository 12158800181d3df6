#include "Tfrm_operationLog.h"

#include "DeletedBillsDialog.h"
#include "prompt/Prompt.h"
#include "sheets/AuditLogSheet.h"
#include "sheets/XlsxWriter.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/BusyWindow.h"
#include "work/Rights.h"
#include "work/SheetExport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kAll = QStringLiteral("全部");
// The window reads at most this many entries at once; the period narrows it.
constexpr int kMaxShown = 20000;

QDateEdit* dateBox(const QDate& date, QWidget* parent)
{
    auto* box = new QDateEdit(date, parent);
    box->setCalendarPopup(true);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return box;
}

} // namespace

Tfrm_operationLog::Tfrm_operationLog(AppContext& ctx, QWidget* parent)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_project(new QComboBox(this))
    , m_user(new QComboBox(this))
    , m_action(new QComboBox(this))
    , m_from(dateBox(QDate::currentDate().addDays(-30), this))
    , m_to(dateBox(QDate::currentDate(), this))
    , m_count(new QLabel(this))
    , m_grid(new QTableWidget(0, int(sheets::auditLogColumns().size()), this))
{
    setObjectName(QStringLiteral("frm_operationLog1"));
    setWindowTitle(QStringLiteral("操作日志"));
    auto* filters = new QHBoxLayout;
    const auto labelled = [this, filters](const QString& caption, QWidget* box) {
        filters->addWidget(new QLabel(caption, this));
        filters->addWidget(box);
    };
    labelled(QStringLiteral("工程"), m_project);
    labelled(QStringLiteral("用户"), m_user);
    labelled(QStringLiteral("操作"), m_action);
    labelled(QStringLiteral("从"), m_from);
    labelled(QStringLiteral("到"), m_to);
    auto* query = new QPushButton(QStringLiteral("查询"), this);
    auto* exportButton = new QPushButton(QStringLiteral("导出"), this);
    connect(query, &QPushButton::clicked, this, &Tfrm_operationLog::queryClick);
    connect(exportButton, &QPushButton::clicked, this, &Tfrm_operationLog::exportClick);
    filters->addWidget(query);
    filters->addWidget(exportButton);
    filters->addStretch();
    // Deleted bills come back through a system administrator only.
    m_deletedBills = new QPushButton(QStringLiteral("已删除的下料单"), this);
    m_deletedBills->setObjectName(QStringLiteral("deletedBillsButton"));
    connect(m_deletedBills, &QPushButton::clicked, this, &Tfrm_operationLog::deletedBillsClick);
    filters->addWidget(m_deletedBills);

    m_project->setMinimumContentsLength(12);
    m_action->addItem(kAll);
    m_action->addItems(auditActions());
    m_grid->setHorizontalHeaderLabels(sheets::auditLogColumns());
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(m_grid);
    layout->addWidget(m_count);
    fillChoices();
    queryClick();
    m_deletedBills->setVisible(filter().seesAll);
}

void Tfrm_operationLog::deletedBillsClick()
{
    DeletedBillsDialog dialog(m_ctx, this);
    if (m_deletedBillsShown)
        m_deletedBillsShown(dialog);
    else
        dialog.exec();
    // The restores are on record now.
    if (dialog.restoredCount() > 0)
        queryClick();
}

AuditFilter Tfrm_operationLog::filter() const
{
    AuditFilter f;
    f.viewerID = m_ctx.session.CurrentUser.userID.toInt();
    // A right that cannot be read is not held.
    try {
        f.seesAll = mayManageSystem(m_ctx.dm, f.viewerID);
    } catch (const DbError&) {
        f.seesAll = false;
    }
    if (m_project->currentIndex() > 0)
        f.projectID = m_project->currentData().toInt();
    if (m_user->currentIndex() > 0)
        f.logname = m_user->currentText();
    if (m_action->currentIndex() > 0)
        f.action = m_action->currentText();
    f.since = m_from->date().startOfDay();
    f.until = m_to->date().endOfDay();
    f.limit = kMaxShown;
    return f;
}

void Tfrm_operationLog::fillChoices()
{
    AuditFilter all = filter();
    all.projectID.reset();
    all.logname.clear();
    all.action.clear();
    all.since = {};
    all.until = {};
    QList<AuditRecord> records;
    try {
        records = readAudit(m_ctx.dm, all);
    } catch (const DbError& e) {
        m_ctx.prompt.error(e.userText());
        return;
    }
    QMap<int, QString> projects;
    QSet<QString> users;
    for (const AuditRecord& r : records) {
        if (r.projectID > 0)
            projects.insert(r.projectID, r.projectName.isEmpty() ? QString::number(r.projectID) : r.projectName);
        users.insert(r.logname);
    }
    m_project->addItem(kAll, 0);
    for (auto it = projects.begin(); it != projects.end(); ++it)
        m_project->addItem(QStringLiteral("%1 (%2)").arg(it.value()).arg(it.key()), it.key());
    QStringList names(users.begin(), users.end());
    names.sort();
    m_user->addItem(kAll);
    m_user->addItems(names);
}

void Tfrm_operationLog::queryClick()
{
    try {
        m_shown = readAudit(m_ctx.dm, filter());
    } catch (const DbError& e) {
        m_ctx.prompt.error(e.userText());
        return;
    }
    // Newest first: the last change is what a reader looks for.
    std::reverse(m_shown.begin(), m_shown.end());
    showRecords();
}

void Tfrm_operationLog::showRecords()
{
    m_grid->setRowCount(int(m_shown.size()));
    for (int row = 0; row < m_shown.size(); ++row) {
        const QStringList cells = sheets::auditLogRow(m_shown[row]);
        for (int c = 0; c < cells.size(); ++c)
            m_grid->setItem(row, c, new QTableWidgetItem(cells[c]));
    }
    m_grid->resizeColumnsToContents();
    m_count->setText(QStringLiteral("共 %1 条").arg(m_shown.size()));
}

void Tfrm_operationLog::exportClick()
{
    if (m_shown.isEmpty()) {
        m_ctx.prompt.information(QStringLiteral("没有可导出的日志"));
        return;
    }
    const QString path = m_fileDialogs->saveFileName(this, QStringLiteral("Excel文件(*.xlsx)"), QStringLiteral("xlsx"));
    if (path.isEmpty())
        return;
    try {
        BusyWindow busy(this);
        sheets::writeAuditLog(m_shown, path);
    } catch (const sheets::SheetFileError& e) {
        m_ctx.prompt.error(QStringLiteral("导出失败：%1").arg(e.reason));
        return;
    }
    openWorkbook(m_ctx.prompt, path, m_openWorkbook);
}
