/*
 * Shows one title centred on a white rounded card. The text comes from a callable that runs at
 * construction and again on a language change; the label holds the result, which title() reads
 * back.
 */
#include "presentation/home/feature_page.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

FeaturePage::FeaturePage(std::function<QString()> title, QWidget *parent)
    : QWidget(parent), m_title(std::move(title)), m_label(new QLabel(this))
{
    setObjectName(QStringLiteral("featurePage"));
    m_label->setObjectName(QStringLiteral("featurePageTitle"));
    m_label->setFont(AppTheme::font(18, QFont::Bold));
    m_label->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    // An empty std::function would throw here, so a page needs a real callable, one that stays
    // usable as long as the page lives.
    m_label->setText(m_title());
}

QString FeaturePage::title() const
{
    return m_label->text();
}

void FeaturePage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        m_label->setText(m_title());
    QWidget::changeEvent(event);
}

void FeaturePage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(AppColors::color(AppColors::border));
    painter.setBrush(AppColors::color(AppColors::white));
    // The half-pixel inset centres the one-pixel border on the outermost pixels, so the widget's
    // edge doesn't clip it.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}
