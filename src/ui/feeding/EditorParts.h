#pragma once
// The pieces both bill editors (the straight and the corner editor) are
// built from: boxes with their key filter, the groups of the infill, the
// diagram page, the model and colour lists, and the first-show hook.
#include "DiagramView.h"
#include "KeyFilter.h"
#include "core/CodeCheck.h"
#include "data/MaterialPicks.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <optional>

struct AppContext;
class Prompt;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

// A dialog that loads its data when it is first shown (not when built, so
// that the caller can set it up first).
class EditorDialog : public QDialog {
public:
    using QDialog::QDialog;

    // Closing (关闭, Esc, the title bar) with boxes changed since markSaved
    // asks "是否保存修改？": 保存 saves (the window closes when that stored
    // the bill), 不保存 closes, 取消 stays.
    void reject() override;

protected:
    virtual void firstShow() = 0;
    void showEvent(QShowEvent* event) override;
    // What the boxes hold now counts as saved; from then on closing asks
    // through `prompt` before dropping changes.
    void markSaved(Prompt& prompt);
    // 保存 as the window's button runs it; true when the bill was stored.
    virtual bool saveBeforeClose() { return false; }

private:
    // The texts and choices of every input of the window.
    QStringList inputStates() const;

    bool m_shown = false;
    Prompt* m_prompt = nullptr;
    QStringList m_saved;
};

QLabel* editorLabel(const QString& text, QWidget* parent);
QPushButton* editorButton(const QString& text, const QString& name, QWidget* parent);
// A box named `name` that takes the keys of its kind (any text without one).
QLineEdit* editorBox(QWidget* parent, const QString& name, std::optional<KeyKind> keys);
// A check box, ticked.
QCheckBox* tickedBox(const QString& text, const QString& name, QWidget* parent);

// 类型: the radio buttons 竖杆 ("typeStandpipe", chosen) and 玻璃 ("typeGlass").
QGroupBox* infillTypeGroup(QWidget* parent);
// 间距平分 ("spaceDivide", chosen) and 间距固定 ("spaceFixed") side by side.
QWidget* spacingMethodRow(QWidget* parent);
// 接插量/超出间距(mm）: the boxes standpipeLeft, StandpipeRight, StandpipeTop,
// StandpipeLow (digits and "."), the first captioned `leftCaption`.
QGroupBox* allowanceGroup(QWidget* parent, const QString& leftCaption);

// The page 分栏图: the diagram of `source` in a scrolling box.
QTabWidget* diagramPage(QWidget* parent, DiagramView::Source source, DiagramView** view);

// The diagram page with the building-code line under it ("codeFindings":
// one red line per finding, hidden while there is none).
QWidget* withCodeFindingsLine(QWidget* diagramPage, QLabel** line);
// One line per finding; a corner segment's begins with the segment ("第二段：").
QStringList codeFindingLines(const QList<CodeFinding>& findings);
// Shows the findings' lines and marks their gaps on the diagram.
void showCodeFindings(QLabel* line, DiagramView* view, const QStringList& findings, const QList<QRectF>& marks);
// The project's code settings for an editor; the defaults when they cannot be read.
CodeSettings editorCodeSettings(AppContext& ctx, int projectID);
// 保存 of a piece with findings asks once; true: store it (or nothing was found).
bool confirmStoringFindings(Prompt& prompt, const QStringList& findings);
inline const QString kStoreWithFindingsText =
    QStringLiteral("该护栏不符合建筑规范：\n%1\n仍然保存吗？（问题将随下料单记录，并在包装单备注中标出）");

// A model list in row `row` of `g` (caption, list, and with `withFilter` a
// search box named name + "Filter" beside it).
struct ModelPickerRow {
    QComboBox* combo;
    QLineEdit* filter; // nullptr without a search box
};
ModelPickerRow addModelPicker(QGridLayout* g, int row, const QString& name, const QString& caption,
                              bool withFilter, int contentsLength);

// Diagram page on top, left and right side below (stretched as given) in
// splitters filling the dialog; returns the dialog's layout for what follows.
QVBoxLayout* layOutEditor(QDialog* dialog, QWidget* diagram, QWidget* left, QWidget* right, int leftStretch,
                          int rightStretch);

// The colours, the first chosen; a database error is told and leaves the list empty.
void loadColourList(AppContext& ctx, QComboBox* list);
// The common models of a category (filtered by name); a database error is
// told and gives none.
QList<MaterialModel> loadPickerModels(AppContext& ctx, int category, const QString& filter = {});
// Puts the models' picker texts into the list, the first chosen when asked.
void fillModelPicker(QComboBox* list, int category, const QList<MaterialModel>& models, bool selectFirst);
