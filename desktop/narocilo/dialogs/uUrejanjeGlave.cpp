/*
 * Lays out the note dialog: a label and a rich-text editor bound through RichTextField to the
 * field BESEDILO. bindTo attaches the orders, showEvent lets the editor be typed into only while
 * the dataset is editing, and done lets the source go once the dialog has closed.
 */
#include "desktop/narocilo/dialogs/uUrejanjeGlave.h"

#include "desktop/narocilo/basket/RichTextField.h"

#include <QLabel>
#include <QTextEdit>
#include <QToolButton>

TfrmUrejanjeGlave::TfrmUrejanjeGlave(QWidget* parent)
    : OkPictureDialog(QStringLiteral("frmUrejanjeGlave"), QStringLiteral("Urejanje opisa"), QSize(519, 288), parent) {
    // The panel (216 high): the label on the left, the note aligned to the right.
    lblOpomba = new QLabel(QStringLiteral("Opomba"), this);
    lblOpomba->setFont(formFontOf(21));
    lblOpomba->setGeometry(10, 8, 100, 28);
    memoOpomba = new QTextEdit(this);
    memoOpomba->setObjectName(QStringLiteral("memoOpomba"));
    // Right-aligned in the 519-wide client area: x = 519 − 398 − 1 = 120.
    memoOpomba->setGeometry(519 - 398 - 1, 1, 398, 214);
    memoOpomba->setTabChangesFocus(true);
    m_note = new RichTextField(memoOpomba, QStringLiteral("BESEDILO"));

    // Centred below the 216-high panel: x = (519 − 111) / 2 = 204, y = 222.
    btnOK->move((519 - 111) / 2, 216 + 6);
}

void TfrmUrejanjeGlave::bindTo(data::DataSource* orders) { m_note->setDataSource(orders); }

void TfrmUrejanjeGlave::acOKExecute() { done(QDialog::Accepted); }

void TfrmUrejanjeGlave::showEvent(QShowEvent* event) {
    OkPictureDialog::showEvent(event);
    const data::DataSet* ds = m_note->dataSource() ? m_note->dataSource()->dataSet() : nullptr;
    // The binding is not told to follow the read-only switch, so the dialog sets it here: only an
    // order in edit state takes typing.
    memoOpomba->setReadOnly(!(ds && ds->isEditing()));
    FormActivate();
}

void TfrmUrejanjeGlave::FormActivate() { memoOpomba->setFocus(); }

void TfrmUrejanjeGlave::done(int result) {
    OkPictureDialog::done(result);
    // The source is released after the base has closed the dialog; the next showing needs bindTo
    // again.
    m_note->setDataSource(nullptr);
}
