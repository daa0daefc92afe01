#pragma once

#include "ui/shell/PanelPreview.h"

#include <QObject>

#include <optional>

class QGroupBox;

// Which panel the work area shows.
enum class CurrentPanel { Send = 0, ScrollParameters = 1, StaticContent = 2, ShortcutEditor = 3, MessageEditor = 4,
                          Rundown = 5 };
inline constexpr int kPanelCount = 6;

// A panel of the work area: a frame that the panel host shows one at a time. The panel owns the
// controls inside it and any that stand beside it on the window.
class WorkPanel : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QGroupBox* frame() const = 0;
    // The panel's own steps after the host has shown its frame.
    virtual void opened() {}

    // What the panel's content command would write now, for the preview; nothing for a panel that
    // puts no content on the video. Never asks the operator and never writes a file.
    virtual std::optional<PanelPreview> preview() { return std::nullopt; }
    // The preview window's choices for this panel: which content command it shows, the picture
    // options (kept by the panel, used by its command), and a picture to preview, asked for with the
    // program's picture dialog.
    virtual void choosePreviewCommand(int) {}
    virtual void setPictureOptions(const PictureOptions&) {}
    virtual void choosePreviewPicture() {}

signals:
    // Something the preview draws from changed (typed text, a field, a list, an option).
    void previewChanged();
};
