/*
 * Carries the payroll set-up data from the JSON state through editable rows to the JSON payload.
 * TLecteurEtat turns the state into rows, TSourceLignes holds them while the grids edit them, the
 * Valider functions raise on the first bad row, and ConstruirePayload reads the same cells back.
 * What ties these stages together is the column position: the column tables, the reader, the
 * checks and the payload all use the ColConst, ColTranche, ColRub and ColCat indexes.
 * ConstruirePayload runs no check itself and silently skips incomplete rows, so the checks have to
 * come before it for the user to hear of them.
 */
#include "wizards/PaieAssistantDonnees.h"

#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/FormatFloat.h"
#include "platform/JsonFull.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <algorithm>
#include <cmath>

namespace PaieAssistant {

namespace {

// The messages contain accented letters and guillemets, so the literals must be decoded as UTF-8
// before arg() fills them in.
QString PdU(const char *ATexte) {
    return QString::fromUtf8(ATexte);
}

// The test goes through the text of the value, so a cell holding the number 0 counts as filled,
// while a text of spaces counts as blank.
bool PdVariantVide(const QVariant &AValeur) {
    return !AValeur.isValid() || AValeur.isNull() || AValeur.toString().trimmed().isEmpty();
}

// Trims on the way out, so blanks typed around a text never reach the payload; inner spaces stay.
std::string PdStd(const QString &ATexte) {
    return Json::ToStd(ATexte.trimmed());
}

// An invalid date becomes an empty string, which keeps the member present in the payload instead
// of dropping it.
QString PdDateIso(const QDate &d) {
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

} // namespace

// ---- grid columns

const std::vector<TColonnePaie> &ColonnesConstantes() {
    using G = TGenreColPaie;
    using E = TEditionCol;
    // The order of the entries must follow the ColConst enum, since cells are reached by index and
    // not by title. The untitled hidden column at the end is ColConst::Existe, which
    // CelluleModifiable reads to decide whether code and label may be edited. Inserting a column
    // here means inserting it at the same place in the enum.
    static const std::vector<TColonnePaie> c = {
        {"Code", G::Texte, 140, nullptr, E::SiNouvelle},
        {"Libellé", G::Texte, 320, nullptr, E::SiNouvelle},
        {"Valeur en vigueur", G::Nombre, 120, "#,0.######", E::Jamais},
        {"Depuis le", G::Date, 100, nullptr, E::Jamais},
        {"Nouvelle valeur", G::Nombre, 120, "#,0.######", E::Toujours},
        {"À partir du", G::Date, 110, nullptr, E::Toujours},
        {"", G::Cache, 0, nullptr, E::Jamais}};
    return c;
}

const std::vector<TColonnePaie> &ColonnesBareme() {
    using G = TGenreColPaie;
    using E = TEditionCol;
    // Same order as ColTranche. Neither column depends on whether the row already exists, so this
    // grid needs no hidden marker column.
    static const std::vector<TColonnePaie> c = {{"Borne inférieure", G::Nombre, 160, "#,0.00", E::Toujours},
                                                {"Taux en %", G::Nombre, 120, "#,0.####", E::Toujours}};
    return c;
}

const std::vector<TColonnePaie> &ColonnesRubriques() {
    using G = TGenreColPaie;
    using E = TEditionCol;
    // Same order as ColRub. The two hidden columns at the end are Id, sent back in the payload,
    // and Existe, which locks the tick and the code of a pay item the dossier already has.
    static const std::vector<TColonnePaie> c = {{"Créer / garder", G::Coche, 90, nullptr, E::SiNouvelle},
                                                {"Code", G::Texte, 100, nullptr, E::SiNouvelle},
                                                {"Libellé", G::Texte, 280, nullptr, E::Toujours},
                                                {"Nature", G::Liste, 100, nullptr, E::Toujours},
                                                {"Cotisable", G::Coche, 80, nullptr, E::Toujours},
                                                {"Imposable", G::Coche, 80, nullptr, E::Toujours},
                                                {"Ordre", G::Entier, 60, "#,0", E::Toujours},
                                                {"Compte", G::Texte, 100, nullptr, E::Toujours},
                                                {"", G::Cache, 0, nullptr, E::Jamais},
                                                {"", G::Cache, 0, nullptr, E::Jamais}};
    return c;
}

const std::vector<TColonnePaie> &ColonnesCategories() {
    using G = TGenreColPaie;
    using E = TEditionCol;
    // Same order as ColCat; the hidden column carries the id, the only thing by which the payload
    // identifies the category.
    static const std::vector<TColonnePaie> c = {{"Catégorie du personnel", G::Texte, 260, nullptr, E::Jamais},
                                                {"Modèle de paie", G::Liste, 200, nullptr, E::Toujours},
                                                {"", G::Cache, 0, nullptr, E::Jamais}};
    return c;
}

const QStringList &TextesNature() {
    // The position matters: a nature number is the index here plus one, in both TexteNature and
    // NatureDuTexte. Reordering the list would change the numbers that are sent.
    static const QStringList t{QStringLiteral("Gain"), QStringLiteral("Retenue"),
                               QStringLiteral("Information")};
    return t;
}

QString TexteNature(int ANature) {
    // Numbers 2 and 3 map to indexes 1 and 2; 0, 1, 7 or a negative number all fall back to index
    // 0, so a nature cell is never left without a text.
    return TextesNature().value(ANature == 2 || ANature == 3 ? ANature - 1 : 0);
}

int NatureDuTexte(const QString &ATexte) {
    const QString t = ATexte.trimmed();
    for (int i = 0; i < TextesNature().size(); ++i)
        if (TextesNature()[i].compare(t, Qt::CaseInsensitive) == 0)
            return i + 1;
    return 1;
}

// ---- the rows of a grid

void TSourceLignes::SetValue(int recordIndex, int itemIndex, const QVariant &value) {
    if (recordIndex < 0 || recordIndex >= int(FLignes.size()) || itemIndex < 0 || itemIndex >= FColonnes)
        return;
    FLignes[size_t(recordIndex)][size_t(itemIndex)] = value;
    FNouvelleIntacte = false;
}

void TSourceLignes::AppendRecord() {
    Ajouter();
}

int TSourceLignes::Ajouter() {
    // Builds a row of FColonnes invalid variants, which the readers below treat as empty cells.
    FLignes.emplace_back(size_t(FColonnes));
    const int r = int(FLignes.size()) - 1;
    // The handler runs after the row exists, so that it can write into it, and before DataChanged,
    // so that the grid reads the row with its defaults already in place.
    if (OnNouvelleLigne)
        OnNouvelleLigne(r);
    // Must come after the handler: defaults written through SetValue clear this flag, and the row
    // would then pass for one the user had already edited.
    FNouvelleIntacte = true;
    DataChanged();
    return r;
}

void TSourceLignes::DeleteRecord(int recordIndex) {
    if (recordIndex < 0 || recordIndex >= int(FLignes.size()))
        return;
    FLignes.erase(FLignes.begin() + recordIndex);
    // Cleared whichever row was deleted, so another row can be appended right after a deletion.
    FNouvelleIntacte = false;
    DataChanged();
}

void TSourceLignes::Remplacer(TLignes ALignes) {
    // Valeur and SetValue check the column against FColonnes and not against the size of the row,
    // so every row is brought to that width first; short rows gain empty cells and long ones lose
    // their surplus.
    for (TLigne &l : ALignes)
        l.resize(size_t(FColonnes));
    FLignes = std::move(ALignes);
    FNouvelleIntacte = false;
    DataChanged();
}

// Every typed reader of this class goes through here, so an index out of range ends up as an empty
// cell: no text, unticked, no number, no date.
QVariant TSourceLignes::Valeur(int ARow, int ACol) const {
    if (ARow < 0 || ARow >= int(FLignes.size()) || ACol < 0 || ACol >= FColonnes)
        return QVariant();
    return FLignes[size_t(ARow)][size_t(ACol)];
}

bool TSourceLignes::Coche(int ARow, int ACol) const {
    const QVariant v = Valeur(ARow, ACol);
    return v.isValid() && !v.isNull() && v.toBool();
}

bool TSourceLignes::Rempli(int ARow, int ACol) const {
    return !PdVariantVide(Valeur(ARow, ACol));
}

// A blank cell returns false and leaves AValeur untouched, so callers set it beforehand.
bool TSourceLignes::Nombre(int ARow, int ACol, double &AValeur) const {
    const QVariant v = Valeur(ARow, ACol);
    if (PdVariantVide(v))
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        // The application's own notation is tried first and the C notation second. With a decimal
        // comma in the settings, "12,5" is read by the first attempt and "12.5" can still be read
        // by the second.
        if (TryStrToFloat(t, AValeur))
            return true;
        bool ok = false;
        AValeur = t.toDouble(&ok);
        return ok;
    }
    bool ok = false;
    AValeur = v.toDouble(&ok);
    return ok && std::isfinite(AValeur);
}

QDate TSourceLignes::Date(int ARow, int ACol) const {
    const QVariant v = Valeur(ARow, ACol);
    if (PdVariantVide(v))
        return QDate();
    // Cells may hold a QDate, a QDateTime or the numeric TDateTime that CelluleDate writes. The
    // numeric form is checked before it is converted, and 0 is taken as no date instead of the
    // calendar's day zero.
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate();
    case QMetaType::QDateTime:
        return v.toDateTime().date();
    default: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok && d != 0 && DateTime::IsDecodable(d) ? DateTime::ToQDate(d) : QDate();
    }
    }
}

QVariant CelluleDate(const QDate &ADate) {
    return ADate.isValid() ? QVariant(DateTime::FromQDate(ADate)) : QVariant();
}

bool CelluleModifiable(const std::vector<TColonnePaie> &AColonnes, int AColExiste,
                       const TSourceLignes &ASource, int ARow, int ACol) {
    if (ACol < 0 || ACol >= int(AColonnes.size()))
        return false;
    switch (AColonnes[size_t(ACol)].Edition) {
    case TEditionCol::Toujours:
        return true;
    case TEditionCol::Jamais:
        return false;
    case TEditionCol::SiNouvelle:
        // A row fresh from Ajouter has an empty marker cell, which Coche reads as false, so its
        // code stays editable without any default being set. The column AColExiste is looked at
        // for this rule only.
        return !ASource.Coche(ARow, AColExiste);
    }
    return false;
}

// ---- reading the state

QVariant NombreEtat(const TJsonValue &AObjet, const char *ACle) {
    if (!AObjet.is_object())
        return QVariant();
    const auto it = AObjet.find(ACle);
    // The type is checked strictly: a JSON 5 fills the cell with 5.0, but the string "5" leaves it
    // empty.
    if (it == AObjet.end() || !it->is_number())
        return QVariant();
    return it->get<double>();
}

QDate DateEtat(const TJsonValue &AObjet, const char *ACle) {
    const QString t = TexteEtat(AObjet, ACle);
    if (t.size() < 10)
        return QDate();
    // The parts are taken by position, so the separators are not compared and whatever follows the
    // tenth character is ignored: "2024-03-01T08:00" gives 1 March 2024. "2024-02-30" passes the
    // three conversions but makes an invalid QDate, and raises.
    bool okA = false, okM = false, okJ = false;
    const int a = t.mid(0, 4).toInt(&okA);
    const int m = t.mid(5, 2).toInt(&okM);
    const int j = t.mid(8, 2).toInt(&okJ);
    const QDate d(a, m, j);
    if (!okA || !okM || !okJ || !d.isValid())
        throw EConvertError(PdU("« %1 » n'est pas une date correcte").arg(t));
    return d;
}

// FEtat is a reference, so the JSON passed in must outlive the reader; a temporary would leave it
// dangling. FVide is made an explicit empty array, to be returned by reference when a list is
// absent.
TLecteurEtat::TLecteurEtat(const TJsonValue &AEtat, const QDate &AMoisDefaut)
    : FEtat(AEtat), FVide(TJsonValue::array()), FMois(AMoisDefaut) {
    const QDate m = DateEtat(FEtat, "mois");
    if (m.isValid())
        FMois = m;
}

// The reference points into the state or at FVide, so it must not be kept longer than either the
// state or this reader.
const TJsonValue &TLecteurEtat::Tableau(const char *ACle) const {
    return TableauEtat(FEtat, ACle, FVide);
}

// The Nouvelle cell is deliberately absent from the assignments: it stays empty until a value is
// typed, and the payload sends a value and its date only when that cell holds a number. The start
// date is prefilled with the reference month, so typing the value is enough.
TLignes TLecteurEtat::Constantes() const {
    TLignes lignes;
    for (const TJsonValue &c : Tableau("constantes")) {
        TLigne l(ColConst::Nombre);
        l[ColConst::Code] = TexteEtat(c, "code");
        l[ColConst::Libelle] = TexteEtat(c, "libelle");
        l[ColConst::Valeur] = NombreEtat(c, "valeur");
        l[ColConst::Depuis] = CelluleDate(DateEtat(c, "dateeffet"));
        l[ColConst::APartir] = CelluleDate(FMois);
        l[ColConst::Existe] = BooleenEtat(c, "existe");
        lignes.push_back(std::move(l));
    }
    return lignes;
}

namespace {
// Answers an empty object when the scale is missing or is not an object, so DateBareme and
// Tranches need no test of their own. The object is static because it is returned by reference.
const TJsonValue &PdBareme(const TJsonValue &AEtat) {
    static const TJsonValue aucun = TJsonValue::object();
    if (!AEtat.is_object())
        return aucun;
    const auto it = AEtat.find("bareme");
    return it != AEtat.end() && it->is_object() ? *it : aucun;
}
} // namespace

QDate TLecteurEtat::DateBareme() const {
    return DateEtat(PdBareme(FEtat), "dateeffet");
}

TLignes TLecteurEtat::Tranches() const {
    TLignes lignes;
    for (const TJsonValue &t : TableauEtat(PdBareme(FEtat), "tranches", FVide)) {
        TLigne l(ColTranche::Nombre);
        l[ColTranche::Borne] = NombreEtat(t, "borne");
        l[ColTranche::Taux] = NombreEtat(t, "taux");
        lignes.push_back(std::move(l));
    }
    return lignes;
}

TLignes TLecteurEtat::Rubriques() const {
    TLignes lignes;
    for (const TJsonValue &r : Tableau("rubriques")) {
        TLigne l(ColRub::Nombre);
        // Each pay item from the state starts ticked, whether it exists yet or not. The tick is
        // what the checks and the payload go by: a row that is unticked is neither validated nor
        // sent.
        l[ColRub::Creer] = true;
        l[ColRub::Code] = TexteEtat(r, "code");
        l[ColRub::Libelle] = TexteEtat(r, "designation");
        // The cell stores the text of the nature, as its list column shows it; NatureDuTexte turns
        // it back into a number for the payload.
        l[ColRub::Nature] = TexteNature(EntierEtat(r, "nature", 1));
        l[ColRub::Cotisable] = BooleenEtat(r, "cotisable");
        l[ColRub::Imposable] = BooleenEtat(r, "imposable");
        l[ColRub::Ordre] = EntierEtat(r, "ordre", 0);
        l[ColRub::Compte] = TexteEtat(r, "cpnumero");
        l[ColRub::Id] = TexteEtat(r, "id");
        l[ColRub::Existe] = BooleenEtat(r, "existe");
        lignes.push_back(std::move(l));
    }
    return lignes;
}

bool TLecteurEtat::ModeleTypeExiste() const {
    for (const TJsonValue &m : Tableau("modeles"))
        if (TexteEtat(m, "code").compare(QLatin1String("ALGERIE"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool TLecteurEtat::SansModele() const {
    // A missing list gives the empty array, so it counts as a dossier without models.
    return Tableau("modeles").empty();
}

QStringList TLecteurEtat::CodesModeles() const {
    QStringList codes;
    for (const TJsonValue &m : Tableau("modeles"))
        codes << TexteEtat(m, "code");
    return codes;
}

TLignes TLecteurEtat::Categories() const {
    TLignes lignes;
    const bool sansModele = SansModele();
    for (const TJsonValue &c : Tableau("categories_personnel")) {
        TLigne l(ColCat::Nombre);
        l[ColCat::Categorie] = TexteEtat(c, "categorie");
        QString modele = TexteEtat(c, "modele");
        // ALGERIE is proposed only when the dossier has no model at all. As soon as one exists, a
        // category without a model keeps its empty cell and the choice is left to the user.
        if (modele.isEmpty() && sansModele)
            modele = QStringLiteral("ALGERIE");
        l[ColCat::Modele] = modele;
        l[ColCat::Id] = TexteEtat(c, "id");
        lignes.push_back(std::move(l));
    }
    return lignes;
}

// ---- checks

QString CodeNormalise(const QString &ACode) {
    return ACode.trimmed().toUpper();
}

bool CodeValide(const QString &ACodeNormalise) {
    static const QRegularExpression motif(QStringLiteral("^[A-Z_][A-Z0-9_]*$"));
    // The class A-Z admits neither lower case nor accented letters, so the code must have gone
    // through CodeNormalise: "prime" would fail here, and "PRIMÉ" fails even when normalised. An
    // empty code fails too, as the pattern demands a first character.
    return ACodeNormalise.size() <= 20 && motif.match(ACodeNormalise).hasMatch();
}

QString BorneEcrite(double ABorne) {
    return FormatFloat(QStringLiteral("0.0000"), ABorne);
}

void ValiderConstantes(const TSourceLignes &AConstantes) {
    for (int r = 0; r < AConstantes.Lignes(); ++r) {
        // Rows without a code are skipped here just as in the payload, so a blank line left in the
        // grid does not block the wizard.
        const QString code = CodeNormalise(AConstantes.Texte(r, ColConst::Code));
        if (code.isEmpty())
            continue;
        if (!CodeValide(code))
            throw Exception(PdU("Constante %1 : code invalide (lettres, chiffres et souligné, 20 caractères, "
                                "sans chiffre en tête).")
                                .arg(code));
        // The date is demanded only with a new value; a row whose new value is blank passes
        // whatever its date cell holds.
        if (AConstantes.Rempli(r, ColConst::Nouvelle) && !AConstantes.Date(r, ColConst::APartir).isValid())
            throw Exception(
                PdU("Constante %1 : indiquez la date à partir de laquelle la valeur s'applique.").arg(code));
    }
}

void ValiderBareme(const TSourceLignes &ATranches, bool ADateRemplie) {
    // Bounds are compared as written with four decimals and not as doubles, so 1000 and 1000.00001
    // are both "1000.0000" and count as duplicates.
    QSet<QString> bornes;
    bool une = false;
    for (int r = 0; r < ATranches.Lignes(); ++r) {
        double borne = 0, taux = 0;
        const bool aBorne = ATranches.Nombre(r, ColTranche::Borne, borne);
        const bool aTaux = ATranches.Nombre(r, ColTranche::Taux, taux);
        // A row with neither number is an unused line and is skipped; one with a single number is
        // refused just below. A text that cannot be read as a number counts as missing.
        if (!aBorne && !aTaux)
            continue;
        if (aBorne != aTaux)
            throw Exception(PdU("Chaque tranche demande une borne inférieure et un taux."));
        // The limits themselves are accepted: a bound of 0, as a first bracket may need, and rates
        // of exactly 0 or 100.
        if (borne < 0 || taux < 0 || taux > 100)
            throw Exception(PdU("Les bornes sont positives ou nulles et les taux compris entre 0 et 100."));
        const QString ecrite = BorneEcrite(borne);
        if (bornes.contains(ecrite))
            throw Exception(PdU("Deux tranches ont la même borne inférieure (%1).").arg(ecrite));
        bornes.insert(ecrite);
        une = true;
    }
    // The date is needed only if at least one complete bracket was found, so a scale left empty
    // passes without one.
    if (une && !ADateRemplie)
        throw Exception(PdU("Indiquez la date d'effet du barème."));
}

void ValiderRubriques(const TSourceLignes &ARubriques) {
    QSet<QString> codes;
    for (int r = 0; r < ARubriques.Lignes(); ++r) {
        const QString code = CodeNormalise(ARubriques.Texte(r, ColRub::Code));
        // Unticked rows leave before the duplicate test, so a code may appear twice as long as
        // only one of its rows is ticked.
        if (!ARubriques.Coche(r, ColRub::Creer) || code.isEmpty())
            continue;
        if (!CodeValide(code))
            throw Exception(PdU("Rubrique %1 : code invalide (lettres, chiffres et souligné, 20 caractères, "
                                "sans chiffre en tête).")
                                .arg(code));
        if (ARubriques.Texte(r, ColRub::Libelle).trimmed().isEmpty())
            throw Exception(PdU("Rubrique %1 : le libellé est obligatoire.").arg(code));
        if (codes.contains(code))
            throw Exception(PdU("Le code de rubrique %1 est utilisé deux fois.").arg(code));
        codes.insert(code);
    }
}

int OrdreSuivant(const TSourceLignes &ARubriques, int AExclue) {
    int plus = 0;
    for (int r = 0; r < ARubriques.Lignes(); ++r) {
        double v = 0;
        // AExclue keeps the row being filled out of its own maximum. With orders 10, 20 and 35 on
        // the other rows the result is 45; rows without a number are passed over, and starting
        // from 0 makes the first item 10.
        if (r != AExclue && ARubriques.Nombre(r, ColRub::Ordre, v))
            plus = std::max(plus, int(std::lround(v)));
    }
    return plus + 10;
}

// ---- the payload

TJsonValue ConstruirePayload(const TEntreesPayload &E) {
    TJsonValue p = TJsonValue::object();
    // The employer's name decides for the whole block: when it is blank the "employeur" member is
    // left out, even if other fields of that step are filled.
    if (!E.Raison.trimmed().isEmpty()) {
        TJsonValue e = TJsonValue::object();
        e["id"] = PdStd(E.IdEmployeur);
        e["raisonsociale"] = PdStd(E.Raison);
        e["adresse"] = PdStd(E.Adresse);
        e["noadherent"] = PdStd(E.NoAdherent);
        e["regcom"] = PdStd(E.RegCom);
        e["matfiscal"] = PdStd(E.MatFiscal);
        e["artimpos"] = PdStd(E.ArtImpos);
        e["cpnumero"] = PdStd(E.CpNumero);
        e["cpauxilier"] = PdStd(E.CpAuxilier);
        p["employeur"] = std::move(e);
    }

    // The array is created before the source is tested, so the member is present, though empty,
    // when no source was given. The other lists below follow the same pattern.
    p["constantes"] = TJsonValue::array();
    if (const TSourceLignes *s = E.Constantes)
        for (int r = 0; r < s->Lignes(); ++r) {
            const QString code = CodeNormalise(s->Texte(r, ColConst::Code));
            if (code.isEmpty())
                continue;
            TJsonValue c = TJsonValue::object();
            c["code"] = Json::ToStd(code);
            c["libelle"] = PdStd(s->Texte(r, ColConst::Libelle));
            double v = 0;
            // Without a readable new value the constant is still sent, with its code and label
            // only, and neither "valeur" nor "dateeffet".
            if (s->Nombre(r, ColConst::Nouvelle, v)) {
                c["valeur"] = v;
                c["dateeffet"] = Json::ToStd(PdDateIso(s->Date(r, ColConst::APartir)));
            }
            p["constantes"].push_back(std::move(c));
        }

    TJsonValue b = TJsonValue::object();
    b["dateeffet"] =
        Json::ToStd(E.DateBareme.isValid() ? E.DateBareme.toString(QStringLiteral("yyyy-MM-dd")) : QString());
    b["tranches"] = TJsonValue::array();
    if (const TSourceLignes *s = E.Tranches)
        for (int r = 0; r < s->Lignes(); ++r) {
            double borne = 0, taux = 0;
            // Both numbers are required; a half-filled bracket, which ValiderBareme refuses with a
            // message, would simply vanish here.
            if (!s->Nombre(r, ColTranche::Borne, borne) || !s->Nombre(r, ColTranche::Taux, taux))
                continue;
            TJsonValue t = TJsonValue::object();
            t["borne"] = borne;
            t["taux"] = taux;
            b["tranches"].push_back(std::move(t));
        }
    p["bareme"] = std::move(b);

    p["rubriques"] = TJsonValue::array();
    if (const TSourceLignes *s = E.Rubriques)
        for (int r = 0; r < s->Lignes(); ++r) {
            const QString code = CodeNormalise(s->Texte(r, ColRub::Code));
            // The same two conditions as in ValiderRubriques, so the rows sent are exactly the
            // rows that were checked. Change both together.
            if (code.isEmpty() || !s->Coche(r, ColRub::Creer))
                continue;
            TJsonValue e = TJsonValue::object();
            e["id"] = PdStd(s->Texte(r, ColRub::Id));
            e["code"] = Json::ToStd(code);
            e["designation"] = PdStd(s->Texte(r, ColRub::Libelle));
            e["nature"] = NatureDuTexte(s->Texte(r, ColRub::Nature));
            e["cotisable"] = s->Coche(r, ColRub::Cotisable);
            e["imposable"] = s->Coche(r, ColRub::Imposable);
            double ordre = 0;
            // The order is rounded to the nearest integer, halves away from zero: 12.5 becomes 13.
            // A blank or unreadable cell sends 0.
            e["ordre"] = s->Nombre(r, ColRub::Ordre, ordre) ? int(std::lround(ordre)) : 0;
            e["cpnumero"] = PdStd(s->Texte(r, ColRub::Compte));
            p["rubriques"].push_back(std::move(e));
        }

    p["modele_type"] = E.ModeleType;

    p["categories_personnel"] = TJsonValue::array();
    // No row is filtered out here: a category whose model cell is empty is sent with an empty
    // "modele".
    if (const TSourceLignes *s = E.Categories)
        for (int r = 0; r < s->Lignes(); ++r) {
            TJsonValue c = TJsonValue::object();
            c["id"] = PdStd(s->Texte(r, ColCat::Id));
            c["modele"] = PdStd(s->Texte(r, ColCat::Modele));
            p["categories_personnel"].push_back(std::move(c));
        }

    TJsonValue d = TJsonValue::object();
    // For each of these choices an empty id means the creation entry was picked, and the name of
    // the member tells the two cases apart: "catfiche" carries an existing id, "catfiche_nouvelle"
    // the name to create. Exactly one of the two is present.
    if (E.CatFiche.isEmpty())
        d["catfiche_nouvelle"] = "FICHE DE PAYE";
    else
        d["catfiche"] = PdStd(E.CatFiche);
    if (E.CatRegl.isEmpty())
        d["catreglement_nouvelle"] = "REGLEMENT EMPLOYE";
    else
        d["catreglement"] = PdStd(E.CatRegl);
    if (E.CatCompte.isEmpty())
        d["catcompte_nouvelle"] = "EMPLOYES";
    else
        d["catcompte"] = PdStd(E.CatCompte);
    d["liaison"] = E.Liaison;
    if (E.Journal.isEmpty())
        d["journal_nouveau"] = E.ModelesCompta;
    else
        d["journal"] = PdStd(E.Journal);
    d["compte_patronal"] = PdStd(E.ComptePatronal);
    d["modeles_comptables"] = E.ModelesCompta;
    p["documents"] = std::move(d);
    return p;
}

} // namespace PaieAssistant
