/*
 * One small window that serves several roles in turn: welcome and loading screen, progress display
 * with an optional cancel button, read-only text viewer and address entry. Each set*Role method
 * records m_role, hides the controls of the other roles and shows its own; keyPressEvent and
 * closeIfDialog consult m_role to decide whether Esc closes and Enter writes. All geometry is
 * given in twips and converted through Twips. While WA_DeleteOnClose is cleared, a close is
 * refused and turns into a cancel request.
 */
#include "ui/windows/Form2.h"

#include "ui/widgets/Controls.h"
#include "ui/widgets/Twips.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace {
constexpr int kWidth = 4680, kHeight = 3195;
// Extra height in twips that the window grows by while a progress subject is shown.
constexpr int kSubjectHeight = 760; // three lines
QFont songti(double points, bool bold = false)
{
    QFont font(QStringLiteral("宋体"), -1, bold ? QFont::Bold : QFont::Normal);
    font.setPointSizeF(points);
    return font;
}
} // namespace

Form2::Form2(QWidget* owner) : QWidget(owner, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    using namespace Controls;
    setObjectName(QStringLiteral("Form2"));
    // The window deletes itself once a close is accepted; closeEvent treats this attribute being
    // cleared as the mark of a window that must stay.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(songti(10.5));
    setFixedSize(Twips::toPx(kWidth), Twips::toPx(kHeight));

    m_text = editor(this, QStringLiteral("RichTextBox1"), 120, 120, 4455, 375);
    m_text->setReadOnly(true);
    m_text->hide();
    m_welcome = label(this, QStringLiteral("Label2"), QStringLiteral(" 欢迎使用高级视频静态\n\n图文字幕机发布程序"), 120, 360,
                      4455, 1095);
    m_welcome->setAlignment(Qt::AlignCenter);
    m_welcome->setFont(songti(15, true));
    m_loading = label(this, QStringLiteral("Label1"), QStringLiteral("正在加载设置，请稍候。。。"), 1080, 1800, 2415, 255);
    m_loading->setFont(songti(9));
    m_addressPrompt = label(this, QStringLiteral("Label3"), QStringLiteral("输入十进制0-254地址码："), 120, 1440, 2295, 255);
    m_addressPrompt->setFont(songti(9));
    m_addressPrompt->hide();
    m_address = field(this, QStringLiteral("Text1"), QStringLiteral("0"), 2160, 1440, 495, 270);
    m_address->setAlignment(Qt::AlignCenter);
    m_address->hide();
    m_write = button(this, QStringLiteral("Command1"), QStringLiteral("写入地址"), 2760, 1440, 1095, 375);
    m_write->setFont(songti(9));
    m_write->setDefault(true);
    m_write->hide();
    connect(m_write, &QPushButton::clicked, this, [this] { emit writeAddressClicked(m_address->text()); });

    // Not in the devices' old tools: how far a long transfer has got, and a way to stop it.
    m_progressDetail = label(this, QStringLiteral("ProgressDetail"), QString(), 120, 1800, 4455, 255);
    m_progressDetail->setAlignment(Qt::AlignCenter);
    m_progressDetail->setFont(songti(9));
    m_progressDetail->hide();
    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("ProgressBar"));
    m_progressBar->setTextVisible(false);
    Controls::place(m_progressBar, 360, 1500, 3960, 210);
    m_progressBar->hide();
    m_progressCancel = button(this, QStringLiteral("ProgressCancel"), QStringLiteral("取消"), 1800, 2300, 1095, 375);
    m_progressCancel->setFont(songti(9));
    m_progressCancel->hide();
    connect(m_progressCancel, &QPushButton::clicked, this, &Form2::cancelClicked);
    // Placed at the window's original bottom edge, so it only comes into view once
    // setProgressSubject grows the window by kSubjectHeight.
    m_progressSubject = label(this, QStringLiteral("ProgressSubject"), QString(), 120, kHeight, 4455, kSubjectHeight);
    m_progressSubject->setFont(songti(9));
    m_progressSubject->setWordWrap(true);
    m_progressSubject->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_progressSubject->hide();
}

void Form2::showCentred()
{
    // The owner is the parent's top-level window; with no parent, the primary screen and its
    // centre are used.
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect free = screen->availableGeometry();
        const QPoint centre = owner && owner->isVisible() ? owner->frameGeometry().center() : free.center();
        QRect place(QPoint(), frameGeometry().size());
        place.moveCenter(centre);
        // The clamp keeps the window inside the available area; the max stops the upper bound
        // falling below the lower one when the window is bigger than the screen, pinning it to the
        // top-left edge instead.
        place.moveLeft(std::clamp(place.left(), free.left(), std::max(free.left(), free.right() + 1 - place.width())));
        place.moveTop(std::clamp(place.top(), free.top(), std::max(free.top(), free.bottom() + 1 - place.height())));
        move(place.topLeft());
    }
    show();
}

void Form2::setProgressRole(const QString& text, bool cancellable)
{
    m_role = Role::Progress;
    for (QWidget* w : std::initializer_list<QWidget*>{m_text, m_loading, m_addressPrompt, m_address, m_write})
        w->hide();
    // The welcome label doubles as the progress headline.
    m_welcome->setText(text);
    m_welcome->show();
    m_progressDetail->clear();
    m_progressDetail->show();
    // The bar stays hidden until setProgressValue receives a positive total.
    m_progressBar->hide();
    m_progressCancel->setVisible(cancellable);
    // Enabled again each time, since keyPressEvent honours Esc only while the button is enabled.
    m_progressCancel->setEnabled(true);
    setProgressSubject(QString());
}

void Form2::setProgressSubject(const QString& subject)
{
    m_progressSubject->setText(subject);
    m_progressSubject->setVisible(!subject.isEmpty());
    // The height follows the subject: kHeight alone, or 3195 + 760 = 3955 twips while a subject is
    // shown.
    setFixedSize(Twips::toPx(kWidth), Twips::toPx(subject.isEmpty() ? kHeight : kHeight + kSubjectHeight));
}

void Form2::setProgressDetail(const QString& detail)
{
    m_progressDetail->setText(detail);
}

void Form2::setProgressValue(qint64 done, qint64 total)
{
    if (total <= 0) {
        m_progressBar->hide();
        return;
    }
    // In thousandths, so that any byte count fits the bar's int range.
    m_progressBar->setRange(0, 1000);
    // For example, 3,000,000 of 12,000,000 bytes gives 250; a done count above the total is
    // clamped to 1000.
    m_progressBar->setValue(int(std::clamp<qint64>(done * 1000 / total, 0, 1000)));
    m_progressBar->show();
}

void Form2::setTextRole(const QString& caption, const QString& text, QSize textTwips, QSize windowTwips)
{
    m_role = Role::Text;
    setWindowTitle(caption);
    for (QWidget* w : std::initializer_list<QWidget*>{m_loading, m_addressPrompt, m_address, m_write,
                                                      m_progressDetail, m_progressBar, m_progressCancel,
                                                      m_progressSubject})
        w->hide();
    // No taller or wider than the screen leaves room for (a title bar and borders): the text
    // area gives up what the window must, and scrolls.
    QSize window(Twips::toPx(windowTwips.width()), Twips::toPx(windowTwips.height()));
    QSize area(Twips::toPx(textTwips.width()), Twips::toPx(textTwips.height()));
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (const QScreen* on = owner ? owner->screen() : screen()) {
        // Held back for the frame: 180 twips across and 540 down, which is 12 and 36 px at 96 DPI.
        const QSize room = on->availableGeometry().size() - QSize(Twips::toPx(180), Twips::toPx(540));
        // Only the overshoot is removed, from window and text area alike, so the margins between
        // them stay; a window 100 px too tall loses 100 px of text height.
        const QSize over = (window - room).expandedTo(QSize(0, 0));
        window -= over;
        area -= over;
    }
    m_text->resize(area);
    setFixedSize(window);
    Controls::setEditorText(m_text, text);
    m_text->show();
    // Raised because the text area overlaps the welcome label, which this role leaves as it is.
    m_text->raise();
}

void Form2::setAddressRole()
{
    m_role = Role::Address;
    for (QWidget* w : std::initializer_list<QWidget*>{m_text, m_loading, m_welcome, m_progressDetail, m_progressBar,
                                                      m_progressCancel, m_progressSubject})
        w->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{m_addressPrompt, m_write, m_address})
        w->show();
}

bool Form2::closeIfDialog()
{
    // Only a visible text or address window counts as a dialog; the loading and progress roles
    // never close through Esc or this call.
    if (!isVisible() || (m_role != Role::Text && m_role != Role::Address))
        return false;
    close();
    return true;
}

void Form2::keyPressEvent(QKeyEvent* event)
{
    // Esc stops a transfer as its cancel button does.
    if (event->key() == Qt::Key_Escape && m_progressCancel->isVisible() && m_progressCancel->isEnabled()) {
        emit cancelClicked();
        return;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && closeIfDialog())
        return;
    // A plain QWidget has no default-button handling, so Enter presses the write button here even
    // while the focus is elsewhere.
    if (m_role == Role::Address && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        m_write->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Form2::closeEvent(QCloseEvent* event)
{
    // The please-wait window stays until its command ends: closing it asks the command to stop.
    if (!testAttribute(Qt::WA_DeleteOnClose)) {
        // A cancellable transfer gets a cancel request; any other close is simply ignored.
        if (m_progressCancel->isVisible())
            emit cancelClicked();
        event->ignore();
        return;
    }
    m_text->show();
    QWidget::closeEvent(event);
    // unloaded is emitted only when the base handler leaves the close accepted.
    if (event->isAccepted())
        emit unloaded();
}
