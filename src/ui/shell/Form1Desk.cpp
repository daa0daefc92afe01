// The operator's desk: the rundown, its schedule and sending history entries again.
#include "ui/shell/Form1.h"

#include "common/Prompter.h"
#include "common/WallClock.h"
#include "imaging/PictureFile.h"
#include "store/RundownStore.h"
#include "store/SendRecord.h"
#include "ui/desk/ItemCommands.h"
#include "ui/desk/ScheduleDriver.h"
#include "ui/panels/rundown/RundownPanel.h"
#include "ui/panels/send/SendPanel.h"
#include "ui/panels/static/StaticPanel.h"
#include "ui/shell/AddressBar.h"
#include "ui/shell/HistoryRecorder.h"
#include "ui/shell/PanelHost.h"
#include "ui/shell/StatusLine.h"
#include "ui/widgets/Controls.h"

#include <QAction>
#include <QFileInfo>
#include <QPushButton>

namespace {

// A name for the list when the operator has not given one: the text's start, or the kind and slot.
QString defaultLabel(const RundownItem& item)
{
    // Scroll and static text items are named by their first 20 characters after simplified() has
    // trimmed the text and collapsed its runs of whitespace; stored messages, shortcuts and stored
    // pictures by the kind's text and the slot, as in the kind followed by " 3"; pictures by the
    // file name without its folder.
    switch (item.kind) {
    case RundownKind::ScrollText:
    case RundownKind::StaticBuiltInText:
    case RundownKind::StaticCustomText: return item.inputs.text.simplified().left(20);
    case RundownKind::StoredMessage:
    case RundownKind::Shortcut:
    case RundownKind::StoredPicture: return rundownKindText(item.kind) + QStringLiteral(" %1").arg(item.inputs.slot);
    case RundownKind::StaticPicture:
    case RundownKind::TemporaryPicture: return QFileInfo(item.inputs.picturePath).fileName();
    // A caption switch, like any kind the switch does not list, takes the plain kind text returned
    // below.
    case RundownKind::CaptionSwitch: break;
    }
    return rundownKindText(item.kind);
}

} // namespace

void Form1::buildDesk()
{
    // A wall clock from the services wins; otherwise m_systemClock owns a system clock, so the
    // plain pointer m_wallClock stays valid as long as the window lives.
    if (m_services.wallClock) {
        m_wallClock = m_services.wallClock;
    } else {
        m_systemClock = std::make_unique<SystemWallClock>();
        m_wallClock = m_systemClock.get();
    }
    // The item commands come first because the rundown panel holds them by reference.
    m_itemCommands = std::make_unique<ItemCommands>(m_services.prompter, m_services.dirs, m_canvas, &m_holder, m_guard);
    m_rundown = new RundownPanel(m_context, *m_itemCommands, *m_wallClock, m_page);
    m_host->addPanel(CurrentPanel::Rundown, m_rundown);

    // The button starts hidden; applyLayout shows it in the full layout only. The action below
    // puts the same command in the window's context menu in either layout.
    m_addToRundownButton = Controls::button(m_page, QStringLiteral("AddToRundownButton"), QStringLiteral("加入节目单"),
                                            5000, 1300, 1200, 370);
    m_addToRundownButton->setToolTip(QStringLiteral("把字幕发送界面此刻的内容加入节目单"));
    m_addToRundownButton->hide();
    connect(m_addToRundownButton, &QPushButton::clicked, this, &Form1::addToRundown);
    auto* add = new QAction(QStringLiteral("加入节目单"), this);
    addAction(add);
    connect(add, &QAction::triggered, this, &Form1::addToRundown);

    // These hooks let the schedule driver read and run the rundown without knowing the panel. A
    // run that was missed goes into the history with the guard's place.
    ScheduleDriver::Hooks hooks;
    hooks.items = [this] { return m_rundown->items(); };
    hooks.run = [this](const RundownItem& item, const QDateTime& at) { m_rundown->runScheduled(item, at); };
    hooks.missed = [this](const RundownItem& item, const QDateTime& at) {
        m_history->recordSend(missedRun(item, at, m_guard.place()));
    };
    hooks.claim = [this](qint64 id, const QDateTime& at) { return m_rundown->claimScheduledRun(id, at); };
    hooks.checked = [this](const QDateTime& at) {
        // m_rundownStore stays null until startDesk finds a database, so a check made before then,
        // or with no database at all, is not kept.
        if (m_rundownStore)
            m_rundownStore->setLastScheduleCheck(at);
    };
    m_schedule = new ScheduleDriver(*m_wallClock, std::move(hooks), this);
    // These connections need m_history and m_statusLine to be built already.
    connect(m_history, &HistoryRecorder::resendRequested, this, &Form1::resend);
    connect(m_rundown, &RundownPanel::storeFailed, m_statusLine, &StatusLine::noteSaveFailure);
    // The panel button counts the items, so an item added from the send panel is seen to arrive.
    connect(m_rundown, &RundownPanel::countChanged, this, [this](int count) {
        // Three items read "节目单（3）"; zero items give the bare name.
        m_host->button(CurrentPanel::Rundown)
            ->setText(count ? QStringLiteral("节目单（%1）").arg(count) : QStringLiteral("节目单"));
    });
}

void Form1::startDesk()
{
    // lastCheck stays invalid when there is no database or the read fails.
    QDateTime lastCheck;
    if (StoreDatabase* db = m_history->database()) {
        m_rundownStore = std::make_unique<RundownStore>(*db);
        const StoreResult<QDateTime> checked = m_rundownStore->lastScheduleCheck();
        if (checked.ok())
            lastCheck = checked.value();
    }
    // The panel receives a null store when no database is open.
    m_rundown->load(m_rundownStore.get());
    m_schedule->start(lastCheck);
}

void Form1::addToRundown()
{
    const CurrentPanel from = currentPanel();
    // Only these two panels hold content that becomes an item; from any other panel the operator
    // gets a message and nothing is added.
    if (from != CurrentPanel::Send && from != CurrentPanel::StaticContent) {
        m_services.prompter.inform(QStringLiteral("请先在“字幕发送界面”或“编辑静止图文及台标”中准备好要加入节目单的内容"),
                                   MsgIcon::Information, QStringLiteral("节目单"));
        return;
    }
    const std::optional<AddressTarget> to = m_addressBar->resolve();
    // An address that cannot be resolved adds nothing.
    if (!to)
        return;
    std::optional<RundownItem> item;
    // The static panel's item has its target set here, while itemFromSend builds the target in
    // from the send panel's first inputs.
    if (from == CurrentPanel::StaticContent) {
        item = m_staticPanel->pictureItem();
        if (item)
            item->target = rundownTargetOf(*to);
    } else {
        item = itemFromSend(m_sendPanel->inputs(0), *to);
    }
    if (!item)
        return;
    // A temporary picture keeps no path, so the operator picks the file; cancelling leaves the
    // path empty and adds nothing.
    if (item->kind == RundownKind::TemporaryPicture) {
        item->inputs.picturePath = m_services.prompter.openFile(
            {PictureFileFilter.toString(), m_services.dirs.programDir(), QStringLiteral("节目单的图片")});
        if (item->inputs.picturePath.isEmpty())
            return;
    }
    // The same checks as a send, now: an item that could never go out is not kept.
    if (!m_itemCommands->build(*item, CommandSource::Rundown).command)
        return;
    // The label is always replaced here, and only after the build check has passed.
    item->label = defaultLabel(*item);
    m_rundown->add(*item);
}

void Form1::resend(const SendRecord& send)
{
    // An entry whose replay data does not parse into an item cannot be sent again.
    const std::optional<RundownItem> item = replayFromJson(send.replay);
    if (!item) {
        m_services.prompter.inform(QStringLiteral("这条记录不能重新发送"), MsgIcon::Information,
                                   QStringLiteral("发送记录"));
        return;
    }
    // Named as the row it came from: the history then reads the same command twice.
    m_itemCommands->submit(*item, CommandSource::Operator, {}, [&send](LineCommand& command) {
        command.what = send.command;
    });
}
