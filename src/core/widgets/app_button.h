#pragma once

#include <QPushButton>

#include <functional>

class AppLoading;

enum class AppButtonVariant {
    primary, // filled primary blue with white text
};

// The full-width main button of a form. Disabled without a handler and while loading; while
// loading it shows a small white spinner in place of its label.
class AppButton : public QPushButton
{
    Q_OBJECT
public:
    explicit AppButton(QString label = {}, std::function<void()> handler = {},
                       AppButtonVariant variant = AppButtonVariant::primary, int height = 48,
                       QWidget *parent = nullptr);

    QString label() const { return m_label; }
    void setLabel(const QString &label);
    void setHandler(std::function<void()> handler);
    bool hasHandler() const { return static_cast<bool>(m_handler); }
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    void setButtonHeight(int height);
    AppButtonVariant variant() const { return m_variant; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();

    QString m_label;
    std::function<void()> m_handler;
    AppButtonVariant m_variant;
    bool m_loading = false;
    AppLoading *m_spinner;
};
