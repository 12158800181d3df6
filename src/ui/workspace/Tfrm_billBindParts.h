#pragma once
// "手动绑定配件及造型": binds parts to one bill. Lists the parts not yet bound
// to the bill (all, of the clicked part type, or by name) and binds the
// ticked ones, all or nothing.
#include <QDialog>
#include <optional>

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
struct AppContext;

class Tfrm_billBindParts : public QDialog {
    Q_OBJECT
public:
    Tfrm_billBindParts(AppContext& ctx, int detailBillID, const QString& guardrailsize, QWidget* parent = nullptr);

    // A part type node (not the root): its unbound parts.
    void TreeView1Click(QTreeWidgetItem* item);
    // Each change of the name box: the unbound parts whose name contains it.
    void nameChanged();
    // 绑定: the ticked parts in list order; closes the dialog.
    void bindClick();

    QTreeWidget* typeTree() const { return m_types; }
    QTreeWidget* partList() const { return m_parts; }
    QLineEdit* nameEdit() const { return m_name; }
    // The ID column of the listed rows, in list order.
    QList<int> listedPartIDs() const;

    static constexpr int kIdColumn = 3;

private:
    void buildTypeTree();
    // Replaces the list; on a read failure says so and keeps the old rows.
    void showParts(std::optional<int> typeID, const QString& name);

    AppContext& m_ctx;
    int m_billID;
    QLineEdit* m_name;
    QTreeWidget* m_types;
    QTreeWidget* m_parts;
};
