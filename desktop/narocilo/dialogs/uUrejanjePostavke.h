#pragma once
// The line dialog: the quantity and the note of one order line. One instance lives from start-up
// to the end of the program; the order window binds it to its lines before every showing, puts the
// line into edit state (unless the lines are read-only), shows it modally and then posts or
// cancels by the result. OK stores what was typed in the line's fields; with read-only lines the
// dialog only shows the line.

#include "desktop/narocilo/dialogs/OkPictureDialog.h"
#include "platform/data/DataSource.h"

#include <QAbstractSpinBox>
#include <QPointer>
#include <optional>

class QLabel;
class QPlainTextEdit;

// A quantity in the user's number format, without grouping. Any text may be typed and stays as
// typed (also when the focus leaves); whether it is a number within the range is told when it is
// taken (quantity(), refusal()). The arrows and the Up and Down keys step a number by one.
class QuantitySpinEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit QuantitySpinEdit(QWidget* parent = nullptr);

    static constexpr double Lowest = -999999;
    static constexpr double Highest = 999999;

    void setQuantity(double quantity);
    // The typed number, or nothing when the text is not a number within the range.
    std::optional<double> quantity() const;
    // Why the typed text is no quantity, in the user's words; empty when it is one.
    QString refusal() const;

    void stepBy(int steps) override;

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    StepEnabled stepEnabled() const override;

private:
    QLocale numberLocale() const;
};

class TfrmUrejanjePostavke : public OkPictureDialog {
    Q_OBJECT
public:
    explicit TfrmUrejanjePostavke(QWidget* parent = nullptr);

    // The lines whose current line the dialog shows and changes (the order window's
    // dsNarocila_postavke); bound anew before every showing.
    void bindTo(data::DataSource* lines);

    QLabel* lblKolicina;
    QuantitySpinEdit* edKolicinaDB; // the line's KOLICINA
    QLabel* lblOpomba;
    QPlainTextEdit* memoOpis;       // the line's ATEXT

    // Stores what was typed in the line and closes with OK; a quantity that is not a number within
    // the editor's range is refused with a message, and the dialog stays open.
    void acOKExecute() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool edKolicinaKeyPress(QKeyEvent* key);
    void FormActivate();
    void load();

    QPointer<data::DataSource> m_lines;
    double m_shownQuantity = 0;
    QString m_shownNote;
};
