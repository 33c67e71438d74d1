// The order window's right panel: the article panel (narocilo::ArticlePanel) made and wired, and what
// of it needs the store and the server: the code-list refresh, the real price of one article and its
// picture.

#include "desktop/narocilo/uNarocilo.h"

#include "desktop/WidgetProgress.h"
#include "desktop/narocilo/ArticlePanel.h"
#include "desktop/uShowPicture.h"
#include "platform/data/DataSet.h"
#include "platform/text/ResultText.h"
#include "platform/ui/MessageBoxes.h"
#include "store/SharedFunc.h"
#include "store/uDMMain.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// A message box shown under the normal cursor while a wait cursor is on.
void showMessageWhileWaiting(QWidget* parent, const QString& text) {
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    ui::showMessage(parent, text);
    QApplication::restoreOverrideCursor();
}

} // namespace

void TfrmNarocilo::createArticleDataSets() {
    const auto connect = [this](QAction* action, std::function<void()> handler) {
        connectAction(action, std::move(handler));
    };
    m_articles = new narocilo::ArticlePanel(m_store.ADConnection, connect, [this] { return currentSupplierCode(); }, this);
}

void TfrmNarocilo::buildArticlePanel(QWidget* content) {
    m_articles->build({acDodajVNarocilo, acZbrisiPostavko}, acDodajVNarocilo, &dsDobavitelj2);
    // Run once the control's own event has finished: each may show boxes.
    connectAction(m_articles->acRefresh, &TfrmNarocilo::acRefreshExecute);
    connectAction(m_articles->Preraunajpravocenoinrabat1, &TfrmNarocilo::Preraunajpravocenoinrabat1Click);
    connectAction(m_articles->Pokazisliko1, &TfrmNarocilo::PokazislikoClick);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_articles);
}

std::vector<int> TfrmNarocilo::selectedArticleRows() const { return m_articles->selectedArticleRows(); }

void TfrmNarocilo::acRefreshExecute() {
    if (currentSupplierCode() <= 0) {
        ui::showMessage(this, QStringLiteral("Izberite podjetje!"));
        return;
    }
    // The window takes no input while the refresh runs; the event loop turns between its rows.
    const Busy busy(*this);
    m_articles->qArtZaloga->close();
    try {
        WidgetProgress progress(m_articles->lblStatusPrenos, m_articles->progressPrenos);
        const QString rez = m_store.PrenosSifrantov(tDobaviteljSIFRA(), progress, QString());
        if (rez != text::kResultOk) {
            showMessageWhileWaiting(this, rez);
        } else if (tDobavitelj2.hasCurrentRow()) {
            tDobavitelj2.edit();
            tDobavitelj2.setFieldValue(QStringLiteral("CAS_ZADNJE_OSVEZITVE"), QDateTime::currentDateTime());
            tDobavitelj2.post();
        }
    } catch (const std::exception& e) {
        if (tDobavitelj2.isEditing())
            tDobavitelj2.cancel();
        showMessageWhileWaiting(this, ui::errorText(e));
    }
    // The ending runs also after a failure: the tree reloads from what the tables hold.
    m_articles->lblStatusPrenos->setText(QStringLiteral("Osvežujem strukturo..."));
    m_articles->lblStatusPrenos->show();
    QCoreApplication::processEvents();
    ui::guarded(this, [&] {
        m_articles->qArtZaloga2->close();
        m_articles->qArtZaloga2->open();
        if (qryNarocilo_postavke) {
            qryNarocilo_postavke->close();
            qryNarocilo_postavke->open();
        }
    });
    m_articles->IsciArtikle();
    m_articles->lblStatusPrenos->hide();
}

void TfrmNarocilo::Preraunajpravocenoinrabat1Click() {
    const data::DataSet& tree = *m_articles->qArtZaloga;
    const int row = tree.isActive() ? tree.recNo() : -1;
    if (row < 0)
        return;
    QString rez;
    {
        const Busy busy(*this);
        rez = m_store.UpdateArtikelSPravimiPodatki(tree.fieldByName(QStringLiteral("SIFRA_DOBAVITELJ")).asInteger(),
                                                   tree.fieldByName(QStringLiteral("SIFRA")).asString());
    }
    if (rez != text::kResultOk) {
        ui::showInformation(this, rez);
        return;
    }
    m_articles->rereadArticle(row);
}

void TfrmNarocilo::PokazislikoClick() {
    const data::DataSet& tree = *m_articles->qArtZaloga;
    if (tree.isActive() && tree.hasCurrentRow())
        PrikaziSliko(tree.fieldByName(QStringLiteral("SIFRA")).asString());
}

void TfrmNarocilo::PrikaziSliko(const QString& sifra) {
    TfrmShowPicture* const viewer = m_dialogs.showPicture;
    if (!viewer)
        return;
    viewer->J = std::make_unique<picture::Picture>();
    QString rez;
    var::Variant answer;
    try {
        const Busy busy(*this);
        answer = m_store.GetImage(tDobaviteljSIFRA(), sifra, rez);
    } catch (const std::exception& e) {
        ui::showMessage(this, QStringLiteral("Napaka pri prenosu slike! ") + ui::errorText(e));
        return;
    }
    if (rez != text::kResultOk) {
        ui::showMessage(this, rez);
        return;
    }
    const std::unique_ptr<io::MemoryStream> stream = VariantToStream(answer);
    if (!stream) {
        ui::showMessage(this, QStringLiteral("Strežnik ni poslal slike."));
        return;
    }
    stream->seek(0);
    const QScreen* screen = viewer->screen() ? viewer->screen() : QGuiApplication::primaryScreen();
    // The frame's size is known once the window has been shown: placed again then, when it differs.
    auto place = [&] { viewer->move(centredOnScreen(screen->size(), viewer->frameGeometry().size())); };
    place();
    viewer->show();
    place();
    try {
        *viewer->J = picture::decodeJpeg(stream->data());
    } catch (const picture::PictureError&) {
        // Not the last article's picture under this one's error.
        viewer->J.reset();
        viewer->AssignPicture();
        throw;
    }
    const bool incomplete = viewer->J->incomplete;
    viewer->AssignPicture();
    viewer->J.reset();
    if (incomplete)
        ui::showMessage(this, QStringLiteral("Slika je nepopolna: datoteka se konča pred koncem slike, zato je "
                                             "prikazan le del, ki ga je bilo mogoče prebrati."));
}

