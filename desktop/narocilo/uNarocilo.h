#pragma once
// The order window: the user works here with one supplier at a time, picks the current supplier,
// manages its orders, fills the current order's basket and browses its articles. It works on the
// local store's connection (the store it is made with) and frees itself when closed.
//
// One class over five source files, one per region; each section below names its region and file.
// The article region is a panel of its own (narocilo::ArticlePanel) that owns its widgets and
// datasets; the window makes it, wires its actions and keeps what needs the store.
// The frame (section 1) builds the window and calls the other regions' hooks in this order:
// buildLineActions, createArticleDataSets, createLineDataSets, then the panels (buildBasketPanel,
// buildArticlePanel), then the window's creation steps.

#include "desktop/DocumentWindow.h"
#include "platform/data/DataSet.h"
#include "desktop/narocilo/OrderRules.h"
#include "platform/data/DataSource.h"
#include "platform/data/MemTable.h"

#include <QColor>

#include <functional>
#include <vector>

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
class TdmMain;
class TfrmShowPicture;
class TfrmUrejanjeGlave;
class TfrmUrejanjePostavke;

namespace narocilo {
class ArticlePanel;
} // namespace narocilo

namespace ui {
class DataGrid;
class LookupComboBox;
class DataTreeView;
} // namespace ui

// The windows the order window shows that outlive it, made once by the program: the article
// picture viewer and the dialogs of a line and of the order's note. While one is missing, its
// action does nothing.
struct OrderDialogs {
    TfrmShowPicture* showPicture = nullptr;
    TfrmUrejanjeGlave* urejanjeGlave = nullptr;
    TfrmUrejanjePostavke* urejanjePostavke = nullptr;
};

class TfrmNarocilo : public DocumentWindow {
    Q_OBJECT
public:
    // The window works on the store's connection and calls the store's operations; both must
    // outlive it.
    explicit TfrmNarocilo(TdmMain& store, const OrderDialogs& dialogs = {});
    ~TfrmNarocilo() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // ---- 1. frame and supplier ............ desktop/narocilo/uNarocilo.cpp

public:
    // The code of the current supplier; 0 while none is chosen.
    int currentSupplierCode() const;
    // True while a remote or long operation runs: the window then takes no input.
    bool isBusy() const { return m_busy > 0; }

signals:
    // The window has followed a newly current supplier record: display rules, open lines, status
    // refresh. Also after the first one at creation, which runs once the window is shown.
    void supplierFollowed();

private:
    void buildFrame();
    QWidget* buildSupplierStrip();
    // A panel with a header; returns the area below the header.
    QWidget* panelWithHeader(QWidget* panel, QLabel* header);
    void FormCreate();
    void FormClose();
    void loadCurrentSupplierFile();
    void restoreFormOptions();
    void storeLayouts();
    void restoreLayouts();
    // A start-up file that does not read would break every opening: it is renamed aside
    // (narocilo::setAside) and the reason is shown once the window is up.
    void setAsideAndTell(const QString& file, const QString& why);

    void memCurrDobaviteljAfterOpen();
    // The window follows the chosen supplier (followCurrentSupplier) and keeps the choice in the
    // current-supplier file; false when the file could not be written (the error was shown).
    bool memCurrDobaviteljSIFRA_DOBAVITELJChange(int code);
    // The master links of dsCurrPartner, as one step that asks nothing and shows no box: the
    // supplier record, the store's current supplier, the articles, the display rules, the order
    // list and its lines follow the current code.
    void followCurrentSupplier();
    // NastaviUrejanje for a supplier whose order list has no current row.
    void applyRulesWithoutOrders();
    // The current supplier's record became current: display rules, open lines, status refresh.
    // False when one of them failed; its error was shown once.
    bool tDobavitelj2AfterScroll();
    // A supplier was chosen in the picker (after the picker has written it).
    void DBLookupComboBox1Activated();

    void NastaviDobavitelja();
    void PrikaziSporocilo(const QString& text, int interval);
    void TimerStatusTimer();
    void PrikaziOpozorilo(const QString& text);

    // A long operation: the wait cursor, and no input reaches the window (or its main window)
    // until it ends. Scopes nest.
    class Busy {
    public:
        explicit Busy(TfrmNarocilo& w);
        ~Busy();
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        TfrmNarocilo& m_w;
    };
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Connects an action to a handler, run once the triggering event has finished; what the
    // handler lets through is shown in the error box. Refused silently while the window is busy.
    void connectAction(QAction* action, void (TfrmNarocilo::*handler)());
    void connectAction(QAction* action, std::function<void()> handler);

    TdmMain& m_store;
    const OrderDialogs m_dialogs;

    QSplitter* splitter = nullptr;
    QWidget* PanelLeft = nullptr;
    QWidget* PanelMiddle = nullptr;
    QWidget* PanelRight = nullptr;
    QLabel* PanelKosarica = nullptr; // the basket's header; its text is PrikaziStevilkoNarocila's
    QLabel* lblStatus = nullptr;     // the set-up banner
    ui::LookupComboBox* DBLookupComboBox1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QTimer* TimerStatus = nullptr;
    int m_busy = 0;
    QColor m_freeColumnColour{0xC0, 0xC0, 0xC0};

    // The current supplier: one integer field SIFRA_DOBAVITELJ, one row or none.
    // A memory table, kept whole in the current-supplier file.
    data::DataSet memCurrDobavitelj;
    // The code the window last followed to its end; kNotFollowed after a follow that failed
    // part-way, so that choosing the same supplier again follows it again.
    static constexpr int kNotFollowed = -1;
    int m_followedSupplier = 0;
    // The current supplier's data source: master of the supplier record, the order list and the
    // article tree query (each linked by SIFRA_DOBAVITELJ).
    data::DataSource dsCurrPartner{&memCurrDobavitelj};
    // Every supplier in code order (the picker's list); its current row is the chosen supplier.
    data::DataSet tDobavitelj;
    data::DataSource dsDobavitelj{&tDobavitelj};
    // The current supplier's record, or no row.
    data::DataSet tDobavitelj2;
    data::DataSource dsDobavitelj2{&tDobavitelj2};
    // The code of tDobavitelj's current row: the supplier the store's remote operations serve.
    int tDobaviteljSIFRA() const;

    // ---- 2. orders and their status ....... desktop/narocilo/uNarociloNarocila.cpp

    void buildOrdersPanel(QWidget* content);
    void buildOrderActions();
    // The order list for the current supplier opened again; the status filter stays in force.
    void openOrders();
    // The status filter's item as the order list's client filter.
    void applyOrderFilter();
    // Makes the order with key current; the first row when it is not in the list.
    void locateOrder(int key);
    int currentOrderStatus() const;
    int currentOrderKey() const;
    // The read-only switch of the order list and of the line list.
    void setListsReadOnly(bool readOnly);
    // Sets the current order's status, the read-only switch lifted for the change.
    void writeStatus(int status);
    void showRefusal(const narocilo::Refusal& refusal);

    void NastaviUrejanje();
    void SetReadonlyAccNotActive(bool value) { FReadonlyAccNotActive = value; }
    void SetReadonlyStatus(bool value) { FReadonlyStatus = value; }
    void PrikaziStevilkoNarocila();
    void tNarociloAfterOpen();
    void tNarociloAfterScroll();
    void tNarociloNewRecord();
    void rgStatusPropertiesChange();
    void Vpripravi1Click();
    void Oznaizapoiljanje1Click();
    void acDodajNarociloExecute();
    void acBrisiNarociloExecute();
    void acPosljiNarociloExecute();
    void acSpremeniStatusZaPosiljanjeExecute();
    void acSpremeniStatusZakljucenoExecute();
    void acOsveziStatuseExecute();
    // The status refresh with the lists read again afterwards, also when it failed part-way;
    // false when its result text was not "OK" (shown in the error box). An exception goes on to
    // the caller once the lists are read again.
    bool OsveziStatuse();
    void acOsveziNarocilaExecute();
    void PosljiNarocila(int key);
    // Whether the stored order has been sent: a status of 10 or above and a number.
    bool sentWithNumber(int key) const;

    bool FReadonlyAccNotActive = false;
    bool FReadonlyStatus = false;


    // The current supplier's orders, newest first.
    data::DataSet tNarocilo;
    data::DataSource dsNarocilo{&tNarocilo};
    ui::DataGrid* cxGrid2DBTableView1 = nullptr;
    QMenu* PopupMenuStatusNarocila = nullptr;
    QAction* Vpripravi1 = nullptr;
    QAction* Oznaizapoiljanje1 = nullptr;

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

    // ---- 3. basket: lines and note ........ desktop/narocilo/uNarociloPostavke.cpp

    void createLineDataSets();
    void buildBasketPanel(QWidget* content);
    void applySupplierToLines(int stockMode, bool hideDiscounts);
    QWidget* buildLineButtons();
    void qryNarocilo_postavkeNewRecord();
    void qryNarocilo_postavkeBeforeRefresh();
    void edtOpombaPropertiesEditValueChanged();
    void followCurrentOrder();

    // The current order's lines (master dsNarocilo), created by createLineDataSets.
    data::DataSet* qryNarocilo_postavke = nullptr;
    data::DataSource* dsNarocila_postavke = nullptr;
    ui::DataGrid* cxViewPostavke = nullptr;
    QWidget* cxViewPostavkeFooter = nullptr;
    class QTextEdit* edtOpomba = nullptr;           // the current order's BESEDILO, as rich text
    class RichTextField* m_noteField = nullptr;  // its binding
    class QPlainTextEdit* edtOpombaPlain = nullptr; // hidden: BESEDILO_PLAIN
    QProgressBar* ProgressBarRefreshPraveCene = nullptr;
    QVariant m_linesOrderKey; // the order whose lines are open

    // ---- 4. articles: tree, search, picture  desktop/narocilo/uNarociloArtikli.cpp, ArticlePanel

public:
    // The rows of qArtZaloga that the user selected in the tree, in the order the user selected
    // them (the add action walks them in that order).
    std::vector<int> selectedArticleRows() const;

private:
    // Makes the article panel with its datasets, which the basket looks its lines up in.
    void createArticleDataSets();
    void buildArticlePanel(QWidget* content);
    void acRefreshExecute();
    void Preraunajpravocenoinrabat1Click();
    void PokazislikoClick();
    void PrikaziSliko(const QString& sifra);

    // The article region, owned by the window: its widgets, the tree query qArtZaloga and the
    // basket's article list qArtZaloga2.
    narocilo::ArticlePanel* m_articles = nullptr;

    // ---- 5. line actions .................. desktop/narocilo/uNarociloAkcije.cpp

    void buildLineActions();
    bool UrejanjeDovoljeno();
    bool linesReadOnly() const;
    bool orderReadOnly() const;
    void acDodajVNarociloExecute();
    void acZbrisiPostavkoExecute();
    void acPostavkaPlusExecute();
    void acPostavkaPriorExecute();
    void acPostavkaNextExecute();
    void acBrisiPostavkoExecute();
    void acSpremeniKolicinoExecute();
    void acUrediNarociloExecute();
    void acOsveziCeneNaNarociluExecute();
    void reReadLookupRow(int row); // a row of qArtZaloga2 read again from the database; nothing for -1
    // The real prices of the given article codes fetched from the supplier's server; when the
    // last answer is "OK" the rows that show them are read again (treeRow: the tree row of the one
    // selected node, -1 for none or several), otherwise it is shown.
    void fetchSelectedPrices(const std::vector<QString>& codes, int treeRow);
    QPoint basketTopLeft() const;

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
