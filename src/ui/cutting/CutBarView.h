#pragma once
// Bars of a cutting plan drawn to scale: the trim, each piece with its size
// and suit order numbers, the kerfs and the remnant (green when it is kept).
// The painting is the printout's (work/CutPlanPrint), at screen sizes.
#include "work/CutPlanPrint.h"

#include <QWidget>
#include <vector>

class QPainter;

// Height of one pattern's row: its text line and its bar.
inline constexpr int kCutRowHeight = 64;

class CutBarView : public QWidget {
    Q_OBJECT
public:
    explicit CutBarView(QWidget* parent = nullptr);
    void setPatterns(std::vector<cutting::Pattern> patterns, const cutting::Settings& settings);
    const std::vector<cutting::Pattern>& patterns() const { return m_patterns; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::vector<cutting::Pattern> m_patterns;
    cutting::Settings m_settings;
};
