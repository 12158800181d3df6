#pragma once
// Values a workshop cannot mean and values outside a closed list, each with
// the message that refuses it. One table for every way in: the windows' save
// paths (work/), `bill add` and `corner add`. The sizes are the worked
// example's (50 mm columns, 20 mm standpipes); every other box keeps it.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QString>
#include <vector>

struct ExtremeInput {
    const char* key;       // the bill line's key, also the DetailBill column
    const char* json;      // the value as written in a JSON line
    const char* message;   // the start of the refusal
    bool straight = true;  // a key of a straight bill
    bool corner = true;    // a key of a corner piece (SuitOrderNum: of its first segment)
};

inline const std::vector<ExtremeInput>& extremeInputs()
{
    static const std::vector<ExtremeInput> table = {
        {"GuardrailPin", "2147483647", "榀数不能超过10000"},
        {"GuardrailPin", "10001", "榀数不能超过10000"},
        {"GuardrailPin", "\"99999999999\"", "榀数不能超过10000"},
        {"sharedColumnCount", "1500000000", "公用立柱数量不能超过10000", false, true},
        {"ColumnMaxSpace", "1e-9", "每档<=不能小于立柱型号的尺寸（50）"},
        {"ColumnMaxSpace", "49.9", "每档<=不能小于立柱型号的尺寸（50）"},
        {"StandPipeSpace", "1", "竖杆最大间距不能小于竖杆型号的尺寸（20）"},
        {"Guardraillen", "1e308", "长度（mm）超出范围", true, false},
        {"GuardrailColor", "\"不存在色\"", "颜色“不存在色”不在颜色列表中"},
        {"GuardrailColor", "\"5\"", "颜色“5”不在颜色列表中"},
        {"remark", "\"南阳台\\ud800\"", "备注包含无效的字符（不成对的代理项）"},
        {"remark", "\"\\udc00\"", "备注包含无效的字符（不成对的代理项）"},
        {"SuitOrderNum", "\"1\\u0000\"", "序号不能包含空字符（NUL）"},
    };
    return table;
}

// The value of a row as the JSON reader gives it.
inline QJsonValue extremeValue(const ExtremeInput& e)
{
    return QJsonDocument::fromJson(QByteArray("[") + e.json + "]").array().at(0);
}

// The same as the text a box holds.
inline QString extremeText(const ExtremeInput& e)
{
    const QJsonValue v = extremeValue(e);
    return v.isString() ? v.toString() : QString::fromLatin1(e.json);
}
