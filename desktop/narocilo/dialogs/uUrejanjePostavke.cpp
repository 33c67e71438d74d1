/*
 * Holds a free-text quantity editor and the line dialog that uses it. QuantitySpinEdit keeps
 * whatever is typed, judges it only when asked through quantity() and refusal(), and steps it by
 * whole units with the arrows. The dialog reads KOLICINA and ATEXT of the bound lines' current row
 * on every showing. On OK it writes back only the values that differ from what it showed, and a
 * bad quantity keeps the dialog open with a message.
 */
#include "desktop/narocilo/dialogs/uUrejanjePostavke.h"

#include "platform/ui/MessageBoxes.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>
#include <cmath>

QuantitySpinEdit::QuantitySpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
}

QLocale QuantitySpinEdit::numberLocale() const {
    QLocale l = locale();
    // Group separators are neither written nor accepted, so "1.000" is no number where "." groups
    // thousands.
    l.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return l;
}

void QuantitySpinEdit::setQuantity(double quantity) {
    // FloatingPointShortest writes the fewest digits that read back as the same value: 2 shows as
    // "2", and 2.5 as "2,5" in a comma locale.
    lineEdit()->setText(numberLocale().toString(quantity, 'f', QLocale::FloatingPointShortest));
}

std::optional<double> QuantitySpinEdit::quantity() const {
    bool ok = false;
    const double v = numberLocale().toDouble(text().trimmed(), &ok);
    // Text that parses but is not finite, or lies outside −999999 to 999999, counts as no
    // quantity.
    if (!ok || !std::isfinite(v) || v < Lowest || v > Highest)
        return std::nullopt;
    return v;
}

QString QuantitySpinEdit::refusal() const {
    const QString typed = text().trimmed();
    bool ok = false;
    const double v = numberLocale().toDouble(typed, &ok);
    // Makes the same checks as quantity() in the same order, so every text without a quantity gets
    // a reason.
    if (!ok || !std::isfinite(v))
        return QStringLiteral("Količina \"%1\" ni število.").arg(typed);
    if (v < Lowest || v > Highest)
        return QStringLiteral("Količina mora biti med %1 in %2.")
            .arg(numberLocale().toString(Lowest, 'f', 0), numberLocale().toString(Highest, 'f', 0));
    return {};
}

void QuantitySpinEdit::stepBy(int steps) {
    // Text that is no quantity is left untouched by the arrows.
    if (const std::optional<double> v = quantity()) {
        // Steps the typed value, not a rounded one: 2,5 up gives 3,5, and 999999 up stays 999999.
        setQuantity(qBound(Lowest, *v + steps, Highest));
        selectAll();
    }
}

QValidator::State QuantitySpinEdit::validate(QString& input, int&) const {
    // Anything may be typed; OK tells what is wrong with it.
    bool ok = false;
    numberLocale().toDouble(input.trimmed(), &ok);
    // Intermediate rather than Invalid lets every keystroke stay in the text.
    return ok ? QValidator::Acceptable : QValidator::Intermediate;
}

QAbstractSpinBox::StepEnabled QuantitySpinEdit::stepEnabled() const {
    // No arrows while read-only or while the text is no quantity.
    if (isReadOnly() || !quantity())
        return StepNone;
    return StepUpEnabled | StepDownEnabled;
}

TfrmUrejanjePostavke::TfrmUrejanjePostavke(QWidget* parent)
    : OkPictureDialog(QStringLiteral("frmUrejanjePostavke"), QStringLiteral("Vnesite količino in opombo"),
                      QSize(394, 318), parent) {
    // Top panel (89 high): the quantity.
    lblKolicina = new QLabel(QStringLiteral("Količina"), this);
    lblKolicina->setFont(formFontOf(21));
    lblKolicina->setGeometry(6, 30, 92, 28);
    edKolicinaDB = new QuantitySpinEdit(this);
    edKolicinaDB->setObjectName(QStringLiteral("edKolicinaDB"));
    edKolicinaDB->setFont(formFontOf(32, true));
    edKolicinaDB->setGeometry(100, 20, 81, 48);
    // The dialog sees the editor's key presses first, so Enter and Escape there close the dialog.
    edKolicinaDB->installEventFilter(this);

    // Middle panel (160 high): the note, aligned to the right.
    lblOpomba = new QLabel(QStringLiteral("Opomba"), this);
    lblOpomba->setFont(formFontOf(21));
    lblOpomba->setGeometry(6, 89 + 6, 92, 28);
    memoOpis = new QPlainTextEdit(this);
    memoOpis->setObjectName(QStringLiteral("memoOpis"));
    // Right-aligned in the 394-wide client area, x = 394 − 292 − 1 = 101, just below the 89-high
    // top panel.
    memoOpis->setGeometry(394 - 292 - 1, 89 + 1, 292, 158);
    memoOpis->setTabChangesFocus(true);

    // Eight pixels from the right edge below the middle panel: x = 275, y = 254.
    btnOK->move(394 - 111 - 8, 89 + 160 + 5);
}

void TfrmUrejanjePostavke::bindTo(data::DataSource* lines) { m_lines = lines; }

void TfrmUrejanjePostavke::load() {
    const data::DataSet* ds = m_lines ? m_lines->dataSet() : nullptr;
    // Only a row the caller has put into edit state can be changed.
    const bool editable = ds && ds->isEditing();
    // The shown values are kept for comparison on OK; with no current row the quantity is 0 and
    // the note empty.
    m_shownQuantity = ds && ds->hasCurrentRow() ? ds->fieldByName(QStringLiteral("KOLICINA")).value().toDouble() : 0;
    m_shownNote = ds && ds->hasCurrentRow() ? ds->fieldByName(QStringLiteral("ATEXT")).value().toString() : QString();
    edKolicinaDB->setQuantity(m_shownQuantity);
    edKolicinaDB->setReadOnly(!editable);
    memoOpis->setPlainText(m_shownNote);
    memoOpis->setReadOnly(!editable);
}

void TfrmUrejanjePostavke::acOKExecute() {
    data::DataSet* ds = m_lines ? m_lines->dataSet() : nullptr;
    // Without edit state OK only closes, since the line is just shown.
    if (ds && ds->isEditing()) {
        const std::optional<double> quantity = edKolicinaDB->quantity();
        if (!quantity) {
            // The dialog stays open with what was typed; the message comes after this event.
            const QString why = edKolicinaDB->refusal();
            // Deferred so the box does not open inside the key press or click that ran OK;
            // afterwards the focus goes back to the quantity with its text selected.
            QTimer::singleShot(0, this, [this, why] {
                ui::showMessage(this, why);
                edKolicinaDB->setFocus();
                edKolicinaDB->selectAll();
            });
            return;
        }
        bool stored = false;
        ui::guarded(this, [&] {
            // Only fields whose value differs from the shown one are written.
            if (*quantity != m_shownQuantity)
                ds->setFieldValue(QStringLiteral("KOLICINA"), *quantity);
            if (memoOpis->toPlainText() != m_shownNote)
                ds->setFieldValue(QStringLiteral("ATEXT"), memoOpis->toPlainText());
            stored = true;
        });
        // A write the dataset refuses leaves stored false after guarded has shown the error, so
        // the dialog stays open with what was typed.
        if (!stored)
            return;
    }
    done(QDialog::Accepted);
}

bool TfrmUrejanjePostavke::edKolicinaKeyPress(QKeyEvent* key) {
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // Enter goes through the action, so the same checks run as for the button.
        acOK->trigger();
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        // Escape closes here directly, because the frame's keyPressEvent would swallow it.
        done(QDialog::Rejected);
        return true;
    }
    return false;
}

bool TfrmUrejanjePostavke::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edKolicinaDB && event->type() == QEvent::KeyPress)
        return edKolicinaKeyPress(static_cast<QKeyEvent*>(event));
    // Other objects and events are left to the base class.
    return OkPictureDialog::eventFilter(watched, event);
}

void TfrmUrejanjePostavke::showEvent(QShowEvent* event) {
    OkPictureDialog::showEvent(event);
    // Reloaded on every showing because the one instance serves a different line each time.
    load();
    FormActivate();
}

void TfrmUrejanjePostavke::FormActivate() {
    edKolicinaDB->setFocus();
    // With the text selected, the first keystroke replaces the whole quantity.
    edKolicinaDB->selectAll();
}
