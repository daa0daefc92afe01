/*
 * Builds the hidden address frame on the form, with three option buttons and one specific-address
 * field, and turns the chosen option into an address target. Both resolve overloads pass the mode,
 * the typed address and the queue entries to ResolveAddress, which can tell the operator through
 * the prompter why no target was found. The queue entries come from the callback set with
 * setQueueEntries; until it is set, the queue is empty.
 */
#include "ui/shell/AddressBar.h"

#include "ui/widgets/Controls.h"
#include "ui/widgets/InputRules.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

AddressBar::AddressBar(QWidget* form, Prompter& prompter) : QObject(form), m_prompter(prompter)
{
    using namespace Controls;
    m_frame = Controls::frame(form, QStringLiteral("Frame2"), QString(), 120, 785, 6000, 330);
    m_options[0] = option(m_frame, QStringLiteral("Option2(0)"), QStringLiteral("按广播"), 60, 30, 1100, 270);
    m_options[1] = option(m_frame, QStringLiteral("Option2(1)"), QStringLiteral("按指定地址"), 1200, 30, 1400, 270);
    m_address = field(m_frame, QStringLiteral("Text1"), QStringLiteral("0"), 2620, 20, 600, 285);
    m_options[2] = option(m_frame, QStringLiteral("Option2(2)"), QStringLiteral("按地址队列"), 3400, 30, 1500, 270);
    // Broadcast starts checked, so mode() reads Broadcast until the operator picks another option.
    m_options[0]->setChecked(true);
    bindInputRule(m_address, prompter);
    m_frame->hide();
}

std::optional<AddressTarget> AddressBar::resolve()
{
    return resolve(mode());
}

std::optional<AddressTarget> AddressBar::resolve(AddressMode mode)
{
    // The callback is called on every resolve, so the queue reflects the book's checked entries at
    // that moment.
    return ResolveAddress(mode, m_address->text(), m_entries ? m_entries() : QList<AddressEntry>{}, m_prompter);
}

QString AddressBar::specificAddress() const
{
    return m_address->text();
}

void AddressBar::setSpecificAddress(const QString& text)
{
    m_address->setText(text);
}

AddressMode AddressBar::mode() const
{
    // Queue unless one of the first two is chosen, as the option buttons were always read.
    if (m_options[0]->isChecked())
        return AddressMode::Broadcast;
    if (m_options[1]->isChecked())
        return AddressMode::Specific;
    return AddressMode::Queue;
}

void AddressBar::setMode(AddressMode mode)
{
    // The enum value is used as the button index; mode() maps buttons 0, 1 and 2 to Broadcast,
    // Specific and Queue, so setMode followed by mode() returns the same mode only when those enum
    // values are 0, 1 and 2. Qt radio buttons that share a parent are exclusive by default, so
    // checking one unchecks the others.
    m_options[int(mode)]->setChecked(true);
}
