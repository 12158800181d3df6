#include "EditGuard.h"

#include "ChangeWatch.h"
#include "WorkLog.h"
#include "data/DM.h"
#include "prompt/Prompt.h"

#include <QScopedValueRollback>

namespace {

bool sameRows(const RecordSet& a, const RecordSet& b)
{
    return a.fields == b.fields && a.rows == b.rows;
}

} // namespace

EditGuard::EditGuard(Prompt& prompt, QString noun, std::function<RecordSet(bool lock)> read,
                     std::function<bool(const ChangeBatch&)> concerns, ChangeWatch* watch, QObject* parent)
    : QObject(parent)
    , m_prompt(prompt)
    , m_noun(std::move(noun))
    , m_read(std::move(read))
    , m_concerns(std::move(concerns))
{
    if (watch)
        connect(watch, &ChangeWatch::changed, this, &EditGuard::onChanged);
}

void EditGuard::take()
{
    try {
        m_taken = m_read(false);
        m_taking = true;
    } catch (const DbError& e) {
        // Without the rows there is nothing to compare with.
        m_taking = false;
        qCWarning(lcWork).noquote() << "cannot read the edited rows:" << e.text;
    }
    m_told = m_taken;
    m_confirmed = {};
    m_warnings = 0;
}

EditGuard::State EditGuard::compare(RecordSet* now) const
{
    if (!m_taking)
        return State::Unread;
    RecordSet rows;
    try {
        rows = m_read(false);
    } catch (const DbError& e) {
        qCWarning(lcWork).noquote() << "cannot read the edited rows:" << e.text;
        return State::Unread;
    }
    const State state = rows.isEmpty() ? State::Deleted : sameRows(rows, m_taken) ? State::Same : State::Changed;
    if (now)
        *now = std::move(rows);
    return state;
}

void EditGuard::onChanged(const ChangeBatch& batch)
{
    if (m_telling || !m_taking || !m_concerns(batch))
        return;
    RecordSet now;
    const State state = compare(&now);
    if (state == State::Same || state == State::Unread || sameRows(now, m_told))
        return;
    m_told = now;
    ++m_warnings;
    QScopedValueRollback<bool> telling(m_telling, true);
    if (state == State::Deleted)
        m_prompt.error(kDeletedElsewhereText.arg(m_noun));
    else
        m_prompt.information(kChangedElsewhereText.arg(m_noun));
}

bool EditGuard::confirmSave()
{
    RecordSet now;
    switch (compare(&now)) {
    case State::Same:
        m_confirmed = m_taken;
        return true;
    case State::Unread:
        m_confirmed = {};
        return true;
    case State::Deleted:
        m_prompt.error(kDeletedElsewhereText.arg(m_noun));
        return false;
    case State::Changed:
        break;
    }
    if (!m_prompt.question(kOverwriteQuestionText.arg(m_noun)))
        return false;
    m_confirmed = now;   // the change the user agreed to overwrite
    return true;
}

QString EditGuard::stillAsConfirmed() const
{
    if (!m_taking || (m_confirmed.fields.isEmpty() && m_confirmed.rows.isEmpty()))
        return {};
    RecordSet now;
    try {
        now = m_read(true);
    } catch (const DbError& e) {
        qCWarning(lcWork).noquote() << "cannot read the edited rows:" << e.text;
        return {};   // the save meets the database's own error
    }
    if (now.isEmpty())
        return kDeletedElsewhereText.arg(m_noun);
    return sameRows(now, m_confirmed) ? QString() : kChangedWhileSavingText.arg(m_noun);
}
