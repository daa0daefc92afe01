#pragma once

#include "link/Addressing.h"
#include "records/AddressBook.h"

#include <QList>
#include <QObject>

struct PanelContext;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// The address book Frame13: the known device addresses with descriptions and check marks in
// ListView1; the checked ones form the queue of queue addressing. Add, change, delete (right
// button) and pick; the scan asks which of the checked addresses answer.
class AddressBookPanel : public QObject
{
    Q_OBJECT
public:
    AddressBookPanel(QWidget* form, PanelContext& context);

    QGroupBox* frame() const { return m_frame; }
    QTreeWidget* list() const { return m_list; }
    const AddressBook& book() const { return m_book; }
    // The records in list order with their check marks, for the queue.
    QList<AddressEntry> entries() const;
    // The device model switches the description's label along with the short message adjustments.
    void setDescriptionLabelEnabled(bool enabled);

    // Start-up: the book and its check marks, when data.txt exists.
    void load();

    void add();    // Command19
    void change(); // Command22
    void deleteSelected(); // right button released over the list
    void pick();   // click on the list
    void ScanDevices(); // Command28

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill();
    void appendRow(const AddressRecord& record);
    void checkChanged(QTreeWidgetItem* item);
    int selectedRow() const;
    void select(int row);
    // The address field cut to its first three characters, then checked for the book.
    std::optional<QString> enteredAddress();
    void saveBook();
    void saveCheckMarks();

    PanelContext& m_context;
    AddressBook m_book;
    bool m_filling = false; // rows being added by the program: no check change to save

    QGroupBox* m_frame;
    QTreeWidget* m_list;        // ListView1
    QLabel* m_addressLabel;     // Label4
    QLineEdit* m_address;       // Text8(0)
    QLabel* m_descriptionLabel; // Label6
    QLineEdit* m_description;   // Text8(1)
    QPushButton* m_add;         // Command19
    QPushButton* m_change;      // Command22
    QPushButton* m_help;        // Command23
    QPushButton* m_scan;        // Command28
};
