#pragma once
// An editor open on a stored bill keeps the bill's rows as it loaded them.
// When another client changes or deletes them, the guard says so at once
// (through the Prompt), and before the editor's own save it asks whether
// to overwrite the other change; a deleted bill is not saved again.
#include "data/RecordSet.h"

#include <QObject>
#include <functional>

class ChangeWatch;
class Prompt;
struct ChangeBatch;

// %1 is what the editor holds: "下料单" or "转角下料单".
inline const QString kChangedElsewhereText =
    QStringLiteral("此%1已被其他用户修改。继续保存将覆盖其修改；关闭窗口不保存则保留其修改。");
inline const QString kDeletedElsewhereText = QStringLiteral("此%1已被其他用户删除，不能再保存。");
inline const QString kOverwriteQuestionText =
    QStringLiteral("此%1在您打开后已被其他用户修改。仍然保存并覆盖其修改吗？");
inline const QString kChangedWhileSavingText =
    QStringLiteral("此%1刚被其他用户修改，本次没有保存。再次保存时会先问您是否覆盖其修改。");
inline const QString kStraightBillNoun = QStringLiteral("下料单");
inline const QString kCornerPieceNoun = QStringLiteral("转角下料单");

class EditGuard : public QObject {
public:
    // `read` reads the rows as stored now, locked until the transaction ends
    // when asked (throws DbError); `concerns` says whether a batch of
    // changes may have touched them. With a watch the guard follows its
    // batches; without, it checks only before a save.
    EditGuard(Prompt& prompt, QString noun, std::function<RecordSet(bool lock)> read,
              std::function<bool(const ChangeBatch&)> concerns, ChangeWatch* watch, QObject* parent = nullptr);

    // The rows as stored now are the editor's: after it loaded them, and
    // after its own save.
    void take();
    // Before the editor saves: true when nothing changed since take(), or
    // the user chose to overwrite the change; false (after saying so) for
    // a deleted bill or a No. A failed read lets the save go on: the save
    // then meets the database's own error.
    bool confirmSave();
    // Inside the save's transaction, before it writes: empty when the rows
    // are still what confirmSave saw (and now locked), else what the user is
    // told; a change committed between the two is then not overwritten.
    QString stillAsConfirmed() const;

    // What the watch reported: reads the rows again when the batch concerns
    // them and tells the user once per new stored state.
    void onChanged(const ChangeBatch& batch);

    // Told since take() (tests).
    int warnings() const { return m_warnings; }

private:
    enum class State { Same, Changed, Deleted, Unread };
    State compare(RecordSet* now = nullptr) const;

    Prompt& m_prompt;
    QString m_noun;
    std::function<RecordSet(bool lock)> m_read;
    std::function<bool(const ChangeBatch&)> m_concerns;
    RecordSet m_taken;
    RecordSet m_told;        // the stored state the user was last told of
    RecordSet m_confirmed;   // the stored state the save may replace
    bool m_taking = false;   // take() was called
    bool m_telling = false;  // a message is open
    int m_warnings = 0;
};
