#pragma once
// A record navigator over a data source with the buttons Append, Delete, Post and Cancel. Delete
// asks for confirmation first. Append and Delete are enabled while the dataset is open (Delete
// only with a current row), Post and Cancel while a row is being edited or inserted. A button's
// work runs once its click has finished (GuardedConnect.h); a failure of the dataset is shown in
// the error box.

#include "platform/data/DataSource.h"

#include <QPointer>
#include <QWidget>
#include <array>

class QToolButton;

namespace ui {

class RecordNavigator : public QWidget {
    Q_OBJECT
public:
    enum Button { Append, Delete, Post, Cancel };

    explicit RecordNavigator(data::DataSource* source, QWidget* parent = nullptr);

    QToolButton* button(Button b) const { return m_buttons[b]; }

private:
    void run(Button b);
    void updateButtons();

    QPointer<data::DataSource> m_source;
    std::array<QToolButton*, 4> m_buttons{};
};

} // namespace ui
