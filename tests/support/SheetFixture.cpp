#include "SheetFixture.h"

#include "BillFixture.h"

void addGlassRow(TDM& dm, int projectID, int billID)
{
    const int glass = testModelID(dm, 17);
    const QString name =
        dm.scalar(QStringLiteral("select ModelName from mainmaterial where mainmaterialID = ?"), {glass}).toString();
    const QString suit =
        dm.scalar(QStringLiteral("select SuitOrderNum from DetailBill where DetailBillID = ?"), {billID}).toString();
    dm.run(QStringLiteral("insert into subfieldMaterResult (projectID, DetailBillID, SuitOrderNum, mainmaterialID, "
                          "mainmaterialName, Size, count) values (?, ?, ?, ?, ?, '800x600', '3')"),
           {projectID, billID, suit, QString::number(glass), name});
}

void addColumnCraft(TDM& dm, int projectID, const QString& suitOrderNum, const QString& name, const QString& count,
                    const QString& size, const QString& pin)
{
    dm.run(QStringLiteral("insert into mainmaterialcraftwork (projectID, SuitOrderNum, craftworkName, "
                          "mainmaterialType, craftworkCount, craftworkSize, GuardrailPin, remark) "
                          "values (?, ?, ?, ?, ?, ?, ?, '')"),
           {projectID, suitOrderNum, name, QStringLiteral("立柱"), count, size, pin});
}

SheetProject makeSheetProject(TDM& dm, const QString& login, const SheetProjectOptions& o)
{
    SheetProject p;
    p.userID = insertTestUser(dm, login, QStringLiteral("测试员"));
    p.projectID = insertTestProject(dm, p.userID, QStringLiteral("阳光花园"));
    p.bills << insertTestBill(dm, p.projectID, TestBill("10", "3000", "1100", {}, "3000"))
            << insertTestBill(dm, p.projectID, TestBill("9", "3200", "1100", {}, "3200"))
            << insertTestBill(dm, p.projectID, TestBill("12*3", "2800", "1100", "12", "2800"))
            << insertTestBill(dm, p.projectID, TestBill("2", "3000", "1100", {}, "3000"));
    for (int i = 0; i < o.extraBills; ++i)
        p.bills << insertTestBill(dm, p.projectID,
                                  TestBill(QString::number(100 + i), "3000", "1100", {}, QString::number(2000 + i)));
    if (!o.columns)
        dm.run(QStringLiteral("update subfieldMaterResult set count = '0' where projectID = ? and mainmaterialID = ?"),
               {p.projectID, QString::number(testModelID(dm, 12))});
    if (o.glass)
        addGlassRow(dm, p.projectID, p.bills.first());
    if (o.crafts) {
        addColumnCraft(dm, p.projectID, "9", QStringLiteral("钻孔"), "2", "10", "2");
        addColumnCraft(dm, p.projectID, "10", QStringLiteral("钻孔"), "1", "10", "1");
        addColumnCraft(dm, p.projectID, "10", QStringLiteral("攻丝"), "3", "M6", "2");
    }
    if (o.drilling)
        insertTestBinding(dm, p.projectID, QStringLiteral("工程"), 4);
    return p;
}

int addTestPart(TDM& dm, int typeID, const QString& name, const QString& model, const QString& dusting)
{
    return dm.scalar(QStringLiteral("insert into PartsTab (PartsTypeID, partsName, PartsModel, PartsQuality, PartsUsed, "
                                    "usenumMount, Dusting, Remark) values (?, ?, ?, '304', '固定', 1, ?, '') "
                                    "returning partsID"),
                     {typeID, name, model, dusting})
        .toInt();
}

void bindPartToBill(TDM& dm, int billID, int partsID)
{
    dm.run(QStringLiteral("insert into billBindingParts (DetailBillID, partsID) values (?, ?)"), {billID, partsID});
}

void bindPartToProject(TDM& dm, int projectID, int partsID, const QString& model, double count)
{
    dm.run(QStringLiteral("insert into mountBindParts (partsID, projectID, bindmode, craftwork, UseCount, "
                          "BindPartsModel, remark) values (?, ?, '工程', '', ?, ?, '')"),
           {partsID, projectID, count, model});
}

QString sheetPictureFolder()
{
    return qEnvironmentVariable("GUARDRAIL_SOURCE_DIR") + QStringLiteral("/resources");
}
