#pragma once

#include <QAbstractButton>

// A pill-shaped chip of the menu panel: an optional icon and a label, drawn filled in the primary
// colour while selected. Compact chips show only their icon.
class MenuChip : public QAbstractButton
{
    Q_OBJECT
public:
    explicit MenuChip(QWidget *parent = nullptr);

    void setIconName(const QString &name);
    QString iconName() const { return m_iconName; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }
    // Label font size and weight (category chips use 13.5 semibold).
    void setLabelFont(const QFont &font);
    // A trailing glyph, e.g. the "More" chip's arrow.
    void setTrailingIconName(const QString &name);

    // The label as it is painted now: empty when compact with an icon, elided when the chip is given
    // less room than its size hint.
    QString shownLabel() const;

    QSize sizeHint() const override { return sizeHintFor(m_compact); }
    // The size the chip asks for with or without its label.
    QSize sizeHintFor(bool compact) const;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int chipHeight = 40;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QFont paintedLabelFont() const;
    bool showsLabel() const;
    double labelRoom() const;

    QString m_iconName;
    QString m_trailingIconName;
    QFont m_labelFont;
    bool m_selected = false;
    bool m_compact = false;
    bool m_hovered = false;
};
