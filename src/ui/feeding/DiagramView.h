#pragma once
// Shows a division diagram canvas without copying it: paints the visible part
// of the image its source gives (the canvas belongs to the editor and
// finishes its painting when asked for the image).
#include <QList>
#include <QRectF>
#include <QWidget>
#include <functional>

class QImage;

class DiagramView : public QWidget {
public:
    explicit DiagramView(QWidget* parent = nullptr);
    using Source = std::function<const QImage&()>;
    void setSource(Source source);
    // Areas drawn over the picture in red (the gaps a code check found), in
    // picture pixels; the picture itself stays as it will be stored.
    void setMarks(const QList<QRectF>& marks);
    const QList<QRectF>& marks() const { return m_marks; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Source m_source;
    QList<QRectF> m_marks;
};
