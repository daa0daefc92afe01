#pragma once

#include "content/DisplayAdjustment.h"
#include "content/StaticDisplay.h"
#include "content/StaticDownload.h"
#include "imaging/TextRaster.h"
#include "ui/shell/WorkPanel.h"
#include "ui/widgets/PictureChoice.h"

#include <QString>
#include <QTimer>

#include <optional>

struct PanelContext;
class HeldNudge;
class Prompter;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// The static picture and text panel Frame12: a picture file or typed text becomes the devices'
// static picture, placed, with its background and brightness; the arrow buttons move it on the
// video and "修改并保存显示参数" makes the devices keep its place.
struct RundownItem;
class LineSession;
struct CommandResult;
struct StaticDots;

// The download on the line: the progress window, the frame, its 0x99, the block, the second 0x99.
CommandResult runStaticDownload(LineSession& session, const StaticDots& prepared);

class StaticPanel : public WorkPanel
{
    Q_OBJECT
public:
    StaticPanel(QWidget* form, PanelContext& context);

    QGroupBox* frame() const override { return m_frame; }
    // The holder takes the editor's width and text; the horizontal text is kept.
    void opened() override;

    // Start-up: the defaults of the lists and the font list, and the picture options kept.
    void initialise(const QStringList& fonts);
    QString horizontalText() const { return m_horizontalText; }

    // Option5: "文字横排" puts the text typed across back, "文字纵排" turns it into columns.
    void LayoutSwitch();
    void downloadPicture();
    void downloadText();
    void nudgeOnce(NudgeAxis axis, NudgeDirection direction);
    void saveDisplayParams();

    // "加入节目单": the picture download with the panel's position, background and threshold, the
    // picture asked for now; nothing after a refusal or a cancelled choice.
    std::optional<RundownItem> pictureItem();

    // The preview: "下载图片" (0) with the picture picked for it, or "下载字符" (1).
    std::optional<PanelPreview> preview() override;
    void choosePreviewCommand(int command) override;
    void setPictureOptions(const PictureOptions& options) override;
    void choosePreviewPicture() override;

private:
    // Queues the prepared download, or tells the status line that nothing was sent.
    void submitDownload(const QString& what, const std::optional<StaticDots>& prepared);
    void buildTextControls();
    void buildPlacementControls();
    void buildAdjustmentControls();
    // The place, background and brightness, or nothing after telling the operator which position
    // field cannot be read.
    std::optional<StaticDisplay> readDisplay();
    std::optional<StaticDisplay> readDisplay(Prompter& prompter);
    // Font, size, spacing, shift, height and weight of typed text at the given character size.
    StaticTextStyle textStyle(int size) const;
    // The picture options with the threshold the gray adjustment field holds, when it holds one.
    PictureOptions pictureOptions() const;
    // An input of the preview changed; touching typed text or its style shows "下载字符".
    void inputChanged(bool text);
    // The gray adjustment k; an empty field becomes "0" first.
    std::optional<int> readGrayAdjustment();
    void showPosition(NudgeAxis axis, int position);
    void setEditorLocked(bool locked);

    PanelContext& m_context;
    QGroupBox* m_frame;
    QPlainTextEdit* m_editor;      // RichTextBox4
    QRadioButton* m_across;        // Option5(0)
    QRadioButton* m_down;          // Option5(1)
    QComboBox* m_font;             // Combo16
    QLineEdit* m_dotSize;          // Text12
    QComboBox* m_lineSpacing;      // Combo4
    QComboBox* m_shift;            // Combo15
    QComboBox* m_heightIncrease;   // Combo17
    QCheckBox* m_bold;             // Check4
    QComboBox* m_background;       // Combo13
    QComboBox* m_brightness;       // Combo27
    QComboBox* m_savePosition;     // Combo14 (hidden)
    QLineEdit* m_x;                // Text22
    QLineEdit* m_y;                // Text9
    QLineEdit* m_grayAdjustment;   // Text23
    QPushButton* m_downloadText;   // Command31
    QPushButton* m_downloadPicture; // Command30
    QPushButton* m_save;           // Command9
    HeldNudge* m_held;             // Command1, Command27
    QString m_horizontalText;
    bool m_vertical = false;
    PictureChoice m_pictureChoice;
    int m_previewCommand = 0;
    QTimer m_keepOptions; // the options are kept once the operator stops changing them
};
