/*
 * A separate top-level window that owns a RemoteDesk and a RemoteServer built on it. It shows the
 * server's state and a QR code of its guest page, lists waiting guest messages, and edits the
 * guest rules. The start button switches between startServer and stopServer according to whether
 * the server is listening. Every change of the guest book reloads the list, which refreshes the
 * selected message's text and buttons; approve and reject act on the selected message's id. Every
 * edit of a rule field rebuilds the whole GuestRules and hands it to the guest book.
 */
#include "ui/panels/remote/RemotePanel.h"

#include "common/ProgramDirs.h"
#include "common/Prompter.h"
#include "remote/QrCode.h"
#include "remote/RemoteDesk.h"
#include "remote/RemoteServer.h"
#include "remote/RemoteToken.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTimeZone>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// When encoding fails, the result is a null pixmap and the label shows nothing. Otherwise each
// module is a module-by-module square of pixels.
QPixmap qrPixmap(const QString& text, int module = 4)
{
    const std::optional<QrMatrix> qr = encodeQr(text.toUtf8());
    if (!qr)
        return {};
    const int quiet = 4;
    // The image is the matrix plus a 4-module white margin on each side. Example: a 25-module code
    // at 4 px gives (25 + 8) × 4 = 132 px square, which fits the 180 px label.
    QImage image((qr->size + 2 * quiet) * module, (qr->size + 2 * quiet) * module, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < qr->size; ++y)
        for (int x = 0; x < qr->size; ++x)
            if (qr->dark(x, y))
                painter.fillRect((x + quiet) * module, (y + quiet) * module, module, module, Qt::black);
    painter.end();
    return QPixmap::fromImage(image);
}

} // namespace

RemotePanel::RemotePanel(Lines& lines, std::function<LinePlace()> place, HistoryLog* history, const ProgramDirs& dirs,
                         Clock& clock, Prompter& prompter, QWidget* owner)
    : QWidget(owner, Qt::Window), m_dirs(dirs), m_prompter(prompter),
      m_desk(std::make_unique<RemoteDesk>(lines, std::move(place), history, dirs, clock)),
      m_server(std::make_unique<RemoteServer>(*m_desk, clock))
{
    setObjectName(QStringLiteral("RemoteWindow"));
    setWindowTitle(QStringLiteral("远程"));
    build();
    // Any change in the guest book, whether from the server or from approve and reject, rebuilds
    // the list.
    connect(&m_desk->guests(), &GuestBook::changed, this, &RemotePanel::reload);
    resize(760, 640);
}

RemotePanel::~RemotePanel() = default;

QString RemotePanel::defaultTokenFile(const ProgramDirs& dirs)
{
    return dirs.saveFile(QStringLiteral("remote-token"));
}

void RemotePanel::build()
{
    auto* layout = new QVBoxLayout(this);

    m_remoteBox = new QGroupBox(QStringLiteral("远程"), this);
    m_remoteBox->setObjectName(QStringLiteral("RemoteBox"));
    auto* remote = new QHBoxLayout(m_remoteBox);
    auto* remoteForm = new QFormLayout;
    // By default the server accepts only local connections; the tooltip names the address that
    // opens it to the local network.
    m_address = new QLineEdit(QStringLiteral("127.0.0.1:8750"), m_remoteBox);
    m_address->setObjectName(QStringLiteral("RemoteAddress"));
    m_address->setToolTip(QStringLiteral("只在这个地址上接受连接；0.0.0.0:8750 让同一网络中的手机也能打开留言页"));
    m_start = new QPushButton(QStringLiteral("启动"), m_remoteBox);
    m_start->setObjectName(QStringLiteral("RemoteStart"));
    auto* addressRow = new QHBoxLayout;
    addressRow->addWidget(m_address);
    addressRow->addWidget(m_start);
    remoteForm->addRow(QStringLiteral("地址："), addressRow);
    m_state = new QLabel(QStringLiteral("未启动"), m_remoteBox);
    m_state->setObjectName(QStringLiteral("RemoteState"));
    // The state label shows plain text, so error texts and addresses are never read as markup.
    m_state->setTextFormat(Qt::PlainText);
    m_state->setWordWrap(true);
    m_state->setTextInteractionFlags(Qt::TextSelectableByMouse);
    remoteForm->addRow(QStringLiteral("状态："), m_state);
    remote->addLayout(remoteForm, 1);
    m_qr = new QLabel(m_remoteBox);
    m_qr->setObjectName(QStringLiteral("RemoteQr"));
    m_qr->setFixedSize(180, 180);
    m_qr->setScaledContents(false);
    m_qr->setAlignment(Qt::AlignCenter);
    remote->addWidget(m_qr);
    layout->addWidget(m_remoteBox);
    // The same button starts and stops, and the current state is taken from the server, not from
    // the button's caption.
    connect(m_start, &QPushButton::clicked, this, [this] {
        if (m_server->isListening())
            stopServer();
        else
            startServer(m_address->text());
    });

    auto* guests = new QGroupBox(QStringLiteral("观众留言"), this);
    guests->setObjectName(QStringLiteral("GuestBox"));
    auto* guestLayout = new QVBoxLayout(guests);
    m_list = new QTreeWidget(guests);
    m_list->setObjectName(QStringLiteral("GuestList"));
    m_list->setHeaderLabels({QStringLiteral("时间"), QStringLiteral("留言"), QStringLiteral("来自")});
    m_list->setRootIsDecorated(false);
    m_list->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_list->header()->setStretchLastSection(false);
    guestLayout->addWidget(m_list, 1);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &RemotePanel::selectionChanged);

    auto* actions = new QHBoxLayout;
    m_text = new QLineEdit(guests);
    m_text->setObjectName(QStringLiteral("GuestText"));
    m_text->setPlaceholderText(QStringLiteral("选中的留言，可先修改再通过"));
    m_approve = new QPushButton(QStringLiteral("通过"), guests);
    m_approve->setObjectName(QStringLiteral("GuestApprove"));
    m_reject = new QPushButton(QStringLiteral("拒绝"), guests);
    m_reject->setObjectName(QStringLiteral("GuestReject"));
    actions->addWidget(m_text, 1);
    actions->addWidget(m_approve);
    actions->addWidget(m_reject);
    guestLayout->addLayout(actions);
    connect(m_approve, &QPushButton::clicked, this, &RemotePanel::approve);
    connect(m_reject, &QPushButton::clicked, this, &RemotePanel::reject);

    auto* rules = new QFormLayout;
    m_font = new QComboBox(guests);
    m_font->setObjectName(QStringLiteral("GuestFont"));
    m_font->addItems({QStringLiteral("滚动—内置大号字库"), QStringLiteral("滚动—内置小号字库")});
    m_target = new QLineEdit(guests);
    m_target->setObjectName(QStringLiteral("GuestTarget"));
    m_target->setPlaceholderText(QStringLiteral("空为广播，或 0-254 的地址"));
    // The pattern accepts an empty field or 1 to 3 digits, so up to 999 gets in. rulesChanged
    // ignores anything above 254.
    m_target->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("|[0-9]{1,3}")), m_target));
    m_seconds = new QLineEdit(QStringLiteral("0"), guests);
    m_seconds->setObjectName(QStringLiteral("GuestSeconds"));
    m_seconds->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), m_seconds));
    m_blocked = new QLineEdit(guests);
    m_blocked->setObjectName(QStringLiteral("GuestBlocked"));
    m_blocked->setPlaceholderText(QStringLiteral("以空格或逗号分隔，含有这些词的留言直接拒绝"));
    m_pin = new QLineEdit(guests);
    m_pin->setObjectName(QStringLiteral("GuestPin"));
    m_pin->setPlaceholderText(QStringLiteral("4 位数字；空为不需要"));
    // The field accepts 0 to 4 digits, but rulesChanged keeps a PIN only when it has exactly 4.
    m_pin->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), m_pin));
    m_auto = new QCheckBox(QStringLiteral("自动通过"), guests);
    m_auto->setObjectName(QStringLiteral("GuestAuto"));
    rules->addRow(QStringLiteral("上屏方式："), m_font);
    rules->addRow(QStringLiteral("发送目标："), m_target);
    rules->addRow(QStringLiteral("自动关闭（秒）："), m_seconds);
    rules->addRow(QStringLiteral("屏蔽词："), m_blocked);
    rules->addRow(QStringLiteral("房间密码："), m_pin);
    rules->addRow(QString(), m_auto);
    guestLayout->addLayout(rules);
    layout->addWidget(guests, 1);
    // There is no apply button: each keystroke in any rule field replaces the rules.
    for (QLineEdit* field : {m_target, m_seconds, m_blocked, m_pin})
        connect(field, &QLineEdit::textChanged, this, &RemotePanel::rulesChanged);
    connect(m_font, &QComboBox::currentIndexChanged, this, &RemotePanel::rulesChanged);
    connect(m_auto, &QCheckBox::toggled, this, &RemotePanel::rulesChanged);
    // Runs once so the text field and buttons start out matching the empty selection.
    selectionChanged();
}

bool RemotePanel::startServer(const QString& addressText, const QString& tokenFile)
{
    // The field shows the given text even when it cannot be parsed, so a call from code leaves the
    // attempted address visible.
    m_address->setText(addressText);
    const auto address = parseListenAddress(addressText);
    QString error;
    if (!address) {
        error = QStringLiteral("地址的写法是 地址:端口，例如 127.0.0.1:8750");
    } else {
        // The token file is remembered here, before any failure, and the state text later shows
        // it.
        m_tokenFile = tokenFile.isEmpty() ? defaultTokenFile(m_dirs) : tokenFile;
        std::optional<QByteArray> token;
        // Only the default token file goes through RemoteToken::ensure before it is read; a file
        // the caller names is read as it stands.
        if (tokenFile.isEmpty() && !RemoteToken::ensure(m_tokenFile, &error))
            token.reset();
        else
            token = RemoteToken::read(m_tokenFile, &error);
        if (token && m_server->start(address->first, address->second, *token, &error)) {
            const QString page = m_server->guestPageAddress();
            m_state->setText(QStringLiteral("已启动：%1:%2\n留言页：%3\n令牌文件：%4")
                                 .arg(m_server->address().toString())
                                 .arg(m_server->port())
                                 .arg(page, m_tokenFile));
            m_qr->setPixmap(qrPixmap(page));
            m_qr->setToolTip(page);
            m_start->setText(QStringLiteral("停止"));
            m_address->setEnabled(false);
            return true;
        }
    }
    // Every failure path ends here: a bad address, a token error or a failed start. The reason
    // goes both to the state label and to a critical prompt.
    m_state->setText(error);
    m_prompter.critical(error, QStringLiteral("远程"));
    return false;
}

void RemotePanel::stopServer()
{
    m_server->stop();
    m_state->setText(QStringLiteral("未启动"));
    m_qr->clear();
    m_start->setText(QStringLiteral("启动"));
    m_address->setEnabled(true);
}

void RemotePanel::showAndRaise()
{
    show();
    raise();
    activateWindow();
}

void RemotePanel::reload()
{
    // The selection is kept by message id across the rebuild, not by row, because waiting messages
    // can come and go.
    const quint64 selected = selectedId();
    m_list->clear();
    for (const GuestMessage& m : m_desk->guests().waiting()) {
        // Shown as plain text: whatever a guest typed stays words, never markup.
        auto* item = new QTreeWidgetItem(m_list, {m.at.toLocalTime().toString(QStringLiteral("HH:mm:ss")), m.text, m.sender});
        // Column 0 carries the message id, which selectedId reads back.
        item->setData(0, Qt::UserRole, QVariant::fromValue(m.id));
        if (m.id == selected)
            item->setSelected(true);
    }
    m_list->resizeColumnToContents(0);
    // This also puts the stored text back into the editable field, so an unapproved edit is lost
    // whenever the list reloads.
    selectionChanged();
}

quint64 RemotePanel::selectedId() const
{
    const QList<QTreeWidgetItem*> items = m_list->selectedItems();
    // 0 stands for no selection; with several rows selected, the first one counts.
    return items.isEmpty() ? 0 : items.first()->data(0, Qt::UserRole).toULongLong();
}

void RemotePanel::selectionChanged()
{
    const std::optional<GuestMessage> m = m_desk->guests().find(selectedId());
    m_text->setText(m ? m->text : QString());
    m_text->setEnabled(m.has_value());
    m_approve->setEnabled(m.has_value());
    m_reject->setEnabled(m.has_value());
}

void RemotePanel::approve()
{
    const quint64 id = selectedId();
    // The text field's content goes with the approval, so the operator's edit is what gets sent. A
    // refusal is shown with its error text.
    if (const std::optional<ApiError> refused = m_desk->approveGuest(id, m_text->text()))
        m_prompter.critical(refused->error, QStringLiteral("错误"));
}

void RemotePanel::reject()
{
    m_desk->rejectGuest(selectedId());
}

void RemotePanel::rulesChanged()
{
    GuestRules rules;
    // Entry 1 picks the small built-in font; any other entry picks the large one.
    rules.font = m_font->currentIndex() == 1 ? SendMode::ScrollSmallFont : SendMode::ScrollLargeFont;
    const QString target = m_target->text().trimmed();
    // An empty field or a number above 254 leaves the default target of GuestRules. Example: "12"
    // sets address 12, while "300" keeps the default.
    if (!target.isEmpty() && target.toInt() <= 254)
        rules.target.target = quint8(target.toInt());
    // An empty field gives 0.
    rules.autoCloseSeconds = m_seconds->text().toInt();
    static const QRegularExpression separators(QStringLiteral("[\\s,，、]+"));
    // The separators are whitespace, ASCII commas, full-width commas and enumeration commas, with
    // empty pieces dropped. Example: "ab, cd，ef" gives three words.
    rules.blockedWords = m_blocked->text().split(separators, Qt::SkipEmptyParts);
    // Example: "123" gives an empty PIN, the same as no PIN at all.
    rules.pin = m_pin->text().size() == 4 ? m_pin->text() : QString();
    rules.autoApprove = m_auto->isChecked();
    m_desk->guests().setRules(rules);
}
