#pragma once

#include "link/Addressing.h"

#include <QString>

#include <optional>

// Where addressed commands go: the address mode frame with its specific address, and the checked
// entries of the address book for the queue.
class AddressSource
{
public:
    virtual ~AddressSource() = default;

    // The target for the current mode, or nothing after telling the operator why not.
    virtual std::optional<AddressTarget> resolve() = 0;
    // The same for the given mode, whatever the current one.
    virtual std::optional<AddressTarget> resolve(AddressMode mode) = 0;
    // The specific-address field as typed; some commands use it whatever the mode.
    virtual QString specificAddress() const = 0;
    virtual void setSpecificAddress(const QString& text) = 0;
    virtual AddressMode mode() const = 0;
    virtual void setMode(AddressMode mode) = 0;
};
