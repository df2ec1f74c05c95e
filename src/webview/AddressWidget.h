#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

class QLineEdit;

// Shows the address of the page on screen, read-only.
class AddressWidget final : public QWidget
{
    // Translated under its own name, without a meta-object of its own.
    Q_DECLARE_TR_FUNCTIONS(AddressWidget)
    Q_DISABLE_COPY_MOVE(AddressWidget)
public:
    explicit AddressWidget(QWidget *parent);
    ~AddressWidget() override;

    void setText(const QString &text);
    QString text() const;

private:
    QPointer<QLineEdit> addressLineEdit;
};
