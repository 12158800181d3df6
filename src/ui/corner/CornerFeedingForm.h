#pragma once
// The corner piece editor: one form for 新增转角下料单 (Tfrm_addCornerFeeding)
// and 修改转角下料 (Tfrm_editCornerFeeding). Up to eight segments are entered
// together; the engine's corner pass computes, summarises and draws them, and
// the corner save of work/ stores one bill per segment.
#include "core/CornerFeed.h"
#include "data/MaterialPicks.h"
#include "ui/feeding/EditorParts.h"
#include "ui/feeding/KeyFilter.h"
#include "work/BillSave.h"
#include "work/CornerSave.h"

#include <QDialog>
#include <QMap>
#include <array>
#include <functional>
#include <optional>

struct AppContext;
class BillVersionsDialog;
class CraftPanel;
class DiagramView;
class EditGuard;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

class CornerFeedingForm : public EditorDialog {
    Q_OBJECT
public:
    ~CornerFeedingForm() override;

    BillMode mode() const { return m_mode; }
    // Called after every save attempt that got past the conversion of the
    // boxes: the workspace's loadDetailBill, then its bill click.
    void setWorkspaceRefresh(std::function<void()> refresh) { m_refreshWorkspace = std::move(refresh); }

    // Widgets by name: shared boxes by their DetailBill column
    // ("ColumnMaxSpace", "GuardrailHeight", ...) or role ("handrailPicker",
    // "summaryList", ...); segment boxes by field and segment number
    // ("SuitOrderNum1", "inputLen3", "cornerMode2", "columnMargin8", ...).
    template <class W> W* widget(const QString& name) const { return findChild<W*>(name); }
    QLineEdit* box(const QString& name) const;
    QLineEdit* segmentBox(const char* field, int k) const;
    QComboBox* cornerList(int k) const;

    // The piece as the boxes and the working values give it.
    CornerPieceInput pieceInput() const;
    // The piece as the save takes it.
    CornerBill billFromForm() const;
    const CornerBatch& batch() const { return m_batch; }
    // The shared values in force (models, heights, allowances, switches).
    const LayoutInput& shared() const { return m_shared; }

    // Actions, named like the buttons and handlers they stand for.
    void BatchCornerFeed();
    void sizeReferenceClick(int k); // 尺寸参考 of segment k
    bool BitBtn1Click();            // 保存; true when the piece was stored
    void BitBtn2Click();            // 关闭
    // The craft rows of the piece (tab 主材工艺要求).
    CraftPanel* crafts() const { return m_crafts; }
    // Edit mode, once the piece is loaded: what tells of another client's
    // change of its segments and asks before 保存 overwrites it.
    EditGuard* editGuard() const { return m_guard; }

protected:
    CornerFeedingForm(AppContext& ctx, BillMode mode, QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool saveBeforeClose() override { return BitBtn1Click(); }

    void loadParams();
    void loadColours();
    void loadPickers(bool selectFirst);
    // Key of the craft rows: the suit prefix of segment 1's number.
    virtual QString craftKey() const;

    struct Picker {
        int category;
        QComboBox* combo;
        QLineEdit* filter; // add window only
    };
    void setPickerText(QComboBox* combo, const QString& text);
    void applyTypeEnables();
    // The workspace shows what was stored.
    void refreshWorkspace() const
    {
        if (m_refreshWorkspace)
            m_refreshWorkspace();
    }

    AppContext& m_ctx;
    BillMode m_mode;
    EditGuard* m_guard = nullptr;
    CornerBatch m_batch;
    LayoutInput m_shared;
    QMap<int, Picker> m_pickers;
    // The models each picker lists, in list order.
    QMap<int, QList<MaterialModel>> m_listed;
    // The IDs of the models in use, and the handrail's width (for 尺寸参考).
    QMap<int, QString> m_modelIDs;
    double m_handrailWidth = 0;
    QString m_glassThick;
    bool m_loading = false;
    CodeSettings m_codeSettings;
    QLabel* m_codeLine = nullptr;

private:
    void buildForm();
    QWidget* buildDiagramPage();
    QWidget* buildLeftSide();
    QWidget* buildRightSide();
    QWidget* buildSegmentTab();
    QWidget* buildMarginTab(const char* field, const QString& note);
    QWidget* buildMaterialGroups();
    QLineEdit* addBox(const QString& name, std::optional<KeyKind> keys);
    void connectTriggers();
    void clearEdits();

    void onLengthEnter(int k);
    // Takes the number typed into a shared box as the value in force; false
    // (after telling the user) when the text is no number.
    bool takeEnteredNumber(const QString& name);
    void onStoredNumberEnter(const QString& name);
    void onCheckedNumberEnter(const QString& name);
    void onSegmentMarginEnter(const QLineEdit* e);
    void onColumnMarginEnter();
    void onCornerModeChanged(int k);
    void onSuitOrderClicked(int k);
    void onFirstSuitOrderLeft();
    void onPickerActivated(int category);
    void onFilterEnter(int category);
    void onTypeClicked();
    void onMarginCopy(const char* commonBox, const char* field);
    // The pass; `quiet` keeps its refusal to itself (a key in a box whose
    // value is taken only on Enter changes nothing the pass reads).
    void runPass(bool quiet);
    // Shows what a pass computed: 分档数, the summary list and the diagram.
    void showPass(const CornerPassResult& r);
    void focusSaveField(const CornerSaveResult& r);
    void showSummary();
    // The shared values in force with the switches and model names the window shows.
    LayoutInput currentShared() const;
    void focusSegmentField(int k, CornerSegmentField field);
    void fillPicker(const Picker& p, const QList<MaterialModel>& models, bool selectFirst);
    bool takeModel(int category, const MaterialModel& m);
    bool readyToAddCraft();

    std::function<void()> m_refreshWorkspace;
    DiagramView* m_diagramView = nullptr;
    CraftPanel* m_crafts = nullptr;
};

class Tfrm_addCornerFeeding : public CornerFeedingForm {
    Q_OBJECT
public:
    Tfrm_addCornerFeeding(AppContext& ctx, QWidget* parent = nullptr);

protected:
    void firstShow() override;
};

class Tfrm_editCornerFeeding : public CornerFeedingForm {
    Q_OBJECT
public:
    Tfrm_editCornerFeeding(AppContext& ctx, const QString& conerSetNum, const QString& suitPrefix,
                           QWidget* parent = nullptr);
    const QString& conerSetNum() const { return m_conerSetNum; }
    // DetailBillID of each loaded segment, in segment order.
    const QList<int>& billIDs() const { return m_billIDs; }
    void versionsClick();  // 历史版本
    // Tests run the 历史版本 dialog here instead of its own event loop.
    void setVersionsShown(std::function<void(BillVersionsDialog&)> show) { m_versionsShown = std::move(show); }

protected:
    void firstShow() override;
    QString craftKey() const override { return m_suitPrefix; }

private:
    void setEditsEnableFalse();
    bool loadDetailBill();

    QString m_conerSetNum;
    QString m_suitPrefix;
    QList<int> m_billIDs;
    std::function<void(BillVersionsDialog&)> m_versionsShown;
};
