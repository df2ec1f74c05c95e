#include "webview/AddressWidget.h"

#include "webview/PaletteUtils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

AddressWidget::AddressWidget(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout;
    layout->addWidget(new QLabel(QStringLiteral("Address: ")));
    addressLineEdit = new QLineEdit(this);
    addressLineEdit->setReadOnly(true);
    addressLineEdit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    addressLineEdit->setPlaceholderText(QStringLiteral("---Address Shown Here---"));
    addressLineEdit->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    setBaseAndWindowColor(addressLineEdit, getWindowColor(addressLineEdit));
    layout->addWidget(addressLineEdit);
    setLayout(layout);
}

AddressWidget::~AddressWidget() = default;

void AddressWidget::setText(const QString &text)
{
    if (addressLineEdit)
        addressLineEdit->setText(text);
}

QString AddressWidget::text() const
{
    return addressLineEdit ? addressLineEdit->text() : QString();
}
