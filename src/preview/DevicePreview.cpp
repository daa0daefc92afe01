#include "preview/DevicePreview.h"

#include "link/BaudCode.h"
#include "sim/SimLine.h"

namespace preview {

namespace {

// The device the preview stands for listens at the speed it leaves the factory with; the speed
// itself changes nothing here, since the line carries no time.
const sim::DeviceConfig kFactoryDevice{};

} // namespace

DevicePreview::DevicePreview(VideoStandard standard) : m_renderer(std::make_unique<MonitorRenderer>(standard))
{
}

void DevicePreview::setStandard(VideoStandard standard)
{
    if (standard != m_renderer->raster().standard)
        m_renderer = std::make_unique<MonitorRenderer>(standard);
}

void DevicePreview::hear(const QList<QByteArray>& setup, const QList<QByteArray>& command)
{
    sim::SimLine line({kFactoryDevice});
    const int baud = kBaudRates[size_t(kFactoryDevice.baudCode)];
    // One millisecond between writes: each write comes after the answer to the one before (the
    // acknowledgement of a static download's frame is due at once), well inside the device's
    // one-second patience with an unfinished frame.
    qint64 nowMs = 0;
    for (const QList<QByteArray>* writes : {&setup, &command}) {
        for (const QByteArray& write : *writes) {
            line.receive(write, baud, ++nowMs);
            line.takeTransmissions();
        }
    }
    m_state = line.device(0);
    m_endMs = nowMs;
}

const QImage& DevicePreview::frame(qint64 msAfter)
{
    return m_renderer->render(m_state, m_endMs + msAfter);
}

} // namespace preview
