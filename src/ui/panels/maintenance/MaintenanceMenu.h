#pragma once

#include <QObject>

#include <array>
#include <functional>

struct AddressTarget;
struct PanelContext;
class ClickLabel;
class LineShape;
class QComboBox;
class QGroupBox;
class QLabel;
class QWidget;
class RoundedShape;
class SerialLink;

// The other-functions menu Frame1 at the bottom of the window, with its toggle Label8, the
// last-operation label Label19 and the help label Label2(20): twenty items Label2(0..19) in four
// groups Frame3(0..3) for display switches, restart, erasing the start-up display, the caption
// report, address writing, the device read and the port and baud lists.
class MaintenanceMenu : public QObject
{
    Q_OBJECT
public:
    MaintenanceMenu(QWidget* form, PanelContext& context);

    QGroupBox* frame() const { return m_frame; }
    // Start-up: the menu is folded away and the display-items list filled.
    void initialise();
    // The bar with the toggle, the last-operation label and the help label, at a top (twips); the
    // help label's left decides where the bar's right part stands.
    void placeBottomBar(int top, int helpLeft);
    bool isUnfolded() const;
    // Folds the menu away when it is out (another drawer takes the room).
    void fold();
    // Label2(index), 0..20.
    ClickLabel* item(int index) const { return m_items[size_t(index)]; }
    // The pointer is over the window's background: no item stays highlighted.
    void clearHighlight();
    ClickLabel* highlighted() const { return m_highlighted; }

    // "⒎ 指定设备当前字幕信息": the report of the device in the specific-address field.
    void ShowCaptionInformation();
    // "写入地址" in the address dialog, with the text of its field.
    void WriteDeviceAddress(const QString& text);

signals:
    // The toggle folded the menu out (true) or away; the window makes room for it.
    void unfolded(bool open);
    // "⒉ 修改波特率" and "⒊ 串口选择": the top bar's list beside the item (window twips).
    void baudListRequested(int left, int top);
    void portListRequested(int left, int top);
    // The pointer is over the menu's background: the port and baud lists give way.
    void selectorsHideRequested();
    // "⒋ 读出设备参数".
    void readParametersRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildBottomBar(QWidget* form);
    void itemClicked(int index);
    void toggle();
    void highlight(ClickLabel* item);
    // A command in the address mode that the devices never acknowledge.
    void sendAddressed(const QString& what, const std::function<bool(SerialLink&, const AddressTarget&)>& send);
    void eraseStartupDisplay();
    void showDisplayItems(int index);
    void displayItemChosen(int entry);
    // Twips of an item's top-left corner on the page the window scrolls.
    QPoint itemPlace(int index) const;

    PanelContext& m_context;
    QGroupBox* m_frame;
    std::array<QGroupBox*, 4> m_groups{};         // Frame3(0..3)
    std::array<ClickLabel*, 21> m_items{};        // Label2(0..20)
    QComboBox* m_displayItems;                    // Combo20
    ClickLabel* m_toggle;                         // Label8
    QLabel* m_lastOperation;                      // Label19
    RoundedShape* m_lastOperationBackdrop;        // Shape4
    RoundedShape* m_helpBackdrop;                 // Shape3
    LineShape* m_line5;
    LineShape* m_line6;
    ClickLabel* m_highlighted = nullptr;
};
