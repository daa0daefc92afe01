/*
 * Builds the address book group and keeps its list widget in step with an AddressBook held in
 * memory: each add, change or delete edits the book, mirrors the edit in the list and then writes
 * the address file, while check marks go to their own file. m_filling marks list edits made by the
 * code so the itemChanged handler does not save them as the operator's. Mouse events on the list's
 * viewport drive picking (left release) and deleting (right release). The scan builds a line
 * command over the checked addresses and hands it to the command guard.
 */
#include "ui/panels/addressbook/AddressBookPanel.h"

#include "common/Prompter.h"
#include "device/DeviceScan.h"
#include "engine/LineSession.h"
#include "ui/shell/AddressSource.h"
#include "ui/shell/CommandGuard.h"
#include "ui/shell/PanelContext.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/InputRules.h"
#include "ui/widgets/Twips.h"
#include "ui/windows/HelpViewer.h"
#include "ui/windows/SecondaryWindow.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

namespace {
const QString kErrorTitle = QStringLiteral("错误");
// A scan shows its progress when it takes longer than this (50 ms an address).
constexpr int kQuickScanAddresses = 10;
} // namespace

AddressBookPanel::AddressBookPanel(QWidget* form, PanelContext& context) : QObject(form), m_context(context)
{
    using namespace Controls;
    // The address book sits below the send panel, beyond the window's height.
    m_frame = Controls::frame(form, QStringLiteral("Frame13"), QString(), 120, 4035, 9255, 2775);

    // Rows are flat top-level items in the same order as the book's records, so a row's
    // indexOfTopLevelItem is also its index into m_book; every method here relies on that.
    m_list = new QTreeWidget(m_frame);
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("地址码"), QStringLiteral("设备地址说明")});
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setAllColumnsShowFocus(true);
    QFont songti(QStringLiteral("宋体"));
    songti.setPointSize(9);
    m_list->setFont(songti);
    place(m_list, 120, 300, 6750, 2340);
    // The column widths are given in twips and turned into pixels.
    m_list->header()->resizeSection(0, Twips::toPx(784));
    m_list->header()->resizeSection(1, Twips::toPx(5900));
    // The filter sits on the viewport, where the list's mouse events arrive, and eventFilter
    // passes on anything from other objects.
    m_list->viewport()->installEventFilter(this);
    // itemChanged fires for text changes as well as check marks; checkChanged tells them apart.
    connect(m_list, &QTreeWidget::itemChanged, this, &AddressBookPanel::checkChanged);

    m_addressLabel = label(m_frame, QStringLiteral("Label4"), QStringLiteral("地址码"), 7020, 330, 750, 255);
    m_address = field(m_frame, QStringLiteral("Text8(0)"), QStringLiteral("0"), 7800, 300, 700, 300);
    m_address->setAlignment(Qt::AlignCenter);
    m_descriptionLabel = label(m_frame, QStringLiteral("Label6"), QStringLiteral("地址说明"), 7020, 700, 2100, 255);
    m_description = field(m_frame, QStringLiteral("Text8(1)"), QStringLiteral("示例歌厅8楼705客房"), 7020, 980, 2115, 300);
    m_add = button(m_frame, QStringLiteral("Command19"), QStringLiteral("添加"), 7020, 1420, 680, 400);
    m_change = button(m_frame, QStringLiteral("Command22"), QStringLiteral("修改"), 7740, 1420, 680, 400);
    m_help = button(m_frame, QStringLiteral("Command23"), QStringLiteral("帮助"), 8460, 1420, 675, 400);
    m_scan = button(m_frame, QStringLiteral("Command28"), QStringLiteral("扫描连接的设备"), 7020, 1980, 2115, 450);

    // Either field's change checks the address field.
    bindInputRule(m_address, m_context.prompter);
    bindInputRule(m_description, m_address, m_context.prompter);

    connect(m_add, &QPushButton::clicked, this, &AddressBookPanel::add);
    connect(m_change, &QPushButton::clicked, this, &AddressBookPanel::change);
    connect(m_help, &QPushButton::clicked, this,
            [this] { ShowHelp(m_context.windows, helpDirectory(m_context.dirs), addressBookHelp()); });
    connect(m_scan, &QPushButton::clicked, this, &AddressBookPanel::ScanDevices);
    m_context.guard.addCommandControl(m_scan);
}

void AddressBookPanel::setDescriptionLabelEnabled(bool enabled)
{
    m_descriptionLabel->setEnabled(enabled);
}

QList<AddressEntry> AddressBookPanel::entries() const
{
    // Taken from the book, not the list widget.
    return m_book.queueEntries();
}

void AddressBookPanel::load()
{
    std::optional<AddressBook> book = AddressBook::load(m_context.dirs);
    if (!book)
        return; // no file: the title stays empty
    m_book = *book;
    // The list is filled before the title is set, and the title counts the loaded records.
    fill();
    m_frame->setTitle(addressBookTitle(BookTitle::Loaded, m_book.size()));
}

void AddressBookPanel::fill()
{
    // Clearing and refilling sets check states through appendRow, which would otherwise reach
    // checkChanged and be saved.
    m_filling = true;
    m_list->clear();
    for (const AddressRecord& record : m_book.records())
        appendRow(record);
    m_filling = false;
}

void AddressBookPanel::appendRow(const AddressRecord& record)
{
    // The flag is saved and restored so appendRow works both inside fill, where it is already set,
    // and alone from add, where it goes back to false.
    const bool filling = m_filling;
    m_filling = true;
    auto* item = new QTreeWidgetItem(m_list, {record.address, record.description});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // Setting the check state emits itemChanged; the raised flag keeps checkChanged from acting on
    // it.
    item->setCheckState(0, record.checked ? Qt::Checked : Qt::Unchecked);
    m_filling = filling;
}

int AddressBookPanel::selectedRow() const
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    // -1 when nothing is selected; callers test for a negative row.
    return selected.isEmpty() ? -1 : m_list->indexOfTopLevelItem(selected.first());
}

void AddressBookPanel::select(int row)
{
    m_list->clearSelection();
    // row must be a valid index into the list.
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    m_list->setCurrentItem(item);
    item->setSelected(true);
    m_list->scrollToItem(item);
}

std::optional<QString> AddressBookPanel::enteredAddress()
{
    // For example "1234" becomes "123" before the book's address check runs.
    if (m_address->text().size() > 3)
        m_address->setText(m_address->text().left(3)); // the field's entry rule runs on the change
    const BookAddress address = checkBookAddress(m_address->text());
    if (!address.ok()) {
        // A bad address shows the check's own message and yields nothing, so add and change stop
        // there.
        m_context.prompter.inform(address.message, MsgIcon::None, kErrorTitle);
        return std::nullopt;
    }
    return address.address;
}

void AddressBookPanel::add()
{
    const std::optional<QString> address = enteredAddress();
    if (!address)
        return;
    // A value back from PD_ADD names a row to select in place of adding; the book, list and files
    // are left untouched.
    if (const std::optional<int> duplicate = PD_ADD(m_book, *address, false, selectedRow(), m_context.prompter)) {
        select(*duplicate);
        return;
    }
    // Descriptions longer than 33 characters go through descriptionForAdd before storing; change
    // uses a limit of 60.
    if (m_description->text().size() > 33)
        m_description->setText(descriptionForAdd(m_description->text()));
    // A new record starts unchecked and is appended to both book and list, which keeps their
    // indexes aligned.
    const AddressRecord record{*address, m_description->text(), false};
    m_book.append(record);
    appendRow(record);
    saveBook();
    m_frame->setTitle(addressBookTitle(BookTitle::Added, m_book.size()));
}

void AddressBookPanel::change()
{
    const std::optional<QString> address = enteredAddress();
    if (!address)
        return;
    // The address is checked before the selection, so a bad address is reported even when no row
    // is selected.
    const int row = selectedRow();
    if (row < 0) {
        m_context.prompter.inform(QStringLiteral("请先在地址列表中选中要修改的记录！"), MsgIcon::Exclamation);
        return;
    }
    // Called with true and the row being changed, where add passes false and the selected row.
    if (const std::optional<int> duplicate = PD_ADD(m_book, *address, true, row, m_context.prompter)) {
        select(*duplicate);
        return;
    }
    if (m_description->text().size() > 60)
        m_description->setText(descriptionForChange(m_description->text()));
    m_book.update(row, *address, m_description->text());
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    // The flag is raised around the two text edits, which emit itemChanged.
    m_filling = true;
    item->setText(0, *address);
    item->setText(1, m_description->text());
    m_filling = false;
    saveBook();
    m_frame->setTitle(addressBookTitle(BookTitle::Changed, m_book.size()));
}

void AddressBookPanel::deleteSelected()
{
    // An empty book returns without any box.
    if (m_book.size() == 0)
        return;
    const int row = selectedRow();
    if (row < 0) {
        m_context.prompter.inform(QStringLiteral("请先在地址列表中选中要删除的记录！"), MsgIcon::Exclamation);
        return;
    }
    if (!m_context.prompter.confirm(QStringLiteral("真的要删除地址为 ") + m_book.at(row).address +
                                    QStringLiteral(" 的记录吗？")))
        return;
    // The book and the list lose the same row, keeping their indexes aligned; the check marks are
    // written again along with the book.
    m_book.remove(row);
    m_filling = true;
    delete m_list->takeTopLevelItem(row);
    m_filling = false;
    saveBook();
    saveCheckMarks();
    // The title counts what is left.
    m_frame->setTitle(addressBookTitle(BookTitle::Added, m_book.size()));
}

void AddressBookPanel::pick()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    // Copies the selected record into the fields, so add or change can start from it.
    const AddressRecord record = m_book.at(row);
    m_address->setText(record.address);
    m_description->setText(record.description);
}

void AddressBookPanel::checkChanged(QTreeWidgetItem* item)
{
    if (m_filling)
        return;
    // Compares with the book rather than the list, so only a real toggle is stored, e.g.
    // unchecking a row the book holds as checked.
    const int row = m_list->indexOfTopLevelItem(item);
    const bool checked = item->checkState(0) == Qt::Checked;
    if (row < 0 || m_book.at(row).checked == checked)
        return; // a text change, not a check mark
    m_book.setChecked(row, checked);
    saveCheckMarks();
}

void AddressBookPanel::saveBook()
{
    QString error;
    // A failed save shows the file name and the error; the edit stays in the book in memory either
    // way.
    if (!m_book.saveAddressFile(m_context.dirs, &error))
        m_context.prompter.critical(QStringLiteral("地址列表无法保存到 %1：%2").arg(AddressBook::kAddressFile, error),
                                    kErrorTitle);
}

void AddressBookPanel::saveCheckMarks()
{
    QString error;
    if (!m_book.saveCheckMarks(m_context.dirs, &error))
        m_context.prompter.critical(QStringLiteral("地址选择无法保存到 %1：%2").arg(AddressBook::kCheckFile, error),
                                    kErrorTitle);
}

bool AddressBookPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_list->viewport())
        return QObject::eventFilter(watched, event);
    // Only mouse events are looked at; any other event is not a QMouseEvent.
    const auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (!mouse)
        return QObject::eventFilter(watched, event);
    // Press and double-click share one case, so a fast second right click selects the same way as
    // the first.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (mouse->button() == Qt::RightButton) {
            // The row under the pointer is the one to delete; empty space keeps the selection.
            if (QTreeWidgetItem* item = m_list->itemAt(mouse->position().toPoint()))
                select(m_list->indexOfTopLevelItem(item));
            // The right press is consumed so the tree never handles it itself.
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (mouse->button() == Qt::RightButton) {
            // Deletes the row the press selected, or the one selected before if the press hit
            // empty space; deleteSelected asks before removing.
            deleteSelected();
            return true;
        }
        if (mouse->button() == Qt::LeftButton)
            pick(); // the press has selected the row under the pointer already
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

void AddressBookPanel::ScanDevices()
{
    const QString what = QStringLiteral("扫描连接的设备");
    // The checked addresses, whatever the address mode shows: the scan leaves the mode alone.
    const std::optional<AddressTarget> to = m_context.addresses.resolve(AddressMode::Queue);
    if (!to)
        return m_context.guard.refused(what);
    LineCommand command = m_context.guard.command(what);
    command.target = targetText(*to);
    // The queue is copied into the run, which is called later with a line session once the guard's
    // queue reaches the command.
    command.run = [queue = to->queue](LineSession& session) {
        const bool progress = queue.size() > kQuickScanAddresses;
        if (progress)
            session.showProgress(QStringLiteral("正在扫描连接的设备，请稍候..."));
        const ScanResult result =
            ::ScanDevices(session.link(), session.clock(), queue, [&](int index, int address, int found) {
                if (session.cancelled())
                    return false;
                if (progress) {
                    // index counts from 0, so the first of 20 addresses shows as "第 1 个，共 20 个".
                    session.setDetail(QStringLiteral("正在询问地址 %1（第 %2 个，共 %3 个），已找到 %4 台")
                                          .arg(address)
                                          .arg(index + 1)
                                          .arg(queue.size())
                                          .arg(found));
                    // The count shows the addresses done before this one, e.g. 0 of 20 while the
                    // first is asked.
                    session.setCount(index, queue.size());
                }
                return true;
            });
        // The progress window is hidden before any box is shown.
        session.hideProgress();
        Prompter& prompter = session.prompter();
        if (result.failed) {
            // The port's own message has been shown; "no device" would send the operator astray.
            return session.result(Outcome::Refused);
        }
        if (result.stopped) {
            // A stopped scan still reports what the addresses asked so far found, and the history
            // gets the asked count out of the queue's size.
            prompter.inform(QStringLiteral("扫描已停止，已询问%1个地址。\r\n").arg(result.asked) +
                            (result.found.isEmpty() ? QStringLiteral("在已询问的地址中没有检测到设备。")
                                                    : scanFoundText(result.found)));
            return CommandResult::of(Outcome::Cancelled,
                                     QStringLiteral("已询问 %1/%2 个地址").arg(result.asked).arg(queue.size()));
        }
        if (!result.found.isEmpty()) {
            prompter.inform(scanFoundText(result.found));
            return session.result(Outcome::Confirmed);
        }
        // Nothing found and no failure or stop ends as a reply error.
        prompter.critical(QStringLiteral("没有任何设备连接或通讯错误！"));
        return session.result(Outcome::ReplyError);
    };
    // Handed to the guard, which queues it with the other line commands.
    m_context.guard.submit(std::move(command));
}
