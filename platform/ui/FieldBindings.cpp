#include "platform/ui/FieldBindings.h"

#include "platform/ui/ColorChoice.h"
#include "platform/ui/DataSetModel.h"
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

const QRegularExpression kWhole(QStringLiteral("-?[0-9]*"));
const QRegularExpression kNumber(QStringLiteral("-?[0-9]*([.,][0-9]*)?"));

// The validator and length a line edit takes from its field.
void fitLineEdit(QLineEdit* edit, const data::FieldDef* field) {
    const QRegularExpression* pattern = nullptr;
    if (field && (field->type == data::FieldType::Integer || field->type == data::FieldType::LargeInt))
        pattern = &kWhole;
    else if (field && field->type == data::FieldType::Float)
        pattern = &kNumber;
    auto* validator = qobject_cast<QRegularExpressionValidator*>(const_cast<QValidator*>(edit->validator()));
    if (pattern && (!validator || validator->regularExpression() != *pattern))
        edit->setValidator(new QRegularExpressionValidator(*pattern, edit));
    else if (!pattern && validator)
        edit->setValidator(nullptr);
    edit->setMaxLength(field && field->type == data::FieldType::String && field->size > 0 ? field->size : 32767);
}

} // namespace

FieldBindings::FieldBindings(data::DataSource* source, QObject* parent) : QObject(parent), m_source(source) {
    connect(source, &data::DataSource::currentChanged, this, &FieldBindings::reload);
    connect(source, &data::DataSource::rowsReset, this, &FieldBindings::reload);
    connect(source, &data::DataSource::stateChanged, this, &FieldBindings::reload);
    connect(source, &data::DataSource::rowChanged, this, [this](int row) {
        const data::DataSet* ds = m_source ? m_source->dataSet() : nullptr;
        if (ds && row == ds->recNo())
            reload();
    });
}

void FieldBindings::bind(QWidget* editor, const QString& field) {
    if (auto* colors = qobject_cast<ColorChoice*>(editor)) {
        connect(colors, &QComboBox::activated, this,
                [=, this] { write(colors, field, colors->colorText()); });
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        connect(combo, &QComboBox::activated, this,
                [=, this](int i) { write(combo, field, combo->itemData(i)); });
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        connect(line, &QLineEdit::textEdited, this, [=, this](const QString& text) { write(line, field, text); });
    } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        connect(spin, &QSpinBox::valueChanged, this, [=, this](int v) {
            write(spin, field, v == spin->minimum() ? QVariant() : QVariant(v));
        });
    } else if (auto* check = qobject_cast<QCheckBox*>(editor)) {
        connect(check, &QCheckBox::clicked, this, [=, this](bool on) { write(check, field, on ? 1 : 0); });
    } else if (!qobject_cast<QLabel*>(editor)) {
        throw std::invalid_argument("FieldBindings: editor of a kind that cannot be bound");
    }
    m_bindings.push_back({editor, field});
    load(m_bindings.back());
}

void FieldBindings::reload() {
    for (const Binding& b : m_bindings)
        if (b.editor && b.editor != m_writing)
            load(b);
}

void FieldBindings::load(const Binding& b) {
    const data::DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    const int index = ds && ds->isActive() ? ds->fieldIndex(b.field) : -1;
    const QVariant value = index >= 0 && ds->hasCurrentRow() ? ds->value(ds->recNo(), index) : QVariant();
    QWidget* w = b.editor;
    const QSignalBlocker quiet(w);
    if (auto* colors = qobject_cast<ColorChoice*>(w)) {
        colors->setColorText(value.toString());
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        int found = -1;
        for (int i = 0; i < combo->count() && !value.isNull(); ++i)
            if (combo->itemData(i).toString() == value.toString())
                found = i;
        combo->setCurrentIndex(found);
    } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
        fitLineEdit(line, index >= 0 ? &ds->fieldDef(index) : nullptr);
        line->setText(displayText(value));
    } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
        spin->setValue(value.isNull() ? spin->minimum() : value.toInt());
    } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
        check->setChecked(value.toInt() == 1);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(displayText(value));
    }
}

void FieldBindings::write(QWidget* editor, const QString& field, const QVariant& value) {
    data::DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    if (!ds)
        return;
    m_writing = editor;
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
