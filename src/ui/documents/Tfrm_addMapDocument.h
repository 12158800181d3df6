#pragma once
// "增加文档": a document of the chosen project and category, with the local
// file to upload.
#include "data/Documents.h"

#include <QDialog>

class FileDialogs;
class QLineEdit;
struct AppContext;

class Tfrm_addMapDocument : public QDialog {
    Q_OBJECT
public:
    // `target` names the category and project; its other fields start empty.
    Tfrm_addMapDocument(AppContext& ctx, FileDialogs& dialogs, const NewDocument& target, QWidget* parent = nullptr);

    // "上传文件": the chosen file, or empty after a cancel.
    void chooseFileClick();
    // "保存": uploads the file and stores the row together; a refusal or a
    // failed upload keeps the dialog open, with the focus on the box at fault.
    void saveClick();

    QLineEdit* projectEdit() const { return m_project; }
    QLineEdit* categoryEdit() const { return m_category; }
    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* versionEdit() const { return m_version; }
    QLineEdit* descriptionEdit() const { return m_description; }
    QLineEdit* fileEdit() const { return m_file; }
    QLineEdit* remarkEdit() const { return m_remark; }

private:
    AppContext& m_ctx;
    FileDialogs& m_dialogs;
    NewDocument m_target;
    QLineEdit* m_project;
    QLineEdit* m_category;
    QLineEdit* m_name;
    QLineEdit* m_version;
    QLineEdit* m_description;
    QLineEdit* m_file;
    QLineEdit* m_remark;
};
