#pragma once

#include <QLabel>
#include <QPointer>

// A short message over a corner of another widget, as browsers show a link's target: it takes no room in a
// layout, so the page under it never moves, and it lets the pointer through to the page.
class ViewOverlay final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ViewOverlay)
public:
    enum class Corner
    {
        BottomLeft,
        TopRight
    };

    ViewOverlay(QWidget *parent, Corner corner);
    ~ViewOverlay() override;

    // Shows the message, elided in the middle where it is too long for the widget below; empty hides it.
    void showMessage(const QString &message);
    // The message as given, before any eliding.
    QString message() const { return fullMessage; }

    // Each new message is told to assistive technology as it is shown, as a notification is.
    void setAnnounced(bool announce) { announced = announce; }
    bool isAnnounced() const { return announced; }
    // Another widget over the same corner of the parent (a bar that floats over the page): while it is shown, the
    // message sits below it. Its parent is the parent's parent or the parent.
    void keepClearOf(QWidget *other);

    // Text and background read at this contrast at least, as the WCAG asks of normal text, on any page.
    static constexpr double minimumContrast = 4.5;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fitAndPlace();
    void applyColors();

    Corner corner = Corner::BottomLeft;
    QString fullMessage;
    bool announced = false;
    QPointer<QWidget> keptClearOf;
};
