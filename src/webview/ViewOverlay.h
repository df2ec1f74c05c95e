#pragma once

#include <QLabel>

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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitAndPlace();

    Corner corner = Corner::BottomLeft;
    QString fullMessage;
};
