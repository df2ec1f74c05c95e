#pragma once

#include <QColor>
#include <QKeySequence>
#include <QPointer>
#include <QWidget>

#include <vector>

class QAbstractButton;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;

// The find bar: searches the page as the user types, counts the matches and tints the field when nothing matches.
class SearchWidget final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchWidget)
public:
    explicit SearchWidget(QWidget *parent = nullptr);
    ~SearchWidget() override;

    QSize sizeHint() const override;
    // Narrow: the bar gives up its captions and button texts rather than widen the window.
    QSize minimumSizeHint() const override;

    // The checkable action that shows the bar: Esc unchecks it, and its shortcut, pressed while the bar is open,
    // goes back to the field instead of closing the bar.
    void setFindAction(QAction *action);

    static constexpr int preferredHeight = 50;
    static QColor notFoundColor() { return QColor(255, 0, 0, 127); }

signals:
    void searchForTerm(QString newSearchString, bool caseSensitive, bool searchForward);
    // The reader closed the bar with Esc; the focus belongs to the page again.
    void closeRequested();

public slots:
    void onFindTextFinished(bool foundText);
    void onMatchesCounted(int activeMatch, int numberOfMatches);

private slots:
    void onSearchTermLineEditTextChanged(QString newSearchTerm);
    void onPreviousSearchResultButtonClicked();
    void onNextSearchResultButtonClicked();
    void onCaseSensitiveChanged(int newState);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void focusField(Qt::FocusReason reason);
    void closeBar();
    void updateMatchCountWidth();
    void fitToWidth();
    void applyCompactLevel(int level);

    QPointer<QLineEdit> searchTermLineEdit;
    QPointer<QCheckBox> caseSensitiveCheckBox;
    QPointer<QLabel> matchCountLabel;
    QPointer<QAction> findAction;
    QColor defaultLineEditColor;
    QString searchTerm;
    bool caseSensitive = false;
    // Each button with the text it has when there is room; a new text takes a button's shortcut with it.
    struct ButtonText
    {
        QPointer<QAbstractButton> button;
        QString text;
        QKeySequence shortcut;
    };
    std::vector<ButtonText> fullButtonTexts;
    // The least width of the bar at each level of compactness; empty until measured.
    std::vector<int> compactLevelWidths;
};
