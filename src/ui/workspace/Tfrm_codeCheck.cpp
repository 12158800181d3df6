#include "Tfrm_codeCheck.h"

#include "prompt/Prompt.h"
#include "sheets/SheetMessages.h"
#include "sheets/XlsxWriter.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/BusyWindow.h"
#include "work/CodeCheckWork.h"
#include "work/SheetExport.h"

#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

Tfrm_codeCheck::Tfrm_codeCheck(AppContext& ctx, int projectID, QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_projectID(projectID)
    , m_settings(new QLabel(this))
    , m_grid(new QTableWidget(this))
    , m_status(new QLabel(this))
{
    setObjectName("frm_codeCheck");
    setWindowTitle(sheets::kCodeCheckTitle);
    m_settings->setWordWrap(true);
    m_grid->setObjectName("findingsGrid");
    m_grid->setColumnCount(int(sheets::codeCheckColumns().size()));
    m_grid->setHorizontalHeaderLabels(sheets::codeCheckColumns());
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->hide();
    m_status->setObjectName("status");
    m_status->setWordWrap(true);

    auto* refresh = new QPushButton(QStringLiteral("重新检查"), this);
    auto* exportButton = new QPushButton(QStringLiteral("导出Excel"), this);
    exportButton->setObjectName("exportButton");
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    connect(refresh, &QPushButton::clicked, this, &Tfrm_codeCheck::refreshClick);
    connect(exportButton, &QPushButton::clicked, this, &Tfrm_codeCheck::exportClick);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(refresh);
    buttons->addStretch();
    buttons->addWidget(exportButton);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_settings);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_status);
    layout->addLayout(buttons);
    resize(980, 520);
    refreshClick();
}

void Tfrm_codeCheck::refreshClick()
{
    try {
        BusyWindow busy(this);
        m_report = projectCodeCheckReport(m_ctx.dm, m_projectID);
    } catch (const DbError& e) {
        m_ctx.prompt.error(e.userText());
    }
    showReport();
}

void Tfrm_codeCheck::showReport()
{
    setWindowTitle(sheets::kCodeCheckTitle + QStringLiteral(" - ") + m_report.projectName);
    m_settings->setText(m_report.settings + QStringLiteral("\n依据：") + m_report.sources);
    m_grid->setRowCount(int(m_report.lines.size()));
    for (int r = 0; r < m_report.lines.size(); ++r) {
        const sheets::CodeCheckLine& l = m_report.lines[r];
        const QString cells[] = {l.SuitOrderNum, l.rule, l.place, QString::number(l.value), QString::number(l.limit),
                                 l.text};
        for (int c = 0; c < 6; ++c)
            m_grid->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    m_grid->resizeColumnsToContents();
    QStringList status;
    if (!m_report.checksOn)
        status << sheets::kChecksOffText;
    else if (m_report.lines.isEmpty())
        status << sheets::kNoFindingsText;
    for (const QString& u : m_report.unchecked)
        status << QStringLiteral("未能检查：") + u;
    m_status->setText(status.join(u'\n'));
    m_status->setVisible(!status.isEmpty());
}

void Tfrm_codeCheck::exportClick()
{
    const QString path =
        sheetFilePath(m_report.projectName, sheets::kCodeCheckTitle, QDateTime::currentDateTime(), m_folder);
    try {
        writeCodeCheckWorkbook(m_report, path);
    } catch (const sheets::SheetFileError& e) {
        m_ctx.prompt.error(sheets::exportFailedText(QDir::toNativeSeparators(e.path), e.reason));
        return;
    }
    m_lastExport = path;
    openWorkbook(m_ctx.prompt, path, m_open);
}
