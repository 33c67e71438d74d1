#pragma once
// The order window: the user works here with one supplier at a time, picks the current supplier,
// manages its orders, fills the current order's basket and browses its articles. It works on the
// local store's connection (dmMain must exist) and frees itself when closed.
//
// One class over five source files, one per region; each section below names its region and file.
// The frame (section 1) builds the window and calls the other regions' hooks in this order:
// buildLineActions, createArticleDataSets, createLineDataSets, then the panels (buildBasketPanel,
// buildArticlePanel), then the window's creation steps.

#include "desktop/DocumentWindow.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

#include <QColor>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QSplitter;
class QStatusBar;
class QTimer;
class QToolButton;
class QTreeView;

namespace ui {
class DataGrid;
class DataTreeView;
} // namespace ui

class TfrmNarocilo : public DocumentWindow {
    Q_OBJECT
public:
    TfrmNarocilo();
    ~TfrmNarocilo() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // ---- 1. frame and supplier ............ desktop/uNarocilo.cpp

    void buildFrame();
    QWidget* buildSupplierStrip();
    // A panel with a header of the given caption; returns the area below the header.
    QWidget* panelWithHeader(QWidget* panel, QLabel* header);
    void FormCreate();
    void FormClose();
    void NastaviDobavitelja();
    void PrikaziSporocilo(const QString& text, int interval);
    void TimerStatusTimer();
    void PrikaziOpozorilo(const QString& text);

    QSplitter* splitter = nullptr;
    QWidget* PanelLeft = nullptr;
    QWidget* PanelMiddle = nullptr;
    QWidget* PanelRight = nullptr;
    QLabel* PanelKosarica = nullptr; // the basket's header; its text is PrikaziStevilkoNarocila's
    QLabel* lblStatus = nullptr;     // the set-up banner
    QStatusBar* StatusBar1 = nullptr;
    QTimer* TimerStatus = nullptr;

    // The current supplier's data source: master of the supplier record, the order list and the
    // article tree query (each linked by SIFRA_DOBAVITELJ).
    data::DataSource dsCurrPartner;

    // ---- 2. orders and their status ....... desktop/uNarociloNarocila.cpp

    void buildOrdersPanel(QWidget* content);

    // The current supplier's orders, newest first.
    data::DataSet tNarocilo;
    data::DataSource dsNarocilo{&tNarocilo};

    bool FReadonlyAccNotActive = false;
    bool FReadonlyStatus = false;

    QAction* acDodajNarocilo = nullptr;
    QAction* acBrisiNarocilo = nullptr;
    QAction* acPosljiNarocilo = nullptr;
    QAction* acSpremeniStatusZaPosiljanje = nullptr;
    QAction* acSpremeniStatusZakljuceno = nullptr;
    QAction* acOsveziStatuse = nullptr;
    QAction* acOsveziNarocila = nullptr;
    QGroupBox* rgStatus = nullptr;
    QButtonGroup* rgStatusItems = nullptr;
    QProgressBar* ProgressBarStatus = nullptr;

    // ---- 3. basket: lines and note ........ desktop/uNarociloPostavke.cpp

    void createLineDataSets();
    void buildBasketPanel(QWidget* content);
    void applySupplierToLines(int stockMode, bool hideDiscounts);

    // The current order's lines (master dsNarocilo), created by createLineDataSets.
    data::DataSet* qryNarocilo_postavke = nullptr;
    data::DataSource* dsNarocila_postavke = nullptr;
    ui::DataGrid* cxViewPostavke = nullptr;

    // ---- 4. articles: tree, search, picture  desktop/uNarociloArtikli.cpp

    void createArticleDataSets();
    void buildArticlePanel(QWidget* content);
    void OdpriArtikleDobavitelja();
    void ZakasniIskanje();
    void applySupplierToArticles(int stockMode, bool hideDiscounts, const QColor& freeColumnColour);

    QWidget* buildSearchArea();
    QWidget* buildTreeArea();
    void buildTree();
    int articleSupplier() const; // the current supplier's code; 0 without one
    void IsciArtikle();
    int SkrijPrazneSkupine();
    void TimerSearchArtTimer();
    void acRefreshExecute();
    void showRefreshDate();
    void PopupMenuArtTreePopup(const QPoint& at);
    void Preraunajpravocenoinrabat1Click();
    void PokazislikoClick();
    void PrikaziSliko(const QString& sifra);
    QVariant articleRowBackground(int row) const;
    // Re-reads one row of the tree query in place, and the article's row of qArtZaloga2.
    void rereadArticle(int treeRow);

    // The tree query (data source dsArtikel) and the supplier's article list that the basket looks
    // up (dsArtZaloga2); made by createArticleDataSets, owned by the window.
    data::DataSet* qArtZaloga = nullptr;
    data::DataSource* dsArtikel = nullptr;
    data::DataSet* qArtZaloga2 = nullptr;
    data::DataSource* dsArtZaloga2 = nullptr;
    int FArtZaloga2Dobavitelj = 0; // qArtZaloga2's parameter SIFRA_DOBAVITELJ

    // Read and written by the frame (options file, layout file).
    QCheckBox* cbZaloga = nullptr;
    QComboBox* cbPrikaziPo = nullptr;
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
    QColor cxStyleProsto_C1_Set{0, 0, 128};
    bool FRefreshing = false; // the code-list refresh is running

    // ---- 5. line actions .................. desktop/uNarociloAkcije.cpp

    void buildLineActions();

    QAction* acDodajVNarocilo = nullptr;
    QAction* acZbrisiPostavko = nullptr;
    QAction* acPostavkaPlus = nullptr;
    QAction* acPostavkaMinus = nullptr;
    QAction* acPostavkaPrior = nullptr;
    QAction* acPostavkaNext = nullptr;
    QAction* acBrisiPostavko = nullptr;
    QAction* acSpremeniKolicino = nullptr;
    QAction* acUrediNarocilo = nullptr;
    QAction* acOsveziCeneNaNarocilu = nullptr;
};
