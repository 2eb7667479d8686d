// The style advisor: its options dialog and the run that writes the
// findings of the chosen checks as a formatted report.
#pragma once

#include "services/ui/dialogkit.h"

#include <cstdint>
#include <string>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace sv {

class TRTFReport;
class TRadioGroup;
struct Tscore;
struct Tsession;

// "Adviser" or "Advisor" by the user's words.
std::string termadviser();

class Tstyleadvisor : public TKitDialog {
    Q_OBJECT
public:
    explicit Tstyleadvisor(QWidget *parent = nullptr);

    int32_t actions() const;
    void setactions(int32_t bits);
    // 1 this system, 2 this page, 3 whole score.
    int range() const;
    void setrange(int value);
    // Bit 0 with nil reports, bit 1 with advisory text.
    int outputoptions() const;
    void setoutputoptions(int bits);

    QLabel *Label1 = nullptr;
    QListWidget *clbactions = nullptr;
    QPushButton *butAll = nullptr, *butNone = nullptr;
    TRadioGroup *rgRange = nullptr;
    QCheckBox *cbAdvisory = nullptr, *cbnilreports = nullptr;
    QPushButton *bbOK = nullptr, *bbAbort = nullptr, *bbExplain = nullptr;
};

// Writes one section; nothing for a count of 0 without nil reports.
void writestylesection(TRTFReport &report, int options, const std::string &heading, int count,
                       const std::string &detail, const std::string &advice);
// Writes the report of the staves first..last into the window: the three
// title lines and the sections of the action bits. The score is left as
// it was.
void writestylereport(Tscore &score, const Tsession &session, TRTFReport &report, uint16_t first, uint16_t last,
                      int32_t actions, int options, const std::string &filename);

} // namespace sv
