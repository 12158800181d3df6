#pragma once
// `bill add` and `corner add` store their lines in groups: one transaction
// per group of lines instead of one per line (on SQLite each commit waits for
// the disk), each line behind a savepoint of its own so that a refused line
// leaves the others of its group stored. A line's diagram is uploaded before
// its group commits, as a single save uploads it before its commit; when a
// group cannot commit, its stored lines are answered with the error and
// their diagrams are taken off the store again. The store given is the
// batch's own for uploads: the saves check theirs through another.
#include "data/DM.h"
#include "work/BillSave.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>

class FileStore;

class SaveBatch {
public:
    static constexpr int kLinesPerTransaction = 100;

    // diagramsOf: the store names of the diagrams a stored line's answer
    // stands for. errorAnswer: a line's answer for a database error.
    SaveBatch(TDM& dm, FileStore& store, std::function<QStringList(const QJsonObject&)> diagramsOf,
              std::function<QJsonObject(const QString&)> errorAnswer);
    ~SaveBatch();

    // Runs one line's save inside the group's transaction (begun with the
    // group's first line) behind a savepoint: kept when the answer has no
    // error, undone otherwise and when save throws (the exception goes on).
    QJsonObject saveLine(const std::function<QJsonObject()>& save);
    // Waits for the group's queued diagrams, syncs them to the disk, then
    // commits the group (runJsonLineGroups' finishGroup).
    void finishGroup(QList<QJsonObject>& answers);
    // PostgreSQL: once the batch has stored enough rows to change the
    // planner's picture of the tables, their statistics are refreshed (the
    // planner would otherwise plan for the tables as they were until
    // autovacuum comes by). Errors are left to autovacuum.
    void refreshStatistics(const QStringList& tables);
    // Diagrams stored on the diagram thread through the batch's store.
    DiagramQueue& diagrams() { return *m_diagrams; }

private:
    TDM& m_dm;
    FileStore& m_store;
    std::function<QStringList(const QJsonObject&)> m_diagramsOf;
    std::function<QJsonObject(const QString&)> m_errorAnswer;
    std::unique_ptr<DiagramQueue> m_diagrams;
    std::unique_ptr<Transaction> m_group;
    int m_stored = 0;   // lines of committed groups
};
