#pragma once
// A radio group: a framed caption over one radio button per item, at most one of them chosen. It
// is read and set by the index of the chosen item, -1 while none is chosen, as a choice list is.

#include <QGroupBox>

class QButtonGroup;

namespace narocilo {

class ArticleGroupingBox : public QGroupBox {
    Q_OBJECT
public:
    ArticleGroupingBox(const QString& caption, const QStringList& items, QWidget* parent = nullptr);

    int count() const;
    int currentIndex() const; // -1 while no item is chosen
    // Chooses the item; an index outside the items chooses none.
    void setCurrentIndex(int index);

signals:
    // Another item was chosen, by the user or by setCurrentIndex.
    void currentIndexChanged(int index);

private:
    QButtonGroup* m_buttons;
    int m_current = -1;
};

} // namespace narocilo
