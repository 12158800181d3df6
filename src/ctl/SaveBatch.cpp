#include "SaveBatch.h"

#include "store/DiagramFiles.h"
#include "store/FileStore.h"
#include "store/StoreMessages.h"
#include "work/BillSave.h"

namespace {

bool hasError(const QJsonObject& answer)
{
    const QJsonValue error = answer.value("error");
    return !error.isUndefined() && !error.isNull();
}

} // namespace

SaveBatch::SaveBatch(TDM& dm, FileStore& store, std::function<QStringList(const QJsonObject&)> diagramsOf,
                     std::function<QJsonObject(const QString&)> errorAnswer)
    : m_dm(dm)
    , m_store(store)
    , m_diagramsOf(std::move(diagramsOf))
    , m_errorAnswer(std::move(errorAnswer))
    , m_diagrams(std::make_unique<DiagramQueue>(store))
{
    // The group's diagrams reach the disk together, just before it commits.
    m_store.deferUploadSync();
    // Its lines only add bills: whether a colour exists and the project's
    // code settings are asked once per group.
    m_dm.rememberLookups(true);
}

// An open group rolls back; queued diagrams are waited for.
SaveBatch::~SaveBatch()
{
    m_dm.rememberLookups(false);
}

QJsonObject SaveBatch::saveLine(const std::function<QJsonObject()>& save)
{
    if (!m_group)
        m_group = std::make_unique<Transaction>(m_dm);
    m_dm.savepoint();
    QJsonObject answer;
    try {
        answer = save();
    } catch (...) {
        try {
            m_dm.rollbackToSavepoint();
        } catch (const DbError&) {
            // The connection is gone: the group's commit reports it.
        }
        throw;
    }
    if (hasError(answer)) {
        m_dm.rollbackToSavepoint();
        return answer;
    }
    if (!m_dm.releaseSavepoint()) {
        for (const QString& name : m_diagramsOf(answer))
            m_diagrams->discard(name);
        return m_errorAnswer(kDbErrorText);
    }
    return answer;
}

void SaveBatch::finishGroup(QList<QJsonObject>& answers)
{
    if (!m_group)
        return;
    std::unique_ptr<Transaction> group = std::move(m_group);
    QString failure;
    QString notStored;
    if (!m_diagrams->waitAll(&notStored)) {
        failure = notStored + QStringLiteral(" ") + kBillNotStoredText;
    } else if (!m_store.flushUploads()) {
        // Rows whose diagram may be lost with the power are not committed.
        failure = StoreMessages::kUploadFailed + QStringLiteral(" ") + kBillNotStoredText;
    } else {
        try {
            group->commit();
        } catch (const DbError& e) {
            failure = e.userText();
        }
    }
    int stored = 0;
    for (QJsonObject& answer : answers) {
        if (hasError(answer) || answer.isEmpty())
            continue;
        if (failure.isEmpty()) {
            ++stored;
            continue;
        }
        // Nothing of the group is stored: its diagrams would name no bill.
        QStringList names = m_diagramsOf(answer);
        deleteDiagrams(m_store, names);
        answer = m_errorAnswer(failure);
    }
    m_stored += stored;
}

void SaveBatch::refreshStatistics(const QStringList& tables)
{
    if (m_stored < kLinesPerTransaction)
        return;
    try {
        m_dm.refreshStatistics(tables);
    } catch (const DbError&) {
    }
}
