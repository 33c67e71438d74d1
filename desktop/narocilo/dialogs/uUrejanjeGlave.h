#pragma once
// The note dialog: the rich-text note of an order. One instance lives from start-up to the end of
// the program; the order window binds it to its orders before every showing, puts the current
// order into edit state (unless it is read-only), shows it modally and then posts or cancels by
// the result. Typing in the note changes the order's BESEDILO at once, as RTF.

#include "desktop/narocilo/dialogs/OkPictureDialog.h"
#include "platform/data/DataSource.h"

class QLabel;
class QTextEdit;
class RichTextField;

class TfrmUrejanjeGlave : public OkPictureDialog {
    Q_OBJECT
public:
    explicit TfrmUrejanjeGlave(QWidget* parent = nullptr);

    // The orders whose current order's note the dialog shows (the order window's dsNarocilo);
    // bound anew before every showing, and let go when the dialog closes.
    void bindTo(data::DataSource* orders);

    QLabel* lblOpomba;
    QTextEdit* memoOpomba; // the order's BESEDILO

    void acOKExecute() override; // closes with OK

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void FormActivate();

    RichTextField* m_note;
};
