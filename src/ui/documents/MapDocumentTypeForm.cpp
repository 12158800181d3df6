#include "MapDocumentTypeForm.h"

#include "data/Documents.h"
#include "prompt/Prompt.h"
#include "ui/shell/AppContext.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kNameEmpty = QStringLiteral("文档类别不能为空");
} // namespace

MapDocumentTypeForm::MapDocumentTypeForm(AppContext& ctx, const QString& caption, const QString& parentName,
                                         QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_parent(new QLineEdit(parentName, this))
    , m_name(new QLineEdit(this))
{
    setWindowTitle(caption);
    m_parent->setReadOnly(true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("上级类别"), m_parent);
    form->addRow(QStringLiteral("文档类别"), m_name);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* save = buttons->addButton(QStringLiteral("保存"), QDialogButtonBox::AcceptRole);
    QPushButton* close = buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, &MapDocumentTypeForm::saveClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(360);
    m_name->setFocus();
}

void MapDocumentTypeForm::saveClick()
{
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        m_ctx.prompt.information(kNameEmpty);
        m_name->setFocus();
        return;
    }
    const ProcResult r = store(name);
    if (r.ok())
        m_ctx.prompt.information(kProcOkText);
    else if (m_ctx.dm.isOpen())   // a lost connection was reported by the data module
        m_ctx.prompt.error(kProcFailedText);
    accept();
}

Tfrm_addMapDocumentType::Tfrm_addMapDocumentType(AppContext& ctx, int parentID, const QString& parentName,
                                                 QWidget* parent)
    : MapDocumentTypeForm(ctx, QStringLiteral("增加图文档类别"), parentName, parent)
    , m_parentID(parentID)
{
}

ProcResult Tfrm_addMapDocumentType::store(const QString& name)
{
    return insertDocumentCategory(m_ctx.dm, m_parentID, name);
}

Tfrm_editMapDocumentType::Tfrm_editMapDocumentType(AppContext& ctx, int categoryID, const QString& parentName,
                                                   const QString& name, QWidget* parent)
    : MapDocumentTypeForm(ctx, QStringLiteral("修改图文档类别"), parentName, parent)
    , m_categoryID(categoryID)
{
    nameEdit()->setText(name);
}

ProcResult Tfrm_editMapDocumentType::store(const QString& name)
{
    return renameDocumentCategory(m_ctx.dm, m_categoryID, name);
}
