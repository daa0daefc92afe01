#pragma once

#include "sim/DeviceState.h"
#include "preview/MonitorRenderer.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;

namespace sim {

// The window "虚拟监视器": what the simulated device puts on the video, live. It redraws at most
// 25 times a second while the caption moves, once when the device's state changes, once when a
// pause or a start-up picture's time ends, and not at all otherwise.
class MonitorWindow : public QWidget
{
    Q_OBJECT

public:
    // The device's current state (nothing while there is no device) and the clock its times are on.
    using StateSource = std::function<std::optional<DeviceState>()>;
    using Clock = std::function<qint64()>;

    MonitorWindow(StateSource source, Clock clock, QWidget* parent = nullptr);
    ~MonitorWindow() override;

    // The device's state changed. May be called from any thread, as often as frames arrive.
    void notifyChanged();
    // Shows the window, or brings it to the front when it is already shown.
    void showAndRaise();
    // The same, the first time beside `window` on that window's screen, as large as the room
    // beside it allows (the picture keeps its proportions). Where neither side has room, `window`
    // moves to the screen's far edge when that makes the room.
    void showBeside(QWidget* window);

    // Where the monitor goes beside `occupied` (a window's outer frame) inside `free` (a screen's
    // free area): its outer frame, with `frame` the desktop's border around it. `natural` is the
    // window at one dot a pixel; `chrome` the part of it that is no picture (margins, top row).
    static QRect placeBeside(const QRect& free, const QRect& occupied, QSize natural, QSize chrome,
                             const QMargins& frame);
    // The narrowest picture worth showing.
    static constexpr int kMinimumPictureWidth = 240;
    void setStandard(preview::VideoStandard standard);

    // Frames drawn so far, and when the next redraw is due (nothing while the window idles).
    int framesDrawn() const { return m_framesDrawn; }
    std::optional<int> nextRedrawMs() const;
    const QImage& lastFrame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void standardChosen(int index);
    QRect frameRect() const;

    StateSource m_source;
    Clock m_clock;
    std::unique_ptr<preview::MonitorRenderer> m_renderer;
    QComboBox* m_standard = nullptr;
    QLabel* m_status = nullptr;
    QTimer m_timer;
    QImage m_frame;
    std::atomic<bool> m_refreshQueued{false};
    int m_framesDrawn = 0;
    bool m_placed = false; // the operator's place is kept once the window has one
};

} // namespace sim
