#pragma once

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

// One click of a send button: checks, addressing, the mode's commands, the automatic close and
// what the mode remembers. Every refusal is told to the operator before anything is written.
class SendAction
{
public:
    using Resolver = std::function<std::optional<AddressTarget>()>;

    SendAction(SerialLink& link, Prompter& prompter, Clock& clock, const ProgramDirs& dirs, WorkCanvas& canvas);

    SendResult run(const SendInputs& in, const Resolver& resolveAddress);

private:
    SendResult scrollText(const SendInputs& in, int seconds, const Resolver& resolveAddress);
    SendResult listOrStatic(const SendInputs& in, int seconds, const Resolver& resolveAddress);
    // The static steps; false when the text or picture was refused or the choice cancelled.
    bool customFont(const SendInputs& in, const AddressTarget& to, std::optional<QString>* remembered);
    bool temporaryPicture(const SendInputs& in, const AddressTarget& to);
    bool builtInStaticText(const SendInputs& in, const AddressTarget& to, std::optional<QString>* remembered);
    void sendDots(const AddressTarget& to, const StaticPlacement& at, const DotMatrix& dots);
    void sendAutoClose(const AddressTarget& to, int seconds, bool scrollLayer);
    void remember(SendMode mode, const QString& text);
    void saveParams(const SendInputs& in);
    std::optional<StaticPlacement> placement(const SendInputs& in);

    SerialLink& m_link;
    Prompter& m_prompter;
    Clock& m_clock;
    const ProgramDirs& m_dirs;
    WorkCanvas& m_canvas;
};
