#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;

// The viewer's own page for help that is not there: it says so in the reader's language, names the file that was
// looked for and what the reader can do. It is drawn by the viewer over the view, not loaded into it, so it runs
// nothing, reaches nothing and needs no exception to the view's navigation rules.
class HelpNotFoundPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HelpNotFoundPage)
public:
    enum class Missing
    {
        // The default page, and with it most likely the whole help.
        Help,
        // One topic of a help that is otherwise there.
        Topic
    };

    // Covers `view`, its parent, and follows its size.
    explicit HelpNotFoundPage(QWidget *view);
    ~HelpNotFoundPage() override;

    void showMissing(Missing missing, const QString &localPath);

    // The page as rich text, every part of the path escaped: a file name is the help's, not the viewer's, to say.
    static QString pageText(Missing missing, const QString &localPath);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateText();

    QPointer<QLabel> textLabel;
    Missing shownMissing = Missing::Help;
    QString shownPath;
};
