/*
 * Implements the part dialog. Save checks the required fields, then lets the subclass complete the
 * typed values with fields the dialog does not show. A part whose type, name and model already
 * exist is refused. Otherwise the subclass stores the part and the dialog closes. The add form
 * stamps the part type it was opened for; the edit form carries over the row's id, type and model.
 */
#include "PartsForm.h"

#include "BaseDataUi.h"
#include "data/Lookups.h"
#include "prompt/Prompt.h"
#include "ui/shell/AppContext.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace basedata_ui;

PartsForm::PartsForm(AppContext& ctx, const QString& caption, QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_name(new QLineEdit(this))
    , m_quality(new QLineEdit(this))
    , m_used(new QLineEdit(this))
    , m_dusting(new QComboBox(this))
    , m_useNumMount(new QLineEdit(this))
    , m_remark(new QLineEdit(this))
    , m_save(new QPushButton(QStringLiteral("保存"), this))
    , m_close(new QPushButton(QStringLiteral("关闭"), this))
{
    setWindowTitle(caption);
    m_dusting->addItems(dustingChoices());
    // No dusting choice is preselected, so requireChoice on save forces one.
    m_dusting->setCurrentIndex(-1);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("配件名称"), m_name);
    form->addRow(QStringLiteral("材质"), m_quality);
    form->addRow(QStringLiteral("用途"), m_used);
    form->addRow(QStringLiteral("喷粉"), m_dusting);
    form->addRow(QStringLiteral("安装节点单位用量"), m_useNumMount);
    form->addRow(QStringLiteral("备注"), m_remark);
    auto* buttons = buttonRow({m_save, m_close});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(400, 260);
    connect(m_save, &QPushButton::clicked, this, &PartsForm::saveClick);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
}

// Only the typed fields are filled; type, id and model are left for complete() to set.
Part PartsForm::values() const
{
    Part p;
    p.partsName = m_name->text().trimmed();
    p.PartsQuality = m_quality->text().trimmed();
    p.PartsUsed = m_used->text().trimmed();
    p.Dusting = m_dusting->currentText().trimmed();
    p.usenumMount = m_useNumMount->text().trimmed();
    p.Remark = m_remark->text().trimmed();
    return p;
}

void PartsForm::showValues(const Part& p)
{
    m_name->setText(p.partsName);
    m_quality->setText(p.PartsQuality);
    m_used->setText(p.PartsUsed);
    // A stored value missing from the choices leaves the box empty, so saving that row needs a new
    // choice.
    m_dusting->setCurrentIndex(m_dusting->findText(p.Dusting));
    m_useNumMount->setText(p.usenumMount);
    m_remark->setText(p.Remark);
}

void PartsForm::saveClick()
{
    Prompt& p = m_ctx.prompt;
    // The per-node quantity is summed later, so it must be a number.
    if (!requireText(p, m_name, QStringLiteral("配件名称不能为空"))
        || !requireChoice(p, m_dusting, QStringLiteral("喷粉选择不能为空"))
        || !requireNumberOrEmpty(p, m_useNumMount, QStringLiteral("安装节点单位用量")))
        return;
    // The checks stop at the first failure; the duplicate lookup sees the completed part, so an
    // edit searches with its own id, type and model.
    const Part part = complete(values());
    const auto exists = checkedLookup(p, [&] {
        return existsPart(m_ctx.dm, part.PartsTypeID, part.partsName, part.PartsModel, part.partsID);
    });
    if (!exists)
        return;   // the database error has been shown
    // A match keeps the dialog open and returns focus to the name.
    if (*exists) {
        p.information(QStringLiteral("已有同样（类别、名称与规格一样）的配件,请修改配件名称！"));
        m_name->setFocus();
        return;
    }
    // The result is only reported; the dialog closes after it either way.
    reportProcResult(p, store(part));
    accept();
}

Tfrm_addparts::Tfrm_addparts(AppContext& ctx, int partsTypeId, const QString& typeName, QWidget* parent)
    : PartsForm(ctx, QStringLiteral("新增") + typeName, parent), m_partsTypeId(partsTypeId)
{
}

Part Tfrm_addparts::complete(const Part& typed) const
{
    Part p = typed;
    p.PartsTypeID = m_partsTypeId;
    return p;
}

ProcResult Tfrm_addparts::store(const Part& p)
{
    return insertPart(m_ctx.dm, m_partsTypeId, p);
}

Tfrm_editParts::Tfrm_editParts(AppContext& ctx, const QString& typeName, const Part& row, QWidget* parent)
    : PartsForm(ctx, QStringLiteral("修改") + typeName, parent), m_row(row)
{
    // The edit form allows digits only in the per-node quantity; the add form leaves that field to
    // the number check on save.
    useNumMountEdit()->setValidator(digitsFilter(this));
    showValues(row);
}

Part Tfrm_editParts::complete(const Part& typed) const
{
    Part p = typed;
    p.partsID = m_row.partsID;
    p.PartsTypeID = m_row.PartsTypeID;
    // The model is not on the form, so it passes through unchanged.
    p.PartsModel = m_row.PartsModel;
    return p;
}

ProcResult Tfrm_editParts::store(const Part& p)
{
    return updatePart(m_ctx.dm, p);
}
