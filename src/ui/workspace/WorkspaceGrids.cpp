#include "WorkspaceGrids.h"

QList<GridColumn> billColumns(bool withInputLength)
{
    QList<GridColumn> columns{{QStringLiteral("序号"), "SuitOrderNum"}, {QStringLiteral("护栏尺寸"), "Guardrailsize"}};
    if (withInputLength)
        columns << GridColumn{QStringLiteral("输入长度"), "inputLen"};
    return columns + QList<GridColumn>{{QStringLiteral("榀数"), "GuardrailPin"},
                                       {QStringLiteral("颜色"), "GuardrailColor"},
                                       {QStringLiteral("分栏数"), "subfield"},
                                       {QStringLiteral("扶手名称"), "handrailname"},
                                       {QStringLiteral("立柱名称"), "ColumnName"},
                                       {QStringLiteral("横杆名称"), "CrosspieceName"},
                                       {QStringLiteral("竖杆名称"), "standpipeName"},
                                       {QStringLiteral(" 玻璃名称"), "glassName"}};
}

QList<GridColumn> bindingColumns()
{
    return {{QStringLiteral("序号"), "rownum"},          {QStringLiteral("绑定的主材类别"), "bindmode"},
            {QStringLiteral("配件名称"), "partsName"},   {QStringLiteral("配件型号"), "BindPartsModel"},
            {QStringLiteral("总用量"), "UseCount"},      {QStringLiteral("材质"), "PartsQuality"},
            {QStringLiteral("用途"), "PartsUsed"},       {QStringLiteral("加工工艺"), "craftwork"},
            {QStringLiteral("备注"), "remark"}};
}
