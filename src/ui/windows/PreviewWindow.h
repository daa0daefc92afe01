#pragma once

#include "preview/DevicePreview.h"
#include "ui/shell/PanelPreview.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class ProgramDirs;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class WorkPanel;

// The window "预览": what the devices will show after the command the current panel would send
// now, drawn from the very bytes that command would write, at the device's raster with the
// television's visible area marked. It works with no port open and never sends anything. Beside
// the picture stand the picture options of the panel (threshold, dithering, invert, scale to fit)
// and the choice of a picture to preview.
class PreviewWindow : public QWidget
{
    Q_OBJECT

public:
    // The panel whose content is shown, and the settings the device would have heard before (the
    // scroll parameters, for a scrolling caption).
    using PanelSource = std::function<WorkPanel*()>;
    using SetupSource = std::function<QList<QByteArray>()>;

    PreviewWindow(const ProgramDirs& dirs, PanelSource panel, SetupSource setup, QWidget* parent);
    ~PreviewWindow() override;

    // Start-up: the video standard kept.
    void restore();
    void showAndRaise();

    // Something the preview draws from changed. However many changes come in one go (typing, a held
    // nudge), one update follows shortly after; nothing is drawn while the window is hidden.
    void scheduleUpdate();
    // The update itself: asks the panel for its bytes, lets the device hear them, draws.
    void updateNow();

    preview::DevicePreview& device() { return *m_device; }
    const QImage& lastFrame() const { return m_frame; }
    QString statusText() const;
    int updates() const { return m_updates; }
    // Whether a caption is moving: the window then redraws 25 times a second.
    bool animating() const { return m_animation.isActive(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildOptions();
    void standardChosen(int index);
    void commandChosen(int index);
    void optionsEdited();
    void showOptions(const PanelPreview& content);
    void advance();
    void draw(qint64 msAfter);

    const ProgramDirs& m_dirs;
    PanelSource m_panel;
    SetupSource m_setup;
    std::unique_ptr<preview::DevicePreview> m_device;

    class FrameView;
    FrameView* m_view = nullptr;
    QComboBox* m_standard = nullptr;
    QComboBox* m_command = nullptr;
    QLabel* m_summary = nullptr;
    QLabel* m_note = nullptr;
    QGroupBox* m_options = nullptr;
    QPushButton* m_pickPicture = nullptr;
    QLabel* m_pictureName = nullptr;
    QSlider* m_threshold = nullptr;
    QLabel* m_thresholdValue = nullptr;
    QComboBox* m_dithering = nullptr;
    QCheckBox* m_invert = nullptr;
    QCheckBox* m_scale = nullptr;

    QTimer m_coalesce;
    QTimer m_animation;
    QElapsedTimer m_sinceHeard;
    QImage m_frame;
    int m_updates = 0;
    bool m_placed = false;
};
