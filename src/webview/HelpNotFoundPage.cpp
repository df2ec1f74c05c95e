/*
 * Covers a view with a message built from the kind of thing that is missing and its path.
 * showMissing() stores both before the text is built, so that a language change can build it again
 * from the same values. The geometry is copied from the view at construction, on showing and when
 * the event filter sees a resize, because nothing here puts this widget into a layout of the view.
 */
#include "webview/HelpNotFoundPage.h"

#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int pageMargin = 32;
constexpr int readableWidthInCharacters = 70;

QString headingFor(HelpNotFoundPage::Missing missing)
{
    return missing == HelpNotFoundPage::Missing::Help ? HelpNotFoundPage::tr("The help could not be found")
                                                      : HelpNotFoundPage::tr("This help topic could not be found");
}

} // namespace

HelpNotFoundPage::HelpNotFoundPage(QWidget *view)
    : QWidget(view)
{
    setObjectName(QStringLiteral("helpNotFoundPage"));
    // A page, as the help's pages are: the base colours, not the window's.
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);

    textLabel = new QLabel;
    textLabel->setObjectName(QStringLiteral("helpNotFoundText"));
    textLabel->setTextFormat(Qt::RichText);
    textLabel->setWordWrap(true);
    textLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Selectable, so that the path can be copied into a message to the administrator; links it has none.
    textLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    textLabel->setOpenExternalLinks(false);
    // Keeps lines short in a wide view: with an average character of 7 pixels the text wraps at
    // 490. The width is measured once, with the font the label has here.
    textLabel->setMaximumWidth(textLabel->fontMetrics().averageCharWidth() * readableWidthInCharacters);
    textLabel->setForegroundRole(QPalette::Text);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(pageMargin, pageMargin, pageMargin, pageMargin);
    layout->addWidget(textLabel);
    layout->addStretch(1);

    view->installEventFilter(this);
    // The filter reports only later resizes, so the present size is taken here; the page stays
    // hidden until showMissing().
    setGeometry(view->rect());
    hide();
}

HelpNotFoundPage::~HelpNotFoundPage() = default;

void HelpNotFoundPage::showMissing(Missing missing, const QString &localPath)
{
    shownMissing = missing;
    shownPath = localPath;
    updateText();
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    show();
    // Child widgets added to the view after this one are stacked above it.
    raise();
}

QString HelpNotFoundPage::pageText(Missing missing, const QString &localPath)
{
    const QString heading = headingFor(missing);
    const QString lookedFor = missing == Missing::Help ? tr("The help viewer looked for the help here:")
                                                       : tr("The help viewer looked for the topic here:");
    const QString advice = missing == Missing::Help
        ? tr("The help may not be installed, or it has been moved or removed. Reinstall the help, or tell your "
             "administrator that it is missing.")
        : tr("The help may be incomplete. Go back or to the home topic to read on; to get the topic, reinstall the "
             "help, or tell your administrator that it is missing.");
    // One arg() call with four strings fills the places in a single pass, so a path that itself
    // contains %4 is shown as it is; chained calls would put the advice into it.
    return QStringLiteral("<h2>%1</h2><p>%2</p><p><code>%3</code></p><p>%4</p>")
        .arg(heading.toHtmlEscaped(), lookedFor.toHtmlEscaped(), QDir::toNativeSeparators(localPath).toHtmlEscaped(),
             advice.toHtmlEscaped());
}

void HelpNotFoundPage::updateText()
{
    if (!textLabel)
        return;
    const QString text = pageText(shownMissing, shownPath);
    textLabel->setText(text);
    // Read as one page by a screen reader.
    setAccessibleName(headingFor(shownMissing));
}

bool HelpNotFoundPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The resize is only observed: the base class returns false, and the view gets the event as
    // well.
    return QWidget::eventFilter(watched, event);
}

void HelpNotFoundPage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        updateText();
}
