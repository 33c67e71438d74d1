#pragma once
// A colour choice: a drop-down list of the colour constants, each with a swatch and its Slovenian
// name, whose value is the colour as text (see ColorText.h). A text that is none of the listed
// names (a number, say) is shown as an entry of its own.

#include <QComboBox>

namespace ui {

class ColorChoice : public QComboBox {
    Q_OBJECT
public:
    explicit ColorChoice(QWidget* parent = nullptr);

    QString colorText() const { return currentData().toString(); }
    // Selects the entry of text; an empty text selects nothing.
    void setColorText(const QString& text);

private:
    void addColor(const QString& text);
    int m_listed; // entries of the constants; any entry after them holds a text of its own
};

} // namespace ui
