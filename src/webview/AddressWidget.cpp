/*
 * Lays out a label beside a read-only line edit and passes text to and from that edit.
 */
#include "webview/AddressWidget.h"

#include "ui/PaletteUtils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

AddressWidget::AddressWidget(QWidget *parent)
    : QWidget(parent)
{
    // Neither the layout nor the label has a parent yet; setLayout() below gives both to this
    // widget, which then deletes them.
    auto *layout = new QHBoxLayout;
    auto *label = new QLabel(tr("Address: "));
    layout->addWidget(label);
    addressLineEdit = new QLineEdit(this);
    label->setBuddy(addressLineEdit);
    addressLineEdit->setAccessibleName(tr("Page address"));
    addressLineEdit->setAccessibleDescription(
        tr("The address of the help page shown; it can be copied but not edited"));
    addressLineEdit->setReadOnly(true);
    addressLineEdit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    addressLineEdit->setPlaceholderText(tr("---Address Shown Here---"));
    addressLineEdit->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    setBaseAndWindowColor(addressLineEdit, getWindowColor(addressLineEdit));
    layout->addWidget(addressLineEdit);
    setLayout(layout);
}

AddressWidget::~AddressWidget() = default;

void AddressWidget::setText(const QString &text)
{
    // The QPointer turns null if the edit is destroyed before this widget; text is then dropped
    // here, and text() returns an empty string.
    if (addressLineEdit)
        addressLineEdit->setText(text);
}

QString AddressWidget::text() const
{
    return addressLineEdit ? addressLineEdit->text() : QString();
}
