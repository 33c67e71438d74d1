#pragma once
// A tool button that shows its action's picture on the left and its caption word-wrapped in the
// rest of the button.

#include <QToolButton>

namespace basket {

class WrappedActionButton : public QToolButton {
    Q_OBJECT
public:
    explicit WrappedActionButton(QAction* action, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace basket
