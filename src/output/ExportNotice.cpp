/*
 * Shows one message at a time in a bar that stays hidden until there is something to report. Both
 * public show methods pass their text through setMessage, which keeps the full string and has
 * fitMessage put a shortened copy in the label. The event filter repeats that shortening whenever
 * the label is resized. The bar is reused between reports, so each show method also sets the
 * folder path and the folder button's visibility for its own case.
 */
#include "output/ExportNotice.h"

#include "ui/GlyphIcons.h"

#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QUrl>

namespace {

constexpr int sideMargin = 6;
constexpr int edgeMargin = 1;

} // namespace

ExportNotice::ExportNotice(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("exportNotice"));
    setAccessibleName(tr("Export result"));
    setStyleSheet(QStringLiteral("ExportNotice { border-top: 1px solid palette(mid); }"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    messageLabel = new QLabel;
    messageLabel->setObjectName(QStringLiteral("exportNoticeMessage"));
    // Paths and URLs are shown literally, even where they contain characters that look like
    // markup.
    messageLabel->setTextFormat(Qt::PlainText);
    // Elided to whatever room is left, so that a long path never widens the window.
    messageLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    messageLabel->installEventFilter(this);

    openFolderButton = new QToolButton;
    openFolderButton->setObjectName(QStringLiteral("openFolderButton"));
    openFolderButton->setText(tr("Open Folder"));
    // Reached with Tab only, so a click does not take the keyboard focus from the page.
    openFolderButton->setFocusPolicy(Qt::TabFocus);
    connect(openFolderButton, &QToolButton::clicked, this, &ExportNotice::openFolder);

    auto *closeButton = new QToolButton;
    closeButton->setObjectName(QStringLiteral("closeExportNoticeButton"));
    closeButton->setIcon(GlyphIcons::closeIcon());
    closeButton->setAutoRaise(true);
    closeButton->setToolTip(tr("Close"));
    closeButton->setAccessibleName(tr("Close"));
    closeButton->setFocusPolicy(Qt::TabFocus);
    connect(closeButton, &QToolButton::clicked, this, &QWidget::hide);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(sideMargin, edgeMargin, edgeMargin, edgeMargin);
    layout->addWidget(messageLabel, 1);
    layout->addWidget(openFolderButton);
    layout->addWidget(closeButton);
    // Hidden explicitly, because a layout shows the widgets added to it unless they have been
    // hidden this way.
    hide();
}

ExportNotice::~ExportNotice() = default;

void ExportNotice::showExported(const QString &filePath, bool opened)
{
    const QFileInfo file(filePath);
    folderPath = file.absolutePath();
    const QString shownPath = QDir::toNativeSeparators(file.absoluteFilePath());
    setMessage(opened ? tr("Exported to %1").arg(shownPath)
                      : tr("Exported to %1, but no program could be found to open it.").arg(shownPath));
    // An earlier link report may have left the button hidden.
    openFolderButton->show();
    show();
}

void ExportNotice::showLinkNotOpened(const QUrl &url)
{
    folderPath.clear();
    const QString shown = url.toDisplayString();
    // The path of a mailto URL is the bare address, so a query such as ?subject=Hello stays out of
    // the message.
    if (url.scheme() == QLatin1String("mailto"))
        setMessage(tr("No mail program could be found to write to %1.").arg(url.path()));
    else if (url.isLocalFile())
        setMessage(tr("No program could be found to open %1.").arg(QDir::toNativeSeparators(url.toLocalFile())));
    else
        setMessage(tr("No web browser could be found to open %1.").arg(shown));
    openFolderButton->hide();
    show();
}

void ExportNotice::openFolder()
{
    // On failure the folder path is kept, so the button can be tried again.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folderPath)))
        setMessage(tr("Could not open the folder %1.").arg(QDir::toNativeSeparators(folderPath)));
}

void ExportNotice::setMessage(const QString &message)
{
    // Stored first, since fitMessage reads it.
    fullMessage = message;
    messageLabel->setToolTip(message);
    messageLabel->setAccessibleName(message);
    fitMessage();
}

void ExportNotice::fitMessage()
{
    // Cut from the full message each time, so text lost in a narrow bar returns when it widens.
    // Eliding in the middle keeps both the start and the end of the message.
    messageLabel->setText(
        messageLabel->fontMetrics().elidedText(fullMessage, Qt::ElideMiddle, messageLabel->contentsRect().width()));
}

bool ExportNotice::eventFilter(QObject *watched, QEvent *event)
{
    // The label already has its new size when this event arrives. The event is still passed on.
    if (watched == messageLabel && event->type() == QEvent::Resize)
        fitMessage();
    return QFrame::eventFilter(watched, event);
}
