#include "panel/HiddenBars.h"

#include "panel/HelpViewerActions.h"
#include "webview/AddressWidget.h"
#include "webview/HelpViewerWidget.h"
#include "webview/SearchWidget.h"

#include <QBoxLayout>
#include <QLineEdit>

namespace {

// A bar of one tool row's height, hidden before it joins the layout: a shown panel would show a bar that was never
// hidden on purpose.
void prepareRowBar(QWidget *bar)
{
    bar->hide();
    bar->setMinimumSize(0, HiddenBars::toolRowHeight);
    bar->setMaximumHeight(HiddenBars::toolRowHeight);
    bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

} // namespace

HiddenBars::HiddenBars(QWidget *panel, HelpViewerWidget *view, QHBoxLayout *toolRow, HelpViewerActions *actions)
    : QObject(panel)
    , panel(panel)
    , webView(view)
    , toolRow(toolRow)
    , viewerActions(actions)
{ }

HiddenBars::~HiddenBars() = default;

SearchWidget *HiddenBars::getSearchWidget() const
{
    return searchWidget;
}

AddressWidget *HiddenBars::getAddressWidget() const
{
    return addressWidget;
}

SearchWidget *HiddenBars::ensureSearchWidget()
{
    if (searchWidget || !webView || !panel)
        return searchWidget;
    searchWidget = new SearchWidget(panel);
    searchWidget->setObjectName(QStringLiteral("searchWidget"));
    prepareRowBar(searchWidget);
    if (auto *mainLayout = qobject_cast<QBoxLayout *>(panel->layout()))
        mainLayout->insertWidget(mainLayout->indexOf(webView), searchWidget);
    connect(searchWidget, &SearchWidget::searchForTerm, webView, &HelpViewerWidget::onSearchTermUpdated);
    connect(webView, &HelpViewerWidget::findTextFinished, searchWidget, &SearchWidget::onFindTextFinished);
    connect(webView, &HelpViewerWidget::matchesCounted, searchWidget, &SearchWidget::onMatchesCounted);
    searchWidget->setFindAction(viewerActions ? viewerActions->findInPageAction() : nullptr);
    connect(searchWidget, &SearchWidget::closeRequested, webView, qOverload<>(&QWidget::setFocus));
    giveActionsPrecedenceIn(searchWidget);
    return searchWidget;
}

AddressWidget *HiddenBars::ensureAddressWidget()
{
    if (addressWidget || !webView || !panel)
        return addressWidget;
    // A child from the start: shown as a window of its own, it would open beside the viewer.
    addressWidget = new AddressWidget(panel);
    addressWidget->setObjectName(QStringLiteral("addressWidget"));
    prepareRowBar(addressWidget);
    const QUrl shown = webView->url();
    addressWidget->setText((shown.isEmpty() ? webView->getDefaultUrl() : shown).toDisplayString());
    if (toolRow)
        toolRow->addWidget(addressWidget);
    // With the bar as the context, whichever of the two goes first, no call reaches a bar that is gone.
    connect(webView, &QWebEngineView::urlChanged, addressWidget,
            [bar = addressWidget.data()](const QUrl &url) { bar->setText(url.toDisplayString()); });
    giveActionsPrecedenceIn(addressWidget);
    return addressWidget;
}

void HiddenBars::giveActionsPrecedenceIn(QWidget *bar)
{
    // A line edit would take keys such as Ctrl+Home for itself.
    if (!viewerActions)
        return;
    for (QLineEdit *lineEdit : bar->findChildren<QLineEdit *>())
        viewerActions->giveShortcutsPrecedenceIn(lineEdit);
}

void HiddenBars::buildHiddenBars()
{
    // In the order they had in the focus chain when they were built with the panel.
    ensureAddressWidget();
    ensureSearchWidget();
}
