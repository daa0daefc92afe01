#pragma once

#include "imaging/PictureOptions.h"
#include "imaging/TextRaster.h"
#include "link/Addressing.h"
#include "send/SendCommands.h"
#include "send/SendMode.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Clock;
class ProgramDirs;
class Prompter;
class SerialLink;
class WorkCanvas;
struct DotMatrix;

// What the send panel shows when a send button is clicked.
struct SendInputs
{
    SendMode mode = SendMode::ScrollLargeFont;
    int button = 0;            // 0 "刷新发送" / "传送图片", 1 "追加" / "设为开机"
    QString editorText;        // CR LF between lines
    QString rowText;           // the chosen list row, 1-based
    QString secondsText;       // automatic close after these seconds; 0 or empty: never
    bool bootScroll = false;   // built-in-font scroll text also becomes the boot scroll

    // Static display parameters.
    int horizontalOffset = 3;
    QString verticalPositionText = QStringLiteral("150");
    int background = 16;
    int brightness = 1;
    int lineSpacing = 5;
    bool horizontal = true;    // custom-font text written across, not turned into columns
    QString dotSizeText = QStringLiteral("32");
    int fontIndex = 0;             // the font's place in its list, which the parameter file keeps
    StaticTextStyle customStyle;   // family, shift, height increase and bold of custom-font text
    QStringList customLines;       // the lines of custom-font text as the holder field shows them
};

struct SendResult
{
    bool sent = false;
    // The text the mode remembers as its last text (already written to its memo file).
    std::optional<QString> lastText;
    // Seconds of the automatic close just ordered; the panel counts them down.
    int countdownSeconds = 0;
};

// What a send puts on the line, in order; each part is written and drained.
struct LinePlan
{
    QList<QByteArray> parts;
    int pauseAfterFirstMs = 0; // between a picture's frame and its dots
    int settleMs = 0;          // after the last part, with the port closed
};

// A send that passed its checks: the bytes and where they go, built on the window's thread, and
// what the mode keeps once they are on the line.
struct SendPlan
{
    LinePlan plan;
    AddressTarget to;
    int seconds = 0;          // the automatic close ordered after the send; 0: none
    bool scrollLayer = true;  // which layer that close ends
    std::optional<QString> remembered;
    bool keepsParams = false; // a static mode keeps its display settings
    QString summary;          // for the history: the caption's text, the picture's file and size
};

// The built-in font of a send mode.
CaptionFont captionFontOf(SendMode mode);
// Where a static send mode puts its content; nothing, with the refusal's words, when the vertical
// position field holds a number no position byte can carry.
std::optional<StaticPlacement> staticPlacementOf(const SendInputs& in, QString* refusal);

// Opens the port, writes the plan, orders the automatic close when the plan has one and closes the
// port. `longTransfer` is called with true before a send that needs more than a second on the line
// at its rate writes its first byte, and with false once it has ended however it ended. False when
// the port could not be opened or a write failed (already shown).
bool TransmitSendPlan(SerialLink& link, Clock& clock, const SendPlan& plan,
                      const std::function<void(bool)>& longTransfer = {});

// One click of a send button: checks, addressing, the mode's commands, the automatic close and
// what the mode remembers. Every refusal is told to the operator before anything is written.
class SendAction
{
public:
    using Resolver = std::function<std::optional<AddressTarget>()>;

    SendAction(SerialLink& link, Prompter& prompter, Clock& clock, const ProgramDirs& dirs, WorkCanvas& canvas);
    // Without a line: for prepare and finish only.
    SendAction(Prompter& prompter, const ProgramDirs& dirs, WorkCanvas& canvas);

    // The three steps at once: prepare, transmit, finish.
    SendResult run(const SendInputs& in, const Resolver& resolveAddress);
    // Checks, the question about characters the devices cannot show, the picture dialog, rendering
    // and addressing: everything that can refuse or ask, before the port is touched. Nothing when
    // refused (the operator was told).
    std::optional<SendPlan> prepare(const SendInputs& in, const Resolver& resolveAddress);
    // After the plan went out: the memo of the mode's last text and its display settings.
    SendResult finish(const SendInputs& in, const SendPlan& plan);

    // How the temporary picture becomes dots; custom-font text always takes the plain threshold.
    void setPictureOptions(const PictureOptions& options) { m_pictureOptions = options; }

    // See TransmitSendPlan.
    void setLongTransferHandler(std::function<void(bool)> handler) { m_longTransfer = std::move(handler); }
    // Beyond this, a transfer shows its progress.
    static constexpr int kLongTransferMs = 1000;

private:
    using Prepared = SendPlan;

    std::optional<SendPlan> scrollText(const SendInputs& in, int seconds, const Resolver& resolveAddress);
    std::optional<SendPlan> listOrStatic(const SendInputs& in, int seconds, const Resolver& resolveAddress);
    // The static steps; nothing when the text or picture was refused or the choice cancelled.
    std::optional<Prepared> customFont(const SendInputs& in, const AddressTarget& to);
    std::optional<Prepared> temporaryPicture(const SendInputs& in, const AddressTarget& to);
    std::optional<Prepared> builtInStaticText(const SendInputs& in, const AddressTarget& to);
    static LinePlan dotsPlan(const AddressTarget& to, const StaticPlacement& at, const DotMatrix& dots);
    // Built-in fonts only: asks whether to send a text with characters the devices' code page
    // lacks. Custom-font text is drawn as dots and shows every character.
    bool goesOnAirAsShown(const QString& text);
    void remember(SendMode mode, const QString& text);
    void saveParams(const SendInputs& in);
    std::optional<StaticPlacement> placement(const SendInputs& in);

    SerialLink* m_link = nullptr;
    Prompter& m_prompter;
    Clock* m_clock = nullptr;
    const ProgramDirs& m_dirs;
    WorkCanvas& m_canvas;
    std::function<void(bool)> m_longTransfer;
    PictureOptions m_pictureOptions;
};
