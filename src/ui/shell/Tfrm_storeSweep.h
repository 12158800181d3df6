#pragma once
// "文件存储清理" (frm_storeSweep1), under 系统管理维护: what the file store
// and the database disagree on, with the counts, and the two mends:
// removing the files no row names and drawing the missing diagrams.
#include "work/StoreSweep.h"

#include <QWidget>

struct AppContext;
class QLabel;
class QPushButton;
class QTableWidget;

class Tfrm_storeSweep : public QWidget {
public:
    explicit Tfrm_storeSweep(AppContext& ctx, QWidget* parent = nullptr);

    // "检查": lists the leftovers, nothing changed.
    void checkClick();
    // "删除无主文件": asks, then removes the files no row names.
    void deleteClick();
    // "重画缺少的分栏图": draws and stores the missing diagrams.
    void redrawClick();

    QTableWidget* findingsGrid() const { return m_grid; }
    QLabel* countsLabel() const { return m_counts; }
    const SweepReport& report() const { return m_report; }

private:
    void run(const SweepOptions& options);
    void showReport();

    AppContext& m_ctx;
    SweepReport m_report;
    QLabel* m_counts;
    QTableWidget* m_grid;
};
