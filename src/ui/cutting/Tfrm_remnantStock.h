#pragma once
// "余料库存": the offcuts kept for reuse, by model, colour and length. The
// count is edited in the table (0 removes the row); 增加 adds offcuts of the
// model, colour and length chosen below; 删除 removes the selected row.
#include <QDialog>

class QComboBox;
class QLineEdit;
class QTableWidget;
struct AppContext;

class Tfrm_remnantStock : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_remnantStock(AppContext& ctx, QWidget* parent = nullptr);

    // Whether the logged-in user may change the workshop-wide offcut stock
    // and cutting settings (the base-data right); a failed read says no.
    static bool workshopDataEditable(AppContext& ctx);
    bool isReadOnly() const { return !m_editable; }

    void RefreshGrid();
    void addClick();      // 增加
    void deleteClick();   // 删除
    // The count typed into a row.
    void countEdited(int row);

    QTableWidget* grid() const { return m_grid; }
    QComboBox* modelBox() const { return m_model; }
    QComboBox* colourBox() const { return m_colour; }
    QLineEdit* lengthEdit() const { return m_length; }
    QLineEdit* countEdit() const { return m_count; }

private:
    void loadChoices();

    AppContext& m_ctx;
    bool m_editable;
    QTableWidget* m_grid;
    QComboBox* m_model;
    QComboBox* m_colour;
    QLineEdit* m_length;
    QLineEdit* m_count;
    bool m_filling = false;
};
