#pragma once
// "增加图文档类别" and "修改图文档类别": one design, the parent category
// (read-only) above the category name.
#include "ui/basedata/NameForm.h"

class MapDocumentTypeForm : public NameForm {
    Q_OBJECT
public:
    QLineEdit* parentEdit() const { return m_parent; }

protected:
    MapDocumentTypeForm(AppContext& ctx, const QString& caption, const QString& parentName, const QString& name,
                        QWidget* parent);

private:
    QLineEdit* m_parent;
};

// A new category below the chosen one.
class Tfrm_addMapDocumentType : public MapDocumentTypeForm {
    Q_OBJECT
public:
    Tfrm_addMapDocumentType(AppContext& ctx, int parentID, const QString& parentName, QWidget* parent = nullptr);

protected:
    void store(const QString& name) override;

private:
    int m_parentID;
};

// A new name for the chosen category.
class Tfrm_editMapDocumentType : public MapDocumentTypeForm {
    Q_OBJECT
public:
    Tfrm_editMapDocumentType(AppContext& ctx, int categoryID, const QString& parentName, const QString& name,
                             QWidget* parent = nullptr);

protected:
    void store(const QString& name) override;

private:
    int m_categoryID;
};
