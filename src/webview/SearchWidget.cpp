/*
 * Turns typing, the buttons, Return and the check box into searchForTerm signals, and shows the
 * answers that arrive through onFindTextFinished and onMatchesCounted. The current search is held
 * in searchTerm and caseSensitive, so that stepping, toggling the case and showing the bar again
 * can repeat it, while an empty term is emitted when the bar is hidden. On a resize, fitToWidth
 * picks a level of compactness from widths it has measured and stored, and applyCompactLevel
 * carries it out. Event filters on the field and on the find action let the bar act on their keys
 * first.
 */
#include "webview/SearchWidget.h"

#include "ui/ToolbarIcons.h"
#include "ui/PaletteUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Levels of compactness, each giving up a little more when the window is narrow.
constexpr int captionsHidden = 1;
constexpr int buttonsIconOnly = 2;
constexpr int checkBoxShort = 3;
// Levels run from 0, with everything shown, up to this one. A further level has to raise it,
// because fitToWidth neither measures nor picks beyond it.
constexpr int mostCompact = checkBoxShort;
// Room kept for the term itself before the bar gives up something else.
constexpr int fieldRoomInCharacters = 10;
// The widest count the bar makes room for, so that the buttons do not shift as a count grows.
constexpr int widestCountedMatch = 999;

QString toolTipWithShortcut(const QString &toolTip, const QKeySequence &shortcut)
{
    // Both texts go in through one arg() call, so a percent sign with a digit inside the tool tip
    // is not taken for a place marker.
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
    // Read before any tint is applied, because onFindTextFinished goes back to this colour.
    defaultLineEditColor = getWindowColor(searchTermLineEdit);

    auto *previousButton
        = new QPushButton(ToolbarIcons::icon(QStringLiteral(":/images/search_previous.png")), tr("Previous"));
    // A standard key may have several bindings on a platform; this takes the first, and the tool
    // tip names the same one.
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

    // Connected after the initial text and check state are set, so that building the bar emits no
    // search.
    connect(searchTermLineEdit, &QLineEdit::textChanged, this, &SearchWidget::onSearchTermLineEditTextChanged);
    connect(previousButton, &QPushButton::clicked, this, &SearchWidget::onPreviousSearchResultButtonClicked);
    connect(nextButton, &QPushButton::clicked, this, &SearchWidget::onNextSearchResultButtonClicked);
    connect(caseSensitiveCheckBox, &QCheckBox::stateChanged, this, &SearchWidget::onCaseSensitiveChanged);

    auto *label = new QLabel(tr("Find in page: "));
    label->setBuddy(searchTermLineEdit);
    layout->addWidget(label);
    layout->addWidget(searchTermLineEdit);
    matchCountLabel = new QLabel;
    matchCountLabel->setObjectName(QStringLiteral("matchCountLabel"));
    matchCountLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(matchCountLabel);
    layout->addWidget(previousButton);
    layout->addWidget(nextButton);
    layout->addWidget(caseSensitiveCheckBox);
    layout->addStretch(0);
    setLayout(layout);

    // This has to follow setLayout, which makes the widgets children of the bar; before it, the
    // search for direct children would find none. The field's built-in clear button is a child of
    // the field, so it stays out of the list.
    for (QAbstractButton *button : findChildren<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly))
        fullButtonTexts.push_back({button, button->text(), button->shortcut()});
    updateMatchCountWidth();
}

SearchWidget::~SearchWidget() = default;

QSize SearchWidget::sizeHint() const
{
    QSize hint = QWidget::sizeHint();
    hint.setHeight(preferredHeight);
    return hint;
}

QSize SearchWidget::minimumSizeHint() const
{
    // With a width of 0 the layout's own minimum does not stop the window from shrinking, and
    // fitToWidth gets to see the narrow widths it reacts to.
    return QSize(0, QWidget::minimumSizeHint().height());
}

void SearchWidget::setFindAction(QAction *action)
{
    // The filter comes off the earlier action first, or that action's shortcut would still pass
    // through this bar. Null just detaches.
    if (findAction)
        findAction->removeEventFilter(this);
    findAction = action;
    if (findAction)
        findAction->installEventFilter(this);
}

void SearchWidget::onMatchesCounted(int activeMatch, int numberOfMatches)
{
    if (!matchCountLabel || !searchTermLineEdit)
        return;
    // As with the tint, the field's text at the time of the answer decides, not the term being answered.
    if (searchTermLineEdit->text().isEmpty())
        matchCountLabel->clear();
    else if (numberOfMatches > 0)
        matchCountLabel->setText(tr("%1 of %2").arg(activeMatch).arg(numberOfMatches));
    else
        matchCountLabel->setText(tr("No matches"));
}

void SearchWidget::onFindTextFinished(bool foundText)
{
    if (!searchTermLineEdit)
        return;
    QColor color = defaultLineEditColor;
    // An empty field keeps its normal colour even when nothing was found, since having no term is
    // not a failed search.
    if (!foundText && !searchTermLineEdit->text().isEmpty())
        color = notFoundColor();
    setBaseAndWindowColor(searchTermLineEdit, color);
}

void SearchWidget::onSearchTermLineEditTextChanged(QString newSearchTerm)
{
    searchTerm = newSearchTerm;
    // Cleared at once rather than with the next answer, so that no old count stands beside an
    // empty field.
    if (searchTerm.isEmpty() && matchCountLabel)
        matchCountLabel->clear();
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
    focusField(Qt::OtherFocusReason);
    // Hiding the bar emitted an empty term, so the search for the kept one has to be started
    // again.
    emit searchForTerm(searchTerm, caseSensitive, true);
    QWidget::showEvent(event);
}

void SearchWidget::hideEvent(QHideEvent *event)
{
    // Only the emitted term is empty: searchTerm and the field keep theirs for the next showEvent.
    emit searchForTerm(QString(), caseSensitive, true);
    QWidget::hideEvent(event);
}

void SearchWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitToWidth();
}

void SearchWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange
        || event->type() == QEvent::LanguageChange) {
        // The count's width comes first because the level widths include it. Emptying
        // compactLevelWidths then makes fitToWidth measure again with the new font, style or
        // language.
        updateMatchCountWidth();
        compactLevelWidths.clear();
        fitToWidth();
    }
}

void SearchWidget::keyPressEvent(QKeyEvent *event)
{
    // Esc from anywhere in the bar: the field, a button or the check box.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        closeBar();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SearchWidget::focusField(Qt::FocusReason reason)
{
    if (!searchTermLineEdit)
        return;
    searchTermLineEdit->setFocus(reason);
    // Typing then replaces the earlier term, and Return still steps through its matches.
    searchTermLineEdit->selectAll();
}

void SearchWidget::closeBar()
{
    // Through the action, so that its checked state follows and the panel hides the bar as it does for a click.
    if (findAction && findAction->isCheckable() && findAction->isChecked())
        findAction->trigger();
    // The focus first: hidden with the focus in it, the bar would pass it on as Tab does.
    emit closeRequested();
    // Still needed when there is no find action or it is not checked; if triggering it has already
    // hidden the bar, this changes nothing.
    hide();
}

void SearchWidget::updateMatchCountWidth()
{
    if (!matchCountLabel)
        return;
    const QFontMetrics metrics = matchCountLabel->fontMetrics();
    // Which text is wider depends on the font and the translation, so both are measured. The
    // result is a minimum, not a fixed width: a count above 999 can still widen the label.
    const int widest = qMax(metrics.horizontalAdvance(tr("No matches")),
                            metrics.horizontalAdvance(tr("%1 of %2").arg(widestCountedMatch).arg(widestCountedMatch)));
    matchCountLabel->setMinimumWidth(widest);
}

void SearchWidget::fitToWidth()
{
    if (!layout())
        return;
    // Each level is applied in turn to learn its width, which leaves the bar at the most compact
    // one; the call at the end of this method sets the level that is really wanted.
    if (compactLevelWidths.empty()) {
        for (int level = 0; level <= mostCompact; ++level) {
            applyCompactLevel(level);
            // The layout caches its sizes, so without this a level could be given the width of the
            // one before it.
            layout()->invalidate();
            compactLevelWidths.push_back(layout()->minimumSize().width());
        }
    }
    const int fieldRoom = fontMetrics().averageCharWidth() * fieldRoomInCharacters;
    int level = 0;
    // Takes the first level that leaves room for the term. With level widths of 700, 620, 400 and
    // 320, a field room of 80 and a bar 600 wide, 780 and 700 are too much and 480 fits, which
    // gives level 2. The last level is taken without a test, however narrow the bar is.
    while (level < mostCompact && compactLevelWidths.at(size_t(level)) + fieldRoom > width())
        ++level;
    applyCompactLevel(level);
}

void SearchWidget::applyCompactLevel(int level)
{
    for (QLabel *label : findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
        // The match count stays at every level; only the captions go.
        if (label != matchCountLabel)
            label->setVisible(level < captionsHidden);
    }
    for (const ButtonText &full : fullButtonTexts) {
        if (!full.button)
            continue;
        // The levels add up: at 2 the captions are gone and Previous and Next show just their
        // icons, while the check box keeps its full text until 3 shortens it.
        const QString text = full.button == caseSensitiveCheckBox
            ? (level < checkBoxShort ? full.text : tr("Aa", "short for Case Sensitive"))
            : (level < buttonsIconOnly ? full.text : QString());
        // The text is left alone when it already fits the level, so a resize within one level does
        // not touch the buttons or their shortcuts.
        if (full.button->text() != text) {
            full.button->setText(text);
            // QAbstractButton::setText replaces the shortcut with one derived from the text, so
            // the stored one has to be set after it.
            full.button->setShortcut(full.shortcut);
        }
    }
}

bool SearchWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The find shortcut of an open bar goes back to the field, as in browsers, rather than closing the bar.
    if (watched == findAction && event->type() == QEvent::Shortcut && isVisible()) {
        focusField(Qt::ShortcutFocusReason);
        // Consuming the event keeps the action from triggering, which would uncheck it.
        return true;
    }
    // Return steps through the matches as in a browser's find bar; Shift+Return goes backwards.
    if (watched == searchTermLineEdit && event->type() == QEvent::KeyPress) {
        const auto *keyEvent = static_cast<QKeyEvent *>(event);
        if (keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter) {
            if (keyEvent->modifiers() & Qt::ShiftModifier)
                onPreviousSearchResultButtonClicked();
            else
                onNextSearchResultButtonClicked();
            // Consumed for both directions, so the field itself does not handle Return as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
