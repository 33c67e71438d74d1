#pragma once
// A rich-text editor bound to a text field of a data source's dataset, the value stored as RTF
// (platform/richtext). The editor shows the field of the current row, as rich text when it is RTF
// and as plain text otherwise, and follows the row and its changes. When the user changes the
// text, the dataset goes into edit state (unless it is already editing or inserting) and the field
// takes the RTF of the text at once, buffered in the row until it is posted or cancelled. Ctrl+B,
// Ctrl+I and Ctrl+U switch bold, italic and underline of the selection or of what is typed next.
//
// When told to follow the dataset's read-only switch, the editor is read-only while the dataset is
// (or has no current row): it takes no typing, paste or drop then. A change the dataset still
// refuses is undone in the editor and its reason shown in the error box once the key event is over.

#include "platform/data/DataSource.h"

#include <QObject>
#include <QPointer>

#include <QTextEdit>

class RichTextField : public QObject {
    Q_OBJECT
public:
    // Binds editor (not owned; the binding is its child) to field; no data source yet.
    RichTextField(QTextEdit* editor, const QString& field);

    // Binds to another data source (or none) and shows its current row.
    void setDataSource(data::DataSource* source);
    data::DataSource* dataSource() const { return m_source; }
    QTextEdit* editor() const { return m_editor; }
    // The editor is read-only whenever the dataset is; otherwise its owner decides.
    void setFollowsReadOnly(bool on) {
        m_followsReadOnly = on;
        followReadOnly();
    }

signals:
    void valueChanged(); // the user changed the text and the field took it

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reload();
    void userChanged();
    void followReadOnly();

    QPointer<QTextEdit> m_editor;
    QString m_field;
    QPointer<data::DataSource> m_source;
    QList<QMetaObject::Connection> m_connections;
    QString m_shown;         // the value the editor shows or last stored
    bool m_loading = false;  // the editor is being filled from the field
    bool m_writing = false;  // the field is taking the editor's text
    bool m_followsReadOnly = false;
};
