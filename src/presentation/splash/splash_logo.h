#pragma once

#include <QPixmap>
#include <QVariantAnimation>
#include <QWidget>

class AppLoading;

// The splash's mark: the spinner (196) in a 210 square with the logo (156 wide) over it, pulsing
// between 0.94 and 1.0 of its size, 1100 ms each way, for as long as it exists.
class SplashLogo : public QWidget
{
    Q_OBJECT
public:
    static constexpr int side = 210;
    static constexpr int spinnerSize = 196;
    static constexpr int logoWidth = 156;
    static constexpr qreal minScale = 0.94;
    static constexpr int pulseMs = 1100;

    explicit SplashLogo(QWidget *parent = nullptr);

    qreal scale() const { return m_scale; }
    bool isPulsing() const { return m_pulse.state() == QAbstractAnimation::Running; }

private:
    AppLoading *m_spinner;
    QWidget *m_mark;
    QPixmap m_logo;
    QVariantAnimation m_pulse;
    qreal m_scale = minScale;
};
