#pragma once
// The settings window: the supplier records, their connection test and account set-up, the lock
// that a fixed password lifts, the export and import of one supplier's settings file, and a
// console that runs SQL on the local database. It works on the local store's connection and asks
// the supplier's server through the server link, both given to it, and frees itself when closed.

#include "desktop/DocumentWindow.h"
#include "platform/data/DataSource.h"

class QCheckBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TdmMain;
class TdmSync;

namespace ui {
class ColorChoice;
class DataGrid;
class RecordNavigator;
class SpinEdit;
} // namespace ui

class TfrmSettings : public DocumentWindow {
    Q_OBJECT
public:
    TfrmSettings(TdmMain& dmMain, TdmSync& dmSync);
    ~TfrmSettings() override;

private:
    void buildLayout();
    void bindEditors();

    void FormCreate();
    void SetZaklenjeno(bool value);
    void btnOdkleniClick();
    void dsDobaviteljStateChange();
    void tDobaviteljNewRecord();
    bool PreveriNastavitve();
    void cxButton2Click();
    void cxButton1Click();
    void btnIzvozClick();
    void btnUvozClick();
    void cxButton3Click();

    TdmMain& m_dmMain;
    TdmSync& m_dmSync;
    // The supplier table and the console's query, on the local store's connection.
    data::DataSet tDobavitelj;
    data::DataSource dsDobavitelj{&tDobavitelj};
    data::Query qTemp;
    bool FZaklenjeno = true;

    QWidget* pnlOdklep;
    QLineEdit* edtPassOdklep;
    QPushButton* btnOdkleni;
    QPushButton* btnIzvoz;
    QPushButton* btnUvoz;
    ui::RecordNavigator* cxDBNavigator1;
    ui::DataGrid* gridDobavitelj;

    QTabWidget* pcMain;
    QWidget* tsSettings;
    QWidget* tsSql;

    QLineEdit* edtHost;
    ui::SpinEdit* edtPort;
    QLineEdit* edtUporabnik;
    QLineEdit* edtGeslo;
    ui::SpinEdit* edtPartner;
    QLabel* lblPartnerNaziv;
    ui::SpinEdit* edtProdajalna;
    QLabel* lblProdajalnaNaziv;
    QPushButton* cxButton2;
    QLineEdit* edtOpis;
    ui::SpinEdit* edtSifriranjeOd;
    ui::SpinEdit* edtSifriranjeDo;
    QLineEdit* edtKomercialist;
    ui::SpinEdit* edtSkladisce;
    QLineEdit* edtSkladisceZaloga;
    QComboBox* edtPrikazZaloge;
    QLabel* lblPartnerRabat;
    QLineEdit* edtDodatnoPolje;
    ui::ColorChoice* cbDodatnoPoljeColor;
    QCheckBox* cbSkrijRabat;
    QPushButton* cxButton1;

    QPlainTextEdit* cxMemoSql;
    QPushButton* cxButton3;

    QFileDialog* SaveDialog1;
    QFileDialog* OpenDialog1;
};
