#pragma once

#include <QObject>

struct PanelContext;
class QComboBox;
class QFrame;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// The fixed top bar: port and line-speed status, the port and baud pop-up lists (choosing a
// baud re-programs every device), the caption switch and the entry to the device read and help.
class TopBar : public QObject
{
    Q_OBJECT
public:
    TopBar(QWidget* form, PanelContext& context);

    // During the start-up restore a port choice is not probed and a baud choice sends nothing.
    void setRestoring(bool restoring) { m_restoring = restoring; }

    void choosePort(int index);
    void chooseBaud(int index);
    void hideSelectors();
    void writeStatus(const QString& port, const QString& settings);

    QFrame* statusFrame() const { return m_frame9; }
    QPlainTextEdit* statusBox() const { return m_status; }
    QComboBox* portList() const { return m_portList; }
    QComboBox* baudList() const { return m_baudList; }
    QComboBox* spareList() const { return m_spareList; }
    QPushButton* readParametersButton() const { return m_readParameters; }
    QPushButton* helpButton() const { return m_help; }
    // Opens a list's drop-down at a place on the window (twips), as the menu items do.
    void popUpAt(QComboBox* list, int left, int top, int width);

    // "读设备参数" and the menu's "⒋ 读出设备参数": finds the speed, address and version of the one
    // device on the line; the found speed becomes the port's and the address the specific address.
    void readDeviceParameters();

signals:
    // "帮助": help for what the work area shows.
    void helpRequested();

private:
    void popUp(QComboBox* list, QPushButton* button);
    void captionToggle(int value);
    void adoptPort(int index);
    // The devices and the port run at this rate now: the list, the status, BTL.TXT.
    void baudChanged(int index);

    PanelContext& m_context;
    bool m_restoring = false;

    QFrame* m_frame9;
    QPlainTextEdit* m_status;
    QPushButton* m_portButton;
    QPushButton* m_baudButton;
    QPushButton* m_readParameters;
    QPushButton* m_help;
    QComboBox* m_portList;
    QComboBox* m_baudList;
    QComboBox* m_spareList;
};
