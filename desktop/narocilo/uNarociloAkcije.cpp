// The order window's actions on order lines, and the two dialogs they show.

#include "desktop/narocilo/uNarocilo.h"
#include "desktop/narocilo/ArticlePanel.h"
#include "platform/text/ResultText.h"

#include "desktop/narocilo/basket/LineDataSet.h"
#include "desktop/narocilo/basket/LinePictures.h"
#include "desktop/narocilo/basket/Quantity.h"
#include "desktop/narocilo/dialogs/uUrejanjeGlave.h"
#include "desktop/narocilo/dialogs/uUrejanjePostavke.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "store/uDMMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHash>
#include <QProgressBar>

#include <optional>

namespace {

using basket::LinePicture;

const QString kSifra = QStringLiteral("SIFRA");
const QString kKolicina = QStringLiteral("KOLICINA");
const QString kDeleteLineQuestion = QStringLiteral("Ali naj zbrišem postavko?");

struct SelectedNode {
    QString code;   // the node's SIFRA
    QString parent; // the node's PARENT: "-1" for a group
};

// The nodes at the given rows of the tree query.
std::vector<SelectedNode> nodesAt(const data::DataSet& tree, const std::vector<int>& rows) {
    std::vector<SelectedNode> nodes;
    const int sifra = tree.fieldIndex(kSifra);
    const int parent = tree.fieldIndex(QStringLiteral("PARENT"));
    for (int row : rows)
        nodes.push_back({tree.value(row, sifra).toString().trimmed(), tree.value(row, parent).toString().trimmed()});
    return nodes;
}

// The rows of a dataset by article code (exact, case-sensitive; the first row of a code), only
// those whose field `only` holds the value `onlyValue` when a field is given. Built once for a walk
// over many codes, so that finding a row does not cost a pass over the dataset; rows keep their
// places while they are re-read one by one.
QHash<QString, int> rowsByCode(const data::DataSet& ds, const QString& only = {}, const QString& onlyValue = {}) {
    QHash<QString, int> rows;
    const int sifra = ds.fieldIndex(kSifra);
    const int filter = only.isEmpty() ? -1 : ds.fieldIndex(only);
    if (sifra < 0 || (!only.isEmpty() && filter < 0))
        return rows;
    rows.reserve(ds.recordCount());
    for (int row = 0; row < ds.recordCount(); ++row)
        if (filter < 0 || ds.value(row, filter).toString() == onlyValue)
            if (const QString code = ds.value(row, sifra).toString(); !rows.contains(code))
                rows.insert(code, row);
    return rows;
}

// Every action ends with its line posted, cancelled or deleted: a line an error left in edit
// state is cancelled, so that nothing half-typed waits to be stored by the next move.
class LineEditEnds {
public:
    explicit LineEditEnds(data::DataSet& ds) : m_ds(ds) {}
    ~LineEditEnds() {
        if (m_ds.isEditing())
            m_ds.cancel();
    }
    LineEditEnds(const LineEditEnds&) = delete;
    LineEditEnds& operator=(const LineEditEnds&) = delete;

private:
    data::DataSet& m_ds;
};

// The progress bar of the order's price refresh, visible for the lifetime of this scope; set back
// to 0 and hidden however the refresh ends.
class RefreshBar {
public:
    RefreshBar(QProgressBar* bar, int maximum) : m_bar(bar) {
        m_bar->setRange(0, maximum);
        m_bar->setValue(0);
        m_bar->show();
    }
    ~RefreshBar() {
        m_bar->setValue(0);
        m_bar->hide();
    }
    RefreshBar(const RefreshBar&) = delete;
    RefreshBar& operator=(const RefreshBar&) = delete;
    void step() { m_bar->setValue(m_bar->value() + 1); }

private:
    QProgressBar* m_bar;
};

} // namespace

void TfrmNarocilo::buildLineActions() {
    auto action = [this](const char* name, std::optional<LinePicture> picture, const QString& caption,
                         void (TfrmNarocilo::*handler)()) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        if (picture)
            a->setIcon(basket::linePicture(*picture));
        connectAction(a, handler);
        addAction(a);
        return a;
    };
    acDodajVNarocilo =
        action("acDodajVNarocilo", LinePicture::AddToOrder, {}, &TfrmNarocilo::acDodajVNarociloExecute);
    acZbrisiPostavko =
        action("acZbrisiPostavko", LinePicture::RemoveFromOrder, {}, &TfrmNarocilo::acZbrisiPostavkoExecute);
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
    acSpremeniKolicino = action("acSpremeniKolicino", {}, {}, &TfrmNarocilo::acSpremeniKolicinoExecute);
    acUrediNarocilo =
        action("acUrediNarocilo", {}, QStringLiteral("Uredi naročilo"), &TfrmNarocilo::acUrediNarociloExecute);
}

bool TfrmNarocilo::linesReadOnly() const {
    return qryNarocilo_postavke && qryNarocilo_postavke->isReadOnly();
}

bool TfrmNarocilo::orderReadOnly() const { return tNarocilo.isReadOnly(); }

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

void TfrmNarocilo::reReadLookupRow(int row) {
    if (row < 0)
        return;
    data::DataSet& lookup = *m_articles->qArtZaloga2;
    lookup.moveTo(row);
    lookup.refreshRecord();
}

void TfrmNarocilo::fetchSelectedPrices(const std::vector<QString>& codes, int treeRow) {
    const data::DataSet& tree = *m_articles->qArtZaloga;
    const data::DataSet& lookup = *m_articles->qArtZaloga2;
    const int supplier = tree.hasCurrentRow() ? tree.fieldByName(QStringLiteral("SIFRA_DOBAVITELJ")).value().toInt() : 0;
    QString rez;
    {
        const Busy busy(*this);
        for (const QString& code : codes)
            rez = m_store.UpdateArtikelSPravimiPodatki(supplier, code);
    }
    // Only the last answer counts; without a selected node there is none, which is no "OK" either.
    if (rez != text::kResultOk) {
        PrikaziSporocilo(rez, 3000);
        return;
    }
    // The one selected node's tree row re-read takes the article's lookup row with it; the other
    // articles' lookup rows are re-read alone.
    QString reReadWithTree;
    if (codes.size() == 1 && treeRow >= 0 && treeRow < tree.recordCount()) {
        m_articles->rereadArticle(treeRow);
        reReadWithTree = tree.value(treeRow, tree.fieldIndex(kSifra)).toString().trimmed();
    }
    const QHash<QString, int> lookupRows = lookup.isActive() ? rowsByCode(lookup) : QHash<QString, int>();
    for (const QString& code : codes)
        if (code != reReadWithTree)
            reReadLookupRow(lookupRows.value(code, -1));
}

void TfrmNarocilo::acDodajVNarociloExecute() {
    const std::vector<int> rows = selectedArticleRows();
    const std::vector<SelectedNode> nodes = nodesAt(*m_articles->qArtZaloga, rows);
    if (m_articles->cbAutoUpdatePrice && m_articles->cbAutoUpdatePrice->isChecked()) {
        std::vector<QString> codes;
        for (const SelectedNode& node : nodes)
            codes.push_back(node.code); // groups too: the server answers for them as it does
        fetchSelectedPrices(codes, rows.size() == 1 ? rows.front() : -1);
    }
    if (!UrejanjeDovoljeno())
        return;
    data::DataSet& lines = *qryNarocilo_postavke;
    for (const SelectedNode& node : nodes) {
        if (node.parent == QLatin1String("-1"))
            continue;
        {
            const LineEditEnds ends(lines);
            basket::addArticle(lines, node.code);
        }
        if (nodes.size() == 1)
            acSpremeniKolicinoExecute();
    }
}

void TfrmNarocilo::acZbrisiPostavkoExecute() {
    if (!UrejanjeDovoljeno() || qryNarocilo_postavke->isEmpty())
        return;
    data::DataSet& lines = *qryNarocilo_postavke;
    const LineEditEnds ends(lines);
    basket::setQuantity(lines, basket::steppedQuantity(basket::quantityOf(lines), -1));
    if (!basket::quantityIsNone(basket::quantityOf(lines)))
        return;
    if (ui::askYesNo(this, kDeleteLineQuestion))
        lines.deleteRecord();
    else
        basket::setQuantity(lines, 1);
}

void TfrmNarocilo::acPostavkaPlusExecute() {
    if (!UrejanjeDovoljeno() || qryNarocilo_postavke->isEmpty())
        return;
    data::DataSet& lines = *qryNarocilo_postavke;
    const LineEditEnds ends(lines);
    basket::setQuantity(lines, basket::steppedQuantity(basket::quantityOf(lines), 1));
}

void TfrmNarocilo::acPostavkaPriorExecute() {
    if (qryNarocilo_postavke->isActive())
        qryNarocilo_postavke->prior();
}

void TfrmNarocilo::acPostavkaNextExecute() {
    if (qryNarocilo_postavke->isActive())
        qryNarocilo_postavke->next();
}

void TfrmNarocilo::acBrisiPostavkoExecute() {
    // A deletion the data layer refuses (no line, read-only lines) reaches the error box.
    if (ui::askYesNo(this, QStringLiteral("Ali želite zbrisati postavko iz naročila?")))
        qryNarocilo_postavke->deleteRecord();
}

QPoint TfrmNarocilo::basketTopLeft() const { return PanelMiddle->mapToGlobal(PanelMiddle->contentsRect().topLeft()); }

void TfrmNarocilo::acSpremeniKolicinoExecute() {
    data::DataSet& lines = *qryNarocilo_postavke;
    TfrmUrejanjePostavke* const dialog = m_dialogs.urejanjePostavke;
    if (!dialog || !lines.isActive() || lines.isEmpty())
        return;
    // Centred over the basket, 20 pixels above its top edge.
    const QPoint xy = basketTopLeft();
    dialog->move(xy.x() + PanelMiddle->width() / 2 - dialog->frameGeometry().width() / 2, xy.y() - 20);
    const bool readOnly = linesReadOnly();
    {
        const LineEditEnds ends(lines);
        if (!readOnly)
            lines.edit();
        dialog->bindTo(dsNarocila_postavke);
        const int result = dialog->exec();
        // Read-only lines were only shown: nothing to store, delete or cancel.
        if (!readOnly) {
            if (result != QDialog::Accepted) {
                lines.cancel();
            } else if (!basket::quantityIsNone(basket::quantityOf(lines))) {
                lines.post();
            } else if (ui::askYesNo(this, kDeleteLineQuestion)) {
                lines.deleteRecord();
            } else {
                lines.cancel();
            }
        }
    }
    if (!lines.hasCurrentRow())
        return;
    const auto& columns = cxViewPostavke->dataModel()->columns();
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].field == kKolicina)
            cxViewPostavke->setCurrentIndex(cxViewPostavke->dataModel()->index(lines.recNo(), c));
}

void TfrmNarocilo::acUrediNarociloExecute() {
    TfrmUrejanjeGlave* const dialog = m_dialogs.urejanjeGlave;
    if (!dialog || !tNarocilo.isActive() || !tNarocilo.hasCurrentRow())
        return;
    const QPoint xy = basketTopLeft();
    dialog->move(xy.x(), xy.y() + 150);
    const bool readOnly = orderReadOnly();
    const LineEditEnds ends(tNarocilo);
    if (!readOnly)
        tNarocilo.edit();
    dialog->bindTo(&dsNarocilo);
    const int result = dialog->exec();
    if (readOnly)
        return;
    if (result != QDialog::Accepted) {
        tNarocilo.cancel();
        return;
    }
    // The note's plain copy has followed each change of the note (the basket's section).
    tNarocilo.post();
}

void TfrmNarocilo::acOsveziCeneNaNarociluExecute() {
    data::DataSet& lines = *qryNarocilo_postavke;
    if (!lines.isActive())
        return;
    // The message of a refresh that stopped for want of the server, shown once the bar is gone.
    QString stopped;
    {
        const Busy busy(*this);
        // Display updates of the lines and the tree are resumed and the bar hidden however the
        // refresh ends, also when a database error passes.
        data::DataSet& tree = *m_articles->qArtZaloga;
        const data::DataSet& lookup = *m_articles->qArtZaloga2;
        const data::ControlsDisabled quietLines(lines);
        const data::ControlsDisabled quietTree(tree);
        lines.first();
        RefreshBar bar(ProgressBarRefreshPraveCene, lines.recordCount());
        QApplication::processEvents();
        // The supplier the picker's list stands on: the one whose server the prices come from.
        const int supplier = tDobaviteljSIFRA();
        const int sifra = lines.fieldIndex(kSifra);
        const QHash<QString, int> treeRows =
            tree.isActive() ? rowsByCode(tree, QStringLiteral("SIFRA_DOBAVITELJ"), QString::number(supplier))
                            : QHash<QString, int>();
        const QHash<QString, int> lookupRows = lookup.isActive() ? rowsByCode(lookup) : QHash<QString, int>();
        int notRefreshed = 0;
        for (int row = 0; row < lines.recordCount(); ++row) {
            lines.moveTo(row);
            const QString code = lines.value(row, sifra).toString();
            bool brezStreznika = false;
            const QString rez = m_store.UpdateArtikelSPravimiPodatki(supplier, code, &brezStreznika);
            if (brezStreznika) {
                // Without the server every further line would wait for nothing: the refresh stops.
                stopped = QStringLiteral("Osveževanje cen je prekinjeno: %1\r\nNeosveženih postavk: %2 od %3.")
                              .arg(rez)
                              .arg(notRefreshed + lines.recordCount() - row)
                              .arg(lines.recordCount());
                break;
            }
            if (rez != text::kResultOk) {
                ++notRefreshed;
                PrikaziSporocilo(rez, 3000);
            }
            // The tree's row re-read takes the article's lookup row with it.
            if (const int treeRow = treeRows.value(code, -1); treeRow >= 0)
                m_articles->rereadArticle(treeRow);
            else
                reReadLookupRow(lookupRows.value(code, -1));
            bar.step();
        }
        lines.refresh();
    }
    if (!stopped.isEmpty())
        ui::showMessage(this, stopped);
}
