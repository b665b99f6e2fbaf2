/*
 * Shows prepared pages one at a time in a dialog from which they can be printed or written to PDF
 * and CSV. Page moves, zoom choices and, in the fitting modes, resizes of the scroll area's
 * viewport end in Actualiser, which points the page widget at the current page, works out the
 * scale and refreshes the label and arrows. The page widget owns no page: it paints through a
 * pointer into the window's list. Button clicks go through Action, which hands exceptions to
 * ErrorSink; direct calls of the public methods let them through.
 */
#include "platform/report/ReportPreview.h"

#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/report/ReportOutputs.h"

#include <QtCore/QEvent>
#include <QtCore/QFileInfo>
#include <QtGui/QPainter>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

// The sheet of paper of the page shown, painted by the same routine as the PDF and the printer.
class TRptPageWidget : public QWidget {
public:
    explicit TRptPageWidget(QWidget *AParent) : QWidget(AParent) {}
    // Borrowed from the window's FPages, null when there are no pages; Actualiser sets it again
    // before calling Ajuster.
    const TRptPreparedPage *Page = nullptr;
    double DotsPerMm = 4;

    // Must run after Page or DotsPerMm changes. A page 210 mm wide at 4 dots per millimetre gives
    // a widget 840 + 2 * 12 = 864 pixels wide. Without a page the size stays as it was and just a
    // repaint is asked for.
    void Ajuster() {
        if (Page)
            setFixedSize(int(Page->Width * DotsPerMm) + 2 * Bord, int(Page->Height * DotsPerMm) + 2 * Bord);
        update();
    }
    static constexpr int Bord = 12;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Dark));
        if (!Page)
            return;
        const QRectF feuille(Bord, Bord, Page->Width * DotsPerMm, Page->Height * DotsPerMm);
        p.fillRect(feuille.translated(3, 3), QColor(0, 0, 0, 90));
        p.fillRect(feuille, Qt::white);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // The origin moves to the sheet's corner first; the clip is then given in those moved
        // coordinates and keeps content that overruns the page off the dark margin.
        p.translate(feuille.topLeft());
        p.setClipRect(QRectF(QPointF(0, 0), feuille.size()));
        RptPaintPage(p, *Page, DotsPerMm);
    }
};

namespace {
QString DemanderFichier(QWidget *AOwner, const QString &ATitle, const QString &AFilter) {
    return QFileDialog::getSaveFileName(AOwner, ATitle, QString(), AFilter);
}

// The extension is added to a name without a suffix: "bilan" becomes "bilan.pdf", while
// "bilan.txt" is kept as typed.
QString AvecExtension(const QString &AName, const QString &AExt) {
    return QFileInfo(AName).suffix().isEmpty() ? AName + QLatin1Char('.') + AExt : AName;
}

// Zoom choices of the list, in the order shown; 0 and -1 stand for the two modes.
struct TChoixZoom {
    const char *Texte;
    double Facteur;
};
// Rows 0 and 1 must stay the two modes, because the constructor and SetZoomMode select them by
// position.
const TChoixZoom ChoixZoom[] = {{"Page entière", 0}, {"Largeur de page", -1}, {"50 %", 0.5}, {"75 %", 0.75},
                                {"100 %", 1},        {"150 %", 1.5},          {"200 %", 2}};
} // namespace

TRptPreview::TRptPreview(TRptPreparedPages APages, const QString &ATitle, QWidget *AParent)
    : QDialog(AParent), FPages(std::move(APages)), FTitle(ATitle) {
    setObjectName(QStringLiteral("RptPreview"));
    setWindowTitle(ATitle.isEmpty() ? QStringLiteral("Aperçu avant impression")
                                    : QStringLiteral("Aperçu : %1").arg(ATitle));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    FPrintOptions.Title = ATitle;
    ChoixFichier = DemanderFichier;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FBar = new QToolBar(this);
    FBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(FBar);
    QStyle *st = style();
    // The work f is copied into the connection, because a click comes long after this local lambda
    // and its reference captures are gone.
    auto bouton = [&](QStyle::StandardPixmap AIcon, const QString &ATexte, const QString &AHint, auto f) {
        QAction *a = FBar->addAction(st->standardIcon(AIcon), ATexte);
        a->setToolTip(AHint);
        a->setObjectName(ATexte);
        connect(a, &QAction::triggered, this, [this, f] { Action(f); });
        return a;
    };
    bouton(QStyle::SP_DialogSaveButton, QStringLiteral("Imprimer"), QStringLiteral("Imprimer le rapport"),
           [this] { Imprimer(); });
    bouton(QStyle::SP_FileIcon, QStringLiteral("PDF"), QStringLiteral("Exporter le rapport en PDF"),
           [this] { ExporterPdf(); });
    bouton(QStyle::SP_FileDialogDetailedView, QStringLiteral("CSV"),
           QStringLiteral("Exporter le rapport en CSV"), [this] { ExporterCsv(); });
    FBar->addSeparator();
    FPremiere = bouton(QStyle::SP_MediaSkipBackward, QString(), QStringLiteral("Première page"),
                       [this] { PremierePage(); });
    FPrecedente = bouton(QStyle::SP_MediaSeekBackward, QString(), QStringLiteral("Page précédente"),
                         [this] { PagePrecedente(); });
    FLabelPage = new QLabel(FBar);
    FLabelPage->setObjectName(QStringLiteral("LabelPage"));
    FLabelPage->setContentsMargins(8, 0, 8, 0);
    FBar->addWidget(FLabelPage);
    FSuivante = bouton(QStyle::SP_MediaSeekForward, QString(), QStringLiteral("Page suivante"),
                       [this] { PageSuivante(); });
    FDerniere = bouton(QStyle::SP_MediaSkipForward, QString(), QStringLiteral("Dernière page"),
                       [this] { DernierePage(); });
    FBar->addSeparator();
    FBar->addWidget(new QLabel(QStringLiteral(" Zoom "), FBar));
    FZoomBox = new QComboBox(FBar);
    FZoomBox->setObjectName(QStringLiteral("Zoom"));
    for (const auto &c : ChoixZoom)
        FZoomBox->addItem(QString::fromUtf8(c.Texte), c.Facteur);
    FBar->addWidget(FZoomBox);
    // The activated signal fires for the user's choice, not for setCurrentIndex, so the calls in
    // SetZoom and SetZoomMode do not come back here.
    connect(FZoomBox, &QComboBox::activated, this, [this](int i) {
        const double f = FZoomBox->itemData(i).toDouble();
        if (f == 0)
            SetZoomMode(TZoomMode::PageEntiere);
        else if (f < 0)
            SetZoomMode(TZoomMode::LargeurPage);
        else
            SetZoom(f);
    });
    FBar->addSeparator();
    bouton(QStyle::SP_DialogCloseButton, QStringLiteral("Fermer"), QStringLiteral("Fermer l'aperçu"),
           [this] { reject(); });

    FScroll = new QScrollArea(this);
    FScroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    FScroll->setBackgroundRole(QPalette::Dark);
    FPageWidget = new TRptPageWidget(FScroll);
    FScroll->setWidget(FPageWidget);
    FScroll->viewport()->installEventFilter(this);
    layout->addWidget(FScroll, 1);
    // Row 1 is the page width, the mode FZoomMode starts with. Setting it emits no activated, so
    // Actualiser is called below, once the widgets it touches exist.
    FZoomBox->setCurrentIndex(1);
    resize(900, 700);
    Actualiser();
}

TRptPreview::~TRptPreview() = default;

// Exceptions must not travel through Qt's event loop, so they stop here. The answer of the work,
// such as a cancelled export, is dropped.
template <typename F> void TRptPreview::Action(F &&f) {
    try {
        f();
    } catch (const std::exception &e) {
        ErrorSink::Traiter(&e);
    }
}

QString TRptPreview::TextePage() const {
    return QStringLiteral("Page %1 / %2").arg(FPages.empty() ? 0 : FPage + 1).arg(PageCount());
}

void TRptPreview::AllerPage(int APage) {
    // The inner max keeps the upper bound at 0 when there are no pages, since clamp needs low <=
    // high. With 5 pages, asking for page 7 gives 4; with none, FPage is 0.
    FPage = std::clamp(APage, 0, std::max(0, PageCount() - 1));
    Actualiser();
}

void TRptPreview::SetZoom(double AZoom) {
    // Set before Actualiser, or AppliquerZoom would replace the factor with a fitted one.
    FZoomMode = TZoomMode::Fixe;
    FZoom = std::clamp(AZoom, 0.1, 5.0);
    for (int i = 0; i < FZoomBox->count(); ++i)
        if (qFuzzyCompare(FZoomBox->itemData(i).toDouble(), FZoom))
            FZoomBox->setCurrentIndex(i);
    Actualiser();
}

// Passing Fixe freezes the factor last worked out and leaves the list alone; the two fitting modes
// have it computed again in AppliquerZoom.
void TRptPreview::SetZoomMode(TZoomMode AMode) {
    FZoomMode = AMode;
    if (AMode != TZoomMode::Fixe)
        FZoomBox->setCurrentIndex(AMode == TZoomMode::PageEntiere ? 0 : 1);
    Actualiser();
}

void TRptPreview::AppliquerZoom() {
    if (FPages.empty())
        return;
    const TRptPreparedPage &page = FPages[size_t(FPage)];
    // At 96 dots per inch this is about 3.78, so a 210 mm page takes about 794 pixels at factor 1.
    // With a viewport 900 wide and a scroll bar of 17, page-width mode gives (900 - 24 - 17) /
    // 794, about 1.08.
    const double ecran = logicalDpiX() / 25.4; // dots per millimetre at 100 %
    const QSize vue = FScroll->viewport()->size() - QSize(2 * TRptPageWidget::Bord, 2 * TRptPageWidget::Bord);
    // The vertical bar's width is set aside even while the bar is hidden; otherwise its appearance
    // would narrow the view and bring a horizontal bar as well.
    if (FZoomMode == TZoomMode::LargeurPage && page.Width > 0)
        FZoom = std::clamp((vue.width() - FScroll->verticalScrollBar()->sizeHint().width()) /
                               (page.Width * ecran),
                           0.1, 5.0);
    else if (FZoomMode == TZoomMode::PageEntiere && page.Width > 0 && page.Height > 0)
        FZoom = std::clamp(std::min(vue.width() / (page.Width * ecran), vue.height() / (page.Height * ecran)),
                           0.1, 5.0);
    FPageWidget->DotsPerMm = ecran * FZoom;
}

// The order matters: AppliquerZoom sets DotsPerMm, which Ajuster then turns into the widget's
// size. FPage is taken as valid here, AllerPage being where it is clamped.
void TRptPreview::Actualiser() {
    FPageWidget->Page = FPages.empty() ? nullptr : &FPages[size_t(FPage)];
    AppliquerZoom();
    FPageWidget->Ajuster();
    FLabelPage->setText(TextePage());
    FPremiere->setEnabled(FPage > 0);
    FPrecedente->setEnabled(FPage > 0);
    FSuivante->setEnabled(FPage + 1 < PageCount());
    FDerniere->setEnabled(FPage + 1 < PageCount());
}

// The event is passed on in both cases, as the scroll area needs it for its own layout.
bool TRptPreview::eventFilter(QObject *AWatched, QEvent *AEvent) {
    if (AWatched == FScroll->viewport() && AEvent->type() == QEvent::Resize && FZoomMode != TZoomMode::Fixe)
        Actualiser();
    return QDialog::eventFilter(AWatched, AEvent);
}

bool TRptPreview::Imprimer() {
    return RptPrint(FPages, FPrintOptions, this);
}

// An unset ChoixFichier counts as a cancelled choice.
bool TRptPreview::ExporterPdf() {
    const QString nom = ChoixFichier ? ChoixFichier(this, QStringLiteral("Exporter en PDF"),
                                                    QStringLiteral("Fichier PDF (*.pdf)"))
                                     : QString();
    if (nom.isEmpty())
        return false;
    RptExportPdf(FPages, AvecExtension(nom, QStringLiteral("pdf")), FTitle);
    return true;
}

// False means that no name was given; a file that cannot be written comes out as an exception
// instead.
bool TRptPreview::ExporterCsv() {
    const QString nom = ChoixFichier ? ChoixFichier(this, QStringLiteral("Exporter en CSV"),
                                                    QStringLiteral("Fichier csv (*.csv)"))
                                     : QString();
    if (nom.isEmpty())
        return false;
    RptExportCsv(FPages, AvecExtension(nom, QStringLiteral("csv")));
    return true;
}
