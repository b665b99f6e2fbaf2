/*
 * Moves charges between the database, an in-memory grid and TinfoCharge records. ConstruireGrille
 * comes first: it creates the columns that later calls find by name and attaches the memory
 * source. Charger fills the rows as unmodified, LireLigne and EcrireLigne exchange one row with a
 * record, and Sauver writes the rows flagged ModifUser, then clears the flag. Changes to the rows
 * are bracketed by TMiseAJour. SupprimerLigne touches the grid alone; the ids of removed charges
 * go to SupprimerRetirees, which marks them deleted in the database.
 */
#include "documents/ChargesDocument.h"

#include "data/KvAccessTypes.h"
#include "data/KvGroupRights.h"
#include "data/KvPgSql.h"
#include "framework/documents/NumerotationDocument.h"
#include "framework/documents/engine/DistribCharge.h"
#include "platform/Exception.h"
#include "platform/grid/GridMemorySource.h"
#include "platform/grid/GridTableView.h"

#include <QtCore/QDateTime>

namespace ChargesDocument {

namespace {

// The kind decides two things: the value type and display that ConstruireGrille gives the column,
// and the reader that Charger picks for the matching result column.
enum class TGenre { Booleen, Entier, Guid, Texte, Date, Montant };

// Suffixe is appended to the view's objectName to form the column name. Titre goes through
// fromUtf8 but Suffixe through QLatin1String, so suffixes must stay plain ASCII.
struct TColonne {
    const char *Suffixe;
    const char *Titre;
    TGenre Genre;
    bool Visible;
    bool Offerte; // offered in the column chooser
    int Largeur;  // what the column's values need, wider than its caption
};

// In the order of the loading statement from CODE to CPAUXILIER.
const TColonne Colonnes[] = {
    {"ModifUser", "Modifié", TGenre::Booleen, false, true, 70},
    {"TypeLien", "TyepLien", TGenre::Entier, false, false, 60},
    {"CODE", "Code", TGenre::Guid, false, true, 280},
    {"CODECAT", "Codecat", TGenre::Guid, false, true, 280},
    {"CATEGORIE", "Catégorie charge", TGenre::Texte, false, true, 160},
    {"CODECLI", "Codecli", TGenre::Guid, false, true, 280},
    {"CATCLIENT", "Cat tièrs", TGenre::Texte, false, true, 160},
    {"CODECLIENT", "Code Fournis", TGenre::Texte, false, true, 100},
    {"RAISONSOCIALE", "Fournis", TGenre::Texte, true, true, 200},
    {"ADRESSE", "Adresse", TGenre::Texte, false, true, 200},
    {"NUMFACT", "Doc N°", TGenre::Texte, true, true, 110},
    {"DATEFACT", "Date", TGenre::Date, true, true, 100},
    {"DESIGNATION", "Désignation", TGenre::Texte, true, true, 240},
    {"CODEREGL", "CodeRegl", TGenre::Guid, false, true, 280},
    {"CODEREGLEMENT", "Règlement", TGenre::Texte, true, true, 120},
    {"MODEREGLEMENT", "Lib Regl", TGenre::Texte, true, true, 130},
    {"MONTANTHT", "Montant ht", TGenre::Montant, true, true, 120},
    {"TOTALDEVISE", "Montant €", TGenre::Montant, true, true, 110},
    {"TVA", "TVA", TGenre::Montant, true, true, 110},
    {"TTC", "TTC", TGenre::Montant, true, true, 120},
    {"MONTANTPAYE", "Montant payé", TGenre::Montant, true, true, 120},
    {"REF1", "Réf 1", TGenre::Texte, false, true, 110},
    {"REF2", "Réf 2", TGenre::Texte, false, true, 110},
    {"REF3", "Réf3", TGenre::Texte, false, true, 110},
    {"REF4", "Réf 4", TGenre::Texte, false, true, 110},
    {"REF5", "Réf 5", TGenre::Texte, false, true, 110},
    {"CPNUMERO", "No Compte", TGenre::Texte, false, true, 110},
    {"CPAUXILIER", "Code aux", TGenre::Texte, false, true, 100},
    {"TYPECHARGE", "TypeCharge", TGenre::Texte, false, true, 90},
};

// The statements that write charges keep to the charges linked to the receiving document: an id
// that came from elsewhere (a recovery file edited by hand) cannot reach another document.
const char *const SqlLiees =
    "id IN (SELECT codefactcopie_id FROM lienfact WHERE codefactcolle_id = :DOC AND datesuppression IS NULL)";

// The user and the period fall back to the all-zero id when the session has none. The casts give
// each JSON value a type, which jsonb_build_object, accepting arguments of any type, cannot infer
// from a bare parameter. The returned id is what Sauver needs for the grid row and for the link.
const char *const SqlInsert =
    "insert into FACTURE (\r\n"
    "  iduser_id, codeperiode_id, codecat_id, codecli_id, numfact, datefact, designation,\r\n"
    "  codereglement_id, modereglement, montantht, tva, ttc, montantpaye, metadata, verrou\r\n"
    ") values (\r\n"
    "  coalesce(public.get_current_user_id(), '00000000-0000-0000-0000-000000000000'::uuid),\r\n"
    "  coalesce(public.get_current_period_id(), '00000000-0000-0000-0000-000000000000'::uuid),\r\n"
    "  :CODECAT, :CODECLI, :NUMFOUR, :DATEFACT, :DESIGNATION, :CODEREGLEMENT, :MODEREGLEMENT,\r\n"
    "  :MONTANTHT, :TVA, :TTC, :MONTANTPAYE,\r\n"
    "  jsonb_build_object('totaldevise', CAST(:TOTALDEVISE AS double precision), 'ref1', CAST(:REF1 AS "
    "text), "
    "'ref2', CAST(:REF2 AS text), 'ref3', CAST(:REF3 AS text), 'ref4', CAST(:REF4 AS text), 'ref5', "
    "CAST(:REF5 "
    "AS text), 'cpnumero', CAST(:CPNUMERO AS text), 'cpauxilier', CAST(:CPAUXILIER AS text)),\r\n"
    "  true\r\n"
    ")\r\n"
    "returning id\r\n";

// The || operator replaces the listed JSON keys and keeps any others already in metadata; without
// the coalesce, a null metadata would make the whole result null. The category and the third party
// are not updated. Sauver finds the last line by its exact text, line ending included, to add the
// link condition, so both places must change together.
const char *const SqlUpdate =
    "update FACTURE set\r\n"
    "  numfact = :NUMFOUR,\r\n"
    "  datefact = :DATEFACT,\r\n"
    "  designation = :DESIGNATION,\r\n"
    "  codereglement_id = :CODEREGLEMENT,\r\n"
    "  modereglement = :MODEREGLEMENT,\r\n"
    "  montantht = :MONTANTHT,\r\n"
    "  tva = :TVA,\r\n"
    "  ttc = :TTC,\r\n"
    "  montantpaye = :MONTANTPAYE,\r\n"
    "  metadata = coalesce(metadata, '{}'::jsonb) || jsonb_build_object('totaldevise', CAST(:TOTALDEVISE AS "
    "double precision), 'ref1', CAST(:REF1 AS text), 'ref2', CAST(:REF2 AS text), 'ref3', CAST(:REF3 AS "
    "text), "
    "'ref4', CAST(:REF4 AS text), 'ref5', CAST(:REF5 AS text), 'cpnumero', CAST(:CPNUMERO AS text), "
    "'cpauxilier', CAST(:CPAUXILIER AS text)),\r\n"
    "  verrou = true\r\n"
    "where id = :CODE\r\n";

// The fixed third-party categories of the suppliers of charges, by link type 10 to 13.
const char *const CategoriesTiersFixes[] = {
    "{01a052fd-9ba8-7c05-b9d0-b10dc672b49c}",
    "{01a052fd-9ba8-7c42-9214-7a6430776988}",
    "{01a052fd-9ba8-7c8e-8ff9-63ad75a5cded}",
    "{01a052fd-9ba8-7cc9-910c-27da0f5b9328}",
};

// Value of CATCLIENT.typex searched when no fixed category is found. The lookup of the fixed
// categories has the same 6 written in its SQL text, so a change here must be made there too.
constexpr int TypeTiersCharges = 6;

// A null cell or a text that is not a number counts as 0, so the amounts of a record can be used
// without a test. A null amount that is loaded and then saved is therefore stored as 0.
double MontantDe(const QVariant &AValeur) {
    bool ok = false;
    const double v = AValeur.toDouble(&ok);
    return ok ? v : 0;
}

// Gives the memory source of the view and attaches one on the first call. A data source of another
// type is refused with an exception rather than replaced, since the callers would overwrite its
// rows.
TGridMemorySource *SourceDe(TGridTableView *AView) {
    TGridDataController *dc = AView->DataController();
    auto *source = dynamic_cast<TGridMemorySource *>(dc->CustomDataSource());
    if (!source) {
        if (dc->CustomDataSource())
            throw Exception(QStringLiteral("Erreur interne : la grille %1 montre des données enregistrées.")
                                .arg(AView->objectName()));
        source = new TGridMemorySource(AView);
        dc->SetCustomDataSource(source);
    }
    return source;
}

// One update of the grid's data: the view reads its rows once at the end, whatever happens.
class TMiseAJour {
public:
    // SourceDe runs in the initialiser list, before BeginUpdate: if it throws, the view is not
    // left inside an update that no destructor would end.
    explicit TMiseAJour(TGridTableView *AView) : FView(AView), FSource(SourceDe(AView)) {
        FView->BeginUpdate();
    }
    ~TMiseAJour() {
        // DataChanged comes before EndUpdate, while the view is still held. Being in the
        // destructor, both also run when an exception leaves the caller's scope, so BeginUpdate
        // stays paired.
        FSource->DataChanged();
        FView->EndUpdate();
    }
    // A copy would end the same update a second time.
    TMiseAJour(const TMiseAJour &) = delete;
    TMiseAJour &operator=(const TMiseAJour &) = delete;
    TGridMemorySource *Source() const { return FSource; }

private:
    TGridTableView *FView;
    TGridMemorySource *FSource;
};

// Looks the column up by name at each call; an unknown suffix throws from Colonne.
QVariant Valeur(const TGridTableView *AView, int ARow, const char *ASuffixe) {
    return AView->DataController()->Value(ARow, Colonne(AView, ASuffixe));
}

// Changes the source without notifying the view, so the caller must hold a TMiseAJour around its
// writes.
void Ecrire(TGridMemorySource *ASource, const TGridTableView *AView, int ARow, const char *ASuffixe,
            const QVariant &AValeur) {
    ASource->SetValue(ARow, Colonne(AView, ASuffixe), AValeur);
}

// A date of 0 or less means "no date" and becomes an empty cell. DateDe is the inverse and turns
// the empty cell back into 0, so a missing date survives the round trip.
QVariant DateValeur(TDateTime ADate) {
    return ADate > 0 ? QVariant(DateTime::ToQDateTime(ADate)) : QVariant();
}

// Anything that does not convert to a valid date and time also gives 0.
TDateTime DateDe(const QVariant &AValeur) {
    if (AValeur.isNull() || !AValeur.isValid())
        return 0;
    const QDateTime d = AValeur.toDateTime();
    return d.isValid() ? DateTime::FromQDateTime(d) : 0;
}

// The values the insert and the update share, from a row.
void LierValeurs(TKvPgSql &AQuery, const TinfoCharge &ACharge) {
    // Each parameter named in this function must exist in both SqlInsert and SqlUpdate. NUMFOUR
    // exists in both too, but the caller sets it, because a new charge takes a fresh number and an
    // existing one keeps the number of its row.
    auto texte = [&AQuery](const char *ANom, const QString &AValeur) {
        AQuery.ParamByName(QLatin1String(ANom))->SetAsString(AValeur);
    };
    auto montant = [&AQuery](const char *ANom, double AValeur) {
        AQuery.ParamByName(QLatin1String(ANom))->SetAsDouble(AValeur);
    };
    // Sauver runs the same query object for several rows, so both branches set the parameter
    // explicitly instead of relying on what an earlier row bound. The payment key below follows
    // the same rule, with an empty id stored as NULL.
    if (ACharge.fDatefact > 0)
        AQuery.ParamByName(QStringLiteral("DATEFACT"))->SetAsDateTime(ACharge.fDatefact);
    else
        AQuery.ParamByName(QStringLiteral("DATEFACT"))->SetNull();
    texte("DESIGNATION", ACharge.fDesignation);
    if (ACharge.fcoderegl.IsEmpty())
        AQuery.ParamByName(QStringLiteral("CODEREGLEMENT"))->SetNull();
    else
        AQuery.ParamByName(QStringLiteral("CODEREGLEMENT"))->SetAsGuid(ACharge.fcoderegl);
    texte("MODEREGLEMENT", ACharge.fModeReglement);
    montant("MONTANTHT", ACharge.fMontantHt);
    montant("TOTALDEVISE", ACharge.fTotalDevise);
    montant("TVA", ACharge.FTva);
    montant("TTC", ACharge.FTTC);
    montant("MONTANTPAYE", ACharge.Fmontantpaye);
    texte("REF1", ACharge.fref1);
    texte("REF2", ACharge.fref2);
    texte("REF3", ACharge.fref3);
    texte("REF4", ACharge.fref4);
    texte("REF5", ACharge.fref5);
    texte("CPNUMERO", ACharge.fcpnocompte);
    texte("CPAUXILIER", ACharge.fcpcodeaux);
}

} // namespace

// The view needs its final objectName before this call, as the column names are built from it here
// and Colonne builds them again at each lookup. Call it once per view: a second call would append
// the whole set of columns again.
void ConstruireGrille(TGridTableView *AView) {
    const QString nom = AView->objectName();
    TGridDataController *dc = AView->DataController();
    for (const TColonne &c : Colonnes) {
        TGridColumn *col = AView->CreateColumn();
        col->SetName(nom + QLatin1String(c.Suffixe));
        col->SetCaption(QString::fromUtf8(c.Titre));
        col->SetVisible(c.Visible);
        col->SetVisibleForCustomization(c.Offerte);
        col->SetWidth(c.Largeur);
        switch (c.Genre) {
        case TGenre::Booleen:
            col->SetValueType(TGridValueType::Boolean);
            break;
        case TGenre::Entier:
            col->SetValueType(TGridValueType::Integer);
            break;
        case TGenre::Date:
            col->SetValueType(TGridValueType::DateTime);
            // The rows keep the date and time; the grid shows the date.
            col->SetOnGetDisplayText([](TGridColumn *, int, QString &ATexte) {
                // Only text that parses as an ISO date is rewritten: 2024-03-05T14:30:00 shows as
                // 05/03/2024. Other text, an empty cell included, stays as it is.
                const QDateTime d = QDateTime::fromString(ATexte, Qt::ISODate);
                if (d.isValid())
                    ATexte = d.toString(QStringLiteral("dd/MM/yyyy"));
            });
            break;
        case TGenre::Montant:
            col->SetValueType(TGridValueType::Float);
            col->SetDisplayFormat(QStringLiteral("#,0.00"));
            col->SetAlignment(TGridAlign::Right);
            // Each amount column gets its own total, visible because the footer is switched on
            // below.
            dc->FooterSummaryItems().push_back({col, TGridSummaryKind::Sum, QStringLiteral("#,0.00")});
            break;
        // Guid and Texte both end here; ids are held in the cells as text.
        default:
            col->SetValueType(TGridValueType::String);
        }
    }
    // The user cannot type in the grid: rows change through the functions of this namespace, so
    // ModifUser stays under the control of the code that calls EcrireLigne.
    AView->OptionsData().Editing = false;
    AView->OptionsData().Inserting = false;
    AView->OptionsData().Deleting = false;
    AView->OptionsData().Appending = false;
    AView->OptionsSelection().MultiSelect = true;
    AView->OptionsSelection().CheckBoxIndicator = true;
    AView->OptionsSelection().CellSelect = false;
    AView->OptionsView().Footer = true;
    AView->OptionsView().Indicator = true;
    AView->OptionsView().GroupByBox = false;
    AView->OptionsView().NoDataToDisplayInfoText = QStringLiteral("Pas de données à afficher");
    AView->Navigator().Visible = true;
    AView->Navigator().InfoPanelVisible = true;
    AView->Navigator().InfoPanelDisplayMask = QStringLiteral("[RecordIndex] / [RecordCount]");
    // The options are written through references, so the view is told about them in one call after
    // the last is set.
    AView->OptionsChanged();
    // Called for its effect, attaching the memory source, so that the empty grid is ready before
    // the first load.
    SourceDe(AView);
}

// Compares full names, case included: in a view named "grille", the suffix "CODE" looks for
// "grilleCODE". A missing column throws instead of returning -1, so a misspelt suffix cannot pass
// for a cell position.
int Colonne(const TGridTableView *AView, const char *ASuffixe) {
    const QString nom = AView->objectName() + QLatin1String(ASuffixe);
    TGridDataController *dc = AView->DataController();
    for (int c = 0; c < dc->ColumnCount(); ++c)
        if (dc->Column(c)->Name() == nom)
            return c;
    throw Exception(
        QStringLiteral("Erreur interne : la grille %1 n'a pas de colonne %2.").arg(AView->objectName(), nom));
}

int NombreLignes(const TGridTableView *AView) {
    return AView->DataController()->RecordCount();
}

// Gives -1 only when there are no rows. A focus outside the rows falls back to the first one: with
// 3 rows, a focus of -1 or 3 gives 0.
int LigneCourante(const TGridTableView *AView) {
    const int lignes = NombreLignes(AView);
    if (lignes == 0)
        return -1;
    const int focus = AView->FocusedRecordIndex();
    return focus >= 0 && focus < lignes ? focus : 0;
}

// A row outside the grid leaves ACharge untouched, so whatever the caller had in it remains.
// Hidden columns are read like the others, which is how the ids and the ModifUser flag reach the
// record.
void LireLigne(const TGridTableView *AView, int ARow, TinfoCharge &ACharge) {
    if (ARow < 0 || ARow >= NombreLignes(AView))
        return;
    auto texte = [&](const char *s) { return Valeur(AView, ARow, s).toString(); };
    // A null flag reads as not modified, and Sauver then skips the row.
    const QVariant modif = Valeur(AView, ARow, "ModifUser");
    ACharge.Fmodifuser = modif.isNull() ? false : modif.toBool();
    bool ok = false;
    // A link type that does not convert to an integer is read as 0.
    const int lien = Valeur(AView, ARow, "TypeLien").toInt(&ok);
    ACharge.fTypelIaison = ok ? lien : 0;
    ACharge.fCode = VarVersGuid(Valeur(AView, ARow, "CODE"));
    ACharge.fCodecat = VarVersGuid(Valeur(AView, ARow, "CODECAT"));
    ACharge.fcategorie = texte("CATEGORIE");
    ACharge.fCodeCli = VarVersGuid(Valeur(AView, ARow, "CODECLI"));
    ACharge.fcatClient = texte("CATCLIENT");
    ACharge.fCodeClient = texte("CODECLIENT");
    ACharge.fRaisonSociale = texte("RAISONSOCIALE");
    ACharge.fAdresse = texte("ADRESSE");
    ACharge.fNumfact = texte("NUMFACT");
    ACharge.fDatefact = DateDe(Valeur(AView, ARow, "DATEFACT"));
    ACharge.fDesignation = texte("DESIGNATION");
    ACharge.fcoderegl = VarVersGuid(Valeur(AView, ARow, "CODEREGL"));
    ACharge.fCodeReglement = texte("CODEREGLEMENT");
    ACharge.fModeReglement = texte("MODEREGLEMENT");
    ACharge.fMontantHt = MontantDe(Valeur(AView, ARow, "MONTANTHT"));
    ACharge.fTotalDevise = MontantDe(Valeur(AView, ARow, "TOTALDEVISE"));
    ACharge.FTva = MontantDe(Valeur(AView, ARow, "TVA"));
    ACharge.FTTC = MontantDe(Valeur(AView, ARow, "TTC"));
    ACharge.Fmontantpaye = MontantDe(Valeur(AView, ARow, "MONTANTPAYE"));
    ACharge.fref1 = texte("REF1");
    ACharge.fref2 = texte("REF2");
    ACharge.fref3 = texte("REF3");
    ACharge.fref4 = texte("REF4");
    ACharge.fref5 = texte("REF5");
    ACharge.fcpnocompte = texte("CPNUMERO");
    ACharge.fcpcodeaux = texte("CPAUXILIER");
    // Only the exact text "O" is true; "N", an empty cell or a lower case "o" is false.
    ACharge.FTypeCharge = texte("TYPECHARGE") == QLatin1String("O");
}

// ARow must already exist, made by AjouterLigne or Charger. The flag is written from the record
// like any other value: the caller sets Fmodifuser to true when Sauver has to store the row.
void EcrireLigne(TGridTableView *AView, int ARow, const TinfoCharge &ACharge) {
    const TMiseAJour maj(AView);
    TGridMemorySource *s = maj.Source();
    auto ecrire = [&](const char *ASuffixe, const QVariant &AValeur) {
        Ecrire(s, AView, ARow, ASuffixe, AValeur);
    };
    ecrire("ModifUser", ACharge.Fmodifuser);
    ecrire("TypeLien", ACharge.fTypelIaison);
    // Ids are stored as text, the form in which Charger also puts them, so LireLigne reads both
    // kinds of row the same way.
    ecrire("CODE", GuidToText(ACharge.fCode));
    ecrire("CODECAT", GuidToText(ACharge.fCodecat));
    ecrire("CATEGORIE", ACharge.fcategorie);
    ecrire("CODECLI", GuidToText(ACharge.fCodeCli));
    ecrire("CATCLIENT", ACharge.fcatClient);
    ecrire("CODECLIENT", ACharge.fCodeClient);
    ecrire("RAISONSOCIALE", ACharge.fRaisonSociale);
    ecrire("ADRESSE", ACharge.fAdresse);
    ecrire("NUMFACT", ACharge.fNumfact);
    ecrire("DATEFACT", DateValeur(ACharge.fDatefact));
    ecrire("DESIGNATION", ACharge.fDesignation);
    ecrire("CODEREGL", GuidToText(ACharge.fcoderegl));
    ecrire("CODEREGLEMENT", ACharge.fCodeReglement);
    ecrire("MODEREGLEMENT", ACharge.fModeReglement);
    ecrire("MONTANTHT", ACharge.fMontantHt);
    ecrire("TOTALDEVISE", ACharge.fTotalDevise);
    ecrire("TVA", ACharge.FTva);
    ecrire("TTC", ACharge.FTTC);
    ecrire("MONTANTPAYE", ACharge.Fmontantpaye);
    ecrire("REF1", ACharge.fref1);
    ecrire("REF2", ACharge.fref2);
    ecrire("REF3", ACharge.fref3);
    ecrire("REF4", ACharge.fref4);
    ecrire("REF5", ACharge.fref5);
    ecrire("CPNUMERO", ACharge.fcpnocompte);
    ecrire("CPAUXILIER", ACharge.fcpcodeaux);
    ecrire("TYPECHARGE", ACharge.FTypeCharge ? QStringLiteral("O") : QStringLiteral("N"));
}

// The old count is the index of the new last row: with 3 rows, the grid grows to 4 and the result
// is 3. The caller fills the row with EcrireLigne.
int AjouterLigne(TGridTableView *AView) {
    const int ligne = NombreLignes(AView);
    {
        // The inner scope ends the update before the return, so the view has been notified of the
        // new row when the caller gets its index.
        const TMiseAJour maj(AView);
        maj.Source()->SetRecordCount(ligne + 1);
    }
    return ligne;
}

// Removes the row from the grid without touching the database, and ignores an index outside the
// rows. The caller has to read the charge's id beforehand if it is to be passed to
// SupprimerRetirees.
void SupprimerLigne(TGridTableView *AView, int ARow) {
    const int lignes = NombreLignes(AView);
    if (ARow < 0 || ARow >= lignes)
        return;
    const int colonnes = AView->DataController()->ColumnCount();
    const TMiseAJour maj(AView);
    TGridMemorySource *s = maj.Source();
    // Each later row moves up by one, from top to bottom so that no row is overwritten before it
    // is copied. With 5 rows and ARow 2, row 3 goes to 2 and row 4 to 3, then the count drops to
    // 4. All columns are copied, so ids and flags stay with their charge. For the last row the
    // loop does nothing and only the count changes.
    for (int r = ARow; r + 1 < lignes; ++r)
        for (int c = 0; c < colonnes; ++c)
            s->SetValue(r, c, s->GetValue(r + 1, c));
    s->SetRecordCount(lignes - 1);
}

// Gives one entry per grid row in the same order, so a position in the result is also a row index.
// The amounts are passed as the cells hold them, without the conversion to 0 that MontantDe makes.
std::vector<TChargeGrille> LignesCalcul(const TGridTableView *AView) {
    std::vector<TChargeGrille> lignes;
    const int n = NombreLignes(AView);
    lignes.reserve(size_t(n));
    for (int r = 0; r < n; ++r)
        lignes.push_back({Valeur(AView, r, "MONTANTHT"), Valeur(AView, r, "TVA"),
                          Valeur(AView, r, "TYPECHARGE").toString()});
    return lignes;
}

// Replaces the rows with the charges linked to the document and returns their ids, which a caller
// can compare with the grid later to find the removed ones. The query runs before the update of
// the grid starts, so a failing query leaves the rows in place.
QSet<TGUID> Charger(TGridTableView *AView, int ATypeLien, const TGUID &ADocument) {
    auto q = TKvPgSql::CreateRead(QString::fromLatin1(TCalCulDistribCharge::StatementCharges()), true);
    q->ParamByName(QStringLiteral("TYPELIEN"))->SetAsInteger(ATypeLien);
    q->ParamByName(QStringLiteral("CODEFACT"))->SetAsGuid(ADocument);
    q->Execute();
    QSet<TGUID> ids;
    const TMiseAJour maj(AView);
    TGridMemorySource *s = maj.Source();
    // Going through 0 drops the former rows before the new ones are sized from the result.
    s->SetRecordCount(0);
    s->SetRecordCount(q->RecordCount());
    // Result columns 0 to 25 are written to consecutive grid columns starting at CODE, so the
    // select list, Colonnes and the order of creation must agree.
    const int premiere = Colonne(AView, "CODE");
    for (int r = 0; !q->Eof(); ++r, q->Next()) {
        Ecrire(s, AView, r, "ModifUser", false);
        Ecrire(s, AView, r, "TypeLien", ATypeLien);
        for (int c = 0; c <= 25; ++c) {
            QVariant v;
            if (q->AsIsNull(c)) {
                v = QVariant();
            } else {
                // The 2 skips ModifUser and TypeLien, which the query does not return: result
                // column 9 is Colonnes[11], DATEFACT, and is read as a date; column 25 is
                // Colonnes[27], CPAUXILIER.
                switch (Colonnes[2 + c].Genre) {
                case TGenre::Guid:
                    v = GuidToText(q->AsUuid(c));
                    break;
                case TGenre::Date:
                    v = DateValeur(q->AsDateTime(c));
                    break;
                case TGenre::Montant:
                    v = q->AsFloat64(c);
                    break;
                default:
                    v = q->AsString(c);
                }
            }
            s->SetValue(r, premiere + c, v);
        }
        // Column 26 is a Boolean in the result but "O" or "N" in the grid, so it stays outside the
        // loop; null counts as "N".
        Ecrire(s, AView, r, "TYPECHARGE",
               !q->AsIsNull(26) && q->AsBoolean(26) ? QStringLiteral("O") : QStringLiteral("N"));
        ids.insert(q->AsUuid(0));
    }
    return ids;
}

// Lists the document categories that the link type allows for the receiving category. The distinct
// is needed because several links can lead to the same category, which would otherwise appear more
// than once.
QList<TCategorieCharge> CategoriesPermises(int ATypeLien, const TGUID &ACatFact) {
    auto q = TKvPgSql::CreateRead(
        QStringLiteral("select distinct CF.id, CF.CATEGORIE from DOCLIENFACTURE DLF\r\n"
                       "join CATLIENFACTURE CLF on CLF.id = DLF.codecat_id and CLF.TYPEX = :TYPELIEN and "
                       "CLF.catfact_id = :CATFACT\r\n"
                       "join CATFACTURE CF on CF.id = DLF.catfact_id"),
        true);
    q->ParamByName(QStringLiteral("TYPELIEN"))->SetAsInteger(ATypeLien);
    q->ParamByName(QStringLiteral("CATFACT"))->SetAsGuid(ACatFact);
    q->Execute();
    QList<TCategorieCharge> categories;
    for (; !q->Eof(); q->Next()) {
        const TGUID id = q->AsUuid(0);
        // The access rights are tested here, after the query: a category is kept only when the
        // lowest bit of its attributes is set, so attributes of 3 pass and 2 do not.
        if (GetAccessCompe(TCT_DOCUMENT, id).Attrib & 1)
            categories.append({id, q->AsString(1)});
    }
    return categories;
}

// One matching link with CHARQUANT set is enough for true. BOOL_OR over no rows is null, which the
// COALESCE turns into false, so a pair of categories without a link gives false.
bool ParQuantite(int ATypeLien, const TGUID &ACatColle, const TGUID &ACatCopie) {
    auto q = TKvPgSql::CreateRead(QStringLiteral("select COALESCE(BOOL_OR(CLF.CHARQUANT), FALSE)\r\n"
                                                 "from DOCLIENFACTURE DLF\r\n"
                                                 "join CATLIENFACTURE CLF on CLF.id = DLF.codecat_id\r\n"
                                                 "  and CLF.TYPEX = :TYPELIEN\r\n"
                                                 "  and CLF.catfact_id = :CATCOLLE\r\n"
                                                 "where DLF.catfact_id = :CATCOPIE"),
                                  true);
    q->ParamByName(QStringLiteral("TYPELIEN"))->SetAsInteger(ATypeLien);
    q->ParamByName(QStringLiteral("CATCOLLE"))->SetAsGuid(ACatColle);
    q->ParamByName(QStringLiteral("CATCOPIE"))->SetAsGuid(ACatCopie);
    q->Execute();
    return !q->Eof() && !q->AsIsNull(0) && q->AsBoolean(0);
}

// Link types 10 to 13 try their fixed category first, type 12 taking entry 2 of the array. If the
// dossier has no such row with the expected typex, the search goes on as for any other type. The
// result is empty when no category exists at all.
TGUID CategorieTiers(int ATypeLien) {
    if (ATypeLien >= 10 && ATypeLien <= 13) {
        auto q = TKvPgSql::CreateRead(QStringLiteral("select id from CATCLIENT where id = :id AND typex = 6"),
                                      true);
        q->ParamByName(QStringLiteral("id"))
            ->SetAsGuid(TextToGuid(QLatin1String(CategoriesTiersFixes[ATypeLien - 10])));
        q->Execute();
        if (!q->Eof())
            return q->AsUuid(0);
    }
    // The first one in a stable order, so that the same dossier always proposes the same.
    auto q =
        TKvPgSql::CreateRead(QStringLiteral("select id from CATCLIENT where typex = :t order by id"), true);
    q->ParamByName(QStringLiteral("t"))->SetAsInteger(TypeTiersCharges);
    q->Execute();
    return q->Eof() ? TGUID::Empty() : q->AsUuid(0);
}

// Proposes a third party only when there is exactly one candidate; with none or several the result
// is empty and the choice stays open. Without a category, the candidates are those of every charge
// category. Third parties marked deleted do not count.
TGUID TiersPropose(const TGUID &ACategorie) {
    std::unique_ptr<TKvPgSql> q;
    if (!ACategorie.IsEmpty()) {
        q = TKvPgSql::CreateRead(
            QStringLiteral(
                "select c.id from CLIENT c where c.codecat_id = :cat AND c.datesuppression IS NULL"),
            true);
        q->ParamByName(QStringLiteral("cat"))->SetAsGuid(ACategorie);
    } else {
        q = TKvPgSql::CreateRead(
            QStringLiteral("select c.id from CLIENT c join CATCLIENT cc on cc.id = c.codecat_id "
                           "where cc.typex = :t AND c.datesuppression IS NULL"),
            true);
        q->ParamByName(QStringLiteral("t"))->SetAsInteger(TypeTiersCharges);
    }
    q->Execute();
    return q->RecordCount() == 1 ? q->AsUuid(0) : TGUID::Empty();
}

// Writes the modified rows, each as an update or as an insert with its link, and returns the ids
// of the inserted ones only. The three statements use the connection ADoc.Base, and nothing here
// commits or rolls back: the transaction belongs to the caller. An exception stops at the failing
// row, after earlier rows have been executed.
QList<TGUID> Sauver(TGridTableView *AView, const TDocumentReceveur &ADoc) {
    auto insert = TKvPgSql::CreateWrite(ADoc.Base, QString::fromUtf8(SqlInsert));
    auto update = TKvPgSql::CreateWrite(ADoc.Base, QString::fromUtf8(SqlUpdate).replace(
                                                       QStringLiteral("where id = :CODE\r\n"),
                                                       QStringLiteral("where id = :CODE AND ") +
                                                           QLatin1String(SqlLiees) + QStringLiteral("\r\n")));
    auto lien = TKvPgSql::CreateWrite(ADoc.Base, QStringLiteral("insert into lienfact (codefactcopie_id, "
                                                                "codefactcolle_id, codeperiode_id) values "
                                                                "(:COPIE, :COLLE, :PERIODE)"));
    QList<TGUID> nouvelles;
    const TMiseAJour maj(AView);
    TGridMemorySource *s = maj.Source();
    for (int r = 0; r < NombreLignes(AView); ++r) {
        // A fresh record for each row, so nothing carries over from the previous one.
        TinfoCharge c;
        LireLigne(AView, r, c);
        if (!c.Fmodifuser)
            continue;
        // An empty CODE marks a charge that the database does not hold yet.
        if (!c.fCode.IsEmpty()) {
            update->ParamByName(QStringLiteral("NUMFOUR"))->SetAsString(c.fNumfact);
            LierValeurs(*update, c);
            update->ParamByName(QStringLiteral("CODE"))->SetAsGuid(c.fCode);
            update->ParamByName(QStringLiteral("DOC"))->SetAsGuid(ADoc.Document);
            update->Execute();
            // No row matches when the charge is gone or its link to this document is missing or
            // deleted. Throwing keeps the user's change from being lost without a message.
            if (update->RowsAffected() == 0)
                throw Exception(QStringLiteral("La charge %1 n'est pas liée à ce document : elle n'a pas été "
                                               "enregistrée.")
                                    .arg(c.fNumfact));
        } else {
            // The number is drawn at the time of saving, for the charge's own category and date,
            // and is used instead of the row's fNumfact.
            const QString numero =
                ProchainNumeroDocument(ADoc.Periode, c.fCodecat, ADoc.Mag, c.fDatefact, true);
            insert->ParamByName(QStringLiteral("CODECAT"))->SetAsGuid(c.fCodecat);
            if (c.fCodeCli.IsEmpty())
                insert->ParamByName(QStringLiteral("CODECLI"))->SetNull();
            else
                insert->ParamByName(QStringLiteral("CODECLI"))->SetAsGuid(c.fCodeCli);
            insert->ParamByName(QStringLiteral("NUMFOUR"))->SetAsString(numero);
            LierValeurs(*insert, c);
            insert->ExecOneRow();
            const TGUID id = insert->AsUuid(0);
            // The id goes into the row at once, so the next save of this charge updates it instead
            // of inserting it again.
            Ecrire(s, AView, r, "CODE", GuidToText(id));
            // The link needs the new id, so it follows the insert. Without it, later updates and
            // deletions would match no row, because SqlLiees requires a live link.
            lien->ParamByName(QStringLiteral("COPIE"))->SetAsGuid(id);
            lien->ParamByName(QStringLiteral("COLLE"))->SetAsGuid(ADoc.Document);
            lien->ParamByName(QStringLiteral("PERIODE"))->SetAsGuid(ADoc.Periode);
            lien->Execute();
            nouvelles.append(id);
        }
        // Cleared only after the row's statements have succeeded; a row that failed keeps its
        // flag.
        Ecrire(s, AView, r, "ModifUser", false);
    }
    return nouvelles;
}

// Marks the charges deleted by date and keeps their rows and links. A charge already deleted keeps
// its first date. An id not linked to this document matches nothing and is passed over without an
// error, unlike in Sauver.
void SupprimerRetirees(const QList<TGUID> &AIds, const TDocumentReceveur &ADoc) {
    if (AIds.isEmpty())
        return;
    auto q = TKvPgSql::CreateWrite(
        ADoc.Base, QStringLiteral("UPDATE FACTURE SET datesuppression = CURRENT_TIMESTAMP WHERE id = "
                                  ":CODE AND datesuppression IS NULL AND ") +
                       QLatin1String(SqlLiees));
    for (const TGUID &id : AIds) {
        q->ParamByName(QStringLiteral("CODE"))->SetAsGuid(id);
        q->ParamByName(QStringLiteral("DOC"))->SetAsGuid(ADoc.Document);
        q->Execute();
    }
}

} // namespace ChargesDocument
