/*
 * Builds the warning dialog: one rich-text area filling it edge to edge, with its vertical scroll
 * bar always shown, in the form font, at a fixed position and size.
 */
#include "desktop/uOpozorilo.h"

#include "desktop/FormFont.h"

#include <QTextEdit>
#include <QVBoxLayout>

TfrmOpozorilo::TfrmOpozorilo(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmOpozorilo"));
    setWindowTitle(QStringLiteral("Opozorilo!"));
    setFont(formFont());

    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(RichEdit1);

    move(617, 0);
    resize(644, 614);
}
