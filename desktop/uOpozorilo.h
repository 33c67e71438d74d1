#pragma once

#include <QDialog>

class QTextEdit;

// The warning form: one rich-text area that its user fills and shows modally.
class TfrmOpozorilo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmOpozorilo(QWidget* parent = nullptr);

    QTextEdit* RichEdit1;
};
