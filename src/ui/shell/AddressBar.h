#pragma once

#include "ui/shell/AddressSource.h"

#include <QList>
#include <QObject>

#include <functional>

class Prompter;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QWidget;

// The address mode frame Frame2: broadcast, one specific address (Text1) or the checked queue of
// the address book, which the book supplies.
class AddressBar : public QObject, public AddressSource
{
    Q_OBJECT
public:
    AddressBar(QWidget* form, Prompter& prompter);

    QGroupBox* frame() const { return m_frame; }
    QLineEdit* addressField() const { return m_address; }
    void setQueueEntries(std::function<QList<AddressEntry>()> entries) { m_entries = std::move(entries); }

    std::optional<AddressTarget> resolve() override;
    std::optional<AddressTarget> resolve(AddressMode mode) override;
    QString specificAddress() const override;
    void setSpecificAddress(const QString& text) override;
    AddressMode mode() const override;
    void setMode(AddressMode mode) override;

private:
    Prompter& m_prompter;
    QGroupBox* m_frame;
    QRadioButton* m_options[3];
    QLineEdit* m_address;
    std::function<QList<AddressEntry>()> m_entries;
};
