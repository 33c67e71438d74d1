#pragma once
// The order window's article region: the search box with its options, the current supplier's
// article tree with its tool bar and popup menu, and the supplier's article list that the basket
// looks its lines up in. It owns its widgets and datasets and runs the search; the window wires its
// actions and runs what needs the store and the server: the code-list refresh, an article's real
// price and its picture.

#include <QColor>
#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QTimer;
class QToolButton;

namespace data {
class Connection;
class DataSet;
class DataSource;
} // namespace data

namespace ui {
class DataTreeView;
} // namespace ui

namespace narocilo {

class ArticleGroupingBox;

class ArticlePanel : public QWidget {
    Q_OBJECT
public:
    // Connects an action to its handler as the window does: run once the triggering event has
    // finished, refused while the window is busy, what the handler lets through shown.
    using ConnectAction = std::function<void(QAction*, std::function<void()>)>;

    // Makes the datasets, which the basket needs before the widgets exist. currentSupplier gives
    // the code of the window's current supplier, 0 for none.
    ArticlePanel(data::Connection& connection, ConnectAction connectAction, std::function<int()> currentSupplier,
                 QWidget* parent);

    // Makes the widgets and starts the delayed first search. The strip left of the tree holds
    // stripActions (those that exist); a node activated in the tree triggers addToOrder;
    // supplierRecord is the current supplier's record, whose last refresh the panel shows.
    void build(const std::vector<QAction*>& stripActions, QAction* addToOrder, data::DataSource* supplierRecord);

    // The rows of qArtZaloga that the user selected in the tree, in the order the user selected them.
    std::vector<int> selectedArticleRows() const;
    void OdpriArtikleDobavitelja();
    void ZakasniIskanje();
    void IsciArtikle();
    // The tree's columns and row colours for the current supplier's settings.
    void applySupplierToArticles(int stockMode, bool hideDiscounts, const QColor& freeColumnColour);
    void fitTreeColumns(); // widens the price columns to the largest price
    // Re-reads one row of the tree query in place through its row-fetch statement (the tree keeps
    // its expansion, focus and selection; the row becomes qArtZaloga's current row), and the
    // article's row of qArtZaloga2.
    void rereadArticle(int treeRow);

    // The tree query (data source dsArtikel) and the supplier's article list that the basket looks
    // up (dsArtZaloga2).
    data::DataSet* qArtZaloga = nullptr;
    data::DataSource* dsArtikel = nullptr;
    data::DataSet* qArtZaloga2 = nullptr;
    data::DataSource* dsArtZaloga2 = nullptr;

    // Read and written by the window's frame (options file, layout file).
    QCheckBox* cbZaloga = nullptr;
    ArticleGroupingBox* cbPrikaziPo = nullptr; // "Prikaži po": the radio group of the two groupings
    QCheckBox* cbLimitRows = nullptr;
    QCheckBox* cbAutoUpdatePrice = nullptr;
    QLineEdit* edtSearch = nullptr;
    QTimer* TimerSearchArt = nullptr;
    ui::DataTreeView* cxDBTreeList1 = nullptr;

    QAction* acSearch = nullptr;
    QAction* acRefresh = nullptr;
    QToolButton* btnSearch = nullptr;
    QToolButton* btnRefresh = nullptr;
    QLabel* cxRecCount = nullptr;
    QLabel* lblStatusPrenos = nullptr;
    QProgressBar* progressPrenos = nullptr;
    QLabel* lblCasOsvezitve = nullptr; // the current supplier's CAS_ZADNJE_OSVEZITVE
    QToolButton* ToolButton2 = nullptr; // expands every node
    QToolButton* ToolButton1 = nullptr; // collapses every node
    QMenu* PopupMenuArtTree = nullptr;
    QAction* Preraunajpravocenoinrabat1 = nullptr;
    QAction* Pokazisliko1 = nullptr;

private:
    QWidget* buildSearchArea(data::DataSource* supplierRecord);
    QWidget* buildTreeArea(const std::vector<QAction*>& stripActions, QAction* addToOrder);
    void buildTree(QAction* addToOrder);
    int SkrijPrazneSkupine();
    void TimerSearchArtTimer();
    void PopupMenuArtTreePopup(const QPoint& at);
    QVariant articleRowBackground(int row) const;

    ConnectAction m_connectAction;
    std::function<int()> m_currentSupplier;
    int m_lookupSupplier = 0; // qArtZaloga2's parameter SIFRA_DOBAVITELJ
    QColor cxStyleProsto_C1_Set{0, 0, 128};
};

} // namespace narocilo
