// A framed group of radio buttons laid out in columns, filled column by
// column, with the index of the chosen item (-1 none): the attribute
// dialogs offer most of their choices so, "No change" among them.
#pragma once

#include <QGroupBox>

#include <string>
#include <vector>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

namespace sv {

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TRadioGroup(const QString &caption = QString(), QWidget *parent = nullptr);

    void additem(const QString &caption);
    int itemcount() const { return int(items_.size()); }
    QString itemcaption(int i) const;
    int itemindex() const;
    void setitemindex(int i);
    // Removes item i; the items after it move up one index.
    void deleteitem(int i);
    void setitemenabled(int i, bool enabled);
    bool itemenabled(int i) const;
    // The button of item i, for tests and focus handling.
    QRadioButton *itembutton(int i) const;
    int columns() const { return columns_; }
    void setcolumns(int n);
    // Column and row of item i in the layout.
    int columnof(int i) const;
    int rowof(int i) const;

Q_SIGNALS:
    // A user's click on item i (not a choice made from code).
    void itemclicked(int i);

private:
    void relayout();
    int rows() const;

    QGridLayout *grid_;
    QButtonGroup *group_;
    std::vector<QRadioButton *> items_;
    int columns_ = 1;
};

} // namespace sv
