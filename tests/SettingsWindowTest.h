#pragma once
// The settings window on a fresh local store, with helpers to reach its controls, to put supplier
// rows into the database and to answer its dialogs.

#include "LocalStore.h"
#include "SupplierRow.h"
#include "qt_test_support.h"

#include "desktop/nastavitve/uNastavitve.h"
#include "platform/ui/RecordNavigator.h"
#include "serverlink/uDMSync.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <memory>

#include <gtest/gtest.h>

// A supplier row as a complete set-up leaves it: every column has a value.
inline testdb::SupplierRow fullSupplier(int sifra, const QString& naziv) {
    return {.sifra = sifra,
            .host = QStringLiteral("strežnik.si"),
            .port = 211,
            .naziv = naziv,
            .sifriranjeOd = 100,
            .sifriranjeDo = 200,
            .skladisce = 3,
            .partner = 5,
            .sMesto = 9,
            .vseNastavljeno = 1,
            .partnerNaziv = QStringLiteral("Partner Čevljar d.o.o."),
            .partnerRabat = 12.5,
            .komercialist = QStringLiteral("K1"),
            .ausername = QStringLiteral("uporabnik"),
            .apassword = QStringLiteral("geslo"),
            .prodajalna = 7,
            .prodajalnaNaziv = QStringLiteral("Trgovina Šiška"),
            .skladisceZaloga = QStringLiteral("1, 4, 44"),
            .zalogaNastavitev = 1,
            .prostoC1 = QStringLiteral("PROSTO"),
            .prostoC1Color = QStringLiteral("clNavy"),
            .skrijRabate = 1,
            .casZadnjeOsvezitve = QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 890))};
}

// How the dialogs of one action are answered: file dialogs choose file (or are cancelled when it
// is empty), question boxes get answer (or are closed).
struct DialogScript {
    QString file;
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    QStringList fileDialogTitles;
    QStringList proposedNames; // the file name each file dialog proposed

    void operator()(QWidget* modal) {
        if (auto* d = qobject_cast<QFileDialog*>(modal)) {
            fileDialogTitles << d->windowTitle();
            // The dialog's own file-name field: selectFile leaves it alone while it has the focus.
            auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            proposedNames << (name ? name->text() : QString());
            if (file.isEmpty()) {
                d->reject();
            } else {
                if (name)
                    name->setText(file);
                static_cast<QDialog*>(d)->accept(); // QFileDialog::accept checks the name first
            }
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (QAbstractButton* b = box->button(answer))
                b->click();
        }
    }
};

// The window, the local store and the server link it works with, in a temporary current folder.
class SettingsWindowHelpers {
protected:
    TempCurrentDir dir;
    LocalStore store;
    TdmSync link{&store.dm};
    std::unique_ptr<TfrmSettings> window;

    // New suppliers take keys above those the tests give their rows.
    SettingsWindowHelpers() {
        exec(QStringLiteral("SET GENERATOR DOBAVITELJ_GEN TO 100"));
    }
    ~SettingsWindowHelpers() {
        window.reset();
    }

    void openWindow() {
        window = std::make_unique<TfrmSettings>(store.dm, link);
        window->resize(1100, 700);
        window->show();
    }
    template <class T> T* child(const char* name) const {
        T* c = window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    void exec(const QString& sql) {
        data::Query q(store.dm.ADConnection, sql);
        q.execSQL();
    }
    void insert(const testdb::SupplierRow& row) { row.insert(store.dm.ADConnection); }
    void addFullSupplier(int sifra, const QString& naziv) { insert(fullSupplier(sifra, naziv)); }
    // The stored row of a supplier: each column by name; empty when there is no such row.
    QVariantMap stored(int sifra) {
        data::Query q(store.dm.ADConnection, QStringLiteral("SELECT * FROM DOBAVITELJ WHERE SIFRA = %1").arg(sifra));
        q.open();
        QVariantMap row;
        if (!q.isEmpty())
            for (int c = 0; c < int(q.columns().size()); ++c)
                row.insert(q.columns()[size_t(c)].name, q.value(0, c));
        return row;
    }
    int supplierCount() {
        data::Query q(store.dm.ADConnection, QStringLiteral("SELECT COUNT(*) FROM DOBAVITELJ"));
        q.open();
        return q.value(0, 0).toInt();
    }

    QTabWidget* tabs() const { return child<QTabWidget>("pcMain"); }
    bool tabShown(const char* page) const { return tabs()->isTabVisible(tabs()->indexOf(child<QWidget>(page))); }
    QTableView* grid() const { return child<QTableView>("gridDobavitelj"); }
    QToolButton* navigator(ui::RecordNavigator::Button b) const {
        return child<ui::RecordNavigator>("cxDBNavigator1")->button(b);
    }
    void click(const char* button) { clickAndRun(child<QAbstractButton>(button)); }
    void typePassword(const QString& text) {
        auto* edit = child<QLineEdit>("edtPassOdklep");
        edit->setText(text);
    }
    void unlock() {
        typePassword(QStringLiteral("kolpirta!"));
        click("btnOdkleni");
    }
};

class SettingsWindowTest : public ::testing::Test, public SettingsWindowHelpers {};
