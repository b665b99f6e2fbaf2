/*
 * Sends a dashboard out of the program as a PNG image, a printed or PDF report, or an Excel
 * workbook. The file exports share ChoisirFichierExport, which remembers the folder, and
 * ProposerOuverture, which offers to open the result. Image and report both render the live
 * widget, including what is scrolled out of view, one as pixels and the other as recorded drawings
 * fed to the report engine slice by slice. The workbook is built from computed results instead:
 * ColonnesExport chooses the columns, NomFeuille the sheet names, and TClasseurTdb holds the
 * workbook and its formats.
 */
#include "dashboards/export/TdbExport.h"

#include "dashboards/definition/TdbConfig.h"
#include "dashboards/render/TdbRendu.h"
#include "platform/DateTime.h"
#include "platform/FileErrors.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "platform/report/ReportBuilder.h"
#include "platform/report/ReportOutputs.h"
#include "platform/report/ReportPreview.h"

#include <QtCore/QBuffer>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtGui/QPainter>
#include <QtGui/QPicture>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>

namespace {

// Landscape A4 with 10 mm margins: the picture's width, the footer and the title on page 1.
constexpr double LargeurPageExport = 277;
// A4 landscape is 297 by 210 mm, so two margins of 10 mm leave 277 by 190. A change to the margins
// in ImprimerTableau must be carried over here.
constexpr double HauteurPageExport = 190;
constexpr double HauteurPiedExport = 6;
constexpr double HauteurTitreExport = 14;

[[noreturn]] void EchecClasseurExport(const QString &AFichier, const QString &ARaison) {
    throw EFCreateError(QStringLiteral("Impossible d'écrire le fichier « %1 » : %2")
                            .arg(QDir::toNativeSeparators(AFichier), ARaison));
}

void VerifierClasseurExport(lxw_error AErreur, const QString &AFichier) {
    if (AErreur != LXW_NO_ERROR)
        EchecClasseurExport(AFichier, QString::fromUtf8(lxw_strerror(AErreur)));
}

// The scroll area whose content the layout is, if any.
QAbstractScrollArea *ZoneDefilementExport(QWidget *ALayout) {
    // The layout may sit several levels below the viewport, so the search climbs through its
    // ancestors. One counts only when it is the viewport itself, not some other child of a scroll
    // area.
    for (QWidget *p = ALayout ? ALayout->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto *zone = qobject_cast<QAbstractScrollArea *>(p->parentWidget()))
            if (zone->viewport() == p)
                return zone;
    return nullptr;
}

bool EstColonneOrigine(const QString &ANom) {
    return ANom.compare(QLatin1String("origine"), Qt::CaseInsensitive) == 0;
}

// Tests the type the value is stored as, not whether it converts: the text "12" stays text in the
// workbook.
bool EstNombreExport(const QVariant &v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// One workbook being written, its formats made once each.
class TClasseurTdb {
public:
    explicit TClasseurTdb(const QString &AFichier)
        : FFichier(AFichier), FBook(workbook_new(QFile::encodeName(AFichier).constData())) {
        if (!FBook)
            EchecClasseurExport(AFichier, QStringLiteral("création du classeur impossible"));
    }
    // The workbook is still open here when an exception cut the export short. Closing frees the
    // library's memory; its error code is dropped, since a destructor must not throw during
    // unwinding.
    ~TClasseurTdb() {
        if (FBook)
            workbook_close(FBook);
    }
    TClasseurTdb(const TClasseurTdb &) = delete;
    TClasseurTdb &operator=(const TClasseurTdb &) = delete;

    lxw_worksheet *Feuille(const QString &ANom) {
        lxw_worksheet *f = workbook_add_worksheet(FBook, ANom.toUtf8().constData());
        if (!f)
            EchecClasseurExport(FFichier,
                                QStringLiteral("création de la feuille « %1 » impossible").arg(ANom));
        return f;
    }
    // A cell takes a single format, so number mask, bold and size are combined in one, found again
    // by a key such as "#,##0.00|0|0". The workbook owns the formats: the pointers are dead after
    // Fermer.
    lxw_format *Format(const QString &ANombre, bool AGras = false, int ATaille = 0) {
        const QString cle =
            ANombre + QLatin1Char('|') + QString::number(AGras) + QLatin1Char('|') + QString::number(ATaille);
        if (lxw_format *f = FFormats.value(cle))
            return f;
        lxw_format *f = workbook_add_format(FBook);
        if (!ANombre.isEmpty())
            format_set_num_format(f, ANombre.toUtf8().constData());
        if (AGras)
            format_set_bold(f);
        if (ATaille > 0)
            format_set_font_size(f, ATaille);
        FFormats.insert(cle, f);
        return f;
    }
    // FBook is cleared first because workbook_close frees the workbook even when it fails; the
    // check may then throw without the destructor closing it a second time.
    void Fermer() {
        lxw_workbook *b = FBook;
        FBook = nullptr;
        VerifierClasseurExport(workbook_close(b), FFichier);
    }
    const QString &Fichier() const { return FFichier; }

private:
    QString FFichier;
    lxw_workbook *FBook;
    QHash<QString, lxw_format *> FFormats;
};

void EcrireTexte(TClasseurTdb &AClasseur, lxw_worksheet *AFeuille, int ALigne, int AColonne,
                 const QString &ATexte, bool AGras = false, int ATaille = 0) {
    lxw_format *f = AGras || ATaille > 0 ? AClasseur.Format(QString(), AGras, ATaille) : nullptr;
    // An Excel cell holds at most 32767 characters; the library would refuse a longer text and the
    // check would end the export. The cut comes before the conversion to UTF-8, as the limit
    // counts characters, not bytes.
    VerifierClasseurExport(worksheet_write_string(AFeuille, lxw_row_t(ALigne), lxw_col_t(AColonne),
                                                  ATexte.left(32767).toUtf8().constData(), f),
                           AClasseur.Fichier());
}

// A null value leaves the cell empty, which Excel's averages pass over, unlike a 0. Otherwise the
// value goes in as a number where the format and type allow it, so that Excel can compute with it,
// and as text where they do not.
void EcrireValeur(TClasseurTdb &AClasseur, lxw_worksheet *AFeuille, int ALigne, int AColonne,
                  const QVariant &AValeur, TTdbFormat AFormat) {
    if (!AValeur.isValid() || AValeur.isNull())
        return;
    const QString masque = FormatCellule(AFormat);
    lxw_format *f = masque.isEmpty() ? nullptr : AClasseur.Format(masque);
    const lxw_row_t l = lxw_row_t(ALigne);
    const lxw_col_t c = lxw_col_t(AColonne);
    lxw_error e = LXW_NO_ERROR;
    bool nombre = false;
    double x = 0;
    if (AFormat == tfDate) {
        if (AValeur.typeId() == QMetaType::QDate) {
            x = DateTime::FromQDate(AValeur.toDate());
            nombre = true;
        } else if (AValeur.typeId() == QMetaType::QDateTime) {
            x = DateTime::FromQDateTime(AValeur.toDateTime());
            nombre = true;
        } else if (AValeur.typeId() == QMetaType::QString) {
            const QDate d = QDate::fromString(AValeur.toString().left(10), Qt::ISODate);
            nombre = d.isValid();
            x = nombre ? DateTime::FromQDate(d) : 0;
        } else if (EstNombreExport(AValeur)) {
            x = AValeur.toDouble();
            nombre = true;
        }
        // a workbook's day numbers agree with ours from 1 March 1900 on
        nombre = nombre && x >= 61;
    } else if (AFormat != tfTexte && EstNombreExport(AValeur)) {
        // A workbook cell has no NaN or infinity, so such a value goes out as text.
        x = AValeur.toDouble();
        nombre = std::isfinite(x);
    }
    if (nombre)
        e = worksheet_write_number(AFeuille, l, c, x, f);
    else
        e = worksheet_write_string(AFeuille, l, c, AValeur.toString().left(32767).toUtf8().constData(),
                                   AFormat == tfTexte ? nullptr : f);
    VerifierClasseurExport(e, AClasseur.Fichier());
}

// Row 0 holds the title, row 1 the source and period, row 3 the headings and row 4 onwards the
// data. Without a result, a message takes the place of the headings and the element still keeps
// its sheet.
void RemplirFeuille(TClasseurTdb &AClasseur, lxw_worksheet *AFeuille, const TTdbElementAffiche &A,
                    const TTdbResultat *R, const QString &APeriode) {
    EcrireTexte(AClasseur, AFeuille, 0, 0, TitreElement(A.Config), true, 12);
    EcrireTexte(AClasseur, AFeuille, 1, 0,
                A.Source.Titre + (A.Source.Etat ? QStringLiteral(" — état actuel") : QString()) +
                    QStringLiteral(". ") + APeriode);
    if (!R) {
        EcrireTexte(
            AClasseur, AFeuille, 3, 0,
            QStringLiteral("Élément non calculé (calcul en cours ou en erreur) : actualisez le tableau "
                           "puis exportez de nouveau."));
        return;
    }
    const QList<TColonneExport> colonnes = ColonnesExport(A, *R);
    const QString K = A.Source.ColonneComparaison(A.Mesure);
    std::vector<int> largeurs;
    std::vector<int> index;
    for (int c = 0; c < colonnes.size(); ++c) {
        EcrireTexte(AClasseur, AFeuille, 3, c, colonnes.at(c).Titre, true);
        largeurs.push_back(int(colonnes.at(c).Titre.size()));
        index.push_back(R->IndexColonne(colonnes.at(c).Nom));
    }
    const int colK = K.isEmpty() ? -1 : R->IndexColonne(K);
    for (int j = 0; j < R->NombreLignes(); ++j)
        for (int c = 0; c < colonnes.size(); ++c) {
            const TColonneExport &d = colonnes.at(c);
            QVariant v;
            // The variation is not in the result: its column bears the measure's name, so index
            // leads to the measure and colK to its comparison. A measure of 120 against 100 gives
            // 0.2, shown as 20.0%. With either value null or a reference near zero, v stays
            // invalid and the cell empty.
            if (d.Variation) {
                const QVariant mesure = R->Valeur(j, index[std::size_t(c)]);
                const QVariant ref = colK >= 0 ? R->Valeur(j, colK) : QVariant();
                if (!mesure.isNull() && !ref.isNull()) {
                    const double x = Variation(mesure.toDouble(), ref.toDouble());
                    if (!std::isnan(x))
                        v = x;
                }
            } else if (EstColonneOrigine(d.Nom)) {
                const QString texte = InformationOrigine(R->Texte(j, d.Nom));
                if (!texte.isEmpty())
                    v = texte;
            } else
                v = R->Valeur(j, index[std::size_t(c)]);
            EcrireValeur(AClasseur, AFeuille, 4 + j, c, v, d.Format);
            largeurs[std::size_t(c)] =
                std::max(largeurs[std::size_t(c)], int(FormaterValeur(d.Format, v).size()));
        }
    // Widths are estimated at 8 pixels a character, with two characters to spare and 16 pixels
    // more: a longest text of 10 gives 12 * 8 + 16 = 112. The cap of 60 characters stops a long
    // text at 496.
    for (int c = 0; c < colonnes.size(); ++c)
        VerifierClasseurExport(worksheet_set_column_pixels(
                                   AFeuille, lxw_col_t(c), lxw_col_t(c),
                                   uint32_t(8 * std::min(largeurs[std::size_t(c)] + 2, 60) + 16), nullptr),
                               AClasseur.Fichier());
}

} // namespace

// Returns a reference, so a caller can put another function in place of the modal preview. That
// function must be done with the preview when it returns: ImprimerTableau holds it as a local.
std::function<void(TRptPreview &)> &AfficherApercuTableauBord() {
    static std::function<void(TRptPreview &)> afficher = [](TRptPreview &APreview) { APreview.exec(); };
    return afficher;
}

std::function<void(const QString &)> &OuvrirFichierTableauBord() {
    static std::function<void(const QString &)> ouvrir = [](const QString &AFichier) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(AFichier));
    };
    return ouvrir;
}

// Characters Windows refuses in file names, and control characters, become dashes: the title
// "Ventes A/B" gives "Tableau de bord Ventes A-B" and the day. The day is written year first, so
// that files of one title sort in time order.
QString NomFichierExport(const QString &ATitre, const QString &AExtension, const QDate &AJour) {
    QString nom = QStringLiteral("Tableau de bord ") + ATitre + QLatin1Char(' ') +
                  AJour.toString(QStringLiteral("yyyy-MM-dd"));
    static const QString interdits = QStringLiteral("\"*/:<>?\\|");
    for (QChar &ch : nom)
        if (ch.unicode() < 32 || interdits.contains(ch))
            ch = QLatin1Char('-');
    return nom + AExtension;
}

QString &DernierDossierExport() {
    static QString dossier;
    return dossier;
}

// The remembered folder is tested again at each export, because it may have been removed since the
// last one.
QString DossierInitialExport() {
    if (!DernierDossierExport().isEmpty() && QFileInfo(DernierDossierExport()).isDir())
        return DernierDossierExport();
    // A dialog opened on a folder that does not exist shows the program's working directory:
    // the Documents folder is made when the account has none yet.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir().mkpath(documents))
        return documents;
    return QDir::homePath();
}

// On false, AFichier and the remembered folder are unchanged. A typed name that already has a
// suffix keeps it: "ventes.v2" gets no further extension.
bool ChoisirFichierExport(const QString &ATitreDialogue, const QString &ATitre, const QString &AFiltre,
                          const QString &AExtension, QString &AFichier) {
    QString chemin = QDir(DossierInitialExport()).filePath(NomFichierExport(ATitre, AExtension));
    if (!Prompts::ChoisirFichierEnregistrer(ATitreDialogue, AFiltre, chemin) || chemin.isEmpty())
        return false;
    // the default extension of a name typed without one
    if (QFileInfo(chemin).suffix().isEmpty())
        chemin += AExtension;
    DernierDossierExport() = QFileInfo(chemin).absolutePath();
    AFichier = chemin;
    return true;
}

void ProposerOuverture(const QString &AFichier) {
    const QString texte = QStringLiteral("Fichier enregistré :\r\n") + QDir::toNativeSeparators(AFichier) +
                          QStringLiteral("\r\n\r\nL'ouvrir maintenant ?");
    if (Prompts::Ask(TPromptKind::Information, texte, pbYesNo) == TPromptResult::Yes)
        OuvrirFichierTableauBord()(AFichier);
}

// Gives an image as wide as the visible part and as high as the whole content: a viewport of 800
// by 600 over a layout 1500 high gives 800 by 1500. The region starts at the horizontal scroll
// position but always at the top. A null layout gives a null image.
QImage CapturerTableau(QWidget *ALayout) {
    if (!ALayout)
        return {};
    QAbstractScrollArea *zone = ZoneDefilementExport(ALayout);
    QWidget *visible = zone ? zone->viewport() : ALayout;
    const int W = std::max(1, visible->width());
    const int H = std::max(1, visible->height());
    const int T = std::max(H, zone ? ALayout->height() : H);
    const int haut = zone ? zone->verticalScrollBar()->value() : 0;
    const int gauche = zone ? zone->horizontalScrollBar()->value() : 0;
    QImage image(W, T, QImage::Format_RGB888);
    // DrawChildren leaves out the layout's own background, so whatever no child covers shows this
    // white.
    image.fill(Qt::white);
    {
        // Qt paints a widget's hidden parts too: the whole content goes in one pass, the
        // window's own scrolling left alone.
        QPainter p(&image);
        ALayout->render(&p, QPoint(0, 0), QRegion(gauche, 0, W, T), QWidget::DrawChildren);
    }
    if (zone) {
        zone->verticalScrollBar()->setValue(haut);
        zone->horizontalScrollBar()->setValue(gauche);
    }
    return image;
}

// The file is chosen before the capture, so a cancelled dialog costs nothing. A null image, as
// from a null layout, fails to save and ends in the same exception as a disk error.
void ExporterImage(QWidget *ALayout, const QString &ATitre) {
    QString fichier;
    if (!ChoisirFichierExport(QStringLiteral("Exporter le tableau de bord en image"), ATitre,
                              QStringLiteral("Image PNG (*.png)"), QStringLiteral(".png"), fichier))
        return;
    const QImage image = CapturerTableau(ALayout);
    if (!image.save(fichier, "PNG"))
        throw EFCreateError(
            QStringLiteral("Impossible d'écrire le fichier « %1 ».").arg(QDir::toNativeSeparators(fichier)));
    ProposerOuverture(fichier);
}

namespace {

// The content, what lies below the visible part too, in slices of APixelsTranche recorded as
// drawings, each as wide as what shows.
std::vector<QByteArray> TranchesTableau(QWidget *ALayout, int APixelsTranche) {
    std::vector<QByteArray> tranches;
    if (!ALayout)
        return tranches;
    QAbstractScrollArea *zone = ZoneDefilementExport(ALayout);
    QWidget *visible = zone ? zone->viewport() : ALayout;
    const int W = std::max(1, visible->width());
    const int H = std::max(1, visible->height());
    // A part of the content (the elements without the window's header) is as high as itself.
    const bool partie = zone && ALayout->parentWidget() != zone->viewport();
    const int T = partie ? std::max(1, ALayout->height()) : std::max(H, zone ? ALayout->height() : H);
    const int gauche = zone ? zone->horizontalScrollBar()->value() : 0;
    const int hauteur = std::max(1, APixelsTranche);
    // With a content of 1500 and slices of 600, y takes 0, 600 and 1200; the last slice draws 300
    // pixels of content and keeps its full white frame, so all slices print at the same scale. A
    // step of at least 1 makes sure the loop ends.
    for (int y = 0; y < T; y += hauteur) {
        QPicture dessin;
        {
            // The inner block ends the painter, which completes the recording before its data is
            // read below.
            QPainter p(&dessin);
            // the white page sets the slice's frame, whatever the content draws
            p.fillRect(QRect(0, 0, W, hauteur), Qt::white);
            p.setClipRect(QRect(0, 0, W, hauteur));
            ALayout->render(&p, QPoint(0, 0), QRegion(gauche, y, W, std::min(hauteur, T - y)),
                            QWidget::DrawChildren);
        }
        dessin.setBoundingRect(QRect(0, 0, W, hauteur));
        // The byte array copies the data, because the pointer dies with dessin at the end of the
        // turn.
        tranches.emplace_back(dessin.data(), qsizetype(dessin.size()));
    }
    return tranches;
}

} // namespace

// Describes the report, cuts the dashboard into slices and then shows or saves the pages. The
// order matters: Install and AddDataSet must have completed the engine before PrepareReport, which
// fetches the slices.
void ImprimerTableau(QWidget *ALayout, const QString &ATitre, const QString &APeriode, bool AApercu) {
    const QString titre = QStringLiteral("Tableau de bord ") + ATitre;
    // page-wide slices, the same height on every page (the first one also holds the title)
    const double hauteurTranche = HauteurPageExport - HauteurPiedExport - HauteurTitreExport;
    QAbstractScrollArea *zone = ZoneDefilementExport(ALayout);
    const int largeur = std::max(1, ALayout ? (zone ? zone->viewport() : ALayout)->width() : 1);
    // Turns the slice's height into pixels at the scale that fits the visible width to the page:
    // 1108 pixels over 277 mm make 4 to the millimetre, so 170 mm give 680. The width must be
    // measured as in TranchesTableau, or the slices would not match their frame.
    const int pixelsTranche =
        std::max(1, int(std::lround(hauteurTranche * double(largeur) / LargeurPageExport)));
    // Drawn rather than photographed: a reader finds the elements' texts in the PDF.
    const std::vector<QByteArray> tranches = TranchesTableau(ALayout, pixelsTranche);

    TRptReport rapport;
    TRptBuilder b(rapport);
    // The footer prints the total number of pages, known only once all are laid out, hence two
    // passes.
    b.Name(titre).TwoPasses();
    TRptPageBuilder page = b.Page(QStringLiteral("Page1")).Landscape().Margins(10, 10, 10, 10);
    TRptBandBuilder entete = page.Band(RptKind::ReportTitle, QStringLiteral("Titre"), HauteurTitreExport);
    entete.Text(QStringLiteral("TitreTableau"), titre)
        .At(0, 0, LargeurPageExport, 7)
        .Font(QStringLiteral("Arial"), 14, true);
    entete.Text(QStringLiteral("Periode"), APeriode)
        .At(0, 7, LargeurPageExport, 6)
        .Font(QStringLiteral("Arial"), 10);
    // The band repeats for each row of the data set, so once per slice. At 170 mm, two of them
    // cannot share the 184 mm above the footer, which puts each slice on its own page.
    page.Band(RptKind::MasterData, QStringLiteral("Tranches"), hauteurTranche)
        .DataSet(QStringLiteral("Tranches"))
        .PictureField(QStringLiteral("Image"), QStringLiteral("Tranches"), QStringLiteral("IMAGE"))
        .At(0, 0, LargeurPageExport, hauteurTranche);
    TRptBandBuilder pied = page.Band(RptKind::PageFooter, QStringLiteral("Pied"), HauteurPiedExport);
    // the date and time of printing
    pied.Text(QStringLiteral("Imprime"),
              QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")))
        .At(0, 1, 100, 5)
        .Font(QStringLiteral("Arial"), 8);
    pied.Text(QStringLiteral("NumPage"), QStringLiteral("Page [Page] sur [TotalPages]"))
        .At(LargeurPageExport - 100, 1, 100, 5)
        .Font(QStringLiteral("Arial"), 8)
        .Align(Qt::AlignRight | Qt::AlignTop);

    // Cursor over the slices, shared by reference with the functions below; it and tranches must
    // outlive PrepareReport, which pulls the rows through them. With no slice, the end is reached
    // at once.
    std::size_t position = 0;
    TRptUserDataSet donnees;
    donnees.FieldNames = {QStringLiteral("IMAGE")};
    donnees.OnFirst = [&position] { position = 0; };
    donnees.OnNext = [&position] { ++position; };
    donnees.OnCheckEOF = [&position, &tranches] { return position >= tranches.size(); };
    donnees.OnGetValue = [&position, &tranches](const QString &) -> QVariant {
        return position < tranches.size() ? QVariant(tranches[position]) : QVariant();
    };
    TRptEngine moteur(rapport);
    b.Install(moteur);
    // The name must match the one given to the band and to its picture field above.
    moteur.AddDataSet(QStringLiteral("Tranches"), &donnees);
    moteur.PrepareReport();

    if (AApercu) {
        TRptPreview apercu(moteur.Prepared(), titre, ALayout ? ALayout->window() : nullptr);
        AfficherApercuTableauBord()(apercu);
        return;
    }
    QString fichier;
    if (!ChoisirFichierExport(QStringLiteral("Exporter le tableau de bord en PDF"), ATitre,
                              QStringLiteral("Fichier PDF (*.pdf)"), QStringLiteral(".pdf"), fichier))
        return;
    RptExportPdf(moteur.Prepared(), fichier);
    ProposerOuverture(fichier);
}

bool ColonneTechnique(const QString &ANom) {
    static const QStringList techniques = {QStringLiteral("cle"), QStringLiteral("cle2"),
                                           QStringLiteral("ordre"), QStringLiteral("avertissement"),
                                           QStringLiteral("rang")};
    return techniques.contains(ANom, Qt::CaseInsensitive);
}

// Walks the result's columns in their own order, so the sheet follows the query and not the
// catalogue. Key and helper columns drop out, label columns are titled after the chosen axes, and
// a computed variation may be inserted.
QList<TColonneExport> ColonnesExport(const TTdbElementAffiche &A, const TTdbResultat &R) {
    const QString K =
        A.Comparaison != tcAucune && !A.Mesure.isEmpty() ? A.Source.ColonneComparaison(A.Mesure) : QString();
    QList<TColonneExport> r;
    for (const QString &N : R.Noms()) {
        if (ColonneTechnique(N))
            continue;
        // Starting values for a column the source does not describe: its own name as heading and
        // the number format. Text in such a column still comes out as text, since EcrireValeur
        // tests the stored type.
        TColonneExport c{N, N, tfNombre, false};
        TTdbColonne s;
        const bool libelle2 = N.compare(QLatin1String("libelle2"), Qt::CaseInsensitive) == 0;
        // Without a second axis the detail label is empty on every row: no column for it.
        if (libelle2 && !AvecSecondAxe(A.Config))
            continue;
        if (A.Source.Colonne(N, s)) {
            if (s.Role != trCle || libelle2) {
                c.Titre = s.Titre.isEmpty() ? N : s.Titre;
                c.Format = s.Format;
            } else
                continue;
        }
        // A KPI element gets no label column. For the others, the axis chosen in the parameters
        // gives the heading, in place of the catalogue's title.
        if (N.compare(QLatin1String("libelle"), Qt::CaseInsensitive) == 0) {
            if (A.Config.TypeElement == teKpi)
                continue;
            c.Titre = LibelleAxe(A.Parametres.Axe);
            c.Format = tfTexte;
        } else if (libelle2) {
            c.Titre = LibelleAxe(A.Parametres.Axe2);
            c.Format = tfTexte;
        } else if (EstColonneOrigine(N)) {
            // the code of the figures' origin is written in words
            c.Titre = QStringLiteral("Origine des chiffres");
            c.Format = tfTexte;
        }
        r << c;
        // Placed right after the comparison column. Nom is the measure's name, through which
        // RemplirFeuille finds the value to compare; when the result lacks that measure, no column
        // is added.
        if (!K.isEmpty() && N.compare(K, Qt::CaseInsensitive) == 0 && R.IndexColonne(A.Mesure) >= 0)
            r << TColonneExport{A.Mesure, QStringLiteral("Variation"), tfTaux, true};
    }
    return r;
}

// The percent mask multiplies by 100 itself, so a rate of 0.125 must be written as it is and shows
// as 12.5%, whereas FormaterValeur multiplies first. Text has an empty mask, which EcrireValeur
// takes as no format.
QString FormatCellule(TTdbFormat AFormat) {
    switch (AFormat) {
    case tfMontant:
        return QStringLiteral("#,##0.00");
    case tfNombre:
        return QStringLiteral("#,##0.##");
    case tfTaux:
        return QStringLiteral("0.0%");
    case tfDate:
        return QStringLiteral("dd/mm/yyyy");
    case tfTexte:
        break;
    }
    return QString();
}

// Excel allows 31 characters in a sheet name and treats names differing only in case as equal,
// hence the upper-case list, which must be the same one for the whole workbook. Of two titles with
// the same first 31 characters, the second keeps 27 of them plus " (2)", again 31.
QString NomFeuille(const QString &ANom, QStringList &AUtilises) {
    QString propre = ANom;
    for (QChar &ch : propre)
        if (QStringLiteral("[]:*?/\\").contains(ch))
            ch = QLatin1Char(' ');
    propre = propre.trimmed();
    if (propre.isEmpty())
        propre = QStringLiteral("Element");
    QString candidat = propre.left(31);
    for (int n = 2; AUtilises.contains(candidat.toUpper()); ++n) {
        const QString suffixe = QStringLiteral(" (%1)").arg(n);
        candidat = propre.left(31 - suffixe.size()) + suffixe;
    }
    AUtilises << candidat.toUpper();
    return candidat;
}

// Elements not yet computed do not stop the export: they get a sheet with a notice, a mark in the
// summary and a place in the final warning's count.
void ExporterClasseur(TTdbRendu &ARendu, const QString &ATitre, const QString &APeriode,
                      const QString &ACalcul) {
    if (ARendu.Elements().empty()) {
        Prompts::ShowInformation(QStringLiteral("Ce tableau de bord n'a aucun élément à exporter."));
        return;
    }
    QString fichier;
    if (!ChoisirFichierExport(QStringLiteral("Exporter les données du tableau de bord"), ATitre,
                              QStringLiteral("Classeur Excel (*.xlsx)"), QStringLiteral(".xlsx"), fichier))
        return;
    int nonCalcules = 0;
    {
        TClasseurTdb classeur(fichier);
        QStringList utilises;
        // Created first, so it is the first tab and its name is taken: an element titled
        // "Synthèse" gets "Synthèse (2)".
        lxw_worksheet *synthese = classeur.Feuille(NomFeuille(QStringLiteral("Synthèse"), utilises));
        EcrireTexte(classeur, synthese, 0, 0, QStringLiteral("Tableau de bord ") + ATitre, true, 14);
        EcrireTexte(classeur, synthese, 1, 0, APeriode);
        EcrireTexte(classeur, synthese, 2, 0, ACalcul);
        EcrireTexte(classeur, synthese, 4, 0, QStringLiteral("Élément"), true);
        EcrireTexte(classeur, synthese, 4, 1, QStringLiteral("Indicateur"), true);
        EcrireTexte(classeur, synthese, 4, 2, QStringLiteral("Feuille"), true);
        int e = 0;
        for (const auto &element : ARendu.Elements()) {
            const TTdbResultatPtr R = ARendu.ResultatElement(element.get());
            if (!R)
                ++nonCalcules;
            // One name serves the sheet and the summary line, so a reader finds the sheet even
            // when its title was shortened or numbered.
            const QString nom = NomFeuille(TitreElement(element->Config), utilises);
            lxw_worksheet *feuille = classeur.Feuille(nom);
            RemplirFeuille(classeur, feuille, *element, R.get(), APeriode);
            EcrireTexte(classeur, synthese, 5 + e, 0, TitreElement(element->Config));
            EcrireTexte(classeur, synthese, 5 + e, 1, element->Source.Titre);
            EcrireTexte(classeur, synthese, 5 + e, 2,
                        nom + (R ? QString() : QStringLiteral(" (non calculé)")));
            ++e;
        }
        const uint32_t largeurs[] = {320, 260, 260};
        for (int c = 0; c < 3; ++c)
            VerifierClasseurExport(
                worksheet_set_column_pixels(synthese, lxw_col_t(c), lxw_col_t(c), largeurs[c], nullptr),
                fichier);
        worksheet_activate(synthese);
        // Closed explicitly, because the library writes the file at this point and a failure can
        // still be thrown; the destructor would drop it. The messages below come after, once the
        // file is complete.
        classeur.Fermer();
    }
    if (nonCalcules > 0)
        Prompts::ShowWarning(
            QStringLiteral("%1 élément(s) n'étaient pas encore calculés : leur feuille l'indique.")
                .arg(nonCalcules));
    ProposerOuverture(fichier);
}
