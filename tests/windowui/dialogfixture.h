// A window test whose edits go into the undo journal, with what the dialog
// tests share: picking objects, answering the dialog a command opens, and
// the score as it would be saved.
#pragma once

#include "windowfixture.h"

#include "layout/undorestore.h"
#include "model/selection.h"
#include "model/undo.h"
#include "services/ui/radiogroup.h"

#include <QAbstractButton>
#include <QDialog>
#include <QRadioButton>
#include <QTemporaryDir>

#include <functional>
#include <initializer_list>

namespace svtest {

class DialogTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        doc.journal.levels = 10;
        sv::undoopen(doc.journal);
    }
    void TearDown() override
    {
        sv::TMDIChild::dialogrunner = nullptr;
        sv::resetundo(doc);
        WindowTest::TearDown();
    }
    sv::Tobjectrecord &object(int k, int s = 1) { return score.staves[s]->objects[k]; }
    // Objects of stave 1, the first of them the focus object.
    void select(std::initializer_list<int> objects)
    {
        sv::clearselection(session);
        for (int k : objects) sv::selectobject(session, 1, k);
        session.focusstave = 1;
        session.focusobject = *objects.begin();
    }
    // Without the lines that tell the time of writing and the machine's memory.
    std::string saved()
    {
        const std::string file = (dir.path() + "/score.svq").toStdString();
        sv::writepreparedscorefile(score, file, sv::Tsavescope::whole(score));
        QFile f(QString::fromStdString(file));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        std::string text;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (!line.contains(" datestamp ") && !line.contains(" memory ")) text += line.toStdString() + "\n";
        return text;
    }
    // The dialog is shown (it fills itself then), set up and closed with the
    // button given.
    template <class D>
    static void answer(std::function<void(D &)> set, std::function<QAbstractButton *(D &)> button)
    {
        sv::TMDIChild::dialogrunner = [set, button](QDialog &dialog) {
            auto *d = dynamic_cast<D *>(&dialog);
            EXPECT_NE(d, nullptr);
            if (!d) return int(QDialog::Rejected);
            d->show();
            set(*d);
            button(*d)->click();
            return d->isVisible() ? int(QDialog::Rejected) : d->result();
        };
    }
    static void choose(sv::TRadioGroup *g, int item) { g->itembutton(item)->click(); }
    static void undolaststep(sv::Tdocument &doc, sv::Tsession &session)
    {
        int16_t s = 0;
        bool changed = false;
        sv::undorestore(doc, session, s, changed, false);
    }
    QTemporaryDir dir;
};

} // namespace svtest
