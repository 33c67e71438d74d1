#include "desktop/narocilo/basket/RichTextField.h"

#include "platform/richtext/Rtf.h"
#include "platform/ui/FollowCurrentRow.h"
#include "platform/ui/MessageBoxes.h"

#include <QKeyEvent>
#include <QTextDocument>
#include <QTextEdit>

RichTextField::RichTextField(QTextEdit* editor, const QString& field)
    : QObject(editor), m_editor(editor), m_field(field) {
    connect(editor, &QTextEdit::textChanged, this, &RichTextField::userChanged);
    editor->installEventFilter(this);
    editor->viewport()->installEventFilter(this);
}

void RichTextField::setDataSource(data::DataSource* source) {
    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_source = source;
    if (source)
        m_connections = ui::followCurrentRow(source, this, [this] { reload(); });
    m_shown = QString(QChar(0)); // differs from any stored value: load at once
    reload();
    followReadOnly();
}

void RichTextField::reload() {
    if (m_writing || !m_editor)
        return;
    const data::DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    const int index = ds && ds->isActive() ? ds->fieldIndex(m_field) : -1;
    const QString value = index >= 0 && ds->hasCurrentRow() ? ds->value(ds->recNo(), index).toString() : QString();
    if (value == m_shown)
        return;
    // The note is read into a new document that the editor then takes: the editor lays out a new
    // document a part at a time as it is shown, while one filled in place is laid out whole at once
    // (seconds for a note of a few hundred thousand lines).
    auto* document = new QTextDocument(m_editor);
    document->setDefaultFont(m_editor->document()->defaultFont());
    richtext::setStoredText(*document, value);
    m_loading = true;
    m_editor->setDocument(document); // the one before, a child of the editor too, is deleted
    m_loading = false;
    m_shown = value;
}

void RichTextField::userChanged() {
    if (m_loading || !m_editor)
        return;
    data::DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    if (!ds || !ds->isActive() || !ds->hasCurrentRow())
        return;
    const QString value = richtext::toRtf(*m_editor->document());
    m_writing = true;
    QString refusal;
    try {
        ds->edit();
        ds->setFieldValue(m_field, value);
        m_shown = value;
    } catch (const std::exception& e) {
        refusal = ui::errorText(e);
    }
    m_writing = false;
    if (refusal.isEmpty()) {
        emit valueChanged();
        return;
    }
    // Undo in the editor at once; tell why when the key event that typed it is over.
    m_shown = QString(QChar(0));
    reload();
    ui::showErrorLater(m_editor, refusal);
}

void RichTextField::followReadOnly() {
    const data::DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    if (m_editor && m_followsReadOnly)
        m_editor->setReadOnly(!ds || !ds->isActive() || !ds->hasCurrentRow() || ds->isReadOnly());
}

bool RichTextField::eventFilter([[maybe_unused]] QObject* watched, QEvent* event) {
    // The dataset's read-only switch tells no one when it changes: the editor follows it whenever
    // the user comes to type, paste or drop.
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::DragEnter:
    case QEvent::ContextMenu:
        followReadOnly();
        break;
    default:
        break;
    }
    if (event->type() != QEvent::KeyPress || !m_editor || m_editor->isReadOnly())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() != Qt::ControlModifier)
        return false;
    QTextCharFormat f;
    const QTextCharFormat now = m_editor->currentCharFormat();
    switch (key->key()) {
    case Qt::Key_B:
        f.setFontWeight(now.fontWeight() > QFont::Medium ? QFont::Normal : QFont::Bold);
        break;
    case Qt::Key_I:
        f.setFontItalic(!now.fontItalic());
        break;
    case Qt::Key_U:
        f.setFontUnderline(!now.fontUnderline());
        break;
    default:
        return false;
    }
    m_editor->mergeCurrentCharFormat(f);
    return true;
}
