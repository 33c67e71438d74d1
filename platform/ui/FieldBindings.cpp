/*
 * Binds editors to dataset fields by name: bind connects each editor's change signal to write, or
 * for a line edit to edited and finished, and loads the editor once. followCurrentRow calls reload
 * on any change that touches the current row, and reload loads every editor still alive except the
 * one being written. write puts the dataset in edit and sets the value inside guardedLater, and
 * reloads every editor when that fails. Number line edits save the field's value when typing
 * begins, so that finished can put it back when the final text is not a number.
 */
#include "platform/ui/FieldBindings.h"

#include "platform/ui/ColorChoice.h"
#include "platform/ui/FieldText.h"
#include "platform/ui/FollowCurrentRow.h"
#include "platform/ui/MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSpinBox>
#include <stdexcept>

namespace ui {
namespace {

// The kind of number a field holds; None for the other fields and for no field.
enum class Number { None, Whole, Fraction };

// A missing field, like any type other than Integer, LargeInt and Float, gets no number handling.
Number numberKind(const data::FieldDef* field) {
    if (!field)
        return Number::None;
    switch (field->type) {
    case data::FieldType::Integer:
    case data::FieldType::LargeInt:
        return Number::Whole;
    case data::FieldType::Float:
        return Number::Fraction;
    default:
        return Number::None;
    }
}

// The validator and length a line edit takes from its field: a number field takes the characters
// of a number in the user's locale.
void fitLineEdit(QLineEdit* edit, const data::FieldDef* field) {
    const Number kind = numberKind(field);
    const QString pattern = kind == Number::None ? QString() : numberPattern(kind == Number::Whole);
    // The edit's current validator, but only if it is a regular-expression validator; the
    // const_cast is needed because QLineEdit::validator returns a const pointer.
    auto* validator = qobject_cast<QRegularExpressionValidator*>(const_cast<QValidator*>(edit->validator()));
    // A new validator is made only when the pattern differs, so reloading the same field keeps the
    // one already there; a field that is no number loses it.
    if (!pattern.isEmpty() && (!validator || validator->regularExpression().pattern() != pattern))
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
    else if (pattern.isEmpty() && validator)
        edit->setValidator(nullptr);
    // The old validator is deleted only once it has been replaced or removed, and only when this
    // edit is its parent.
    if (validator && edit->validator() != validator && validator->parent() == edit)
        delete validator;
    // Only String fields with a positive size limit the length; every other case gets 32767,
    // QLineEdit's default maximum.
    edit->setMaxLength(field && field->type == data::FieldType::String && field->size > 0 ? field->size : 32767);
}

} // namespace

FieldBindings::FieldBindings(data::DataSource* source, QObject* parent) : QObject(parent), m_source(source) {
    followCurrentRow(source, this, [this] { reload(); });
}

void FieldBindings::bind(QWidget* editor, const QString& field) {
    // ColorChoice is tested before QComboBox because it is one (its activated signal is
    // QComboBox's), so the general combo branch would otherwise take it.
    if (auto* colors = qobject_cast<ColorChoice*>(editor)) {
        connect(colors, &QComboBox::activated, this,
                [=, this] { write(colors, field, colors->colorText()); });
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        connect(combo, &QComboBox::activated, this,
                [=, this](int i) { write(combo, field, combo->itemData(i)); });
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        connect(line, &QLineEdit::textEdited, this, [=, this](const QString& text) { edited(line, field, text); });
        connect(line, &QLineEdit::editingFinished, this, [=, this] { finished(line, field); });
    } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        connect(spin, &QSpinBox::valueChanged, this, [=, this](int v) {
            // The spin box's minimum stands for NULL: with a range of 0 to 100, 0 writes NULL and
            // 5 writes 5.
            write(spin, field, v == spin->minimum() ? QVariant() : QVariant(v));
        });
    } else if (auto* check = qobject_cast<QCheckBox*>(editor)) {
        // clicked comes only from the user, so a programmatic setChecked in load never writes; a
        // tick stores 1 and a clear box 0.
        connect(check, &QCheckBox::clicked, this, [=, this](bool on) { write(check, field, on ? 1 : 0); });
    } else if (!qobject_cast<QLabel*>(editor)) {
        throw std::invalid_argument("FieldBindings: editor of a kind that cannot be bound");
    }
    // The new editor is loaded at once, so it shows the current row without waiting for the next
    // change.
    m_bindings.push_back({editor, field});
    load(m_bindings.back());
}

void FieldBindings::reload() {
    // The editor being written is skipped, because reloading it would replace the user's text with
    // the stored form, such as a typed "1,50" with "1,5".
    for (Binding& b : m_bindings)
        if (b.editor && b.editor != m_writing)
            load(b);
}

void FieldBindings::load(Binding& b) {
    // Loading ends any typing, so a later editingFinished no longer brings back the old value.
    b.typing = false;
    const data::DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    // A closed dataset, an unknown field or no current row gives NULL, and every editor shows its
    // empty state.
    const int index = ds && ds->isActive() ? ds->fieldIndex(b.field) : -1;
    const QVariant value = index >= 0 && ds->hasCurrentRow() ? ds->value(ds->recNo(), index) : QVariant();
    QWidget* w = b.editor;
    // Signals are blocked so the setters below do not come back as user changes through the
    // connections made in bind.
    const QSignalBlocker quiet(w);
    if (auto* colors = qobject_cast<ColorChoice*>(w)) {
        colors->setColorText(value.toString());
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        int found = -1;
        // The last item with matching data wins; values compare as text, so an integer 2 matches
        // item data "2", and NULL selects nothing.
        for (int i = 0; i < combo->count() && !value.isNull(); ++i)
            if (combo->itemData(i).toString() == value.toString())
                found = i;
        combo->setCurrentIndex(found);
    } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
        // The validator and length are refreshed on every load because they come from the field
        // definition, which is known only while the dataset is active.
        fitLineEdit(line, index >= 0 ? &ds->fieldDef(index) : nullptr);
        line->setText(editText(value));
    } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
        spin->setValue(value.isNull() ? spin->minimum() : value.toInt());
    } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
        check->setChecked(value.toInt() == 1);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(displayText(value));
    }
}

const data::FieldDef* FieldBindings::fieldDef(const QString& field) const {
    const data::DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    const int index = ds && ds->isActive() ? ds->fieldIndex(field) : -1;
    return index >= 0 ? &ds->fieldDef(index) : nullptr;
}

FieldBindings::Binding* FieldBindings::bindingOf(QWidget* editor) {
    for (Binding& b : m_bindings)
        if (b.editor == editor)
            return &b;
    return nullptr;
}

void FieldBindings::edited(QLineEdit* line, const QString& field, const QString& text) {
    const Number kind = numberKind(fieldDef(field));
    // A text field stores every keystroke as it is.
    if (kind == Number::None) {
        write(line, field, text);
        return;
    }
    Binding* b = bindingOf(line);
    // The first keystroke of a number edit saves the field's current value so that finished can
    // restore it.
    if (b && !b->typing) {
        const data::DataSet* ds = m_source->dataSet();
        b->before = ds->fieldByName(field).value();
        b->typing = true;
    }
    // Empty text stores NULL and "12" stores 12 at once, so the field always holds the last
    // readable number.
    if (text.trimmed().isEmpty())
        write(line, field, QVariant());
    else if (const std::optional<QVariant> number = numberFromText(text, kind == Number::Whole))
        write(line, field, *number);
    // Otherwise it is not a number yet ("-", or "1.5" where the comma separates decimals); the
    // field keeps the last number typed, and the end of the editing decides.
}

void FieldBindings::finished(QLineEdit* line, const QString& field) {
    Binding* b = bindingOf(line);
    // Only a number edit that saw typing is checked; editingFinished also fires when the focus
    // leaves without a change, and that case stops here.
    if (!b || !b->typing)
        return;
    b->typing = false;
    const Number kind = numberKind(fieldDef(field));
    const QString text = line->text();
    // Empty text or text that reads as a number was already stored by edited, so nothing is left
    // to do.
    if (kind == Number::None || text.trimmed().isEmpty() || numberFromText(text, kind == Number::Whole))
        return;
    // The error box waits until the event ends, and the field goes back to its value from before
    // the typing; load is called here because the change signals that write raises skip the editor
    // being written.
    showErrorLater(line, QStringLiteral("Besedilo \"%1\" ni število.").arg(text));
    write(line, field, b->before);
    load(*b);
}

void FieldBindings::write(QWidget* editor, const QString& field, const QVariant& value) {
    data::DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    if (!ds)
        return;
    // While this is set, the dataset's change signals reload every editor but this one.
    m_writing = editor;
    // Stays true when edit or setFieldValue throws, and then every editor, this one included,
    // shows the row again.
    bool refused = true;
    // Inside the editor's own signal: the error box waits until the event has finished.
    guardedLater(editor, [&] {
        ds->edit();
        ds->setFieldValue(field, value);
        refused = false;
    });
    m_writing = nullptr;
    if (refused)
        reload();
}

} // namespace ui
