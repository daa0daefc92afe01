#pragma once

#include "send/SendAction.h"
#include "send/SendDrafts.h"
#include "send/SendMode.h"
#include "ui/shell/WorkPanel.h"
#include "ui/widgets/PictureChoice.h"

#include <QString>
#include <QTimer>

#include <array>

struct PanelContext;
class ClickLabel;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// The send panel Frame4: the operator picks one of the ten send modes, writes or picks what to
// send, and sends it. The slot fields Text10 and Text11 stand under the panel on the window.
class SendPanel : public WorkPanel
{
    Q_OBJECT
public:
    SendPanel(QWidget* form, PanelContext& context);
    // A draft typed just before the window closed is kept all the same.
    ~SendPanel() override;

    QGroupBox* frame() const override { return m_frame; }
    void opened() override;

    QComboBox* modeList() const { return m_modeList; }
    QPlainTextEdit* editor() const { return m_editor; }
    SendMode mode() const;

    // Runs on every choice in the send-mode list, the selections of start-up included.
    void ModeChange(int mode);
    void SendPanelLayout();
    // "当前发送模式 >> " and the current mode's name.
    void showModeCaption();
    void SendActionClicked(int button);
    void VerticalText(bool vertical);
    // Selects the whole row under the caret of the list editor.
    void SetTextLength();

    void setLastText(SendMode mode, const QString& text) { m_lastText[size_t(mode)] = text; }
    QString lastText(SendMode mode) const { return m_lastText[size_t(mode)]; }
    void clearLastTexts() { m_lastText.fill(QString()); }
    QString horizontalText() const { return m_horizontalText; }

    // Start-up: the defaults of the lists, the custom-font list, the last scrolling text and the
    // picture options kept for the temporary picture.
    void initialise(const QStringList& fonts);
    // The slot fields and send buttons give way to another panel's work area.
    void hideSendControls();
    // The panel at a place of the window (twips), the slot fields under it.
    void moveTo(int left, int top);
    // Small captions beside the slot fields (the full layout).
    void setSlotLabels(bool labelled);
    // A record file changed: its list shows at once when the current mode lists it.
    void recordUpdated(const QString& recordFile);
    // Shows a text in the send editor (the font library download shows its file there).
    void showInEditor(const QString& text);
    // Puts the mode's unsent draft back in the editor ("恢复未发送的草稿").
    void restoreDraft();

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The preview: what "刷新发送" / "传送图片" would send now in the current mode.
    std::optional<PanelPreview> preview() override;
    void setPictureOptions(const PictureOptions& options) override;
    void choosePreviewPicture() override;

    // What the panel shows, as a click of the send button reads it.
    SendInputs inputs(int button);

signals:
    // A send mode was chosen: the send panel takes the work area back.
    void modeChosen();

private:
    void buildControls(QWidget* form);
    void buildStaticRow();
    void applyModeControls(SendMode mode);
    bool fillEditor(SendMode mode);
    void restoreLastText(SendMode mode);
    void restoreStaticParams(SendMode mode);
    void showList(const QString& recordFile);
    void chooseRow();
    void copyToHolder();
    void startCountdown(int seconds);
    void countdownTick();
    void setEditorLocked(bool locked);
    void showSlotLabels();
    // Every text the program itself puts in the editor goes through here, so that only what the
    // operator types becomes a draft.
    void setShownText(const QString& text);
    void editorChanged();
    void keepDraft();
    void showDraftOffer();
    void showTextUse();

    PanelContext& m_context;
    QGroupBox* m_frame = nullptr;
    QPushButton* m_modeButton = nullptr;
    QComboBox* m_modeList = nullptr;
    QPlainTextEdit* m_editor = nullptr;
    QPushButton* m_send[2] = {};
    QLineEdit* m_seconds = nullptr;    // Text18
    QCheckBox* m_bootScroll = nullptr; // Check8
    QLabel* m_secondsLabel = nullptr;  // Label7
    QLineEdit* m_slotText = nullptr;   // Text10
    QLineEdit* m_slotRow = nullptr;    // Text11
    QLabel* m_slotTextLabel = nullptr;
    QLabel* m_slotRowLabel = nullptr;
    bool m_slotLabels = false;

    // The static display row Frame7.
    QGroupBox* m_staticRow = nullptr;
    QComboBox* m_background = nullptr;      // Combo21
    QComboBox* m_brightness = nullptr;      // Combo26
    QComboBox* m_offset = nullptr;          // Combo25
    QLineEdit* m_vertical = nullptr;        // Text21
    QComboBox* m_lineSpacing = nullptr;     // Combo5
    QLineEdit* m_dotSize = nullptr;         // Text19
    QComboBox* m_shift = nullptr;           // Combo22
    QComboBox* m_heightIncrease = nullptr;  // Combo23
    QCheckBox* m_bold = nullptr;            // Check2

    // Font and direction of custom-font text, Frame16.
    QGroupBox* m_fontGroup = nullptr;
    QComboBox* m_font = nullptr;            // Combo24
    QRadioButton* m_across = nullptr;       // Option1(0)
    QRadioButton* m_down = nullptr;         // Option1(1)

    std::array<QString, kSendModeCount> m_lastText;
    QString m_horizontalText; // custom-font text kept while the editor shows it in columns
    bool m_editorShowsList = false; // the editor holds a record file's list, not a text

    // The operator's unsent texts; written a moment after typing stops, so that a crash loses
    // at most that moment.
    SendDrafts m_drafts;
    QTimer m_keepDraft;
    bool m_programSetsText = false;
    ClickLabel* m_draftOffer = nullptr;
    QLabel* m_textUse = nullptr; // characters used of the mode's limit

    PictureChoice m_pictureChoice; // the temporary picture's options and preview picture
    QTimer m_keepOptions;

    QTimer m_countdown; // Timer4
    int m_countdownTotal = 0;
    int m_countdownElapsed = 0;
};
