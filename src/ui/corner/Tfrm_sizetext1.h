#pragma once
// "尺寸参考": the handrail length of a segment from its input size, the
// handrail width and the column width, by ticked terms (方式一) or by joint
// type (方式二). The corner windows fill it, show it modally and read result().
#include <QDialog>
#include <optional>

class Prompt;
class QButtonGroup;
class QCheckBox;
class QLineEdit;

class Tfrm_sizetext1 : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_sizetext1(Prompt& prompt, QWidget* parent = nullptr);

    // What the caller hands over before showing the dialog. `result` is what
    // the caller reads back when nothing is calculated.
    struct Inputs {
        QString guardrailInputSize; // 护栏尺寸: 输入尺寸（mm）
        QString guardrailLength;    // 护栏长度（mm）
        QString formula;            // 公式定义 of 护栏尺寸
        QString handrailInputSize;  // 扶手尺寸: 输入尺寸（mm）
        double handrailWidth = 0;   // hw
        double columnWidth = 0;     // cw
        double result = 0;
    };
    void setInputs(const Inputs& in);

    // The handrail size r: the starting value until a calculation.
    double result() const { return m_result; }

    // Boxes and controls by name: "guardrailInputSize", "guardrailLength",
    // "guardrailFormula", "handrailWidth", "columnWidth", "handrailInputSize",
    // "handrailSize", "jointFormula", "tick0".."tick7", "joint0".."joint4".
    template <class W> W* widget(const QString& name) const { return findChild<W*>(name); }

    void calculateClick(); // 计算
    void jointClicked(int item);
    void okClick();        // 确定
    void cancelClick();    // 取消

private:
    QWidget* buildReferencePage();
    // x of 护栏尺寸, or nothing after telling the user it is not a number.
    std::optional<double> inputSize();
    void showResult(double r);

    Prompt& m_prompt;
    double m_handrailWidth = 0;
    double m_columnWidth = 0;
    double m_result = 0;
    QButtonGroup* m_joints = nullptr;
};
