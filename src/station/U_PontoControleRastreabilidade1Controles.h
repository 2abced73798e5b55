#pragma once
#include <QFrame>
#include <QLabel>
#include <QStringList>
#include <QWidget>

class QListWidget;
class QListWidgetItem;

// Small controls of the station screen.

// A check list with a drop-down that stays inside the screen (no popup window),
// so the keyboard and the readers keep talking to the screen while it is open.
// The closed field shows the ticked items separated by commas.
class TCheckLista : public QFrame {
    Q_OBJECT
public:
    explicit TCheckLista(QWidget* parent = nullptr);

    void clear();
    void addItem(const QString& text);
    int count() const;
    QString itemText(int i) const;
    bool checked(int i) const;
    void setChecked(int i, bool on);
    void setAllChecked(bool on);
    bool anyChecked() const;
    QStringList checkedItems() const;
    int currentRow() const { return current; }
    void setCurrentRow(int row);

    bool droppedDown() const;
    void setDroppedDown(bool on);
    void closeUp() { setDroppedDown(false); }
    // Rows visible in the drop-down at most.
    static constexpr int DropDownRows = 6;

signals:
    void closedUp();
    // The drop-down opened or closed.
    void droppedDownChanged(bool droppedDown);
    // A tick changed by the operator (Space, a click in the drop-down).
    void itemsChanged();
    void currentRowChanged(int row);

protected:
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void sync();
    void placeDropDown();
    struct Item {
        QString text;
        bool checked = false;
    };
    QList<Item> items;
    int current = -1;
    QListWidget* dropDown = nullptr;
    bool syncing = false;
};
