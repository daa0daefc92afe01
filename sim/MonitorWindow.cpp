/*
 * Shows what the simulated device puts on the video, and redraws only when something can have
 * changed. notifyChanged posts one refresh through the event loop, however many changes arrive
 * before it runs. refresh takes the state from the source and the time from the clock, has the
 * renderer draw a frame and arms the single-shot timer for the next redraw. paintEvent scales the
 * kept frame into the area below the top row. Showing the window starts a refresh and hiding it
 * stops the timer; placeBeside is pure geometry that showBeside uses on the first show.
 */
#include "sim/MonitorWindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace sim {

namespace {

constexpr int kFrameMs = 40; // 25 frames a second
constexpr int kMargin = 6;

} // namespace

MonitorWindow::MonitorWindow(StateSource source, Clock clock, QWidget* parent)
    : QWidget(parent), m_source(std::move(source)), m_clock(std::move(clock)),
      m_renderer(std::make_unique<preview::MonitorRenderer>())
{
    setWindowTitle(QStringLiteral("虚拟监视器"));
    setObjectName(QStringLiteral("MonitorWindow"));
    m_standard = new QComboBox(this);
    m_standard->setObjectName(QStringLiteral("MonitorStandard"));
    m_standard->addItems({QStringLiteral("PAL 625 行"), QStringLiteral("NTSC 525 行")});
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("MonitorStatus"));
    auto* top = new QHBoxLayout;
    top->addWidget(m_standard);
    top->addWidget(m_status, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->addLayout(top);
    layout->addStretch(1);
    // Connected after the items are added, so filling the empty box, which selects index 0, does
    // not call standardChosen during construction.
    connect(m_standard, &QComboBox::currentIndexChanged, this, &MonitorWindow::standardChosen);

    // Single-shot, so refresh decides each time whether and when it fires again; a refresh that
    // finds nothing moving leaves it stopped.
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &MonitorWindow::refresh);

    // The PAL picture at one dot a pixel, with room for the top row.
    resize(864 + 2 * kMargin, 625 + 3 * kMargin + m_standard->sizeHint().height());
}

MonitorWindow::~MonitorWindow() = default;

// exchange returns the old flag: only the first call after a refresh posts one, and later calls
// return at once. The queued call runs refresh on the window's own thread.
void MonitorWindow::notifyChanged()
{
    // Bursts of frames make one redraw.
    if (m_refreshQueued.exchange(true))
        return;
    QMetaObject::invokeMethod(this, &MonitorWindow::refresh, Qt::QueuedConnection);
}

void MonitorWindow::showAndRaise()
{
    show();
    raise();
    activateWindow();
}

// Example: free 0..1919 wide, occupied x 100..899, frame 4/30/4/4, chrome 12 wide. rightRoom 1020
// beats leftRoom 100, and 1020 - 8 leaves more than 240 + 12, so outerWidth is 1020. A 864-dot
// picture fits the 1000 left for it and stays unscaled. The outer width is 884, left is 900, and
// the clamp range 0..1036 keeps it.
QRect MonitorWindow::placeBeside(const QRect& free, const QRect& occupied, QSize natural, QSize chrome,
                                 const QMargins& frame)
{
    // Both edges are inclusive, so each room counts the pixels strictly outside occupied within
    // free.
    const int rightRoom = free.right() - occupied.right();
    const int leftRoom = occupied.left() - free.left();
    // A tie goes to the right.
    const bool right = rightRoom >= leftRoom;
    const int room = std::max(rightRoom, leftRoom);
    // Beside the window when a picture worth the name fits there; else over the screen's right part.
    const int outerWidth = room - frame.left() - frame.right() >= kMinimumPictureWidth + chrome.width()
                               ? room
                               : std::min(free.width(), kMinimumPictureWidth + chrome.width() + frame.left() +
                                                            frame.right());
    const QSize picture = natural - chrome;
    const QSize roomForPicture(outerWidth - frame.left() - frame.right() - chrome.width(),
                               free.height() - frame.top() - frame.bottom() - chrome.height());
    // The picture is only ever shrunk. expandedTo keeps a zero or negative room from producing an
    // empty size for scaled.
    const QSize shown = picture.width() <= roomForPicture.width() && picture.height() <= roomForPicture.height()
                            ? picture
                            : picture.scaled(roomForPicture.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio);
    const QSize outer = shown + chrome + QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    // Right of occupied starts one past its inclusive right edge; left of it ends just before its
    // left edge.
    int left = right ? occupied.right() + 1 : occupied.left() - outer.width();
    // std::clamp needs lo <= hi, so the max pins a monitor wider than the screen to the left edge.
    // The top follows occupied's top under the same rule.
    left = std::clamp(left, free.left(), std::max(free.left(), free.right() + 1 - outer.width()));
    const int top = std::clamp(occupied.top(), free.top(), std::max(free.top(), free.bottom() + 1 - outer.height()));
    return QRect(QPoint(left, top), outer);
}

// Placement happens once; afterwards only show and raise, so a place or size the operator gave is
// kept.
void MonitorWindow::showBeside(QWidget* window)
{
    if (m_placed || !window || !window->screen()) {
        showAndRaise();
        return;
    }
    m_placed = true;
    const QRect free = window->screen()->availableGeometry();
    // The desktop's frame is known once a window has one; until then a title bar and thin borders.
    QMargins frame(4, 30 * logicalDpiY() / 96, 4, 4);
    // Until the desktop has framed the window, frameGeometry equals geometry and the guessed
    // margins stay.
    if (const QRect outer = window->frameGeometry(), inner = window->geometry(); outer != inner)
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    const QSize natural = size();
    // The constructor sized the window to 625 picture rows plus margins and the top row, so the
    // rest of the height is chrome.
    const QSize chrome(2 * kMargin, natural.height() - 625);
    // The window may grow by a scroll bar when its page outgrows the screen.
    const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window);
    // Widened by a scroll bar so that the monitor is not placed over one appearing later.
    QRect occupied = window->frameGeometry().adjusted(0, 0, bar, 0);
    const int rightRoom = free.right() - occupied.right(), leftRoom = occupied.left() - free.left();
    const int needed = kMinimumPictureWidth + chrome.width() + frame.left() + frame.right();
    // Example: needed 260, rightRoom 200, leftRoom 150. Neither side fits but both together do,
    // and the window moves to the left edge, leaving 350 on the right.
    if (std::max(rightRoom, leftRoom) < needed && rightRoom + leftRoom >= needed) {
        // Room enough on the screen, split on both sides: the window goes to the edge it is nearer.
        const int x = leftRoom <= rightRoom ? free.left() : free.right() + 1 - occupied.width();
        window->move(x, window->pos().y());
        occupied.moveLeft(x);
    }
    const QRect place = placeBeside(free, occupied, natural, chrome, frame);
    // placeBeside gives the outer frame; resize takes the inner size, while move places the
    // frame's corner.
    resize(place.size() - QSize(frame.left() + frame.right(), frame.top() + frame.bottom()));
    move(place.topLeft());
    showAndRaise();
}

void MonitorWindow::setStandard(preview::VideoStandard standard)
{
    m_standard->setCurrentIndex(standard == preview::VideoStandard::Ntsc ? 1 : 0);
}

// A fresh renderer replaces the old one and its state; index 1 is NTSC, anything else PAL.
void MonitorWindow::standardChosen(int index)
{
    m_renderer = std::make_unique<preview::MonitorRenderer>(index == 1 ? preview::VideoStandard::Ntsc
                                                                   : preview::VideoStandard::Pal);
    refresh();
}

void MonitorWindow::refresh()
{
    // Cleared first, so a change reported while this refresh runs posts another.
    m_refreshQueued = false;
    // Nothing is drawn while hidden; showEvent refreshes when the window comes back.
    if (!isVisible()) {
        m_timer.stop();
        return;
    }
    const std::optional<DeviceState> state = m_source();
    const qint64 now = m_clock();
    if (!state) {
        m_frame = m_renderer->emptyFrame();
        m_status->setText(QStringLiteral("没有模拟设备"));
        m_timer.stop();
        update();
        return;
    }
    m_frame = m_renderer->render(*state, now);
    // Counts only frames rendered from a device state, not empty frames.
    ++m_framesDrawn;
    m_status->setText(QStringLiteral("地址 %1：%2").arg(state->address).arg(m_renderer->summary()));
    if (m_renderer->moving()) {
        m_timer.start(kFrameMs);
    } else if (const std::optional<qint64> next = m_renderer->nextChangeMs()) {
        // Example: next change at 5000, now 4200, wait 800 ms. A deadline already past gives 0,
        // and the cap fits QTimer's int.
        const qint64 wait = std::clamp<qint64>(*next - now, 0, std::numeric_limits<int>::max());
        m_timer.start(int(wait));
    } else {
        m_timer.stop();
    }
    update();
}

std::optional<int> MonitorWindow::nextRedrawMs() const
{
    if (!m_timer.isActive())
        return std::nullopt;
    // The interval set at the last start, not the time still left.
    return m_timer.interval();
}

QRect MonitorWindow::frameRect() const
{
    const int top = m_standard->geometry().bottom() + kMargin;
    const QRect area(kMargin, top, width() - 2 * kMargin, height() - top - kMargin);
    if (m_frame.isNull() || area.width() <= 0 || area.height() <= 0)
        return {};
    // The active picture is 4:3 on both standards: 768 dots across 576 PAL or 480 NTSC lines.
    const preview::Raster& raster = m_renderer->raster();
    // Turns lines into square rows: PAL's 576 lines give 1.0, and NTSC's 480 give 1.2, so its
    // frame is stretched to 576 rows before fitting; the result is centred across and kept at the
    // top.
    const double lineHeight = 576.0 / raster.active.height();
    const QSizeF natural(m_frame.width(), m_frame.height() * lineHeight);
    const QSizeF fitted = natural.scaled(area.size(), Qt::KeepAspectRatio);
    const QPointF origin(area.left() + (area.width() - fitted.width()) / 2, area.top());
    return QRectF(origin, fitted).toAlignedRect();
}

void MonitorWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(40, 40, 40));
    const QRect target = frameRect();
    if (target.isEmpty())
        return;
    // Smoothing only when the frame is actually scaled.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, target.size() != m_frame.size());
    painter.drawImage(target, m_frame);
}

void MonitorWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
}

void MonitorWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

} // namespace sim
