// The order window's middle panel: the current order's note and lines.

#include "desktop/narocilo/uNarocilo.h"
#include "desktop/narocilo/ArticlePanel.h"
#include "desktop/FormFont.h"

#include "desktop/narocilo/basket/LineDataSet.h"
#include "desktop/narocilo/basket/LineGrid.h"
#include "desktop/narocilo/basket/RichTextField.h"
#include "desktop/narocilo/basket/WrappedActionButton.h"
#include "platform/richtext/Rtf.h"
#include "platform/text/Cp1250.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/MessageBoxes.h"
#include "store/uDMMain.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

void TfrmNarocilo::createLineDataSets() {
    qryNarocilo_postavke = new data::DataSet(m_store.ADConnection, this);
    qryNarocilo_postavke->setObjectName(QStringLiteral("qryNarocilo_postavke"));
    dsNarocila_postavke = new data::DataSource(qryNarocilo_postavke, this);
    dsNarocila_postavke->setObjectName(QStringLiteral("dsNarocila_postavke"));
    // The lines look their articles up in the supplier's article list of the article region
    // (created before this step); a row of it re-read alone after the article's real price was
    // fetched recomputes only the lines that show that article.
    basket::setUpLines(*qryNarocilo_postavke, *m_articles->qArtZaloga2);
    connect(qryNarocilo_postavke, &data::DataSet::newRecord, this, &TfrmNarocilo::qryNarocilo_postavkeNewRecord);
    connect(qryNarocilo_postavke, &data::DataSet::beforeRefresh, this,
            &TfrmNarocilo::qryNarocilo_postavkeBeforeRefresh);

    // The lines follow the current order.
    connect(&dsNarocilo, &data::DataSource::currentChanged, this, &TfrmNarocilo::followCurrentOrder);
    connect(&dsNarocilo, &data::DataSource::rowsReset, this, &TfrmNarocilo::followCurrentOrder);
    connect(&dsNarocilo, &data::DataSource::stateChanged, this, &TfrmNarocilo::followCurrentOrder);
    followCurrentOrder();
}

void TfrmNarocilo::followCurrentOrder() {
    // Runs inside the order list's signals: an error is shown once the event is over, so that the
    // list's other receivers (its grid, the note) still follow the order. Lines that failed to open
    // stay closed and are selected again at the next change.
    ui::guardedLater(this, [this] {
        const QVariant key = tNarocilo.isActive() && tNarocilo.hasCurrentRow()
                                 ? tNarocilo.fieldByName(QStringLiteral("ID_ZJ_NAR_KUPCI")).value()
                                 : QVariant();
        if (qryNarocilo_postavke->isActive() && key == m_linesOrderKey)
            return;
        m_linesOrderKey = key;
        qryNarocilo_postavke->setParam(QStringLiteral("ID_ZJ_NAR_KUPCI"), key);
        qryNarocilo_postavke->open();
    });
}

void TfrmNarocilo::qryNarocilo_postavkeNewRecord() {
    qryNarocilo_postavke->setFieldValue(QStringLiteral("AUTO_ID"),
                                        m_store.GetNextGenID(QStringLiteral("ZJ_NAR_KUPCI_KNJ_GEN")));
    qryNarocilo_postavke->setFieldValue(QStringLiteral("ID_ZJ_NAR_KUPCI"), m_linesOrderKey);
}

void TfrmNarocilo::qryNarocilo_postavkeBeforeRefresh() {
    if (m_articles->qArtZaloga2->isActive())
        m_articles->qArtZaloga2->refresh();
}

void TfrmNarocilo::buildBasketPanel(QWidget* content) {
    // The strip: the note on the left, the line buttons on the right.
    auto* strip = new QWidget;
    strip->setFixedHeight(ui::scaledY(185));
    auto* noteLabel = new QLabel(QStringLiteral("Opomba naročila (vidi dobavitelj)"));
    edtOpomba = new QTextEdit;
    edtOpomba->setObjectName(QStringLiteral("edtOpomba"));
    edtOpomba->setFixedHeight(ui::scaledY(146));
    edtOpomba->setTabChangesFocus(true);
    m_noteField = new RichTextField(edtOpomba, QStringLiteral("BESEDILO"));
    m_noteField->setDataSource(&dsNarocilo);
    m_noteField->setFollowsReadOnly(true); // an order that cannot be changed takes no typing
    // The plain copy follows every change of the note written into the current header: typed here or
    // in the note dialog (the editor here has shown the new note by then).
    connect(&tNarocilo, &data::DataSet::fieldChanged, this, [this](const QString& field) {
        if (field.compare(QLatin1String("BESEDILO"), Qt::CaseInsensitive) == 0)
            edtOpombaPropertiesEditValueChanged();
    });
    edtOpombaPlain = new QPlainTextEdit(strip);
    edtOpombaPlain->setObjectName(QStringLiteral("edtOpombaPlain"));
    edtOpombaPlain->hide();
    auto* note = new QVBoxLayout;
    note->setContentsMargins(4, 4, 4, 0);
    note->addStretch();
    note->addWidget(noteLabel);
    note->addWidget(edtOpomba);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->addLayout(note, 1);
    row->addWidget(buildLineButtons(), 0, Qt::AlignTop | Qt::AlignRight);

    cxViewPostavke = new ui::DataGrid(dsNarocila_postavke, basket::lineColumns());
    cxViewPostavke->setObjectName(QStringLiteral("cxViewPostavke"));
    basket::styleLineGrid(cxViewPostavke, formFont(13), [this] { return currentOrderStatus(); });
    // A change of the current order's status recolours the lines.
    connect(&dsNarocilo, &data::DataSource::rowChanged, cxViewPostavke->viewport(), qOverload<>(&QWidget::update));
    connect(&dsNarocilo, &data::DataSource::currentChanged, cxViewPostavke->viewport(),
            qOverload<>(&QWidget::update));
    cxViewPostavkeFooter = new basket::LineGridFooter(cxViewPostavke);
    // Double-click and Enter change the quantity, once the event is over.
    connect(cxViewPostavke, &QAbstractItemView::doubleClicked, acSpremeniKolicino, &QAction::trigger,
            Qt::QueuedConnection);
    basket::onEnterKey(cxViewPostavke, [this] {
        QMetaObject::invokeMethod(acSpremeniKolicino, &QAction::trigger, Qt::QueuedConnection);
    });

    ProgressBarRefreshPraveCene = new QProgressBar;
    ProgressBarRefreshPraveCene->setObjectName(QStringLiteral("ProgressBarRefreshPraveCene"));
    ProgressBarRefreshPraveCene->setFixedHeight(ui::scaledY(17));
    ProgressBarRefreshPraveCene->hide();

    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(strip);
    column->addWidget(cxViewPostavke, 1);
    column->addWidget(cxViewPostavkeFooter);
    column->addWidget(ProgressBarRefreshPraveCene);
}

QWidget* TfrmNarocilo::buildLineButtons() {
    auto* part = new QWidget;
    part->setFixedWidth(ui::scaledX(251));
    auto pictureButton = [](QAction* action) {
        auto* b = new QToolButton;
        b->setDefaultAction(action);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setIconSize(QSize(32, 32));
        b->setFixedSize(ui::scaled(QSize(46, 40)));
        return b;
    };
    // A cross: previous above, next below, plus on the left, minus on the right.
    auto* cross = new QGridLayout;
    cross->setSpacing(2);
    cross->addWidget(pictureButton(acPostavkaPrior), 0, 1);
    cross->addWidget(pictureButton(acPostavkaPlus), 1, 0);
    cross->addWidget(pictureButton(acPostavkaMinus), 1, 2);
    cross->addWidget(pictureButton(acPostavkaNext), 2, 1);
    auto* refresh = new basket::WrappedActionButton(acOsveziCeneNaNarocilu);
    refresh->setFixedSize(ui::scaled(QSize(110, 40)));
    auto* remove = new basket::WrappedActionButton(acBrisiPostavko);
    remove->setFixedSize(ui::scaled(QSize(115, 40)));
    auto* wide = new QHBoxLayout;
    wide->setSpacing(4);
    wide->addWidget(refresh);
    wide->addWidget(remove);
    auto* column = new QVBoxLayout(part);
    column->setContentsMargins(4, 4, 4, 4);
    column->addLayout(cross);
    column->addLayout(wide);
    return part;
}

void TfrmNarocilo::edtOpombaPropertiesEditValueChanged() {
    // The note's lines without formatting, read from the header's note as stored (the same text the
    // editor shows, also while its controls hold their signals back). The copy holds only what the
    // database's code page can: a character it lacks gets its nearest stand-in there, while the note
    // itself keeps the character.
    const QString note = tNarocilo.fieldByName(QStringLiteral("BESEDILO")).asString();
    const QString plain = text::nearestCp1250Text(richtext::plainTextOf(note));
    edtOpombaPlain->setPlainText(QString(plain).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    ui::guardedLater(this, [&] {
        tNarocilo.edit();
        tNarocilo.setFieldValue(QStringLiteral("BESEDILO_PLAIN"), plain);
    });
}

void TfrmNarocilo::applySupplierToLines(int stockMode, bool hideDiscounts) {
    basket::applySupplierToLineGrid(cxViewPostavke, stockMode, hideDiscounts);
}
