#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLineEdit;

// The find bar: searches the page as the user types and tints the field when nothing matches.
class SearchWidget final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchWidget)
public:
    explicit SearchWidget(QWidget *parent = nullptr);
    ~SearchWidget() override;

    QSize sizeHint() const override;

    static constexpr int preferredHeight = 50;
    static QColor notFoundColor() { return QColor(255, 0, 0, 127); }

signals:
    void searchForTerm(QString newSearchString, bool caseSensitive, bool searchForward);

public slots:
    void onFindTextFinished(bool foundText);

private slots:
    void onSearchTermLineEditTextChanged(QString newSearchTerm);
    void onPreviousSearchResultButtonClicked();
    void onNextSearchResultButtonClicked();
    void onCaseSensitiveChanged(int newState);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QLineEdit> searchTermLineEdit;
    QPointer<QCheckBox> caseSensitiveCheckBox;
    QColor defaultLineEditColor;
    QString searchTerm;
    bool caseSensitive = false;
};
