#include "Tfrm_sizetext1.h"

#include "ExplanatoryPictures.h"
#include "core/Numeric.h"
#include "core/SizeReference.h"
#include "prompt/Prompt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QLineEdit* displayBox(const QString& name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    return e;
}

QWidget* picturePage(const QImage& image, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    auto* label = new QLabel(scroll);
    label->setPixmap(QPixmap::fromImage(image));
    scroll->setWidget(label);
    return scroll;
}

} // namespace

Tfrm_sizetext1::Tfrm_sizetext1(Prompt& prompt, QWidget* parent)
    : QDialog(parent)
    , m_prompt(prompt)
{
    setWindowTitle(QStringLiteral("尺寸参考"));
    auto* outer = new QVBoxLayout(this);
    auto* pages = new QTabWidget(this);
    pages->setObjectName("pages");
    pages->addTab(buildReferencePage(), QStringLiteral("尺寸参考"));
    pages->addTab(picturePage(handrailJointPicture(), pages), QStringLiteral("图示扶手连接方式"));
    pages->addTab(picturePage(cornerInputPicture(), pages), QStringLiteral("图示转角尺寸输入"));
    outer->addWidget(pages);
    resize(780, 560);
}

QWidget* Tfrm_sizetext1::buildReferencePage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);

    auto* guardrail = new QGroupBox(QStringLiteral("护栏尺寸"), page);
    auto* gf = new QFormLayout(guardrail);
    gf->addRow(QStringLiteral("输入尺寸（mm）："), displayBox("guardrailInputSize", guardrail));
    gf->addRow(QStringLiteral("护栏长度（mm）："), displayBox("guardrailLength", guardrail));
    gf->addRow(QStringLiteral("公式定义："), displayBox("guardrailFormula", guardrail));
    gf->addRow(QStringLiteral("面管宽度（mm）："), displayBox("handrailWidth", guardrail));
    gf->addRow(QStringLiteral("立柱宽度（mm）："), displayBox("columnWidth", guardrail));
    layout->addWidget(guardrail);

    auto* handrail = new QGroupBox(QStringLiteral("扶手尺寸"), page);
    auto* hl = new QVBoxLayout(handrail);
    auto* hf = new QFormLayout;
    hf->addRow(QStringLiteral("输入尺寸（mm）："), displayBox("handrailInputSize", handrail));
    hf->addRow(QStringLiteral("扶手尺寸："), displayBox("handrailSize", handrail));
    hl->addLayout(hf);

    auto* ways = new QHBoxLayout;
    auto* ticks = new QGroupBox(QStringLiteral("方式一"), handrail);
    auto* tl = new QVBoxLayout(ticks);
    const QStringList captions = SizeReference::tickCaptions();
    for (int i = 0; i < captions.size(); ++i) {
        auto* tick = new QCheckBox(captions.at(i), ticks);
        tick->setObjectName(QStringLiteral("tick%1").arg(i));
        tl->addWidget(tick);
    }
    ways->addWidget(ticks);

    auto* joints = new QGroupBox(QStringLiteral("方式二"), handrail);
    auto* jl = new QVBoxLayout(joints);
    auto* jf = new QFormLayout;
    jf->addRow(QStringLiteral("公式定义："), displayBox("jointFormula", joints));
    jl->addLayout(jf);
    auto* jointGroup = new QGroupBox(QStringLiteral("扶手连接方式"), joints);
    auto* jg = new QVBoxLayout(jointGroup);
    m_joints = new QButtonGroup(this);
    const auto& types = SizeReference::jointTypes();
    for (int i = 0; i < int(types.size()); ++i) {
        auto* item = new QRadioButton(types[size_t(i)].caption, jointGroup);
        item->setObjectName(QStringLiteral("joint%1").arg(i));
        m_joints->addButton(item, i);
        jg->addWidget(item);
    }
    jl->addWidget(jointGroup);
    ways->addWidget(joints);
    hl->addLayout(ways);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (const auto& [caption, name] : {std::pair{QStringLiteral("确定"), "okButton"},
                                        std::pair{QStringLiteral("取消"), "cancelButton"},
                                        std::pair{QStringLiteral("计算"), "calculateButton"}}) {
        auto* b = new QPushButton(caption, handrail);
        b->setObjectName(name);
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    hl->addLayout(buttons);
    layout->addWidget(handrail);

    connect(widget<QPushButton>("okButton"), &QPushButton::clicked, this, [this] { okClick(); });
    connect(widget<QPushButton>("cancelButton"), &QPushButton::clicked, this, [this] { cancelClick(); });
    connect(widget<QPushButton>("calculateButton"), &QPushButton::clicked, this, [this] { calculateClick(); });
    connect(m_joints, &QButtonGroup::idClicked, this, [this](int id) { jointClicked(id); });
    return page;
}

void Tfrm_sizetext1::setInputs(const Inputs& in)
{
    widget<QLineEdit>("guardrailInputSize")->setText(in.guardrailInputSize);
    widget<QLineEdit>("guardrailLength")->setText(in.guardrailLength);
    widget<QLineEdit>("guardrailFormula")->setText(in.formula);
    widget<QLineEdit>("handrailInputSize")->setText(in.handrailInputSize);
    m_handrailWidth = in.handrailWidth;
    m_columnWidth = in.columnWidth;
    widget<QLineEdit>("handrailWidth")->setText(numberText(in.handrailWidth));
    widget<QLineEdit>("columnWidth")->setText(numberText(in.columnWidth));
    m_result = in.result;
}

std::optional<double> Tfrm_sizetext1::inputSize()
{
    const QString text = widget<QLineEdit>("guardrailInputSize")->text().trimmed();
    const auto x = parseNumber(text);
    if (!x)
        m_prompt.error(QStringLiteral("输入尺寸（mm）：") + notANumberMessage(text));
    return x;
}

void Tfrm_sizetext1::showResult(double r)
{
    m_result = r;
    widget<QLineEdit>("handrailSize")->setText(numberText(r));
}

void Tfrm_sizetext1::calculateClick()
{
    const auto x = inputSize();
    if (!x)
        return;
    SizeReference::Ticks ticks{};
    for (int i = 0; i < SizeReference::TickCount; ++i)
        ticks[size_t(i)] = widget<QCheckBox>(QStringLiteral("tick%1").arg(i))->isChecked();
    showResult(SizeReference::byTicks(*x, m_handrailWidth, m_columnWidth, ticks));
}

void Tfrm_sizetext1::jointClicked(int item)
{
    const auto& types = SizeReference::jointTypes();
    if (item < 0 || item >= int(types.size()))
        return;
    widget<QLineEdit>("jointFormula")->setText(types[size_t(item)].formula);
    const auto x = inputSize();
    if (!x)
        return;
    showResult(SizeReference::byJoint(item, *x, m_handrailWidth, m_columnWidth));
}

void Tfrm_sizetext1::okClick()
{
    if (widget<QLineEdit>("handrailSize")->text().trimmed().isEmpty()) {
        m_prompt.information(QStringLiteral("请计算扶手长度"));
        return;
    }
    accept();
}

void Tfrm_sizetext1::cancelClick()
{
    reject();
}
