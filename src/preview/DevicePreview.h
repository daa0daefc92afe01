#pragma once

#include "preview/MonitorRenderer.h"
#include "sim/DeviceState.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <memory>

namespace preview {

// What a device would show after a command, before the command is sent: the command's bytes go
// through the simulated device's parser and state, as they would on a line with one device on it
// (a static download's data block after the device's acknowledgement), and the monitor's renderer
// draws the result. Nothing leaves the program.
class DevicePreview
{
public:
    explicit DevicePreview(VideoStandard standard = VideoStandard::Pal);

    void setStandard(VideoStandard standard);
    const Raster& raster() const { return m_renderer->raster(); }

    // A device fresh from the factory hears `setup` (settings the command relies on, such as the
    // scroll parameters), then `command`, each write in order as the program writes it.
    void hear(const QList<QByteArray>& setup, const QList<QByteArray>& command);

    // The frame msAfter milliseconds after the command ended: a scrolling caption has moved on.
    const QImage& frame(qint64 msAfter);
    // Of the last frame: the caption moves, and what it shows in words.
    bool moving() const { return m_renderer->moving(); }
    QString summary() const { return m_renderer->summary(); }

    const sim::DeviceState& state() const { return m_state; }
    // The device's clock when the command ended: frame(t) is the device at endMs() + t.
    qint64 endMs() const { return m_endMs; }

private:
    std::unique_ptr<MonitorRenderer> m_renderer;
    sim::DeviceState m_state;
    qint64 m_endMs = 0;
};

} // namespace preview
