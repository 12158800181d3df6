#pragma once
// Reads a written .xlsx back with openpyxl (Debian's /usr/bin/python3), so the
// tests check what a spreadsheet program will open, not our own model.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

inline QJsonObject readXlsxSheet(const QString& path, int index = 0)
{
    QProcess py;
    const QString script = qEnvironmentVariable("GUARDRAIL_SOURCE_DIR") + "/tests/sheets/read_xlsx.py";
    py.start(QStringLiteral("/usr/bin/python3"), {script, path});
    py.waitForFinished(60000);
    EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const QJsonArray sheets = QJsonDocument::fromJson(py.readAllStandardOutput()).array();
    return sheets.at(index).toObject();
}

inline QString xlsxValue(const QJsonObject& sheet, const QString& address)
{
    const QJsonValue v = sheet["cells"].toObject()[address].toObject()["value"];
    return v.isDouble() ? QString::number(v.toDouble(), 'g', 15) : v.toString();
}

inline QStringList xlsxMerges(const QJsonObject& sheet)
{
    QStringList out;
    for (const auto& m : sheet["merges"].toArray())
        out << m.toString();
    return out;
}
