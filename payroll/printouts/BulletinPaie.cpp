/*
 * Prints pay slips from one query: the rows of all the chosen slips stay in the query object, and
 * a report band walks them one by one. The constructor runs the query, wires the data source's
 * callbacks and builds the layout; Preparer then lets a report engine pull the values, and
 * Afficher hands the finished pages to the preview. The callbacks share one cursor, FRecord: the
 * engine moves it, and Valeur turns the row it points at into what is printed. The layout holds
 * only field expressions, so no figure is read before Preparer runs.
 */
#include "payroll/printouts/BulletinPaie.h"

#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "kit/Kv7PrintGrid.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/FormatFloat.h"
#include "platform/report/ReportBuilder.h"

#include <QtCore/QDate>
#include <QtCore/QLocale>

namespace {

// Lengths of the layout are centimetres; the report speaks millimetres.
constexpr double BulCm = 10;

// The darker grey fills the column titles and the net to pay, the lighter one the titles of the
// yearly cumulative figures.
const QColor BulGrisEntete(232, 232, 232);
const QColor BulGrisCumul(242, 242, 242);

// How a column is read from the query and handed to the report; Texte is the fallback for every
// name that BulGenre does not list.
enum class TBulGenre { Texte, Periode, Date, Booleen, Entier, Nombre };

// Chooses the reading by the column's name alone, whatever its case: "cumul_brut" gives Nombre,
// "enfants" gives Entier, "rib" falls through to Texte. A numeric column added to the query has to
// be listed here too, otherwise Valeur delivers it as text and the cell's number format has no
// number to work on.
TBulGenre BulGenre(const QString &AField) {
    // The lists are static because this runs for each column value the report asks for; they are
    // built on the first call only.
    static const QStringList dates{QStringLiteral("dateentree"), QStringLiteral("date_reglement")};
    static const QStringList entiers{QStringLiteral("enfants"), QStringLiteral("ordre"),
                                     QStringLiteral("nature")};
    static const QStringList nombres{QStringLiteral("jours_travailles"),
                                     QStringLiteral("heures"),
                                     QStringLiteral("brut"),
                                     QStringLiteral("cotisable"),
                                     QStringLiteral("imposable"),
                                     QStringLiteral("retenues"),
                                     QStringLiteral("net"),
                                     QStringLiteral("patronal"),
                                     QStringLiteral("nombre"),
                                     QStringLiteral("base"),
                                     QStringLiteral("taux"),
                                     QStringLiteral("gain"),
                                     QStringLiteral("retenue"),
                                     QStringLiteral("part_patronale"),
                                     QStringLiteral("acomptes"),
                                     QStringLiteral("solde"),
                                     QStringLiteral("cumul_brut"),
                                     QStringLiteral("cumul_cotisable"),
                                     QStringLiteral("cumul_imposable"),
                                     QStringLiteral("cumul_cnas"),
                                     QStringLiteral("cumul_irg"),
                                     QStringLiteral("cumul_net"),
                                     QStringLiteral("solde_conges"),
                                     QStringLiteral("conges_reliquat"),
                                     QStringLiteral("conges_acquis"),
                                     QStringLiteral("conges_pris")};
    if (AField.compare(QLatin1String("periode"), Qt::CaseInsensitive) == 0)
        return TBulGenre::Periode;
    if (AField.compare(QLatin1String("verrou"), Qt::CaseInsensitive) == 0)
        return TBulGenre::Booleen;
    if (dates.contains(AField, Qt::CaseInsensitive))
        return TBulGenre::Date;
    if (entiers.contains(AField, Qt::CaseInsensitive))
        return TBulGenre::Entier;
    if (nombres.contains(AField, Qt::CaseInsensitive))
        return TBulGenre::Nombre;
    return TBulGenre::Texte;
}

// The pattern is fixed, so the slip does not follow the regional date format of the machine. In a
// Qt pattern "MM" is the month; "mm" would be minutes.
QString BulJJMMAAAA(TDateTime ADate) {
    return DateTime::ToQDate(ADate).toString(QStringLiteral("dd/MM/yyyy"));
}

// "mmmm yyyy": the French name of the month and the year.
QString BulMoisAnnee(TDateTime ADate) {
    // The locale is named explicitly so that the month stays French on any machine: 15/07/2026
    // gives "juillet 2026".
    const QDate d = DateTime::ToQDate(ADate);
    return QLocale(QLocale::French, QLocale::France).monthName(d.month(), QLocale::LongFormat) +
           QLatin1Char(' ') + QString::number(d.year());
}

// Makes the expression the report evaluates for each row, for example [Bulletin."net"]. The word
// Bulletin has to stay the same as the data set name given to the line band in Construire and to
// the engine in Preparer.
QString BulChamp(const char *AField) {
    return QStringLiteral("[Bulletin.\"%1\"]").arg(QLatin1String(AField));
}

} // namespace

// The ids need no quoting inside the literal, since their text holds neither comma, space nor
// brace. Two ids a and b give {a,b}; with an empty list the join is empty and only the two braces
// remain.
QString GuidsEnTableauPg(const QList<TGUID> &AIds) {
    QStringList ids;
    ids.reserve(AIds.size());
    for (const TGUID &g : AIds)
        ids << GuidToText(g);
    return QLatin1Char('{') + ids.join(QLatin1Char(',')) + QLatin1Char('}');
}

// A field used in the layout has to be named here as well as be answered by Valeur. Three names,
// bandeau_brouillon, info_reglement and info_conges, are composed by Valeur before any column is
// looked up.
const QStringList &TBulletinPaie::Champs() {
    // The lambda runs once, on the first call, and the static list lives until the program ends,
    // so the returned reference can be kept.
    static const QStringList champs = [] {
        QStringList r;
        for (const char *n : {"facture_id",
                              "numfact",
                              "periode",
                              "employeur",
                              "employeur_adresse",
                              "employeur_adherent",
                              "employeur_fiscal",
                              "employeur_regcom",
                              "employeur_artimpos",
                              "matricule",
                              "nom",
                              "prenom",
                              "noss",
                              "rib",
                              "qualite",
                              "categorie",
                              "dateentree",
                              "etatcivil",
                              "enfants",
                              "modele",
                              "jours_travailles",
                              "heures",
                              "brut",
                              "cotisable",
                              "imposable",
                              "retenues",
                              "net",
                              "patronal",
                              "verrou",
                              "ordre",
                              "code",
                              "rubrique",
                              "nature",
                              "nombre",
                              "base",
                              "taux",
                              "gain",
                              "retenue",
                              "part_patronale",
                              "acomptes",
                              "solde",
                              "cumul_brut",
                              "cumul_cotisable",
                              "cumul_imposable",
                              "cumul_cnas",
                              "cumul_irg",
                              "cumul_net",
                              "solde_conges",
                              "mode_reglement",
                              "date_reglement",
                              "bandeau_brouillon",
                              "info_reglement",
                              "conges_reliquat",
                              "conges_acquis",
                              "conges_pris",
                              "info_conges"})
            r << QString::fromLatin1(n);
        return r;
    }();
    return champs;
}

// Query first, layout second: when nothing was computed the exception leaves before any report
// exists, and the members already built are released. The callbacks set below capture this, so the
// object must stay at its address; that is why the class cannot be copied.
TBulletinPaie::TBulletinPaie(const QList<TGUID> &AIds) {
    // The ids travel as one text parameter, and the CAST makes an array of them, so a single
    // statement serves one slip or many.
    FPg = TKvPgSql::CreateRead(QStringLiteral("SELECT * FROM paie_bulletin(CAST(:ids AS uuid[]))"), true);
    FPg->Prepare();
    // the array literal in the text format, read by the server as the uuid[] it is cast to
    TKvPgParam *ids = FPg->ParamByName(QStringLiteral("ids"));
    ids->SetAsText(GuidsEnTableauPg(AIds), ids->OidType());
    FPg->Execute();
    if (FPg->RecordCount() == 0)
        throw Exception(QString::fromUtf8(
            "Les fiches choisies n'ont aucune ligne calculée : recalculez-les avant d'imprimer."));
    // The report must exist before Construire, which fills it through a reference.
    FReport = std::make_unique<TRptReport>();
    FData.FieldNames = Champs();
    // The cursor's contract with the engine: OnFirst goes back to row 0, OnNext steps on without
    // checking, and OnCheckEOF stops the walk. With 3 rows the cursor takes 0, 1 and 2, and 3
    // means the end. Going back to 0 is what lets Preparer be called again on the same object.
    FData.OnFirst = [this] { FRecord = 0; };
    FData.OnNext = [this] { ++FRecord; };
    FData.OnCheckEOF = [this] { return FRecord >= RecordCount(); };
    FData.OnGetValue = [this](const QString &AField) { return Valeur(AField, FRecord); };
    Construire();
}

// Defined here and not in the header, where TKvPgSql and TRptReport are only declared: the
// unique_ptr members need the complete types to delete them.
TBulletinPaie::~TBulletinPaie() = default;

// Zero without a query, which makes Valeur answer null for any record.
int TBulletinPaie::RecordCount() const {
    return FPg ? FPg->RecordCount() : 0;
}

// Works in three steps: a record outside the rows gives null, then the three composed texts are
// tried, and what remains is read from the column of that name according to BulGenre. The composed
// texts come first so that they do not depend on a column of the same name.
QVariant TBulletinPaie::Valeur(const QString &AField, int ARecord) const {
    if (ARecord < 0 || ARecord >= RecordCount())
        return {};
    const TKvPgSql &q = *FPg;
    // the text of a column, empty when missing or null
    auto texte = [&](const char *ANom) {
        // A negative index means that the query returned no such column; it is treated like a null
        // cell, so the printout goes on with an empty text.
        const int c = q.IndexName(QString::fromLatin1(ANom));
        return c < 0 || q.IsNull(ARecord, c) ? QString() : q.AsString(c, ARecord);
    };
    // Same rule for figures: a missing or null cell counts as 0, which the leave line prints as
    // "0".
    auto nombre = [&](const char *ANom) {
        const int c = q.IndexName(QString::fromLatin1(ANom));
        return c < 0 || q.IsNull(ARecord, c) ? 0.0 : q.AsFloat64(c, ARecord);
    };
    if (AField.compare(QLatin1String("bandeau_brouillon"), Qt::CaseInsensitive) == 0) {
        const int c = q.IndexName(QStringLiteral("verrou"));
        // Only a lock that is present and true removes the banner. A null or absent value counts
        // as not locked, so in doubt the slip is marked as a draft.
        const bool verrou = c >= 0 && !q.IsNull(ARecord, c) && q.AsBoolean(c, ARecord);
        return verrou ? QString() : QString::fromUtf8("BROUILLON — NON VALIDÉ");
    }
    if (AField.compare(QLatin1String("info_reglement"), Qt::CaseInsensitive) == 0) {
        // Three outcomes: no payment mode, or only blanks, means still waiting, whatever the date
        // says; a mode without a date prints alone; a mode "Virement" with a date of 31/07/2026
        // gives "Règlement : Virement le 31/07/2026".
        const QString mode = texte("mode_reglement").trimmed();
        if (mode.isEmpty())
            return QString::fromUtf8("Règlement : en attente");
        const int c = q.IndexName(QStringLiteral("date_reglement"));
        if (c < 0 || q.IsNull(ARecord, c))
            return QString::fromUtf8("Règlement : ") + mode;
        return QString::fromUtf8("Règlement : ") + mode + QStringLiteral(" le ") +
               BulJJMMAAAA(q.AsDate(c, ARecord));
    }
    if (AField.compare(QLatin1String("info_conges"), Qt::CaseInsensitive) == 0) {
        // The pattern "0.##" shows decimals only when there are some: 30 days print as "30", not
        // "30.00".
        auto j = [&](const char *ANom) { return FormatFloat(QStringLiteral("0.##"), nombre(ANom)); };
        // The four texts go through a single arg call, which replaces all the markers in one pass.
        return QString::fromUtf8("Congés (j) — Reliquat : %1 | Acquis : %2 | Pris : %3 | Solde : %4")
            .arg(j("conges_reliquat"), j("conges_acquis"), j("conges_pris"), j("solde_conges"));
    }
    // From here on the field is a plain column; a missing one and a null cell both give a null
    // value, not an empty text or a zero.
    const int c = q.IndexName(AField);
    if (c < 0 || q.IsNull(ARecord, c))
        return {};
    // Figures leave as numbers, not as text, so that the cells can apply their own format and hide
    // zeros; periods and dates leave already written out.
    switch (BulGenre(AField)) {
    case TBulGenre::Periode:
        return BulMoisAnnee(q.AsDate(c, ARecord));
    case TBulGenre::Date:
        return BulJJMMAAAA(q.AsDate(c, ARecord));
    case TBulGenre::Booleen:
        return q.AsBoolean(c, ARecord);
    case TBulGenre::Entier:
        return q.AsInt32(c, ARecord);
    case TBulGenre::Nombre:
        return q.AsFloat64(c, ARecord);
    // Breaks out to the text reading after the switch.
    case TBulGenre::Texte:
        break;
    }
    return q.AsString(c, ARecord);
}

// Lays out one group per slip: the header carries the two identity blocks and the column titles,
// the line band repeats for each row, the footer carries the totals. Positions are worked out by
// hand for a width of 19 cm, which is what A4 portrait leaves between two margins of 10 mm.
void TBulletinPaie::Construire() {
    TRptBuilder b(*FReport);
    b.Name(QStringLiteral("Bulletins de paie"));
    TRptPageBuilder page = b.Page(QStringLiteral("Page1")).Margins(10, 10, 10, 10);
    TRptBandBuilder lignes = page.Band(RptKind::MasterData, QStringLiteral("Lignes"), 0.5 * BulCm)
                                 .DataSet(QStringLiteral("Bulletin"));
    // The group breaks when facture_id changes from one row to the next, and each group opens a
    // new page. The rows of one slip therefore have to follow each other in the query's answer, or
    // the slip would be split over several groups.
    TRptBandBuilder entete = lignes.Band(RptKind::GroupHeader, QStringLiteral("EnteteFiche"), 6.6 * BulCm)
                                 .Condition(QStringLiteral("<Bulletin.\"facture_id\">"))
                                 .StartNewPage();
    // The full width its cells need: the last column starts at 17.0 and is 2.0 wide.
    entete.Object().SetNum(QStringLiteral("Width"), 19 * BulCm);
    // Closes the slip after its last line. The totals it shows are columns of the query; nothing
    // is added up in the report.
    TRptBandBuilder pied = lignes.Band(RptKind::GroupFooter, QStringLiteral("PiedFiche"), 6.0 * BulCm);

    // Numbers the objects Memo1, Memo2 and so on. The lambda holds it by reference, so one
    // sequence runs across all the bands and no two names collide.
    int serie = 0;
    // A text: left, top, width, height in centimetres; size; bold; horizontal alignment.
    auto texte = [&serie](TRptBandBuilder &ABand, const QString &AText, double l, double t, double w,
                          double h, double ASize, bool ABold, Qt::Alignment AAlign) {
        // Converts to millimetres once, here, and returns the builder so that a caller can add a
        // frame, a fill or another alignment.
        return ABand.Text(QStringLiteral("Memo%1").arg(++serie), AText)
            .At(l * BulCm, t * BulCm, w * BulCm, h * BulCm)
            .Font(QStringLiteral("Arial"), ASize, ABold)
            .Align(AAlign | Qt::AlignVCenter);
    };
    auto champ = [](const char *AField) { return BulChamp(AField); };
    const Qt::Alignment L = Qt::AlignLeft, R = Qt::AlignRight, C = Qt::AlignHCenter;

    // The top row is shared by three texts without overlap: 0 to 6.2, 6.2 to 12.5 and 12.5 to 19.
    texte(entete, QStringLiteral("BULLETIN DE PAIE"), 0, 0, 6.2, 0.8, 14, true, L);
    // The object is there on every slip; on a validated one its text is simply empty.
    texte(entete, champ("bandeau_brouillon"), 6.2, 0.05, 6.3, 0.7, 10, true, C).FontColor(QColor(128, 0, 0));
    texte(entete, QString::fromUtf8("Période : ") + champ("periode"), 12.5, 0, 6.5, 0.8, 11, true, R);
    texte(entete, QString::fromUtf8("Fiche n° ") + champ("numfact"), 9.5, 0.8, 9.5, 0.5, 8, false, R);
    // An empty text serves as the box of the employer block; the texts placed next lie inside it.
    // The employee's box further down works the same way from 9.7, leaving 0.4 cm between the two.
    texte(entete, QString(), 0, 1.4, 9.3, 4.0, 8, false, L).Frame(RptFrame::All);
    texte(entete, champ("employeur"), 0.2, 1.5, 9.0, 0.6, 10, true, L);
    // The address may take several lines, hence the wrapping and an alignment to the top in place
    // of the usual vertical centring.
    texte(entete, champ("employeur_adresse"), 0.2, 2.1, 9.0, 1.0, 8, false, L)
        .WordWrap()
        .Align(Qt::AlignLeft | Qt::AlignTop);
    texte(entete, QString::fromUtf8("N° employeur CNAS : ") + champ("employeur_adherent"), 0.2, 3.2, 9.0, 0.5,
          8, false, L);
    texte(entete,
          QStringLiteral("NIF : ") + champ("employeur_fiscal") + QStringLiteral("     AI : ") +
              champ("employeur_artimpos"),
          0.2, 3.7, 9.0, 0.5, 8, false, L);
    texte(entete, QStringLiteral("RC : ") + champ("employeur_regcom"), 0.2, 4.2, 9.0, 0.5, 8, false, L);
    texte(entete, QString(), 9.7, 1.4, 9.3, 4.0, 8, false, L).Frame(RptFrame::All);
    texte(entete, champ("nom") + QLatin1Char(' ') + champ("prenom"), 9.9, 1.5, 9.0, 0.6, 10, true, L);
    texte(entete,
          QStringLiteral("Matricule : ") + champ("matricule") + QString::fromUtf8("     N° SS : ") +
              champ("noss"),
          9.9, 2.1, 9.0, 0.5, 8, false, L);
    texte(entete, QString::fromUtf8("Qualité : ") + champ("qualite"), 9.9, 2.6, 9.0, 0.5, 8, false, L);
    texte(entete,
          QString::fromUtf8("Catégorie : ") + champ("categorie") + QString::fromUtf8("     Entrée : ") +
              champ("dateentree"),
          9.9, 3.1, 9.0, 0.5, 8, false, L);
    texte(entete,
          QStringLiteral("Situation : ") + champ("etatcivil") + QStringLiteral("     Enfants : ") +
              champ("enfants"),
          9.9, 3.6, 9.0, 0.5, 8, false, L);
    texte(entete,
          QStringLiteral("Jours trav. : ") + champ("jours_travailles") + QStringLiteral("     Heures : ") +
              champ("heures") + QString::fromUtf8("     Congés : ") + champ("solde_conges") +
              QStringLiteral(" j"),
          9.9, 4.1, 9.0, 0.5, 8, false, L);
    texte(entete, QStringLiteral("RIB : ") + champ("rib"), 9.9, 4.6, 9.0, 0.5, 7, false, L);

    // The table of pay lines: header cells in the group header, data cells in the lines' band.
    const struct {
        // Left edge and width of each column. The edges are written out, not computed: each is the
        // previous edge plus its width (1.8 + 5.6 = 7.4), and the last ends at 19. Widening a
        // column means moving all those to its right.
        double l, w;
        const char *titre, *champ;
        bool nombre;
    } colonnes[] = {
        {0.0, 1.8, "Code", "code", false},       {1.8, 5.6, "Rubrique", "rubrique", false},
        {7.4, 1.6, "Nombre", "nombre", true},    {9.0, 2.4, "Base", "base", true},
        {11.4, 1.4, "Taux %", "taux", true},     {12.8, 2.2, "Gain", "gain", true},
        {15.0, 2.0, "Retenue", "retenue", true}, {17.0, 2.0, "Part patronale", "part_patronale", true}};
    for (const auto &c : colonnes) {
        // The titles sit at the foot of the group header, from 5.8 to 6.4 in a band of 6.6, just
        // above the first line. Titles of figures are aligned right like the figures under them.
        texte(entete, QString::fromUtf8(c.titre), c.l, 5.8, c.w, 0.6, 8, true, c.nombre ? R : L)
            .Frame(RptFrame::All)
            .Fill(BulGrisEntete);
        // Data cells have side borders only, so consecutive lines read as continuous columns; the
        // rule at the top of the footer closes the table.
        TRptObjectBuilder cellule =
            texte(lignes, champ(c.champ), c.l, 0, c.w, 0.5, 8, false, c.nombre ? R : L)
                .Frame(RptFrame::Left | RptFrame::Right);
        // A name tied to the field, such as "Ligne_base", stays the same when texts are added or
        // moved, unlike the numbered ones.
        cellule.Object().SetName(QStringLiteral("Ligne_") + QLatin1String(c.champ));
        // On a pay line a zero is left blank, since a line usually fills only some of the columns.
        if (c.nombre)
            cellule.Format(QStringLiteral("%2.2n")).HideZeros();
    }

    // The footer: totals, net, payment, leave and the cumulative figures.
    auto montant = [&](const char *AField, double l, double t, double w, double h, double ASize, bool ABold,
                       Qt::Alignment AAlign) {
        // Unlike on the lines, a zero stays printed here: a total of 0 is information.
        TRptObjectBuilder o = texte(pied, champ(AField), l, t, w, h, ASize, ABold, AAlign)
                                  .Format(QStringLiteral("%2.2n"))
                                  .HideZeros(false);
        // Named after the field, such as "Pied_net"; this stays unique as long as each field
        // appears once in the footer.
        o.Object().SetName(QStringLiteral("Pied_") + QLatin1String(AField));
        return o;
    };
    // A text of nearly no height whose top border draws the line that closes the table.
    texte(pied, QString(), 0, 0, 19.0, 0.01, 8, false, L).Frame(RptFrame::Top);
    const struct {
        const char *titre, *champ;
    } totaux[] = {{"Salaire brut", "brut"},
                  {"Base cotisable", "cotisable"},
                  {"Base imposable", "imposable"},
                  {"Total des retenues", "retenues"},
                  {"Charges patronales", "patronal"}};
    // Five boxes of 3.8 cm fill the 19 cm; the third starts at 3.8 * 2 = 7.6. The count and the
    // width both have to follow the array when an entry is added.
    for (int i = 0; i < 5; ++i) {
        texte(pied, QString::fromUtf8(totaux[i].titre), 3.8 * i, 0.2, 3.8, 0.5, 8, false, C);
        montant(totaux[i].champ, 3.8 * i, 0.7, 3.8, 0.6, 8, true, C).Frame(RptFrame::All);
    }
    texte(pied, QString::fromUtf8("NET À PAYER"), 11.4, 1.5, 3.8, 0.7, 11, true, R);
    // Starts at 15.2, which is 3.8 * 4, so the net stands right under the last of the five boxes.
    montant("net", 15.2, 1.5, 3.8, 0.7, 11, true, R).Frame(RptFrame::All).Fill(BulGrisEntete);
    texte(pied, QString::fromUtf8("Modèle de paie : ") + champ("modele"), 0, 1.5, 11.0, 0.55, 7, false, L);
    texte(pied, champ("info_reglement"), 0, 2.05, 11.0, 0.55, 8, true, L);
    // The label runs from 7.6 to 15.2, where the amount begins.
    texte(pied, QString::fromUtf8("Acomptes versés"), 7.6, 2.3, 7.6, 0.5, 8, false, R);
    montant("acomptes", 15.2, 2.3, 3.8, 0.5, 8, false, R);
    texte(pied, QString::fromUtf8("Net restant à verser"), 7.6, 2.8, 7.6, 0.6, 9, true, R);
    montant("solde", 15.2, 2.8, 3.8, 0.6, 8, true, R).Frame(RptFrame::All);
    texte(pied, champ("info_conges"), 0, 3.65, 19.0, 0.45, 7, true, L);
    texte(pied, QString::fromUtf8("Cumuls annuels (depuis janvier) et solde de congés à fin de période"), 0,
          4.15, 19.0, 0.45, 8, true, L);
    const struct {
        const char *titre, *champ;
    } cumuls[] = {{"Cumul Brut", "cumul_brut"},
                  {"Cumul Cotisable", "cumul_cotisable"},
                  {"Cumul Imposable", "cumul_imposable"},
                  {"Cumul CNAS", "cumul_cnas"},
                  {"Cumul IRG", "cumul_irg"},
                  {"Cumul Net", "cumul_net"},
                  {"Solde Congés (j)", "solde_conges"}};
    // Seven equal boxes of about 2.71 cm; the division is done on doubles, so they end at 19
    // without a gap.
    const double largeur = 19.0 / 7;
    for (int i = 0; i < 7; ++i) {
        texte(pied, QString::fromUtf8(cumuls[i].titre), largeur * i, 4.65, largeur, 0.45, 7, true, C)
            .Frame(RptFrame::All)
            .Fill(BulGrisCumul);
        // The last of the seven is a number of days, printed with the same two decimals as the
        // amounts.
        montant(cumuls[i].champ, largeur * i, 5.1, largeur, 0.55, 7, false, C).Frame(RptFrame::All);
    }
}

// Each call uses a new engine on the same report and rows. The engine is given the address of
// FData, which belongs to this object, and the pages are moved out before the engine disappears.
TRptPreparedPages TBulletinPaie::Preparer() {
    TRptEngine e(*FReport);
    e.AddDataSet(QStringLiteral("Bulletin"), &FData);
    e.PrepareReport(true);
    return std::move(e.Prepared());
}

void TBulletinPaie::Afficher(QWidget *AOwner) {
    // ApercuRapport returns the function that shows the pages; the report's name is passed along
    // with them.
    ApercuRapport()(Preparer(), FReport->Name, AOwner);
}

void ImprimerBulletins(const QList<TGUID> &AIds, QWidget *AOwner) {
    if (AIds.isEmpty())
        return;
    // A local object is enough because the preview is modal: the query and the report are released
    // once it is closed.
    TBulletinPaie bulletin(AIds);
    bulletin.Afficher(AOwner);
}
