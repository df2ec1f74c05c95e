#include "webview/SearchWidget.h"

#include "panel/ToolbarIcons.h"
#include "webview/PaletteUtils.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QString toolTipWithShortcut(const QString &toolTip, const QKeySequence &shortcut)
{
    return QStringLiteral("%1  (%2)").arg(toolTip, shortcut.toString(QKeySequence::NativeText));
}

} // namespace

SearchWidget::SearchWidget(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout;

    searchTermLineEdit = new QLineEdit(QString());
    searchTermLineEdit->setPlaceholderText(tr("--Enter Search Term--"));
    searchTermLineEdit->setText(searchTerm);
    searchTermLineEdit->setClearButtonEnabled(true);
    searchTermLineEdit->setAccessibleName(tr("Search term"));
    searchTermLineEdit->setAccessibleDescription(tr("The text to find in the page; matches are marked as you type"));
    searchTermLineEdit->installEventFilter(this);
    defaultLineEditColor = getWindowColor(searchTermLineEdit);

    auto *previousButton
        = new QPushButton(ToolbarIcons::icon(QStringLiteral(":/images/search_previous.png")), tr("Previous"));
    const QKeySequence previousShortcut(QKeySequence::FindPrevious);
    previousButton->setShortcut(previousShortcut);
    previousButton->setToolTip(toolTipWithShortcut(tr("Find Previous"), previousShortcut));

    auto *nextButton = new QPushButton(ToolbarIcons::icon(QStringLiteral(":/images/search_next.png")), tr("Next"));
    const QKeySequence nextShortcut(QKeySequence::FindNext);
    nextButton->setShortcut(nextShortcut);
    nextButton->setToolTip(toolTipWithShortcut(tr("Find Next"), nextShortcut));

    const QKeySequence caseShortcut(QStringLiteral("Ctrl+4"));
    caseSensitiveCheckBox = new QCheckBox(tr("Case Sensitive"));
    caseSensitiveCheckBox->setCheckState(caseSensitive ? Qt::Checked : Qt::Unchecked);
    caseSensitiveCheckBox->setShortcut(caseShortcut);
    caseSensitiveCheckBox->setAccessibleName(tr("Case sensitive search"));
    caseSensitiveCheckBox->setAccessibleDescription(
        tr("When checked, only text in the same upper and lower case matches"));
    caseSensitiveCheckBox->setToolTip(toolTipWithShortcut(tr("Toggle Case Sensitive Search"), caseShortcut));

    connect(searchTermLineEdit, &QLineEdit::textChanged, this, &SearchWidget::onSearchTermLineEditTextChanged);
    connect(previousButton, &QPushButton::clicked, this, &SearchWidget::onPreviousSearchResultButtonClicked);
    connect(nextButton, &QPushButton::clicked, this, &SearchWidget::onNextSearchResultButtonClicked);
    connect(caseSensitiveCheckBox, &QCheckBox::stateChanged, this, &SearchWidget::onCaseSensitiveChanged);

    auto *label = new QLabel(tr("Find in page: "));
    label->setBuddy(searchTermLineEdit);
    layout->addWidget(label);
    layout->addWidget(searchTermLineEdit);
    layout->addWidget(previousButton);
    layout->addWidget(nextButton);
    layout->addWidget(caseSensitiveCheckBox);
    layout->addStretch(0);
    setLayout(layout);
}

SearchWidget::~SearchWidget() = default;

QSize SearchWidget::sizeHint() const
{
    QSize hint = QWidget::sizeHint();
    hint.setHeight(preferredHeight);
    return hint;
}

void SearchWidget::onFindTextFinished(bool foundText)
{
    if (!searchTermLineEdit)
        return;
    QColor color = defaultLineEditColor;
    if (!foundText && !searchTermLineEdit->text().isEmpty())
        color = notFoundColor();
    setBaseAndWindowColor(searchTermLineEdit, color);
}

void SearchWidget::onSearchTermLineEditTextChanged(QString newSearchTerm)
{
    searchTerm = newSearchTerm;
    emit searchForTerm(searchTerm, caseSensitive, true);
}

void SearchWidget::onPreviousSearchResultButtonClicked()
{
    emit searchForTerm(searchTerm, caseSensitive, false);
}

void SearchWidget::onNextSearchResultButtonClicked()
{
    emit searchForTerm(searchTerm, caseSensitive, true);
}

void SearchWidget::onCaseSensitiveChanged(int newState)
{
    caseSensitive = newState == Qt::Checked;
    // Clearing first drops the highlighting of the old case setting before the new search marks its matches.
    emit searchForTerm(QString(), caseSensitive, true);
    emit searchForTerm(searchTerm, caseSensitive, true);
}

void SearchWidget::showEvent(QShowEvent *event)
{
    if (searchTermLineEdit)
        searchTermLineEdit->setFocus(Qt::OtherFocusReason);
    emit searchForTerm(searchTerm, caseSensitive, true);
    QWidget::showEvent(event);
}

void SearchWidget::hideEvent(QHideEvent *event)
{
    emit searchForTerm(QString(), caseSensitive, true);
    QWidget::hideEvent(event);
}

bool SearchWidget::eventFilter(QObject *watched, QEvent *event)
{
    // Return steps through the matches as in a browser's find bar; Shift+Return goes backwards.
    if (watched == searchTermLineEdit && event->type() == QEvent::KeyPress) {
        const auto *keyEvent = static_cast<QKeyEvent *>(event);
        if (keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter) {
            if (keyEvent->modifiers() & Qt::ShiftModifier)
                onPreviousSearchResultButtonClicked();
            else
                onNextSearchResultButtonClicked();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
