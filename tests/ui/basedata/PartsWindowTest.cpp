/*
 * Drives the parts base-data window against a seeded test database, once per database backend. It
 * covers the protected type IDs 1, 2, 3 and 7, adding, renaming and deleting other types, the
 * checks in the add and edit part dialogs, refusal of duplicate parts, and part deletion. Each
 * dialog runs modally inside a click, so the test first registers a `script` for it on
 * `window->modal` and then calls the click. The fixture's `prompt` records every message shown and
 * feeds answers to confirmations. `count`, `dm` and `nodeIds` read the database and the type tree
 * back to check the outcome.
 */
#include "BaseDataFixture.h"

#include "data/BaseData.h"
#include "ui/basedata/NameForm.h"
#include "ui/basedata/PartsForm.h"
#include "ui/basedata/Tfrm_Parts.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QValidator>

// Builds a fresh `Tfrm_Parts` from the base fixture's context after that context is set up, so the
// window loads the seeded types and parts.
class PartsWindow : public BaseDataWindowTest {
protected:
    void SetUp() override
    {
        BaseDataWindowTest::SetUp();
        window = std::make_unique<Tfrm_Parts>(*ctx);
    }
    void TearDown() override
    {
        // Releases the window while the context it was built from still exists, before the base
        // fixture tears that context down.
        window.reset();
        BaseDataWindowTest::TearDown();
    }

    // Adds a type through the real dialog and returns the `count` of a query selecting its
    // `PartsTypeID` by name; callers use that value as the new type's ID.
    int addType(const QString& name)
    {
        // The script must be registered before `addTypeClick`, because the dialog runs modally
        // inside that call.
        script<Tfrm_addPartsType>(window->modal, [&](Tfrm_addPartsType& f) {
            f.nameEdit()->setText(name);
            f.saveButton()->click();
        });
        window->addTypeClick();
        return count("SELECT PartsTypeID FROM PartsType WHERE PartsTypeName = ?", {name});
    }

    std::unique_ptr<Tfrm_Parts> window;
};

TEST_P(PartsWindow, TheFourMainMaterialTypesCanNeitherBeChangedNorDeleted)
{
    // The seeded tree holds exactly these four types, in this order.
    const QList<int> ids = nodeIds(window->typeTree());
    EXPECT_EQ(ids, (QList<int>{1, 2, 3, 7}));
    for (int id : {1, 2, 3, 7}) {
        ASSERT_TRUE(clickNode(window->typeTree(), id));
        int opened = 0;
        // A do-nothing script with a counter: if edit or delete opened any dialog, `opened` would
        // be nonzero at the check below.
        script<QDialog>(window->modal, [](QDialog&) {}, &opened);
        window->editTypeClick();
        EXPECT_EQ(prompt.last(), QStringLiteral("四大主材类别不能修改！"));
        window->deleteTypeClick();
        EXPECT_EQ(prompt.last(), QStringLiteral("四大主材类别不能删除！"));
        EXPECT_EQ(opened, 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM PartsType WHERE PartsTypeID = ?", {id}), 1);
    }
    // Whatever their names.
    dm->run("UPDATE PartsType SET PartsTypeName = ? WHERE PartsTypeID = 7", {"其他配件"});
    // A new window reloads the renamed type 7. It is still protected, so protection follows the ID
    // and not the name.
    Tfrm_Parts reopened(*ctx);
    ASSERT_TRUE(clickNode(reopened.typeTree(), 7));
    reopened.deleteTypeClick();
    EXPECT_EQ(prompt.last(), QStringLiteral("四大主材类别不能删除！"));
}

TEST_P(PartsWindow, OtherTypesAreAddedRenamedAndDeletedLeavingTheirParts)
{
    // Saving with an empty name prompts inside the dialog and adds no type.
    script<Tfrm_addPartsType>(window->modal, [&](Tfrm_addPartsType& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("增加配件类别"));
        f.saveButton()->click();
        EXPECT_EQ(prompt.last(), QStringLiteral("配件类别不能为空"));
    });
    window->addTypeClick();
    const int id = addType("玻璃配件");
    // Seeded IDs go up to 7, so a newly added type must come after them.
    ASSERT_GT(id, 7);
    EXPECT_TRUE(nodeIds(window->typeTree()).contains(id));

    ASSERT_TRUE(clickNode(window->typeTree(), id));
    script<Tfrm_modiPartsType>(window->modal, [&](Tfrm_modiPartsType& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("添加配件类别"));
        EXPECT_EQ(f.nameEdit()->text(), QStringLiteral("玻璃配件"));
        // The single quote in the new name must reach the database unchanged, as the read-back
        // below shows.
        f.nameEdit()->setText("玻璃夹'配件");
        f.saveButton()->click();
    });
    window->editTypeClick();
    EXPECT_EQ(prompt.last(), kProcOkText);
    EXPECT_EQ(dm->scalar("SELECT PartsTypeName FROM PartsType WHERE PartsTypeID = ?", {id}).toString(),
              QStringLiteral("玻璃夹'配件"));

    // A part under the new type shows, at the last check, that deleting a type leaves its
    // `PartsTab` rows in place.
    Part p;
    p.partsName = "玻璃夹";
    p.Dusting = "喷粉";
    ASSERT_TRUE(insertPart(*dm, id, p).ok());
    ASSERT_TRUE(clickNode(window->typeTree(), id));
    window->deleteTypeClick();
    EXPECT_EQ(count("SELECT COUNT(*) FROM PartsType WHERE PartsTypeID = ?", {id}), 0);
    EXPECT_FALSE(nodeIds(window->typeTree()).contains(id));
    EXPECT_EQ(count("SELECT COUNT(*) FROM PartsTab WHERE PartsTypeID = ?", {id}), 1);
}

TEST_P(PartsWindow, ActionsWithoutATypeOrRows)
{
    // With no type node selected, adding a part and editing a type both stop at the selection
    // prompt. An empty type then makes edit and delete stop at their no-records prompts, whose
    // texts differ in their final punctuation.
    window->addClick();
    EXPECT_EQ(prompt.last(), QStringLiteral("请选取节点！"));
    window->editTypeClick();
    EXPECT_EQ(prompt.last(), QStringLiteral("请选取节点！"));
    const int id = addType("空类别");
    ASSERT_TRUE(clickNode(window->typeTree(), id));
    window->editClick();
    EXPECT_EQ(prompt.last(), QStringLiteral("当前没有记录！"));
    window->deleteClick();
    EXPECT_EQ(prompt.last(), QStringLiteral("当前没有记录"));
}

TEST_P(PartsWindow, AddDialogChecksNameAndCoatingAndStoresQuotesUnchanged)
{
    ASSERT_TRUE(clickNode(window->typeTree(), 2));
    // The tab caption and the dialog title follow the selected type, here type 2.
    EXPECT_EQ(window->infoTabs()->tabText(0), QStringLiteral("立柱配件信息"));
    const int before = int(window->parts().size());
    // The checks run in order (name, then coating, then numeric per-node usage), and each failing
    // save prompts and keeps the dialog open for the next try.
    script<Tfrm_addparts>(window->modal, [&](Tfrm_addparts& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("新增立柱配件"));
        // The coating box starts with nothing chosen and offers two entries, so a choice is
        // mandatory.
        EXPECT_EQ(f.dustingBox()->currentIndex(), -1);
        EXPECT_EQ(f.dustingBox()->count(), 2);
        f.saveButton()->click();
        EXPECT_EQ(prompt.last(), QStringLiteral("配件名称不能为空"));
        f.nameEdit()->setText("5'' 扣件");
        f.saveButton()->click();
        EXPECT_EQ(prompt.last(), QStringLiteral("喷粉选择不能为空"));
        f.dustingBox()->setCurrentIndex(f.dustingBox()->findText("不喷粉"));
        f.useNumMountEdit()->setText("两个");   // any key is taken here, but no text reaches a sum
        f.saveButton()->click();
        EXPECT_EQ(prompt.last(), QStringLiteral("安装节点单位用量必须是数字"));
        // The add dialog accepts a decimal usage; the edit dialog's validator below refuses the
        // same text.
        f.useNumMountEdit()->setText("1.5");
        f.qualityEdit()->setText("不锈钢");
        f.usedEdit()->setText("O'ring 固定");
        // `%` and `_` are stored literally, like the quotes in the name and use fields.
        f.remarkEdit()->setText("%_");
        f.saveButton()->click();
        EXPECT_EQ(f.result(), QDialog::Accepted);
    });
    window->addClick();
    EXPECT_EQ(prompt.last(), kProcOkText);
    ASSERT_EQ(window->parts().size(), before + 1);
    // The new part is appended as the last entry of `parts()`.
    const Part p = window->parts().last();
    EXPECT_EQ(p.partsName, QStringLiteral("5'' 扣件"));
    EXPECT_EQ(p.PartsQuality, QStringLiteral("不锈钢"));
    EXPECT_EQ(p.PartsUsed, QStringLiteral("O'ring 固定"));
    EXPECT_EQ(p.usenumMount, "1.5");
    EXPECT_EQ(p.Dusting, QStringLiteral("不喷粉"));
    EXPECT_EQ(p.Remark, "%_");
    EXPECT_EQ(p.PartsTypeID, 2);
}

TEST_P(PartsWindow, EditDialogIsPrefilledTakesDigitsOnlyForTheQuantityAndKeepsTheModel)
{
    ASSERT_TRUE(clickNode(window->typeTree(), 1));
    ASSERT_TRUE(selectRow(window->partsGrid(), 0, QStringLiteral("扶手弯头")));
    // The row is captured before the dialog, so `partsID` and `PartsModel` can be compared after
    // the save.
    const Part row = window->parts().at(window->partsGrid()->currentIndex().row());
    script<Tfrm_editParts>(window->modal, [&](Tfrm_editParts& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("修改扶手配件"));
        EXPECT_EQ(f.nameEdit()->text(), QStringLiteral("扶手弯头"));
        EXPECT_EQ(f.dustingBox()->currentText(), row.Dusting);
        QString typed = "1.5";
        int pos = 0;
        // The edit dialog's usage box takes digits only: "1.5" is `Invalid`, while "3" below is
        // accepted.
        EXPECT_EQ(f.useNumMountEdit()->validator()->validate(typed, pos), QValidator::Invalid);
        f.nameEdit()->setText("扶手弯头'90°");
        f.useNumMountEdit()->setText("3");
        f.dustingBox()->setCurrentIndex(f.dustingBox()->findText("不喷粉"));
        f.saveButton()->click();
    });
    window->editClick();
    EXPECT_EQ(prompt.last(), kProcOkText);
    const auto parts = listParts(*dm, 1);
    ASSERT_TRUE(parts);
    const auto it = std::find_if(parts->begin(), parts->end(), [&](const Part& p) { return p.partsID == row.partsID; });
    ASSERT_NE(it, parts->end());
    EXPECT_EQ(it->partsName, QStringLiteral("扶手弯头'90°"));
    EXPECT_EQ(it->usenumMount, "3");
    EXPECT_EQ(it->Dusting, QStringLiteral("不喷粉"));
    // The model is not changed by this dialog, so the stored value must equal the row's value from
    // before.
    EXPECT_EQ(it->PartsModel, row.PartsModel);
}

TEST_P(PartsWindow, ASecondPartOfTheSameTypeNameAndModelIsRefused)
{
    const QString duplicate = QStringLiteral("已有同样（类别、名称与规格一样）的配件,请修改配件名称！");
    // Takes the `PartsForm` base, so one helper fills both the add and the edit dialog.
    auto typeAndSave = [&](PartsForm& f, const QString& name) {
        f.nameEdit()->setText(name);
        f.dustingBox()->setCurrentIndex(0);
        f.saveButton()->click();
    };
    const int rows = count("SELECT COUNT(*) FROM PartsTab");
    struct Case {
        int type;
        const char* name;
        bool refused;
    };
    // New parts have no model: the second 卡扣 of type 1 is refused, the
    // one of type 2 is another part.
    for (const Case& c : {Case{1, "卡扣", false}, Case{1, " 卡扣 ", true}, Case{2, "卡扣", false}}) {
        SCOPED_TRACE(c.type);
        ASSERT_TRUE(clickNode(window->typeTree(), c.type));
        // Clearing `prompt` makes `contains(duplicate)` see only this pass's messages.
        prompt.clear();
        script<Tfrm_addparts>(window->modal, [&](Tfrm_addparts& f) {
            typeAndSave(f, QString::fromUtf8(c.name));
            EXPECT_EQ(f.result() == QDialog::Accepted, !c.refused);
            EXPECT_EQ(prompt.texts().contains(duplicate), c.refused);
        });
        window->addClick();
    }
    // Of the three adds, only the padded duplicate is refused. This shows that names are compared
    // after trimming, and only within one type.
    EXPECT_EQ(count("SELECT COUNT(*) FROM PartsTab"), rows + 2);

    // 扶手堵头 and 扶手弯头 share the model 60x40: renaming one to the other is
    // refused, keeping its own name is not.
    ASSERT_TRUE(clickNode(window->typeTree(), 1));
    for (const auto& [name, refused] : {std::pair{"扶手弯头", true}, std::pair{"扶手堵头", false}}) {
        // Each pass starts from the 扶手堵头 row, so the second pass saves that part under its own
        // name.
        ASSERT_TRUE(selectRow(window->partsGrid(), 0, QStringLiteral("扶手堵头")));
        prompt.clear();
        script<Tfrm_editParts>(window->modal, [&](Tfrm_editParts& f) {
            typeAndSave(f, QString::fromUtf8(name));
            EXPECT_EQ(f.result() == QDialog::Accepted, !refused);
            EXPECT_EQ(prompt.texts().contains(duplicate), refused);
        });
        window->editClick();
    }
    // After the refused rename, exactly one part with that name remains.
    EXPECT_EQ(count("SELECT COUNT(*) FROM PartsTab WHERE partsName = ?", {QStringLiteral("扶手弯头")}), 1);
}

TEST_P(PartsWindow, DeletingAPartLeavesTheBindingsThatNameIt)
{
    ASSERT_TRUE(clickNode(window->typeTree(), 1));
    const Part part = window->parts().first();
    dm->run("INSERT INTO mainMaterParts (mainmaterialID, partsID) VALUES (?, ?)", {1, part.partsID});
    // The first confirmation is answered "no", so the part survives. With the queued answer used
    // up, the second deletion goes through.
    prompt.answers = {false};
    window->deleteClick();
    EXPECT_EQ(count("SELECT COUNT(*) FROM PartsTab WHERE partsID = ?", {part.partsID}), 1);
    window->deleteClick();
    EXPECT_EQ(count("SELECT COUNT(*) FROM PartsTab WHERE partsID = ?", {part.partsID}), 0);
    // The `mainMaterParts` binding that names the deleted part is left in place.
    EXPECT_EQ(count("SELECT COUNT(*) FROM mainMaterParts WHERE partsID = ?", {part.partsID}), 1);
}

// Runs every test of the fixture once for each database backend parameter.
INSTANTIATE_DB_TEST(PartsWindow);
