#pragma once
// Reads a written .xlsx back with openpyxl (Debian's /usr/bin/python3), so the
// tests check what a spreadsheet program will open, not our own model.
#include <QFile>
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

// One part of a written .xlsx as stored ("xl/worksheets/sheet1.xml",
// "xl/styles.xml"), byte for byte.
inline QByteArray xlsxPart(const QString& path, const QString& part)
{
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))"),
              path, part});
    py.waitForFinished(60000);
    EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    return py.readAllStandardOutput();
}

// Compares a written part with the copy kept under tests/sheets/data; with
// GUARDRAIL_WRITE_SHEET_FIXTURE=1 the kept copy is written anew instead, for
// a change that is meant to change the written workbook.
inline void expectKeptPart(const QByteArray& written, const QString& keptName)
{
    ASSERT_FALSE(written.isEmpty()) << keptName.toStdString();
    QFile kept(qEnvironmentVariable("GUARDRAIL_SOURCE_DIR") + "/tests/sheets/data/" + keptName);
    if (qEnvironmentVariableIsSet("GUARDRAIL_WRITE_SHEET_FIXTURE")) {
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly)) << kept.fileName().toStdString();
        kept.write(written);
        return;
    }
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << kept.fileName().toStdString();
    EXPECT_EQ(written, kept.readAll()) << keptName.toStdString();
}
