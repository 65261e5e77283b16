#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

// The spinner: a turning arc in the primary colour over a pale track.
class AppLoading : public QWidget
{
    Q_OBJECT
public:
    static constexpr int naturalSize = 36;

    // Without a size the spinner takes its natural size; with one it is drawn in a square of that side.
    explicit AppLoading(std::optional<int> size = std::nullopt, QWidget *parent = nullptr);

    void setColors(const QColor &arc, const QColor &track);
    void setStrokeWidth(qreal width);

    QColor arcColor() const { return m_arc; }
    qreal strokeWidth() const { return m_stroke; }
    bool isSpinning() const { return m_spin.state() == QAbstractAnimation::Running; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    std::optional<int> m_size;
    QColor m_arc;
    QColor m_track;
    qreal m_stroke = 2.5;
    QVariantAnimation m_spin;
};
