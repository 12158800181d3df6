#pragma once
// The form shared by "增加图文档类别" and "修改图文档类别": the parent
// category (read-only) and the category name.
#include "data/DM.h"

#include <QDialog>

class QLineEdit;
struct AppContext;

class MapDocumentTypeForm : public QDialog {
    Q_OBJECT
public:
    // "保存": refuses an empty name and stays open; otherwise stores the
    // name, reports and closes.
    void saveClick();

    QLineEdit* parentEdit() const { return m_parent; }
    QLineEdit* nameEdit() const { return m_name; }

protected:
    MapDocumentTypeForm(AppContext& ctx, const QString& caption, const QString& parentName, QWidget* parent);
    virtual ProcResult store(const QString& name) = 0;

    AppContext& m_ctx;

private:
    QLineEdit* m_parent;
    QLineEdit* m_name;
};

// "增加图文档类别": a new category below the chosen one.
class Tfrm_addMapDocumentType : public MapDocumentTypeForm {
    Q_OBJECT
public:
    Tfrm_addMapDocumentType(AppContext& ctx, int parentID, const QString& parentName, QWidget* parent = nullptr);

protected:
    ProcResult store(const QString& name) override;

private:
    int m_parentID;
};

// "修改图文档类别": a new name for the chosen category.
class Tfrm_editMapDocumentType : public MapDocumentTypeForm {
    Q_OBJECT
public:
    Tfrm_editMapDocumentType(AppContext& ctx, int categoryID, const QString& parentName, const QString& name,
                             QWidget* parent = nullptr);

protected:
    ProcResult store(const QString& name) override;

private:
    int m_categoryID;
};
