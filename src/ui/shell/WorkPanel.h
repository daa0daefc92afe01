#pragma once

#include <QObject>

class QGroupBox;

// Which panel the work area shows.
enum class CurrentPanel { Send = 0, ScrollParameters = 1, StaticContent = 2, ShortcutEditor = 3, MessageEditor = 4 };
inline constexpr int kPanelCount = 5;

// A panel of the work area: a frame that the panel host shows one at a time. The panel owns the
// controls inside it and any that stand beside it on the window.
class WorkPanel : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QGroupBox* frame() const = 0;
    // The panel's own steps after the host has shown its frame.
    virtual void opened() {}
};
