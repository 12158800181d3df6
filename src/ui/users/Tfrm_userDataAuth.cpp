#include "Tfrm_userDataAuth.h"

#include "prompt/Prompt.h"
#include "ui/basedata/BaseDataUi.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/WindowRoutines.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace basedata_ui;

namespace {

// "工程名称 [  ] 查找  创建人 [  ] 查找": the two searches of a page.
QHBoxLayout* searchPanel(QWidget* parent, QLineEdit* name, QLineEdit* creator, std::function<void(ProjectSearch)> find)
{
    auto* row = new QHBoxLayout;
    const std::pair<QString, QLineEdit*> boxes[] = {{QStringLiteral("工程名称"), name},
                                                    {QStringLiteral("创建人"), creator}};
    for (const auto& [caption, edit] : boxes) {
        row->addWidget(new QLabel(caption, parent));
        row->addWidget(edit);
        auto* button = new QPushButton(QStringLiteral("查找"), parent);
        const ProjectSearch by = edit == name ? ProjectSearch::Name : ProjectSearch::Creator;
        QObject::connect(button, &QPushButton::clicked, parent, [find, by] { find(by); });
        // Enter runs the search beside the box, not the dialog's first button.
        button->setAutoDefault(false);
        QObject::connect(edit, &QLineEdit::returnPressed, parent, [find, by] { find(by); });
        row->addWidget(button);
    }
    row->addStretch();
    return row;
}

} // namespace

Tfrm_userDataAuth::Tfrm_userDataAuth(AppContext& ctx, int targetUserID, const QString& targetName, QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_target(targetUserID)
    , m_grantable(new QTreeWidget(this))
    , m_grantedGrid(makeGrid(this))
    , m_granted(new RowTableModel<GrantedProject>(
          {
              {QStringLiteral("用户名称"), [](const GrantedProject& g) { return QVariant(g.username); }},
              {QStringLiteral("授权项目名称"), [](const GrantedProject& g) { return QVariant(g.projectName); }},
              {QStringLiteral("授权项目创建人"), [](const GrantedProject& g) { return QVariant(g.creator); }},
          },
          this))
    , m_grantableName(new QLineEdit(this))
    , m_grantableCreator(new QLineEdit(this))
    , m_grantedName(new QLineEdit(this))
    , m_grantedCreator(new QLineEdit(this))
    , m_status(new QLabel(QStringLiteral("当前代授权用户：") + targetName, this))
{
    setWindowTitle(QStringLiteral("用户数据权限"));
    setWindowState(Qt::WindowMaximized);
    auto* pages = new QTabWidget(this);

    auto* grantablePage = new QWidget(this);
    auto* grantBar = new QToolBar(grantablePage);
    addToolButton(grantBar, QStringLiteral("授权"), [this] { grantClick(); });
    m_grantable->setRootIsDecorated(false);
    m_grantable->setHeaderLabels({QStringLiteral("工程名称"), QStringLiteral("创建人"), QStringLiteral("创建日期"),
                                  QStringLiteral("下单日期"), QStringLiteral("发货日期"), QStringLiteral("工程描述"),
                                  QStringLiteral("备注"), QStringLiteral("工程编号")});
    auto* g = new QVBoxLayout(grantablePage);
    g->addLayout(searchPanel(this, m_grantableName, m_grantableCreator, [this](ProjectSearch by) { searchGrantable(by); }));
    g->addWidget(grantBar);
    g->addWidget(m_grantable);
    pages->addTab(grantablePage, QStringLiteral("系统数据权限"));

    auto* grantedPage = new QWidget(this);
    auto* withdrawBar = new QToolBar(grantedPage);
    addToolButton(withdrawBar, QStringLiteral("删除"), [this] { withdrawClick(); });
    m_grantedGrid->setModel(m_granted);
    auto* d = new QVBoxLayout(grantedPage);
    d->addWidget(withdrawBar);
    d->addLayout(searchPanel(this, m_grantedName, m_grantedCreator, [this](ProjectSearch by) { searchGranted(by); }));
    d->addWidget(m_grantedGrid);
    pages->addTab(grantedPage, QStringLiteral("用户数据权限"));

    auto* status = new QStatusBar(this);
    status->addWidget(m_status);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages);
    layout->addWidget(status);
    loadGranted();
    loadGrantable();
}

void Tfrm_userDataAuth::loadGrantable(ProjectSearch by, const QString& text)
{
    m_grantable->clear();
    QList<GrantableProject> rows;
    try {
        rows = grantableProjects(m_ctx.dm, m_target, by, text);
    } catch (const DbError&) {
        m_ctx.prompt.error(kDbErrorText);
    }
    for (const GrantableProject& p : rows) {
        auto* item = new QTreeWidgetItem(m_grantable, {p.projectName, p.creator, p.createDate, p.startDate, p.endDate,
                                                       p.description, p.remark, QString::number(p.projectID)});
        item->setCheckState(0, Qt::Unchecked);
    }
    m_grantable->header()->resizeSections(QHeaderView::ResizeToContents);
}

void Tfrm_userDataAuth::loadGranted(ProjectSearch by, const QString& text)
{
    QList<GrantedProject> rows;
    try {
        rows = grantedProjects(m_ctx.dm, m_target, by, text);
    } catch (const DbError&) {
        m_ctx.prompt.error(kDbErrorText);
    }
    m_granted->setRows(rows);
    selectFirstRow(m_grantedGrid);
    FitGridColumns(m_grantedGrid, 5);
}

void Tfrm_userDataAuth::searchGrantable(ProjectSearch by)
{
    loadGrantable(by, (by == ProjectSearch::Name ? m_grantableName : m_grantableCreator)->text());
}

void Tfrm_userDataAuth::searchGranted(ProjectSearch by)
{
    loadGranted(by, (by == ProjectSearch::Name ? m_grantedName : m_grantedCreator)->text());
}

void Tfrm_userDataAuth::grantClick()
{
    bool ticked = false;
    for (int i = 0; i < m_grantable->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_grantable->topLevelItem(i);
        if (item->checkState(0) != Qt::Checked)
            continue;
        ticked = true;
        const AuthResult r = grantProject(m_ctx.dm, m_target, item->text(7).trimmed().toInt());
        if (!r.ok)
            m_ctx.prompt.error(r.reason);
    }
    if (!ticked)
        return;
    // Once for all the ticked rows, not per row.
    loadGranted();
    m_ctx.prompt.information(kProcOkText);
    loadGrantable();
}

void Tfrm_userDataAuth::withdrawClick()
{
    const int row = currentRow(m_grantedGrid);
    if (row < 0) {
        m_ctx.prompt.information(kNoRecord);
        return;
    }
    const int projectID = m_granted->row(row).projectID;
    if (!m_ctx.prompt.question(kConfirmDelete))
        return;
    const AuthResult r = revokeProject(m_ctx.dm, m_target, projectID);
    if (!r.ok)
        m_ctx.prompt.information(r.reason);
    loadGranted();
    loadGrantable();
}
