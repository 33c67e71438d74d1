// The order window's right panel: the current supplier's articles, their search and picture.

#include "desktop/uNarocilo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

void TfrmNarocilo::createArticleDataSets() {}

// Stacks the search box and the four options in one column above the tree; the tree gets stretch 1
// and so all spare height. Row limiting starts checked, and the search timer fires once, 600 ms
// after it was last started.
void TfrmNarocilo::buildArticlePanel(QWidget* content) {
    edtSearch = new QLineEdit;
    cbZaloga = new QCheckBox(QStringLiteral("Samo artikli z zalogo"));
    cbPrikaziPo = new QComboBox;
    cbPrikaziPo->addItems({QStringLiteral("skupinah"), QStringLiteral("blagovnih skupinah")});
    cbLimitRows = new QCheckBox(QStringLiteral("Prikaži samo prvih 10.000 artiklov"));
    cbLimitRows->setChecked(true);
    cbAutoUpdatePrice = new QCheckBox(QStringLiteral("Avtomatsko osveži ceno pri prenosu v naročilo"));
    TimerSearchArt = new QTimer(this);
    TimerSearchArt->setSingleShot(true);
    TimerSearchArt->setInterval(600);
    cxDBTreeList1 = new QTreeView;
    auto* column = new QVBoxLayout(content);
    for (QWidget* w : std::initializer_list<QWidget*>{edtSearch, cbZaloga, cbPrikaziPo, cbLimitRows, cbAutoUpdatePrice})
        column->addWidget(w);
    column->addWidget(cxDBTreeList1, 1);
}

void TfrmNarocilo::OdpriArtikleDobavitelja() {}

// Restarting pushes the timeout back on every call, so keystrokes 200 ms apart fire the timer only
// once, 600 ms after the last one.
void TfrmNarocilo::ZakasniIskanje() {
    TimerSearchArt->stop();
    TimerSearchArt->start();
}

void TfrmNarocilo::applySupplierToArticles(int, bool, const QColor&) {}
