#pragma once
// "开料优化": how many stock bars the current project needs and how to cut
// them. The settings and each model's stock lengths, a row per model and
// colour with its figures, the patterns of the chosen group and their bars to
// scale. Planning runs in a worker thread with progress and cancel; the plan
// is exported as .xlsx, printed, and confirmed into the offcut stock.
#include "ui/shell/FileDialogs.h"
#include "work/ProjectCutting.h"

#include <QDialog>
#include <atomic>
#include <functional>

class CutBarView;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QThread;
struct AppContext;

class Tfrm_cutOptimize : public QDialog {
    Q_OBJECT
public:
    Tfrm_cutOptimize(AppContext& ctx, int projectID, const QString& projectName, QWidget* parent = nullptr);
    ~Tfrm_cutOptimize() override;

    void saveSettingsClick();   // 保存设置
    void computeClick();        // 计算: saves the settings, then plans in the worker
    void cancelClick();         // 取消
    void confirmClick();        // 确认方案
    void exportClick();         // 导出
    void printClick();          // 打印
    void labelsClick();         // 打印标签: one label per piece of the confirmed plan
    void remnantsClick();       // 余料库存
    void groupClicked(int row);

    bool isRunning() const { return m_worker != nullptr; }
    // Without the base-data right the settings and stock lengths are shown, not changed.
    bool settingsReadOnly() const { return !m_settingsEditable; }
    const ProjectCutPlan& plan() const { return m_plan; }

    QLineEdit* kerfEdit() const { return m_kerf; }
    QLineEdit* trimEdit() const { return m_trim; }
    QLineEdit* minRemnantEdit() const { return m_minRemnant; }
    QLineEdit* timeLimitEdit() const { return m_timeLimit; }
    QLineEdit* labelWidthEdit() const { return m_labelWidth; }
    QLineEdit* labelHeightEdit() const { return m_labelHeight; }
    QCheckBox* useRemnantsBox() const { return m_useRemnants; }
    QTableWidget* stockTable() const { return m_stock; }
    QTableWidget* groupTable() const { return m_groups; }
    QTableWidget* patternTable() const { return m_patterns; }
    CutBarView* barView() const { return m_bars; }
    QProgressBar* progressBar() const { return m_progress; }
    QPushButton* cancelButton() const { return m_cancel; }

    // Where 导出 asks for its file; the desktop's dialogs by default.
    void setFileDialogs(FileDialogs* dialogs) { m_fileDialogs = dialogs; }
    // 打印 and 打印标签 write this PDF file without the print dialog (tests).
    void setPrintToFile(const QString& pdfPath) { m_printFile = pdfPath; }

private:
    QWidget* buildSettings();
    QWidget* buildResults();
    void loadSettings();
    void loadStockTable();
    bool saveSettings();
    void planFinished();
    void showPlan();
    void setRunning(bool running);
    bool havePlan();

    AppContext& m_ctx;
    bool m_settingsEditable;
    int m_projectID;
    QString m_projectName;
    ProjectCutInput m_input;
    ProjectCutPlan m_plan;
    ProjectCutPlan m_workerPlan;    // written by the worker, read after it ended
    bool m_confirmed = false;
    std::atomic<bool> m_cancelRequested{false};
    QThread* m_worker = nullptr;

    QLineEdit* m_kerf;
    QLineEdit* m_trim;
    QLineEdit* m_minRemnant;
    QLineEdit* m_timeLimit;
    QLineEdit* m_labelWidth;
    QLineEdit* m_labelHeight;
    QCheckBox* m_useRemnants;
    QTableWidget* m_stock;
    QTableWidget* m_groups;
    QTableWidget* m_patterns;
    CutBarView* m_bars;
    QProgressBar* m_progress;
    QLabel* m_status;
    QPushButton* m_saveSettings;
    QPushButton* m_compute;
    QPushButton* m_cancel;
    // Buttons that act on the plan shown or the settings: idle while a
    // calculation runs, whose input has already replaced the shown plan's.
    QList<QPushButton*> m_idleOnly;
    QtFileDialogs m_desktopDialogs;
    FileDialogs* m_fileDialogs = &m_desktopDialogs;
    QString m_printFile;
};
