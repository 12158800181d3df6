#pragma once
// "汇总统计方式绑定配件": binds parts to the current project per material
// group. Left: the project's bills and the diagram of the clicked one. Right:
// one tab per group (扶手, 立柱, 横杆, 竖杆, 其他) with the group's material
// summary, the parts of its part type and a binding panel, and below them the
// project's bindings. Bindings are written at once; there is no save step.
#include <QDialog>
#include <QList>

class DataGrid;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
struct AppContext;

class Tfrm_addSummaryBindParts : public QDialog {
    Q_OBJECT
public:
    enum Tab { Handrail, Column, Crosspiece, Standpipe, Other };

    // One group tab: what it binds and its widgets. Material tabs only: the
    // summary, the model box, the node counts and the total boxes.
    struct GroupTab {
        QString group;            // bindmode
        int partsTypeID = 0;      // 0 on the other-parts tab until a type is clicked
        int materialCategory = 0; // the model's category for 配件规格; 0: none
        DataGrid* summary = nullptr;
        DataGrid* parts = nullptr;
        QComboBox* model = nullptr;
        QLineEdit* nodes = nullptr;
        QPushButton* times2 = nullptr;
        QLineEdit* perNode = nullptr;
        QLineEdit* total = nullptr;
        QComboBox* craftList = nullptr;   // material tabs
        QLineEdit* craftText = nullptr;   // the other-parts tab
        QLineEdit* remark = nullptr;
        QLineEdit* partsModel = nullptr;   // 配件规格
        QLineEdit* search = nullptr;
        QList<QLineEdit*> totalBoxes;     // double-click copies into nodes
    };

    explicit Tfrm_addSummaryBindParts(AppContext& ctx, QWidget* parent = nullptr);

    void billClick();                                 // the diagram of the current bill
    void summaryClick(Tab tab);                       // model and 配件规格 from the summary row
    void partClick(Tab tab);                          // the selected part (and its per-node use)
    void copyTotal(Tab tab, QLineEdit* box);          // a total box's double-click
    void times2Click(Tab tab);                        // 乘2
    void searchClick(Tab tab);                        // 查找
    void bindClick(Tab tab);                          // 绑定
    void unbindClick();                               // 解除绑定: the bindings grid's current row
    void typeClick(QTreeWidgetItem* item);            // a type of the other-parts tree

    GroupTab& tab(Tab t) { return m_tabs[t]; }
    DataGrid* billsGrid() const { return m_bills; }
    DataGrid* bindingsGrid() const { return m_bindings; }
    DataGrid* craftSummaryGrid() const { return m_craftSummary; }
    QTreeWidget* typeTree() const { return m_typeTree; }
    QTabWidget* groupTabs() const { return m_groupTabs; }
    QLineEdit* totalBox(const QString& name) const;   // the six totals by lookup name, and 总档数
    QString selectedPartID() const { return m_partID; }
    QString diagramCaption() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildMaterialTab(Tab t, const QList<std::pair<QString, QString>>& totals, bool hasTimes2);
    QWidget* buildOtherTab();
    QWidget* buildPanel(Tab t, bool material);
    void updateTotal(Tab t);
    void loadAll();
    void loadBindings();
    void loadParts(Tab t, const QString& name);

    AppContext& m_ctx;
    QList<GroupTab> m_tabs;
    QString m_partID;
    DataGrid* m_bills;
    DataGrid* m_bindings;
    DataGrid* m_craftSummary = nullptr;
    QTreeWidget* m_typeTree = nullptr;
    QTabWidget* m_groupTabs;
    QTabWidget* m_diagramTab;
    QLabel* m_diagram;
    QList<std::pair<QString, QLineEdit*>> m_totals;
};
