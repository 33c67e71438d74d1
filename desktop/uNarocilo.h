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
class QTreeView;

namespace ui {
class DataGrid;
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

    // Read and written by the frame (options file, layout file).
    QCheckBox* cbZaloga = nullptr;
    QComboBox* cbPrikaziPo = nullptr;
    QCheckBox* cbLimitRows = nullptr;
    QCheckBox* cbAutoUpdatePrice = nullptr;
    QLineEdit* edtSearch = nullptr;
    QTimer* TimerSearchArt = nullptr;
    QTreeView* cxDBTreeList1 = nullptr;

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
