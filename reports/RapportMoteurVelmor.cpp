/*
 * Turns a report model into pages, with a fresh report and engine for each run. Charger reads the
 * model's title and content, collects the variables, and adds those of an invoice when the
 * parameter lines name one. Stored content is then loaded as the report; without it, a simple
 * layout is built in code from the variables. Executer sends the pages to the chosen channel.
 * Pages of the preparation channel gather in FPrepared, with FPrintOptions beside them, until
 * Print() sends them.
 */
#include "reports/RapportMoteurVelmor.h"
#include "reports/DataScriptRapport.h"

#include <QtCore/QBuffer>
#include <QtCore/QDateTime>

#include "data/KvCoreTypes.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "kit/GridExport.h"
#include "kit/Kv7PrintGrid.h"
#include "platform/DateTime.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/FormatFloat.h"
#include "platform/Guid.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/report/ReportOutputs.h"
#include "shell/MainRibbon.h"

namespace {

const char *const SqlModele = "SELECT titre FROM rapport WHERE id = :id";
// The left joins keep an invoice that has no client or category, and COALESCE turns the missing
// names into empty text. An invoice with a deletion date is not found.
const char *const SqlDocument =
    "SELECT f.numfact, f.datefact, f.montantht, f.ttc, f.montantpaye,\r\n"
    "       COALESCE(c.raisonsociale, '') AS tiers, COALESCE(k.categorie, '') AS categorie\r\n"
    "FROM facture f\r\n"
    "LEFT JOIN client c ON c.id = f.codecli_id\r\n"
    "LEFT JOIN catfacture k ON k.id = f.codecat_id\r\n"
    "WHERE f.id = :id AND f.datesuppression IS NULL";
const QString Devise = QStringLiteral("DINARS ALGERIEN ");

TRptObject &Bande(TRptObject &APage, const QString &AKind, const QString &AName, double AHeight) {
    TRptObject &b = APage.Add(AKind, AName);
    b.SetNum(QStringLiteral("Height"), AHeight);
    return b;
}

// A line of the layout: a caption and a variable printed as its value.
void Ligne(TRptObject &ABand, double &ATop, const QString &ALibelle, const QString &AVariable,
           bool AGras = false) {
    TRptObject &l = ABand.Add(RptKind::Text, QStringLiteral("Lib_%1").arg(AVariable));
    l.SetProp(QStringLiteral("Text"), ALibelle);
    l.SetNum(QStringLiteral("Top"), ATop);
    l.SetNum(QStringLiteral("Width"), 50);
    l.SetNum(QStringLiteral("Height"), 5);
    TRptObject &v = ABand.Add(RptKind::Text, QStringLiteral("Val_%1").arg(AVariable));
    // The text is an expression naming the variable: for DOC_DATE it is "[<DOC_DATE>]". The value
    // is fetched when the page is prepared.
    v.SetProp(QStringLiteral("Text"), QStringLiteral("[<%1>]").arg(AVariable));
    v.SetNum(QStringLiteral("Left"), 50);
    v.SetNum(QStringLiteral("Top"), ATop);
    v.SetNum(QStringLiteral("Width"), 140);
    v.SetNum(QStringLiteral("Height"), 5);
    // Wrapping and stretching go together: a long value, such as an amount in words, continues on
    // further lines instead of being cut at the width.
    v.SetFlag(QStringLiteral("WordWrap"), true);
    v.SetFlag(QStringLiteral("Stretch"), true);
    v.SetFlag(QStringLiteral("Bold"), AGras);
    // 5 of height and 1 of gap: successive lines start at 0, 6, 12. ATop is the caller's running
    // position and ends as the height used so far.
    ATop += 6;
}

// Upper-case letters, digits and "_" only, so that a parameter's name is a variable name.
bool NomVariable(const QString &AName) {
    // The name is placed between "[<" and ">]" and in object names, so it must be a simple
    // identifier. The test accepts ASCII letters of either case: "Total_1" passes, "1TOTAL" and
    // "ÉTAT" do not.
    if (AName.isEmpty() || AName[0].isDigit())
        return false;
    for (QChar c : AName)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_'))
            return false;
    return true;
}

// The built-in layout: everything printed comes from variables, so no text of the dossier is
// ever read as an expression.
std::unique_ptr<TRptReport> MiseEnPageDocument(const TRptReport &AVariables, bool ADocument) {
    auto r = std::make_unique<TRptReport>();
    // The variables are copied into the new report, which therefore does not depend on the one
    // passed in.
    r->Variables = AVariables.Variables;
    TRptObject &page = r->AddPage(QStringLiteral("Page"));
    TRptObject &titre = Bande(page, RptKind::ReportTitle, QStringLiteral("ReportTitle"), 12);
    TRptObject &memo = titre.Add(RptKind::Text, QStringLiteral("MemoTitle"));
    memo.SetProp(QStringLiteral("Text"), QStringLiteral("[<TITRE>]"));
    memo.SetNum(QStringLiteral("Width"), 190);
    memo.SetNum(QStringLiteral("Height"), 8);
    memo.SetNum(QStringLiteral("FontSize"), 14);
    memo.SetFlag(QStringLiteral("Bold"), true);
    memo.SetProp(QStringLiteral("HAlign"), QStringLiteral("Center"));
    // The height is not known yet; it is set from y once the lines are placed.
    TRptObject &corps = Bande(page, RptKind::ReportSummary, QStringLiteral("Corps"), 0);
    double y = 0;
    Ligne(corps, y, QStringLiteral("Dossier"), QStringLiteral("DOSSIER"));
    Ligne(corps, y, QStringLiteral("Utilisateur"), QStringLiteral("UTILISATEUR"));
    if (ADocument) {
        y += 4;
        Ligne(corps, y, QStringLiteral("Document"), QStringLiteral("DOC_CATEGORIE"), true);
        Ligne(corps, y, QStringLiteral("Numéro"), QStringLiteral("DOC_NUMERO"), true);
        Ligne(corps, y, QStringLiteral("Date"), QStringLiteral("DOC_DATE"));
        Ligne(corps, y, QStringLiteral("Tiers"), QStringLiteral("DOC_TIERS"));
        Ligne(corps, y, QStringLiteral("Montant HT"), QStringLiteral("DOC_HT"));
        Ligne(corps, y, QStringLiteral("Montant TTC"), QStringLiteral("DOC_TTC"), true);
        Ligne(corps, y, QStringLiteral("Montant payé"), QStringLiteral("DOC_PAYE"));
        Ligne(corps, y, QStringLiteral("Arrêté à la somme de"), QStringLiteral("DOC_LETTRE"));
    }
    y += 4;
    for (const TRptVariable &v : AVariables.Variables) {
        // These names are handled by the fixed part of the layout or, for NUMRAP, not printed. The
        // remaining variables get a line captioned with their own name, provided the name can be
        // used in an expression.
        static const QStringList internes = {QStringLiteral("TITRE"), QStringLiteral("DOSSIER"),
                                             QStringLiteral("UTILISATEUR"), QStringLiteral("NUMRAP")};
        if (!internes.contains(v.Name) && !v.Name.startsWith(QLatin1String("DOC_")) && NomVariable(v.Name))
            Ligne(corps, y, v.Name, v.Name);
    }
    // Without an invoice, two lines and a gap give 16, and each further variable adds 6. With an
    // invoice, its gap and eight lines bring the total to 68 before further variables.
    corps.SetNum(QStringLiteral("Height"), y);
    TRptObject &pied = Bande(page, RptKind::PageFooter, QStringLiteral("PageFooter"), 5);
    TRptObject &num = pied.Add(RptKind::Text, QStringLiteral("MemoPage"));
    num.SetProp(QStringLiteral("Text"), QStringLiteral("Page [Page]"));
    num.SetNum(QStringLiteral("Width"), 190);
    num.SetNum(QStringLiteral("Height"), 4);
    num.SetNum(QStringLiteral("FontSize"), 8);
    num.SetProp(QStringLiteral("HAlign"), QStringLiteral("Center"));
    return r;
}

} // namespace

std::unique_ptr<TRptReport> TRapportMoteurVelmor::Charger(const TGUID &AId, const QStringList &AListParam,
                                                          QString &ATitre) {
    auto q = TKvPgSql::CreateRead(QString::fromLatin1(SqlModele), true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(AId);
    q->Execute();
    // A missing model raises here; a model that exists without content is accepted and handled at
    // the end.
    if (q->Eof())
        throw Exception(QStringLiteral("Le modèle de rapport %1 n'existe pas.").arg(GUIDToString(AId)));
    ATitre = q->AsString(QStringLiteral("titre"));
    QByteArray contenu;
    {
        // The model object serves to fetch the content and needs no more than its identifier. The
        // block ends the buffer's life before contenu is read.
        TDataScriptRap modele;
        modele.Id = AId;
        QBuffer b(&contenu);
        b.open(QIODevice::ReadWrite);
        modele.ChargerContenu(b);
    }
    // This report is a mere container for variables, filled once and used by both the stored and
    // the built-in layout.
    TRptReport variables;
    TInfoUserDossier *session = InfoUserDossierExistant();
    variables.SetVariable(QStringLiteral("TITRE"), ATitre);
    variables.SetVariable(QStringLiteral("DOSSIER"), session ? session->NomDossier() : QString());
    variables.SetVariable(QStringLiteral("UTILISATEUR"), session ? session->Username() : QString());
    variables.SetVariable(QStringLiteral("NUMRAP"), GUIDToString(AId));
    TGUID document;
    for (const QString &l : AListParam) {
        const int eq = l.indexOf(QLatin1Char('='));
        // Lines without "=" or with nothing before it are skipped. The rest come after the
        // session's variables, so a line "TITRE=X" changes the printed variable, while ATitre,
        // used for the preview, the print job and the file choice, stays the model's title.
        if (eq <= 0)
            continue;
        const QString nom = l.left(eq).trimmed();
        variables.SetVariable(nom, l.mid(eq + 1));
        // The line is kept as an ordinary variable and also selects the invoice. Text that is no
        // identifier falls back to the empty one, which means no invoice.
        if (nom.compare(QLatin1String("CODETEMPFACT"), Qt::CaseInsensitive) == 0)
            document = TextToGuidDef(l.mid(eq + 1), TGUID());
    }
    bool avecDocument = false;
    if (!document.IsEmpty()) {
        auto d = TKvPgSql::CreateRead(QString::fromLatin1(SqlDocument), true);
        d->ParamByName(QStringLiteral("id"))->SetAsGuid(document);
        d->Execute();
        // An unknown or deleted invoice is not an error: avecDocument stays false and the built-in
        // layout leaves out its invoice lines.
        if (!d->Eof()) {
            avecDocument = true;
            // Read once so that the figure and the amount in words come from the same number.
            const double ttc = d->AsDouble(QStringLiteral("ttc"));
            variables.SetVariable(QStringLiteral("DOC_CATEGORIE"), d->AsString(QStringLiteral("categorie")));
            variables.SetVariable(QStringLiteral("DOC_NUMERO"), d->AsString(QStringLiteral("numfact")));
            // Dates and amounts are turned into text here, so the layout prints them as they are,
            // without a display format.
            variables.SetVariable(QStringLiteral("DOC_DATE"),
                                  DateTime::ToQDateTime(d->AsDateTime(QStringLiteral("datefact")))
                                      .toString(QStringLiteral("dd/MM/yyyy")));
            variables.SetVariable(QStringLiteral("DOC_TIERS"), d->AsString(QStringLiteral("tiers")));
            variables.SetVariable(
                QStringLiteral("DOC_HT"),
                FormatFloat(QStringLiteral("#,##0.00"), d->AsDouble(QStringLiteral("montantht"))));
            variables.SetVariable(QStringLiteral("DOC_TTC"), FormatFloat(QStringLiteral("#,##0.00"), ttc));
            variables.SetVariable(
                QStringLiteral("DOC_PAYE"),
                FormatFloat(QStringLiteral("#,##0.00"), d->AsDouble(QStringLiteral("montantpaye"))));
            variables.SetVariable(QStringLiteral("DOC_LETTRE"), AmountToWords(ttc, Devise));
        }
    }
    if (contenu.isEmpty())
        return MiseEnPageDocument(variables, avecDocument);
    auto r = std::make_unique<TRptReport>();
    r->LoadFromBytes(contenu);
    // Set after loading, so the values of this run replace those the stored content may carry
    // under the same names.
    for (const TRptVariable &v : variables.Variables)
        r->SetVariable(v.Name, v.Value);
    return r;
}

void TRapportMoteurVelmor::Executer(const TGUID &AId, const QString &, const QStringList &AListParam,
                                    TRapportCanal ACanal, bool AShowPrinterDialog,
                                    const QString &AFichierExport, bool AAjouterPages) {
    // Report and engine live for this call alone, the engine going first because it works on the
    // report. The pages are returned by value and so outlive both; the title comes back through
    // ATitre.
    auto preparer = [&](QString &ATitre) {
        std::unique_ptr<TRptReport> r = Charger(AId, AListParam, ATitre);
        TRptEngine e(*r);
        e.PrepareReport();
        return std::move(e.Prepared());
    };
    QString titre;
    switch (ACanal) {
    case rcApercu:
    case rcExportApercu: {
        const TRptPreparedPages pages = preparer(titre);
        // The two preview channels are treated alike here. With no preview installed, the pages
        // are prepared and then dropped.
        if (ApercuRapport())
            ApercuRapport()(pages, titre, nullptr);
        break;
    }
    case rcImpression: {
        const TRptPreparedPages pages = preparer(titre);
        // Direct printing uses its own options and leaves a batch waiting in FPrepared and
        // FPrintOptions untouched.
        RptPrint(pages, TRptPrintOptions{AShowPrinterDialog, titre});
        break;
    }
    case rcExportCsv: {
        const TRptPreparedPages pages = preparer(titre);
        QString nom = AFichierExport;
        // The user is asked for a file when the caller gave none. The pages are ready by then, so
        // a failing report raises before the question; if the name is still empty, nothing is
        // written.
        if (nom.isEmpty() && ChoixFichierExport()) {
            QString filtre = QStringLiteral("Fichier csv (*.csv)");
            nom = ChoixFichierExport()(nullptr, titre, filtre, &filtre);
        }
        if (!nom.isEmpty())
            RptExportCsv(pages, nom);
        break;
    }
    case rcPreparationImpression:
        try {
            // The new pages are prepared in a local before FPrepared is cleared, so a run that
            // fails in preparation leaves the waiting batch as it was. A run of 2 pages followed
            // by an added run of 3 leaves 5, in that order.
            TRptPreparedPages pages = preparer(titre);
            if (!AAjouterPages)
                FPrepared.clear();
            for (auto &p : pages)
                FPrepared.push_back(std::move(p));
            FPrintOptions.ShowDialog = AShowPrinterDialog;
            // An added run keeps the title already set, so the batch prints under the title of its
            // first run.
            if (FPrintOptions.Title.isEmpty() || !AAjouterPages)
                FPrintOptions.Title = titre;
        } catch (const std::exception &e) {
            throw Exception(
                QStringLiteral("Préparation de l'impression impossible : %1").arg(MessageException(e)));
        }
        break;
    }
}

bool TRapportMoteurVelmor::Print() {
    // The pages stay in FPrepared after printing: a second call prints them again, until a
    // preparation without AAjouterPages clears them.
    return RptPrint(FPrepared, FPrintOptions);
}

void TRapportMoteurVelmor::OuvrirConcepteur() {
    throw Exception(QStringLiteral("Le concepteur d'états n'est pas disponible dans cette version."));
}

namespace {
TRapportMoteurVelmor &Moteur() {
    static TRapportMoteurVelmor moteur;
    return moteur;
}
// Removal puts null back in place of the engine's address, so the kit no longer reaches this
// object.
const TInscription gInscription([] { InstallerRapportMoteur(&Moteur()); },
                                [] { InstallerRapportMoteur(nullptr); });
} // namespace
