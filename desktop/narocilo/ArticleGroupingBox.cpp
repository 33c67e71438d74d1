#include "desktop/narocilo/ArticleGroupingBox.h"

#include <QButtonGroup>
#include <QVBoxLayout>
#include <QRadioButton>

namespace narocilo {

ArticleGroupingBox::ArticleGroupingBox(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), m_buttons(new QButtonGroup(this)) {
    // One item under the other, as narrow as the longest one.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 0, 6, 2);
    column->setSpacing(0);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i]);
        m_buttons->addButton(button, i);
        column->addWidget(button);
    }
    connect(m_buttons, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (!checked || id == m_current)
            return;
        m_current = id;
        emit currentIndexChanged(id);
    });
}

int ArticleGroupingBox::count() const { return int(m_buttons->buttons().size()); }

int ArticleGroupingBox::currentIndex() const { return m_current; }

void ArticleGroupingBox::setCurrentIndex(int index) {
    const bool outside = index < 0 || index >= count();
    if (index == m_current || (outside && m_current < 0))
        return;
    if (!outside) {
        m_buttons->button(index)->setChecked(true); // the toggle sets m_current and tells
        return;
    }
    // No item chosen: an exclusive group does not let its last button go.
    m_buttons->setExclusive(false);
    m_buttons->button(m_current)->setChecked(false);
    m_buttons->setExclusive(true);
    m_current = -1;
    emit currentIndexChanged(-1);
}

} // namespace narocilo
