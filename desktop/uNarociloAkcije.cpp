// The order window's actions on order lines, and the two dialogs they show.

#include "desktop/uNarocilo.h"

#include "desktop/basket/LineDataSet.h"
#include "desktop/basket/LinePictures.h"
#include "desktop/basket/Quantity.h"
#include "desktop/uUrejanjeGlave.h"
#include "desktop/uUrejanjePostavke.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataTreeView.h"
#include "platform/ui/MessageBoxes.h"
#include "store/uDMMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QProgressBar>

namespace {

using basket::LinePicture;

// One selected tree node, read as text from the tree model's SIFRA and PARENT columns;
// acDodajVNarociloExecute adds a node's code to the order only when PARENT is not "-1".
struct SelectedNode {
    QString code;   // the node's SIFRA
    QString parent; // the node's PARENT: "-1" for a group
};

// The selected nodes of the article tree, in the order the user selected them.
std::vector<SelectedNode> selectedNodes(QTreeView* view) {
    std::vector<SelectedNode> nodes;
    const auto* tree = qobject_cast<ui::DataTreeView*>(view);
    // Any other kind of view yields no nodes, so the callers' loops then do nothing.
    if (!tree)
        return nodes;
    for (int row : tree->selectedRowsInOrder())
        nodes.push_back({tree->treeModel()->text(row, QStringLiteral("SIFRA")),
                         tree->treeModel()->text(row, QStringLiteral("PARENT"))});
    return nodes;
}

data::DataSet* treeDataSet(QTreeView* view) {
    // Null for any view that is not a ui::DataTreeView; each caller checks for null before use.
    const auto* tree = qobject_cast<ui::DataTreeView*>(view);
    return tree ? tree->treeModel()->dataSet() : nullptr;
}

// The first row whose fields hold the given values exactly, or -1.
int findRow(const data::DataSet& ds, const QList<std::pair<QString, QVariant>>& values) {
    QList<int> fields;
    for (const auto& v : values)
        fields << ds.fieldIndex(v.first);
    // Field indices are looked up once, and one unknown field name makes the search fail outright.
    // With an empty value list every row matches, so row 0 is returned when there is one.
    if (fields.contains(-1))
        return -1;
    for (int row = 0; row < ds.recordCount(); ++row) {
        bool all = true;
        for (int i = 0; i < values.size() && all; ++i)
            all = ds.value(row, fields[i]).toString() == values[i].second.toString();
        if (all)
            return row;
    }
    return -1;
}

// Ends a refresh however it ends: display updates resumed and the bar hidden.
class RefreshEnd {
public:
    // Making it stops the line set, and the tree set when one is given, from updating their
    // controls. The destructor undoes this and resets and hides the bar, also when the refresh
    // leaves by an exception.
    RefreshEnd(data::DataSet* lines, data::DataSet* tree, QProgressBar* bar) : m_lines(lines), m_tree(tree), m_bar(bar) {
        m_lines->disableControls();
        if (m_tree)
            m_tree->disableControls();
    }
    ~RefreshEnd() {
        m_lines->enableControls();
        if (m_tree)
            m_tree->enableControls();
        m_bar->setValue(0);
        m_bar->hide();
    }
    RefreshEnd(const RefreshEnd&) = delete;
    RefreshEnd& operator=(const RefreshEnd&) = delete;

private:
    data::DataSet* m_lines;
    data::DataSet* m_tree;
    QProgressBar* m_bar;
};

} // namespace

void TfrmNarocilo::buildLineActions() {
    // Builds one action from a picture, an object name and a trigger that runs the given member
    // handler inside ui::guarded; adding it to the window makes its shortcut work there.
    auto action = [this](const char* name, LinePicture picture, const QString& caption,
                         void (TfrmNarocilo::*handler)()) {
        auto* a = new QAction(basket::linePicture(picture), caption, this);
        a->setObjectName(QLatin1String(name));
        if (caption.isEmpty())
            a->setIconText(QString());
        connect(a, &QAction::triggered, this, [this, handler] { ui::guarded(this, [&] { (this->*handler)(); }); });
        addAction(a);
        return a;
    };
    acDodajVNarocilo = action("acDodajVNarocilo", LinePicture::AddToOrder, {}, &TfrmNarocilo::acDodajVNarociloExecute);
    acZbrisiPostavko =
        action("acZbrisiPostavko", LinePicture::RemoveFromOrder, {}, &TfrmNarocilo::acZbrisiPostavkoExecute);
    // The minus button runs the same handler as acZbrisiPostavko: one step down, and the delete
    // question once the quantity reaches none.
    acPostavkaMinus = action("acPostavkaMinus", LinePicture::Minus, {}, &TfrmNarocilo::acZbrisiPostavkoExecute);
    acPostavkaPlus = action("acPostavkaPlus", LinePicture::Plus, {}, &TfrmNarocilo::acPostavkaPlusExecute);
    acPostavkaPrior = action("acPostavkaPrior", LinePicture::Prior, {}, &TfrmNarocilo::acPostavkaPriorExecute);
    acPostavkaNext = action("acPostavkaNext", LinePicture::Next, {}, &TfrmNarocilo::acPostavkaNextExecute);
    acBrisiPostavko = action("acBrisiPostavko", LinePicture::DeleteLine, QStringLiteral("Briši postavko (Ctrl + F7)"),
                             &TfrmNarocilo::acBrisiPostavkoExecute);
    acBrisiPostavko->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F7));
    acBrisiPostavko->setShortcutContext(Qt::WindowShortcut);
    acOsveziCeneNaNarocilu = action("acOsveziCeneNaNarocilu", LinePicture::RefreshPrices,
                                    QStringLiteral("Osveži cene na naročilu"),
                                    &TfrmNarocilo::acOsveziCeneNaNarociluExecute);
    acSpremeniKolicino =
        action("acSpremeniKolicino", LinePicture::Ok, QString(), &TfrmNarocilo::acSpremeniKolicinoExecute);
    // The picture passed to the helper is dropped again, leaving this action and acUrediNarocilo
    // without an icon.
    acSpremeniKolicino->setIcon(QIcon());
    acUrediNarocilo = action("acUrediNarocilo", LinePicture::Ok, QStringLiteral("Uredi naročilo"),
                             &TfrmNarocilo::acUrediNarociloExecute);
    acUrediNarocilo->setIcon(QIcon());
}

// Lines are locked while either flag is set; orderReadOnly applies the same test to the order
// header.
bool TfrmNarocilo::linesReadOnly() const { return FReadonlyAccNotActive || FReadonlyStatus; }

bool TfrmNarocilo::orderReadOnly() const { return FReadonlyAccNotActive || FReadonlyStatus; }

// The gate for basket changes: an order must be open with a current row, then it must not be
// locked. Each failure shows its own message and returns false.
bool TfrmNarocilo::UrejanjeDovoljeno() {
    if (!tNarocilo.isActive() || !tNarocilo.hasCurrentRow()) {
        ui::showInformation(this, QStringLiteral("Narocilo ni aktivno!"));
        return false;
    }
    if (linesReadOnly()) {
        ui::showInformation(this, QStringLiteral("Naročilo je že zaključeno!\r\nPopravljanje ni dovoljeno!"));
        return false;
    }
    return true;
}

// Re-reads the line-articles record for one code, so the basket shows the article's new data. It
// does nothing when the set is closed or lacks the code, and otherwise leaves the set's current
// row on that record.
void TfrmNarocilo::reReadLineArticle(const QString& code) {
    if (!lineArticles->isActive())
        return;
    const int row = findRow(*lineArticles, {{QStringLiteral("SIFRA"), code}});
    if (row < 0)
        return;
    lineArticles->moveTo(row);
    lineArticles->refreshRecord();
}

// Adds the selected tree articles to the current order. With automatic price update on, each
// selected code is first refreshed from the supplier of the tree's current row (0 when there is
// none). This runs before the edit gate, so it happens even when the order then refuses the
// articles.
void TfrmNarocilo::acDodajVNarociloExecute() {
    const std::vector<SelectedNode> nodes = selectedNodes(cxDBTreeList1);
    if (cbAutoUpdatePrice && cbAutoUpdatePrice->isChecked()) {
        data::DataSet* tree = treeDataSet(cxDBTreeList1);
        const int supplier = tree && tree->hasCurrentRow()
                                 ? tree->fieldByName(QStringLiteral("SIFRA_DOBAVITELJ")).value().toInt()
                                 : 0;
        QString rez;
        for (const SelectedNode& node : nodes)
            rez = dmMain->UpdateArtikelSPravimiPodatki(supplier, node.code);
        // rez holds the last code's result. On OK, the tree's current record is re-read when
        // exactly one node was picked, and each node's line article is re-read.
        if (rez != QLatin1String("OK")) {
            PrikaziSporocilo(rez, 3000);
        } else {
            if (nodes.size() == 1 && tree && tree->hasCurrentRow())
                tree->refreshRecord();
            for (const SelectedNode& node : nodes)
                reReadLineArticle(node.code);
        }
    }
    if (!UrejanjeDovoljeno())
        return;
    for (const SelectedNode& node : nodes) {
        // Group nodes are skipped; when exactly one node is picked, the quantity dialog opens
        // right after its article is added.
        if (node.parent == QLatin1String("-1"))
            continue;
        basket::addArticle(*qryNarocilo_postavke, node.code);
        if (nodes.size() == 1)
            acSpremeniKolicinoExecute();
    }
}

void TfrmNarocilo::acZbrisiPostavkoExecute() {
    if (!UrejanjeDovoljeno() || qryNarocilo_postavke->isEmpty())
        return;
    data::DataSet& lines = *qryNarocilo_postavke;
    // Steps the current line's quantity down by one. Only when that step leaves no quantity is the
    // user asked: yes deletes the line, no puts the quantity back to 1.
    basket::setQuantity(lines, basket::steppedQuantity(basket::quantityOf(lines), -1));
    if (!basket::quantityIsNone(basket::quantityOf(lines)))
        return;
    if (ui::askYesNo(this, QStringLiteral("Ali naj zbrišem postavko?")))
        lines.deleteRecord();
    else
        basket::setQuantity(lines, 1);
}

void TfrmNarocilo::acPostavkaPlusExecute() {
    if (!UrejanjeDovoljeno() || qryNarocilo_postavke->isEmpty())
        return;
    data::DataSet& lines = *qryNarocilo_postavke;
    // Steps up by one, with no upper limit checked here.
    basket::setQuantity(lines, basket::steppedQuantity(basket::quantityOf(lines), 1));
}

void TfrmNarocilo::acPostavkaPriorExecute() {
    // Moving between lines passes no edit gate, so it also works on locked orders.
    if (qryNarocilo_postavke->isActive())
        qryNarocilo_postavke->prior();
}

void TfrmNarocilo::acPostavkaNextExecute() {
    if (qryNarocilo_postavke->isActive())
        qryNarocilo_postavke->next();
}

void TfrmNarocilo::acBrisiPostavkoExecute() {
    // Deletes the current line after a yes, whatever its quantity.
    if (ui::askYesNo(this, QStringLiteral("Ali želite zbrisati postavko iz naročila?")))
        qryNarocilo_postavke->deleteRecord();
}

QPoint TfrmNarocilo::basketTopLeft() const { return PanelMiddle->mapToGlobal(PanelMiddle->contentsRect().topLeft()); }

void TfrmNarocilo::acSpremeniKolicinoExecute() {
    data::DataSet& lines = *qryNarocilo_postavke;
    if (!lines.isActive() || lines.isEmpty())
        return;
    const QPoint xy = basketTopLeft();
    // Centres the dialog across the basket, 20 px above its top. With the basket at x = 400 and
    // 600 px wide, a 300 px dialog goes to x = 400 + 300 − 150 = 550.
    frmUrejanjePostavke->move(xy.x() + PanelMiddle->width() / 2 - frmUrejanjePostavke->frameGeometry().width() / 2,
                              xy.y() - 20);
    const bool readOnly = linesReadOnly();
    // On a locked order the dialog is for viewing only: the line is not put in edit, and
    // afterwards it is neither posted nor cancelled.
    if (!readOnly)
        lines.edit();
    frmUrejanjePostavke->bindTo(dsNarocila_postavke);
    const int result = frmUrejanjePostavke->exec();
    if (result == QDialog::Accepted) {
        // An accepted dialog that leaves no quantity leads to the yes/no question; no cancels the
        // edit, which brings back the old quantity.
        if (basket::quantityIsNone(basket::quantityOf(lines))) {
            if (ui::askYesNo(this, QStringLiteral("Ali naj zbrišem postavko?")))
                lines.deleteRecord();
            else if (!readOnly)
                lines.cancel();
        } else if (!readOnly) {
            lines.post();
        }
    } else if (!readOnly) {
        lines.cancel();
    }
    // Afterwards the grid's current cell moves to the KOLICINA column of the current line, when
    // the grid has that column.
    const auto& columns = cxViewPostavke->dataModel()->columns();
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].field == QLatin1String("KOLICINA") && lines.hasCurrentRow())
            cxViewPostavke->setCurrentIndex(cxViewPostavke->dataModel()->index(lines.recNo(), c));
}

void TfrmNarocilo::acUrediNarociloExecute() {
    if (!tNarocilo.isActive() || !tNarocilo.hasCurrentRow())
        return;
    const QPoint xy = basketTopLeft();
    frmUrejanjeGlave->move(xy.x(), xy.y() + 150);
    const bool readOnly = orderReadOnly();
    if (!readOnly)
        tNarocilo.edit();
    frmUrejanjeGlave->bindTo(&dsNarocilo);
    const int result = frmUrejanjeGlave->exec();
    // A locked order was never put in edit, so there is nothing to post or cancel.
    if (readOnly)
        return;
    if (result == QDialog::Accepted)
        tNarocilo.post();
    else
        tNarocilo.cancel();
}

// Refreshes each line's article from the supplier's server, row by row, showing progress. After
// each line, the tree's matching record and the line article are re-read.
void TfrmNarocilo::acOsveziCeneNaNarociluExecute() {
    data::DataSet& lines = *qryNarocilo_postavke;
    if (!lines.isActive())
        return;
    data::DataSet* tree = treeDataSet(cxDBTreeList1);
    {
        // The block is scoped so that RefreshEnd's destructor runs after lines.refresh(). Controls
        // stay frozen while the current row jumps through every line, and the bar is hidden
        // however the block ends.
        const RefreshEnd end(&lines, tree, ProgressBarRefreshPraveCene);
        lines.first();
        // The bar counts lines: with 4 lines its range is 0–4, and it reads 1, 2, 3 and 4 as each
        // line finishes.
        ProgressBarRefreshPraveCene->setRange(0, lines.recordCount());
        ProgressBarRefreshPraveCene->setValue(0);
        ProgressBarRefreshPraveCene->show();
        // Lets the bar paint before the loop keeps the event loop busy.
        QApplication::processEvents();
        // The supplier the picker's list stands on: the one whose server the prices come from.
        const int supplier = tDobaviteljSIFRA();
        for (int row = 0; row < lines.recordCount(); ++row) {
            lines.moveTo(row);
            const QString code = lines.fieldByName(QStringLiteral("SIFRA")).asString();
            const QString rez = dmMain->UpdateArtikelSPravimiPodatki(supplier, code);
            if (rez != QLatin1String("OK"))
                PrikaziSporocilo(rez, 3000);
            if (tree && tree->isActive()) {
                // A tree row is re-read only when it carries both the same supplier and the same
                // code.
                const int treeRow = findRow(*tree, {{QStringLiteral("SIFRA_DOBAVITELJ"), supplier},
                                                    {QStringLiteral("SIFRA"), code}});
                if (treeRow >= 0) {
                    tree->moveTo(treeRow);
                    tree->refreshRecord();
                }
            }
            reReadLineArticle(code);
            ProgressBarRefreshPraveCene->setValue(row + 1);
        }
        lines.refresh();
    }
}
