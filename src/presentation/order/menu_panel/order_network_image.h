#pragma once

#include <QWidget>

class AppLoading;

// A picture from a web address: a spinner while it loads, an image-unavailable icon when it cannot be
// shown (failure or empty address), on a warm grey background. The picture fills the widget and is
// cropped to its shape. Pictures come from the process-wide OrderImageCache.
class OrderNetworkImage : public QWidget
{
    Q_OBJECT
public:
    enum class Status { loading, loaded, failed };

    explicit OrderNetworkImage(QWidget *parent = nullptr);
    ~OrderNetworkImage() override;

    void setUrl(const QString &url);
    QString url() const { return m_url; }
    Status status() const { return m_status; }

    // Rounds the corners of the painted area (0: square).
    void setCornerRadius(double radius);

    QSize sizeHint() const override;

signals:
    void statusChanged(OrderNetworkImage::Status status);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void setStatus(Status status);

    QString m_url;
    Status m_status = Status::failed;
    double m_cornerRadius = 0;
    AppLoading *m_spinner = nullptr;
};
