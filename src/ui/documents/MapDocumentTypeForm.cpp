#include "MapDocumentTypeForm.h"

#include "data/Documents.h"
#include "ui/basedata/BaseDataUi.h"
#include "ui/shell/AppContext.h"

MapDocumentTypeForm::MapDocumentTypeForm(AppContext& ctx, const QString& caption, const QString& parentName,
                                         const QString& name, QWidget* parent)
    : NameForm(ctx, caption, QStringLiteral("文档类别"), QStringLiteral("文档类别不能为空"), name, parent)
    , m_parent(addReadOnlyRowAbove(QStringLiteral("上级类别"), parentName))
{
}

Tfrm_addMapDocumentType::Tfrm_addMapDocumentType(AppContext& ctx, int parentID, const QString& parentName,
                                                 QWidget* parent)
    : MapDocumentTypeForm(ctx, QStringLiteral("增加图文档类别"), parentName, {}, parent)
    , m_parentID(parentID)
{
}

void Tfrm_addMapDocumentType::store(const QString& name)
{
    basedata_ui::reportProcResult(m_ctx.prompt, insertDocumentCategory(m_ctx.dm, m_parentID, name));
}

Tfrm_editMapDocumentType::Tfrm_editMapDocumentType(AppContext& ctx, int categoryID, const QString& parentName,
                                                   const QString& name, QWidget* parent)
    : MapDocumentTypeForm(ctx, QStringLiteral("修改图文档类别"), parentName, name, parent)
    , m_categoryID(categoryID)
{
}

void Tfrm_editMapDocumentType::store(const QString& name)
{
    basedata_ui::reportProcResult(m_ctx.prompt, renameDocumentCategory(m_ctx.dm, m_categoryID, name));
}
