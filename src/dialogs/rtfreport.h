// A resizable window showing a formatted, read-only report that its caller
// builds line by line; it prints the report.
#pragma once

#include "services/ui/dialogkit.h"

#include <cstdint>
#include <string>

class QFrame;
class QPushButton;
class QTextEdit;

namespace sv {

class TRTFReport : public TKitDialog {
    Q_OBJECT
public:
    static constexpr int minwidth = 400, minheight = 250;
    explicit TRTFReport(QWidget *parent = nullptr);

    void clear();
    // Colours are 0x00BBGGRR; style is the set of fsBold, fsItalic,
    // fsUnderline and fsStrikeOut.
    void setdefaultfont(const std::string &name, int size, uint32_t colour, int style);
    void setselectionfont(const std::string &name, int size, uint32_t colour, int style);
    // 0 left, 1 right, 2 centre.
    void setalignment(int alignment);
    void setfirstindent(int indent);
    void setrightindent(int indent);
    void setindents(int first, int right);
    void addline(const std::string &text);
    void addblanklines(int count);
    void setcaption(const std::string &caption);
    // Prints on the current printer, the job named after the caption and
    // the time; false when no job could start.
    bool bbPrintClick();
    void done(int result) override;

    QFrame *panel = nullptr;
    QTextEdit *RichEd = nullptr;
    QPushButton *bbExport = nullptr, *bbPrint = nullptr, *BitBtn3 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void storesize();
};

} // namespace sv
