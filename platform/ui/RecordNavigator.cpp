/*
 * Builds a row of four tool buttons that act on the dataset behind a data source, and keeps their
 * enabled state in step with that dataset. The constructor creates the buttons in Button order,
 * routes each click to run, and hooks the source's stateChanged and rowsReset signals to
 * updateButtons. run acts only while the source and its dataset still exist. updateButtons reads
 * whether the dataset is open, whether a row is being edited, and whether there is a current row.
 */
#include "platform/ui/RecordNavigator.h"

#include "platform/ui/GuardedConnect.h"
#include "platform/ui/MessageBoxes.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace ui {
namespace {

struct ButtonLook {
    const char* name;
    const char16_t* glyph;
    const char16_t* tip;
};

// Indexed by the Button value, so its rows must stay in the order Append, Delete, Post, Cancel.
const ButtonLook kLooks[] = {
    {"btnAppend", u"+", u"Dodaj zapis"},
    {"btnDelete", u"\u2212", u"Briši zapis"},
    {"btnPost", u"\u2713", u"Shrani spremembe"},
    {"btnCancel", u"\u2715", u"Prekliči spremembe"},
};

} // namespace

RecordNavigator::RecordNavigator(data::DataSource* source, QWidget* parent) : QWidget(parent), m_source(source) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (int b = Append; b <= Cancel; ++b) {
        auto* button = new QToolButton(this);
        button->setObjectName(QLatin1String(kLooks[b].name));
        button->setText(QString::fromUtf16(kLooks[b].glyph));
        button->setToolTip(QString::fromUtf16(kLooks[b].tip));
        button->setMinimumSize(28, 24);
        // b is captured by value, so each button runs its own action.
        connectGuarded(button, &QToolButton::clicked, this, [this, b] { run(Button(b)); });
        row->addWidget(button);
        m_buttons[size_t(b)] = button;
    }
    row->addStretch();
    connect(source, &data::DataSource::stateChanged, this, &RecordNavigator::updateButtons);
    connect(source, &data::DataSource::rowsReset, this, &RecordNavigator::updateButtons);
    // Sets the starting state before any signal arrives.
    updateButtons();
}

void RecordNavigator::run(Button b) {
    data::DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    if (!ds)
        return;
    switch (b) {
    case Append:
        ds->append();
        break;
    case Delete:
        // Closing the question box answers No, so then the row stays.
        if (askYesNo(this, QStringLiteral("Ali želite zbrisati zapis?")))
            ds->deleteRecord();
        break;
    case Post:
        ds->post();
        break;
    case Cancel:
        ds->cancel();
        break;
    }
}

void RecordNavigator::updateButtons() {
    const data::DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    const bool active = ds && ds->isActive();
    const bool editing = ds && ds->isEditing();
    m_buttons[Append]->setEnabled(active);
    m_buttons[Delete]->setEnabled(active && ds->hasCurrentRow());
    m_buttons[Post]->setEnabled(editing);
    m_buttons[Cancel]->setEnabled(editing);
}

} // namespace ui
