/*
 * Shows what the device would display after the command the current panel would send. The window
 * reads that command's bytes from the panel, feeds them to a DevicePreview and paints the frame it
 * returns. Changes come in through scheduleUpdate, which batches them on a single-shot timer into
 * one updateNow. updateNow asks the panel for its preview, copies the panel's options into the
 * controls with their signals blocked, lets the device hear the setup bytes and then the writes,
 * and draws the first frame. While the device reports movement, a second timer redraws at the time
 * elapsed since then. Edits to the options, a picture choice or a command choice go to the panel,
 * not to the device. The chosen video standard is kept in a file through ProgramDirs.
 */
#include "ui/windows/PreviewWindow.h"

#include "common/ProgramDirs.h"
#include "imaging/DotThreshold.h"
#include "ui/shell/WorkPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// Typing and a held nudge make bursts of changes; they become one update after this pause, short
// enough that the picture follows the operator's hand.
constexpr int kCoalesceMs = 30;
constexpr int kFrameMs = 40; // 25 frames a second while a caption moves
const QString kStandardFile = QStringLiteral("preview.txt");

preview::VideoStandard standardAt(int index)
{
    // Index 1 is NTSC; any other index, -1 included, gives PAL.
    return index == 1 ? preview::VideoStandard::Ntsc : preview::VideoStandard::Pal;
}

} // namespace

// The frame at the size the window gives it, the active picture in its 4:3 shape.
class PreviewWindow::FrameView : public QWidget
{
public:
    explicit FrameView(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("PreviewFrame"));
        setMinimumSize(432, 340);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    void show(const QImage& frame, const preview::Raster& raster)
    {
        m_frame = frame;
        // Only the count of active lines is kept; paintEvent stretches each line by it.
        m_activeLines = raster.active.height();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(40, 40, 40));
        if (m_frame.isNull())
            return;
        // 768 dots across 576 PAL or 480 NTSC lines fill a 4:3 picture.
        const double lineHeight = 576.0 / m_activeLines;
        // Each frame row is stretched to 576 / active lines: with 480 NTSC lines that is 1.2, so
        // 480 rows are drawn as 576.
        const QSizeF natural(m_frame.width(), m_frame.height() * lineHeight);
        // Keeps the stretched shape while fitting it inside the widget.
        const QSizeF fitted = natural.scaled(size(), Qt::KeepAspectRatio);
        // Centred, with the grey fill left showing in the margins.
        const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                            fitted);
        // Smoothing is used only when the picture is scaled; at its own size, dots are drawn as
        // they are.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, target.size() != QSizeF(m_frame.size()));
        painter.drawImage(target, m_frame);
    }

private:
    QImage m_frame;
    // PAL's line count holds until the first frame is shown.
    int m_activeLines = 576;
};

// dirs is kept as a reference and must outlive the window; the device preview is owned here.
PreviewWindow::PreviewWindow(const ProgramDirs& dirs, PanelSource panel, SetupSource setup, QWidget* parent)
    : QWidget(parent, Qt::Window), m_dirs(dirs), m_panel(std::move(panel)), m_setup(std::move(setup)),
      m_device(std::make_unique<preview::DevicePreview>())
{
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowTitle(QStringLiteral("预览"));

    m_standard = new QComboBox(this);
    m_standard->setObjectName(QStringLiteral("PreviewStandard"));
    m_standard->addItems({QStringLiteral("PAL 625 行"), QStringLiteral("NTSC 525 行")});
    m_command = new QComboBox(this);
    m_command->setObjectName(QStringLiteral("PreviewCommand"));
    m_command->setToolTip(QStringLiteral("预览哪一个命令发送后的画面"));
    m_command->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("制式"), this));
    top->addWidget(m_standard);
    top->addSpacing(12);
    top->addWidget(m_command);
    top->addStretch(1);

    m_view = new FrameView(this);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("PreviewSummary"));
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("PreviewNote"));
    m_note->setWordWrap(true);
    QPalette warning = m_note->palette();
    warning.setColor(QPalette::WindowText, QColor(170, 60, 0));
    m_note->setPalette(warning);

    buildOptions();

    auto* left = new QVBoxLayout;
    left->addLayout(top);
    left->addWidget(m_view, 1);
    left->addWidget(m_summary);
    left->addWidget(m_note);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(m_options);

    // currentIndexChanged also fires on a change made in code, so restore's change of the index
    // saves it and redraws as well.
    connect(m_standard, &QComboBox::currentIndexChanged, this, &PreviewWindow::standardChosen);
    // activated fires only for the operator's choice, never for setCurrentIndex in showOptions.
    connect(m_command, &QComboBox::activated, this, &PreviewWindow::commandChosen);

    // Single-shot: a burst of changes ends in one timeout, the one that started it.
    m_coalesce.setSingleShot(true);
    m_coalesce.setInterval(kCoalesceMs);
    connect(&m_coalesce, &QTimer::timeout, this, &PreviewWindow::updateNow);
    m_animation.setInterval(kFrameMs);
    // A precise timer keeps the 40 ms steps even, so a moving caption does not stutter.
    m_animation.setTimerType(Qt::PreciseTimer);
    connect(&m_animation, &QTimer::timeout, this, &PreviewWindow::advance);

    resize(920, 600);
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::buildOptions()
{
    m_options = new QGroupBox(QStringLiteral("图片点阵提取"), this);
    m_options->setObjectName(QStringLiteral("PreviewOptions"));
    m_pickPicture = new QPushButton(QStringLiteral("选择图片…"), m_options);
    m_pickPicture->setObjectName(QStringLiteral("PreviewPicture"));
    m_pickPicture->setToolTip(QStringLiteral("选一张图片来预览；下载时仍在文件对话框中选择要发送的图片"));
    m_pictureName = new QLabel(m_options);
    m_pictureName->setObjectName(QStringLiteral("PreviewPictureName"));
    m_pictureName->setWordWrap(true);

    m_threshold = new QSlider(Qt::Horizontal, m_options);
    m_threshold->setObjectName(QStringLiteral("PreviewThreshold"));
    m_threshold->setRange(DotThreshold::MinAdjustment, DotThreshold::MaxAdjustment);
    m_threshold->setSingleStep(5);
    m_threshold->setPageStep(50);
    m_threshold->setToolTip(QStringLiteral("点阵提取时灰度调整：越大，越浅的像素也成为点"));
    m_thresholdValue = new QLabel(QStringLiteral("0"), m_options);
    m_thresholdValue->setObjectName(QStringLiteral("PreviewThresholdValue"));
    // Sized for the widest value text, so the slider does not shift as the number changes.
    m_thresholdValue->setMinimumWidth(
        m_thresholdValue->fontMetrics().horizontalAdvance(QStringLiteral("-500")));

    m_dithering = new QComboBox(m_options);
    m_dithering->setObjectName(QStringLiteral("PreviewDithering"));
    m_dithering->addItems({QStringLiteral("不抖动（阈值）"), QStringLiteral("Floyd-Steinberg 抖动"),
                           QStringLiteral("Atkinson 抖动")});
    m_invert = new QCheckBox(QStringLiteral("反色"), m_options);
    m_invert->setObjectName(QStringLiteral("PreviewInvert"));
    m_scale = new QCheckBox(QStringLiteral("缩放到合适大小"), m_options);
    m_scale->setObjectName(QStringLiteral("PreviewScale"));
    m_scale->setToolTip(QStringLiteral("大于面板限制的图片按原比例缩小到能发送的大小"));

    auto* grid = new QGridLayout(m_options);
    grid->addWidget(m_pickPicture, 0, 0, 1, 2);
    grid->addWidget(m_pictureName, 1, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("灰度阈值"), m_options), 2, 0, 1, 2);
    grid->addWidget(m_threshold, 3, 0);
    grid->addWidget(m_thresholdValue, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("灰度层次"), m_options), 4, 0, 1, 2);
    grid->addWidget(m_dithering, 5, 0, 1, 2);
    grid->addWidget(m_invert, 6, 0, 1, 2);
    grid->addWidget(m_scale, 7, 0, 1, 2);
    grid->setRowStretch(8, 1);
    m_options->setFixedWidth(230);

    // Choosing the picture is the panel's job; with no panel the button does nothing.
    connect(m_pickPicture, &QPushButton::clicked, this, [this] {
        if (WorkPanel* panel = m_panel())
            panel->choosePreviewPicture();
    });
    connect(m_threshold, &QSlider::valueChanged, this, [this](int value) {
        m_thresholdValue->setText(QString::number(value));
        optionsEdited();
    });
    connect(m_dithering, &QComboBox::currentIndexChanged, this, &PreviewWindow::optionsEdited);
    connect(m_invert, &QCheckBox::toggled, this, &PreviewWindow::optionsEdited);
    connect(m_scale, &QCheckBox::toggled, this, &PreviewWindow::optionsEdited);
}

void PreviewWindow::restore()
{
    // Only 0 or 1 are taken; anything else, or no saved value, leaves PAL. Choosing 0 while 0 is
    // already chosen emits nothing.
    const std::optional<int> standard = m_dirs.savedNumber(kStandardFile);
    if (standard && (*standard == 0 || *standard == 1))
        m_standard->setCurrentIndex(*standard);
}

void PreviewWindow::showAndRaise()
{
    // Placed only on the first show with an owner; later shows keep wherever the operator moved
    // the window.
    if (!m_placed && parentWidget() != nullptr) {
        // Beside the main window, where the operator sees both; inside the screen.
        m_placed = true;
        const QRect owner = parentWidget()->frameGeometry();
        QPoint at = owner.topRight() + QPoint(8, 0);
        if (const QScreen* screen = parentWidget()->screen()) {
            const QRect room = screen->availableGeometry();
            // The max keeps the upper bound at least the lower one, so std::clamp stays valid when
            // the window is wider or taller than the free area; it is then pinned to the left or
            // top edge.
            at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - width())));
            at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - height())));
        }
        move(at);
    }
    show();
    raise();
    activateWindow();
}

void PreviewWindow::scheduleUpdate()
{
    // While the timer runs, further calls add nothing. A hidden window schedules nothing;
    // showEvent catches up.
    if (isVisible() && !m_coalesce.isActive())
        m_coalesce.start();
}

void PreviewWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Updates were skipped while the window was hidden, so it redraws in full when shown.
    updateNow();
}

void PreviewWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Both timers stop so a hidden window does no drawing.
    m_coalesce.stop();
    m_animation.stop();
}

void PreviewWindow::standardChosen(int index)
{
    m_device->setStandard(standardAt(index));
    // Saved at once so restore picks the same standard at the next start.
    m_dirs.saveText(kStandardFile, QString::number(index));
    updateNow();
}

void PreviewWindow::commandChosen(int index)
{
    if (WorkPanel* panel = m_panel())
        panel->choosePreviewCommand(index);
}

void PreviewWindow::optionsEdited()
{
    WorkPanel* panel = m_panel();
    if (panel == nullptr)
        return;
    PictureOptions options;
    options.thresholdAdjustment = m_threshold->value();
    // An empty combo gives index -1, which is raised to 0 before the cast.
    options.dithering = Dithering(std::max(0, m_dithering->currentIndex()));
    options.invert = m_invert->isChecked();
    options.scaleToFit = m_scale->isChecked();
    panel->setPictureOptions(options);
}

void PreviewWindow::showOptions(const PanelPreview& content)
{
    // The controls show the panel's options; setting them is no edit of the operator's.
    const QSignalBlocker blockCommand(m_command);
    const QSignalBlocker blockThreshold(m_threshold);
    const QSignalBlocker blockDithering(m_dithering);
    const QSignalBlocker blockInvert(m_invert);
    const QSignalBlocker blockScale(m_scale);
    // The list is cleared and refilled only when its texts differ from the panel's, so an
    // unchanged list keeps its items.
    QStringList shown;
    for (int i = 0; i < m_command->count(); ++i)
        shown << m_command->itemText(i);
    if (shown != content.commands) {
        m_command->clear();
        m_command->addItems(content.commands);
    }
    m_command->setCurrentIndex(content.command);
    // With one command or none there is nothing to choose.
    m_command->setEnabled(content.commands.size() > 1);
    m_threshold->setValue(content.options.thresholdAdjustment);
    m_thresholdValue->setText(QString::number(content.options.thresholdAdjustment));
    m_dithering->setCurrentIndex(int(content.options.dithering));
    m_invert->setChecked(content.options.invert);
    m_scale->setChecked(content.options.scaleToFit);

    m_pickPicture->setEnabled(content.takesPicture);
    // These options only apply to a picture; the threshold has its own flag.
    for (QWidget* w : std::initializer_list<QWidget*>{m_dithering, m_invert, m_scale})
        w->setEnabled(content.picture);
    m_threshold->setEnabled(content.threshold);
    m_pictureName->setText(
        content.picture
            ? (content.pictureName.isEmpty() ? QStringLiteral("（还没有选择图片）") : content.pictureName)
            : QString());
}

void PreviewWindow::updateNow()
{
    // A direct call also takes the place of any pending scheduled update.
    m_coalesce.stop();
    ++m_updates;
    WorkPanel* panel = m_panel();
    // No panel, or a panel with nothing to preview, leaves no writes and no note and disables the
    // options.
    const std::optional<PanelPreview> content = panel ? panel->preview() : std::nullopt;
    QList<QByteArray> writes;
    QString note;
    if (content) {
        showOptions(*content);
        writes = content->writes.writes;
        note = content->writes.refusal;
    }
    m_options->setEnabled(content.has_value());
    // A device that would refuse or hear nothing shows what it shows untouched: the video alone.
    m_device->hear(writes.isEmpty() ? QList<QByteArray>{} : m_setup(), writes);
    m_note->setText(note);
    // Animation time is measured from this hearing; frame 0 is drawn at once.
    m_sinceHeard.start();
    draw(0);
    if (m_device->moving())
        m_animation.start();
    else
        m_animation.stop();
}

void PreviewWindow::advance()
{
    // The frame for the time elapsed since the last updateNow. Once the device stops moving, the
    // frame just drawn is the last one.
    draw(m_sinceHeard.elapsed());
    if (!m_device->moving())
        m_animation.stop();
}

void PreviewWindow::draw(qint64 msAfter)
{
    // Kept so lastFrame returns what is on screen.
    m_frame = m_device->frame(msAfter);
    m_summary->setText(m_device->summary());
    m_view->show(m_frame, m_device->raster());
}

QString PreviewWindow::statusText() const
{
    // The note is added after a full-width semicolon only when there is one.
    return m_note->text().isEmpty() ? m_summary->text()
                                    : m_summary->text() + QStringLiteral("；") + m_note->text();
}
