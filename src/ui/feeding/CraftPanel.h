#pragma once
// The craft-process rows of one suit order in a bill editor: the grid and
// its 增加工艺 / 修改 / 删除 buttons. The straight and the corner editors
// both use it; they tell it the suit key, the 榀数 text and whether a new
// row may be added now.
#include <QWidget>
#include <functional>

struct AppContext;
class DataGrid;
class QLineEdit;

class CraftPanel : public QWidget {
public:
    struct Hooks {
        std::function<QString()> key;        // SuitOrderNum of the craft rows
        std::function<QString()> pin;        // the editor's trimmed 榀数
        std::function<bool()> readyToAdd;    // shows its own message when not
    };
    CraftPanel(AppContext& ctx, Hooks hooks, QWidget* parent);

    DataGrid* grid() const { return m_grid; }

    // For readyToAdd: the first empty box of the list is told with its
    // message and focused; true when all hold text.
    static bool requireFilled(AppContext& ctx, const QList<std::pair<QLineEdit*, QString>>& boxes);

    void addCraftClick();
    void editCraftClick();
    void deleteCraftClick();
    void loadCraftGrid();

private:
    int currentRow() const;

    AppContext& m_ctx;
    Hooks m_hooks;
    DataGrid* m_grid;
};
