#include "EditorParts.h"

#include "core/CornerModel.h"
#include "work/CodeCheckWork.h"

#include "prompt/Prompt.h"
#include "ui/shell/AppContext.h"

#include <QAbstractButton>
#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>
#include <QTabWidget>

void EditorDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    firstShow();
}

void EditorDialog::markSaved(Prompt& prompt)
{
    m_prompt = &prompt;
    m_saved = inputStates();
}

QStringList EditorDialog::inputStates() const
{
    QStringList states;
    for (const QLineEdit* e : findChildren<QLineEdit*>())
        if (!qobject_cast<QComboBox*>(e->parentWidget())) // a list's own line is the list's
            states << e->objectName() + '=' + e->text();
    for (const QComboBox* c : findChildren<QComboBox*>())
        states << c->objectName() + '=' + c->currentText();
    for (const QAbstractButton* b : findChildren<QAbstractButton*>())
        if (b->isCheckable())
            states << b->objectName() + (b->isChecked() ? "=1" : "=0");
    for (const QPlainTextEdit* t : findChildren<QPlainTextEdit*>())
        states << t->objectName() + '=' + t->toPlainText();
    return states;
}

void EditorDialog::reject()
{
    if (m_prompt && isVisible() && inputStates() != m_saved) {
        const int choice = m_prompt->choose(QStringLiteral("是否保存修改？"),
                                            {QStringLiteral("保存"), QStringLiteral("不保存"), QStringLiteral("取消")});
        if (choice == 0) {
            // A save that stored the bill closes the window (or lets it close).
            if (saveBeforeClose() && isVisible())
                QDialog::reject();
            return;
        }
        if (choice != 1)
            return;
    }
    QDialog::reject();
}

QLabel* editorLabel(const QString& text, QWidget* parent)
{
    return new QLabel(text, parent);
}

QPushButton* editorButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QLineEdit* editorBox(QWidget* parent, const QString& name, std::optional<KeyKind> keys)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (keys)
        filterKeys(e, *keys);
    return e;
}

QCheckBox* tickedBox(const QString& text, const QString& name, QWidget* parent)
{
    auto* b = new QCheckBox(text, parent);
    b->setObjectName(name);
    b->setChecked(true);
    return b;
}

namespace {
// Two radio buttons side by side in `box`, the first chosen.
void radioPair(QWidget* box, const std::pair<QString, const char*> (&items)[2])
{
    auto* layout = new QHBoxLayout(box);
    for (const auto& [caption, name] : items) {
        auto* r = new QRadioButton(caption, box);
        r->setObjectName(name);
        layout->addWidget(r);
    }
    box->findChild<QRadioButton*>(items[0].second)->setChecked(true);
}
} // namespace

QGroupBox* infillTypeGroup(QWidget* parent)
{
    auto* box = new QGroupBox(QStringLiteral("类型"), parent);
    radioPair(box, {{QStringLiteral("竖杆"), "typeStandpipe"}, {QStringLiteral("玻璃"), "typeGlass"}});
    return box;
}

QWidget* spacingMethodRow(QWidget* parent)
{
    auto* row = new QWidget(parent);
    radioPair(row, {{QStringLiteral("间距平分"), "spaceDivide"}, {QStringLiteral("间距固定"), "spaceFixed"}});
    row->layout()->setContentsMargins(0, 0, 0, 0);
    return row;
}

QGroupBox* allowanceGroup(QWidget* parent, const QString& leftCaption)
{
    auto* group = new QGroupBox(QStringLiteral("接插量/超出间距(mm）"), parent);
    auto* g = new QGridLayout(group);
    const std::pair<QString, const char*> boxes[] = {{leftCaption, "standpipeLeft"},
                                                     {QStringLiteral("右"), "StandpipeRight"},
                                                     {QStringLiteral("上"), "StandpipeTop"},
                                                     {QStringLiteral("下"), "StandpipeLow"}};
    for (int i = 0; i < 4; ++i) {
        g->addWidget(editorLabel(boxes[i].first, group), i / 2, (i % 2) * 2);
        g->addWidget(editorBox(group, boxes[i].second, KeyKind::Numeric), i / 2, (i % 2) * 2 + 1);
    }
    return group;
}

QTabWidget* diagramPage(QWidget* parent, DiagramView::Source source, DiagramView** view)
{
    auto* tabs = new QTabWidget(parent);
    auto* scroll = new QScrollArea(tabs);
    scroll->setObjectName("diagramScroll");
    *view = new DiagramView(scroll);
    (*view)->setObjectName("diagram");
    (*view)->setSource(std::move(source));
    scroll->setWidget(*view);
    tabs->addTab(scroll, QStringLiteral("分栏图"));
    return tabs;
}

QWidget* withCodeFindingsLine(QWidget* diagramPage, QLabel** line)
{
    auto* box = new QWidget(diagramPage->parentWidget());
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(diagramPage);
    *line = new QLabel(box);
    (*line)->setObjectName("codeFindings");
    (*line)->setStyleSheet(QStringLiteral("color: red;"));
    (*line)->setWordWrap(true);
    (*line)->setTextInteractionFlags(Qt::TextSelectableByMouse);
    (*line)->hide();
    layout->addWidget(*line);
    // The editors size their diagram page; the page with its line keeps
    // those limits while the line is hidden.
    box->setSizePolicy(diagramPage->sizePolicy());
    box->setMinimumHeight(diagramPage->minimumHeight());
    box->setMaximumHeight(diagramPage->maximumHeight());
    return box;
}

QStringList codeFindingLines(const QList<CodeFinding>& findings)
{
    QStringList lines;
    for (const CodeFinding& f : findings)
        lines << (f.segment > 0 ? cornerSegmentName(f.segment) + QStringLiteral("：") + f.text() : f.text());
    return lines;
}

void showCodeFindings(QLabel* line, DiagramView* view, const QStringList& findings, const QList<QRectF>& marks)
{
    line->setText(findings.join(u'\n'));
    line->setVisible(!findings.isEmpty());
    view->setMarks(marks);
    QWidget* box = line->parentWidget();
    const QWidget* page = box->layout()->itemAt(0)->widget();
    const int lineHeight = findings.isEmpty() ? 0 : line->heightForWidth(std::max(box->width(), 400)) + box->layout()->spacing();
    box->setMaximumHeight(std::min(QWIDGETSIZE_MAX, page->maximumHeight() + lineHeight));
}

CodeSettings editorCodeSettings(AppContext& ctx, int projectID)
{
    try {
        return projectCodeSettings(ctx.dm, projectID);
    } catch (const DbError&) {
        return {}; // the editor's own reads report a lost connection
    }
}

bool confirmStoringFindings(Prompt& prompt, const QStringList& findings)
{
    return findings.isEmpty() || prompt.question(kStoreWithFindingsText.arg(findings.join(u'\n')));
}

ModelPickerRow addModelPicker(QGridLayout* g, int row, const QString& name, const QString& caption,
                              bool withFilter, int contentsLength)
{
    QWidget* parent = g->parentWidget();
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setMinimumContentsLength(contentsLength);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    g->addWidget(editorLabel(caption, parent), row, 0);
    g->addWidget(combo, row, 1);
    QLineEdit* filter = nullptr;
    if (withFilter) {
        filter = editorBox(parent, name + "Filter", std::nullopt);
        filter->setPlaceholderText(QStringLiteral("型号筛选"));
        filter->setMaximumWidth(90);
        g->addWidget(filter, row, 2);
    }
    return {combo, filter};
}

QVBoxLayout* layOutEditor(QDialog* dialog, QWidget* diagram, QWidget* left, QWidget* right, int leftStretch,
                          int rightStretch)
{
    auto* outer = new QVBoxLayout(dialog);
    auto* split = new QSplitter(Qt::Vertical, dialog);
    split->addWidget(diagram);
    auto* bottom = new QSplitter(Qt::Horizontal, split);
    bottom->addWidget(left);
    bottom->addWidget(right);
    bottom->setStretchFactor(0, leftStretch);
    bottom->setStretchFactor(1, rightStretch);
    split->addWidget(bottom);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    outer->addWidget(split);
    return outer;
}

void loadColourList(AppContext& ctx, QComboBox* list)
{
    list->clear();
    try {
        list->addItems(loadColorValues(ctx.dm));
    } catch (const DbError&) {
        ctx.prompt.error(kDbErrorText);
    }
    list->setCurrentIndex(list->count() > 0 ? 0 : -1);
}

QList<MaterialModel> loadPickerModels(AppContext& ctx, int category, const QString& filter)
{
    try {
        return loadCommonModels(ctx.dm, category, filter);
    } catch (const DbError&) {
        ctx.prompt.error(kDbErrorText);
    }
    return {};
}

void fillModelPicker(QComboBox* list, int category, const QList<MaterialModel>& models, bool selectFirst)
{
    list->clear();
    for (const MaterialModel& m : models)
        list->addItem(m.pickerText(category));
    list->setCurrentIndex(selectFirst && !models.isEmpty() ? 0 : -1);
}
