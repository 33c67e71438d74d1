#pragma once
// Editors bound to the fields of a data source's dataset by name. Each editor shows its field of
// the current row and follows the row and its changes. When the user changes an editor, the
// dataset goes into edit state (unless it is already editing or inserting) and the field takes
// the new value at once, buffered in the row until it is posted or cancelled (by a record
// navigator, or by the window). A value the dataset refuses is shown in the error box and the
// editors show the row again.
//
// Kinds of editor, by class:
//   QLineEdit       text (a password field is a line edit with a masked echo); text fields limit
//                   the length; number fields show and read numbers in the user's locale without
//                   group separators (FieldText.h) and take only a number's characters; text that
//                   is not a number is not stored, and when the editing ends it is refused and the
//                   field gets back the value it had before the typing began
//   QSpinBox        integer; its lowest value stands for NULL (a SpinEdit shows it empty)
//   QCheckBox       1 when ticked, 0 when clear; anything but 1 shows clear
//   ColorChoice     the colour as text (see ColorText.h)
//   QComboBox       a choice list: each item's data (Qt::UserRole) is the value stored
//   QLabel          shows the value, never changes it
// Binding an editor of any other class throws std::invalid_argument.

#include "platform/data/DataSource.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class QLineEdit;
#include <vector>

namespace ui {

class FieldBindings : public QObject {
    Q_OBJECT
public:
    explicit FieldBindings(data::DataSource* source, QObject* parent = nullptr);

    void bind(QWidget* editor, const QString& field);

private:
    struct Binding {
        QPointer<QWidget> editor;
        QString field;
        bool typing = false; // a number is being typed: before holds the field's value till then
        QVariant before{};
    };
    Binding* bindingOf(QWidget* editor);
    void reload();
    void load(Binding& b); // shows the field; ends any typing
    const data::FieldDef* fieldDef(const QString& field) const; // nullptr when the dataset has none
    void edited(QLineEdit* line, const QString& field, const QString& text);
    void finished(QLineEdit* line, const QString& field);
    void write(QWidget* editor, const QString& field, const QVariant& value);

    QPointer<data::DataSource> m_source;
    std::vector<Binding> m_bindings;
    QWidget* m_writing = nullptr; // the editor whose change is being stored keeps its own text
};

} // namespace ui
