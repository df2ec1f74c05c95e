#pragma once

#include <QObject>
#include <QPointer>

class AddressWidget;
class HelpViewerActions;
class HelpViewerWidget;
class QHBoxLayout;
class QWidget;
class SearchWidget;

// The find and address bars of the panel, built hidden when first needed: a hidden bar is no part of the first
// frame nor of the first page. The find bar goes into the panel's layout above the view, the address bar into the
// tool row beside the toolbar.
class HiddenBars final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HiddenBars)
public:
    // The height of the tool row, which the toolbar and both bars share.
    static constexpr int toolRowHeight = 40;

    HiddenBars(QWidget *panel, HelpViewerWidget *view, QHBoxLayout *toolRow, HelpViewerActions *actions);
    ~HiddenBars() override;

    // Null without a view.
    SearchWidget *ensureSearchWidget();
    AddressWidget *ensureAddressWidget();
    // The bars built so far; null until then.
    SearchWidget *getSearchWidget() const;
    AddressWidget *getAddressWidget() const;

    void buildHiddenBars();

private:
    void giveActionsPrecedenceIn(QWidget *bar);

    QPointer<QWidget> panel;
    QPointer<HelpViewerWidget> webView;
    QPointer<QHBoxLayout> toolRow;
    QPointer<HelpViewerActions> viewerActions;
    QPointer<SearchWidget> searchWidget;
    QPointer<AddressWidget> addressWidget;
};
