#pragma once
// The save of a straight bill as the bill editor and `guardrailctl bill add`
// run it: the checks, the file store, the procedure, the diagram upload.
#include "data/FeedingBill.h"

#include <QString>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

class FileStore;

enum class BillMode { Add, Edit };

// A text box of the bill whose content stops a save, by its DetailBill
// column ("SuitOrderNum", "Guardraillen", ...; "standpipeName" and
// "glassName" are the pickers).
struct BillSaveResult {
    bool written = false;     // the bill row was stored
    bool succeeded = false;   // stored with @error 0 and the diagram uploaded
    int billID = 0;
    QString message;
    bool messageIsError = true;
    QString focusField;
};

// The bill's number boxes that hold text which is not a number, as a
// message naming the first such box (with its column in *field); empty when
// every number box is empty or a number.
QString billNumberProblem(const StraightBill& bill, QString* field = nullptr);

// 颜色 is one of the base data's colours (the window's list holds no other),
// or the colour the edited bill has already (editedBillID, 0 for a new bill)
// though it was taken off the list since; empty is left to the user. The
// message, or empty. Throws DbError.
QString billColourProblem(TDM& dm, const QString& colour, int editedBillID);

using StoreFactory = std::function<std::unique_ptr<FileStore>()>;
// Asked inside the save's transaction before anything is written: empty to
// go on, else the refusal the user reads (an editor's check that nobody
// changed the bill since the user confirmed the save).
using SavePrecondition = std::function<QString()>;
// The diagram of the bill as it is stored (a PNG); empty when it could not
// be had. Called once the bill's rows are written, so that it may have been
// encoded meanwhile on another thread.
using DiagramExport = std::function<QByteArray()>;

// The store step of a bill already computed, in its order: 序号 and 长度 not
// empty, the number boxes hold numbers, (add) the suit order number is new in
// the project, the file store is reachable, (edit) the standpipe or glass
// model is chosen; then, in one transaction, the procedure and the diagram
// stored as StoreNames::billDiagramName: the transaction commits only once the diagram
// is stored, so a bill never exists without its diagram and an edit keeps its
// old row and diagram when the new diagram cannot be stored. Nothing is
// written when any step fails. The message is the one the user sees.
BillSaveResult saveStraightBill(TDM& dm, BillMode mode, const StraightBill& bill, const StoreFactory& makeStore,
                                const DiagramExport& exportDiagram, const SavePrecondition& stillAsLoaded = {});

class StraightWork;

// The diagrams of a batch's saves (`bill add`): each is drawn, encoded and
// stored on the diagram thread while the next bills are computed and
// written. The batch waits for them all before it commits its group; one
// that could not be stored fails the group, as a failed sync does.
class DiagramQueue {
public:
    explicit DiagramQueue(FileStore& store);
    ~DiagramQueue();   // waits for what is queued
    DiagramQueue(const DiagramQueue&) = delete;
    DiagramQueue& operator=(const DiagramQueue&) = delete;

    // Queues the drawing (job gives the file's bytes) stored as `name`.
    void add(const QString& name, std::function<QByteArray()> job);
    // The bill of `name` is not stored after all: its diagram is taken off
    // the store once it has been written.
    void discard(const QString& name);
    // Waits for every queued diagram; false (the store's reason in *error)
    // when one could not be stored. The queue is empty afterwards.
    bool waitAll(QString* error = nullptr);

private:
    struct Pending;
    FileStore& m_store;
    std::vector<std::unique_ptr<Pending>> m_pending;
};

// 保存 of the straight editor and `guardrailctl bill add`: the checks of the
// texts, then one computation from the boxes as Enter would run it
// (StraightWork::computeFromBoxes), then saveStraightBill with the bill's
// results, caption, holes, bay count and models and the diagram all taken
// from that computation. A refused computation writes nothing; its message
// names the box and focusField is that box.
// With `queue`, the diagram is stored through the queue instead of before
// the save returns (the caller waits for the queue before it commits).
BillSaveResult saveStraightBillFromBoxes(TDM& dm, BillMode mode, StraightWork& work, const StraightBill& boxes,
                                         const StoreFactory& makeStore, const SavePrecondition& stillAsLoaded = {},
                                         DiagramQueue* queue = nullptr);

inline const QString kSuitOrderEmptyText = QStringLiteral("序号不能为空");
inline const QString kLengthEmptyText = QStringLiteral("长度不能为空");
inline const QString kDuplicateSuitOrderText = QStringLiteral("序列号已经存在，请更改序列号，在下料");
inline const QString kChooseStandpipeText = QStringLiteral("请选择竖杆型号！");
// Added to an upload failure: the bill was rolled back with it.
inline const QString kBillNotStoredText = QStringLiteral("下料单未保存。");
inline const QString kChooseGlassText = QStringLiteral("请选择玻璃型号！");
// The project of a new bill was deleted after its window was opened.
inline const QString kProjectGoneText = QStringLiteral("该工程已经不存在，可能已被删除，下料单未保存。");
// 颜色 names no colour of the base data.
inline const QString kUnknownColourText = QStringLiteral("颜色“%1”不在颜色列表中，请选择列表中的颜色");
// 榀数 and the other typed counts beyond what a piece can have (kMaxTypedCount).
inline const QString kSetsTooManyText = QStringLiteral("榀数不能超过%1");
inline const QString kReplacedStandpipesRangeText = QStringLiteral("造型更换的竖杆数量（根）必须是0到%1之间的整数");
