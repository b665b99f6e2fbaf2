/*
 * Holds one month of attendance as texts, one per employee and day, and moves it between the
 * database and the grid. ChargerMotifs must come first, since ChargerMois and Analyser both look
 * up absence reasons. ChargerMois fills the employees and their texts; SetCellule then changes a
 * text and records its key in FModifs. Enregistrer parses the recorded days again and writes them
 * in one transaction. Totals are not stored but worked out from the texts on demand.
 */
#include "payroll/timeclock/PointageModele.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgJsonParams.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "platform/FormatFloat.h"

#include <QtCore/QDate>
#include <QtCore/QLocale>
#include <algorithm>
#include <cmath>

namespace {

// Read by position in ChargerMotifs, which uses columns 0, 1, 2 and 4; a column inserted in the
// middle would shift them.
const char *const PointageSqlMotifs =
    "SELECT id, code, libelle, payee, conge FROM motifabsence ORDER BY code";

// The employees under contract in the month: the span of their contracts that overlap it, and
// the daily hours and staff category of the latest of those contracts.
const char *const PointageSqlSalaries =
    "WITH prm AS (\n"
    "  SELECT (s.j->>'debut')::date AS debut, (s.j->>'fin')::date AS fin,\n"
    "         NULLIF(s.j->>'employeur', '')::uuid AS employeur, NULLIF(s.j->>'categorie', '')::uuid AS "
    "categorie\n"
    "  FROM (SELECT :param::jsonb AS j) s)\n"
    "SELECT e.id, e.matricule, btrim(e.nom || ' ' || COALESCE(e.prenom, '')) AS nom,\n"
    "       COALESCE(NULLIF(k.nbhrtrav, 0), NULLIF(cp.nbhrtrav, 0), 8)::float8 AS nbhrtrav,\n"
    "       c.debut, c.fin,\n"
    "       (e.codemploy_id IS NOT NULL AND paie_periode_verrouillee(e.codemploy_id, prm.debut)) AS "
    "verrouille\n"
    "FROM prm\n"
    "JOIN employe e ON e.datesuppression IS NULL AND (prm.employeur IS NULL OR e.codemploy_id = "
    "prm.employeur)\n"
    "JOIN client t ON t.id = e.codecli_id AND t.datesuppression IS NULL\n"
    "JOIN LATERAL (SELECT min(m.dateentree) AS debut,\n"
    "                     CASE WHEN bool_or(m.datesortie IS NULL) THEN DATE '9999-12-31'\n"
    "                          ELSE max(m.datesortie) END AS fin\n"
    "              FROM mvtemploye m\n"
    "              WHERE m.employe_id = e.id AND m.datesuppression IS NULL AND m.dateentree <= prm.fin\n"
    "                AND (m.datesortie IS NULL OR m.datesortie >= prm.debut)) c ON c.debut IS NOT NULL\n"
    "JOIN LATERAL (SELECT m.codecat_id, m.nbhrtrav\n"
    "              FROM mvtemploye m\n"
    "              WHERE m.employe_id = e.id AND m.datesuppression IS NULL AND m.dateentree <= prm.fin\n"
    "                AND (m.datesortie IS NULL OR m.datesortie >= prm.debut)\n"
    "              ORDER BY m.dateentree DESC, m.datecreation DESC\n"
    "              LIMIT 1) k ON TRUE\n"
    "LEFT JOIN catpersonel cp ON cp.id = k.codecat_id\n"
    "WHERE prm.categorie IS NULL OR k.codecat_id = prm.categorie\n"
    "ORDER BY 3, e.id";

// Not limited to the chosen employer or category: ChargerMois drops the days of employees that the
// other query did not return.
const char *const PointageSqlJours =
    "SELECT p.employe_id, p.datepointage, p.hrtrav, p.hrsup, p.motifabsence_id\n"
    "FROM pointage p\n"
    "CROSS JOIN (SELECT :param::jsonb AS j) prm\n"
    "WHERE p.datesuppression IS NULL\n"
    "AND p.datepointage BETWEEN (prm.j->>'debut')::date AND (prm.j->>'fin')::date";

// The row stays in the table with a deletion date. A day that was never saved matches nothing, so
// clearing it does no harm.
const char *const PointageSqlEffacer =
    "UPDATE pointage SET datesuppression = CURRENT_TIMESTAMP\n"
    "WHERE employe_id = :employe_id AND datepointage = CAST(:datepointage AS date)\n"
    "AND datesuppression IS NULL";

// There is one row per employee and day, counting deleted ones: writing a day again updates that
// row and clears its deletion date. ON CONFLICT needs a unique index on the pair.
const char *const PointageSqlEcrire =
    "INSERT INTO pointage (employe_id, datepointage, hrtrav, hrsup, motifabsence_id)\n"
    "VALUES (:employe_id, CAST(:datepointage AS date), :hrtrav, :hrsup, :motifabsence_id)\n"
    "ON CONFLICT (employe_id, datepointage) DO UPDATE\n"
    "SET hrtrav = EXCLUDED.hrtrav, hrsup = EXCLUDED.hrsup,\n"
    "motifabsence_id = EXCLUDED.motifabsence_id, datesuppression = NULL";

// Returns the statement's parameter of that name, adding it when the statement has none yet, so
// the callers need no null test.
TKvPgParam *PointageParam(TKvPgSql &AQ, const char *ANom) {
    const QString nom = QLatin1String(ANom);
    TKvPgParam *p = AQ.Params().FindParam(nom);
    return p ? p : AQ.Params().GetOrAddParam(nom);
}

} // namespace

TDateTime PointagePremierJour(TDateTime AJour) {
    const QDate d = DateTime::ToQDate(AJour);
    return DateTime::EncodeDate(d.year(), d.month(), 1);
}

// Leap years are counted: 29 for February 2024, 28 for February 2025.
int PointageNbJours(TDateTime AMois) {
    return DateTime::ToQDate(AMois).daysInMonth();
}

// Takes a single jsonb parameter, param, with the keys debut, fin, employeur and categorie. An
// empty or absent employer or category lifts that filter.
QString TPointageModele::SqlSalaries() {
    return QLatin1String(PointageSqlSalaries);
}

QString TPointageModele::SqlJours() {
    return QLatin1String(PointageSqlJours);
}

// ---------------------------------------------------------------------------------------------
// Reasons and grammar

void TPointageModele::ChargerMotifs() {
    // The list is built aside and swapped in at the end, so a failed query leaves the former
    // reasons. Pointers given by MotifParCode and MotifParId point into FMotifs and are invalid
    // after a reload.
    auto q = TKvPgSql::CreateRead(QLatin1String(PointageSqlMotifs), true);
    q->Execute();
    std::vector<TMotifAbsence> motifs;
    for (; !q->Eof(); q->Next()) {
        TMotifAbsence m;
        m.Id = q->AsUuid(0);
        m.Code = q->AsString(1).toUpper();
        m.Libelle = q->AsString(2);
        // A null in this column counts as an ordinary absence, not as leave.
        m.Conge = !q->IsNull(q->CurrentRecord(), 4) && q->AsBoolean(4);
        motifs.push_back(std::move(m));
    }
    FMotifs = std::move(motifs);
}

// If two reasons share a code, the first in loading order wins. Returns null when there is none,
// which Analyser takes as a sign to try hours.
const TMotifAbsence *TPointageModele::MotifParCode(const QString &ACode) const {
    for (const TMotifAbsence &m : FMotifs)
        if (m.Code.compare(ACode, Qt::CaseInsensitive) == 0)
            return &m;
    return nullptr;
}

const TMotifAbsence *TPointageModele::MotifParId(const TGUID &AId) const {
    for (const TMotifAbsence &m : FMotifs)
        if (m.Id == AId)
            return &m;
    return nullptr;
}

// Accepts a comma or a dot: "7,5" and "7.5" both give 7.5. Anything outside 0 to 24 is refused,
// and AValeur is then left unchanged.
bool TPointageModele::LireHeures(const QString &ATexte, double &AValeur) {
    QString t = ATexte.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    // NaN would pass both range comparisons, hence the separate isfinite test.
    if (!ok || !std::isfinite(v) || v < 0 || v > 24)
        return false;
    AValeur = v;
    return true;
}

QString TPointageModele::FormaterHeures(double AHeures) {
    return FormatFloat(QStringLiteral("0.##"), AHeures);
}

// Turns a typed text into hours, hours with overtime, or a reason, along with its normalised text.
// Empty text is valid and means a cleared day. Reasons are tried before hours, so a code made of
// digits wins over the number.
TCellulePointage TPointageModele::Analyser(const QString &ATexte) const {
    TCellulePointage c;
    const QString t = ATexte.trimmed().toUpper();
    if (t.isEmpty()) {
        c.Valide = true;
        return c;
    }
    if (const TMotifAbsence *m = MotifParCode(t)) {
        c.Valide = true;
        c.Motif = m;
        c.Texte = m->Code;
        return c;
    }
    const qsizetype plus = t.indexOf(QLatin1Char('+'));
    double h = 0, s = 0;
    // "8+2" splits at the first plus into 8 and 2. "+2" fails on its empty left part, and "8+2+1"
    // on its right part, "2+1".
    const bool lus =
        plus < 0 ? LireHeures(t, h) : LireHeures(t.left(plus), h) && LireHeures(t.mid(plus + 1), s);
    // A day must hold something and fit in 24 hours: "0" is refused, as is "20+5" with its total
    // of 25, while "0+2" passes.
    if (!lus || h + s <= 0 || h + s > 24)
        return c;
    c.Valide = true;
    c.Heures = h;
    c.Sup = s;
    c.Texte = FormaterHeures(h);
    // Overtime of zero is dropped, so "8+0" is stored as "8" and compares equal to it in
    // SetCellule.
    if (s > 0)
        c.Texte += QLatin1Char('+') + FormaterHeures(s);
    return c;
}

// ---------------------------------------------------------------------------------------------
// Days

int TPointageModele::JourDeColonne(int AColonne) const {
    // ColJour1 is the column of day 1, so column ColJour1 + 4 is day 5. Columns before the days or
    // after the month's last day give 0.
    const int jour = AColonne - ColJour1 + 1;
    return jour >= 1 && jour <= FNbJours ? jour : 0;
}

// The one rule for what may be changed, used by the grid and by SetCellule. The bounds are tested
// first because callers may pass any row; the first and last days of the contract are both
// included.
bool TPointageModele::JourEditable(int ARow, int AJour) const {
    if (ARow < 0 || ARow >= int(FSalaries.size()) || AJour < 1 || AJour > FNbJours)
        return false;
    const TSalariePointage &s = FSalaries[size_t(ARow)];
    const TDateTime d = DateDuJour(AJour);
    return !s.Verrouille && d >= s.Debut && d <= s.Fin;
}

bool TPointageModele::JourDeRepos(int AJour) const {
    const int dow = DateTime::ToQDate(DateDuJour(AJour)).dayOfWeek();
    return dow == Qt::Friday || dow == Qt::Saturday;
}

int TPointageModele::NbVerrouilles() const {
    return int(std::count_if(FSalaries.begin(), FSalaries.end(),
                             [](const TSalariePointage &s) { return s.Verrouille; }));
}

QString *TPointageModele::Valeur(int ARow, int AJour) {
    // Each row takes 32 slots, so the day is used as the index without subtracting 1, and slot 0
    // stays empty. Row 2, day 5 is 2 * 32 + 5 = 69.
    const size_t i = size_t(ARow) * 32 + size_t(AJour);
    return ARow >= 0 && AJour >= 1 && AJour <= 31 && i < FValeurs.size() ? &FValeurs[i] : nullptr;
}

const QString *TPointageModele::Valeur(int ARow, int AJour) const {
    return const_cast<TPointageModele *>(this)->Valeur(ARow, AJour);
}

QString TPointageModele::Texte(int ARow, int AJour) const {
    const QString *v = Valeur(ARow, AJour);
    return v ? *v : QString();
}

// Stores the text without parsing it, so callers pass the normalised form from Analyser or
// FormaterHeures. Typing the former value back after a change still leaves the day marked for
// saving.
TChangementPointage TPointageModele::SetCellule(int ARow, int AJour, const QString &ATexte) {
    if (!JourEditable(ARow, AJour))
        return TChangementPointage::NonEditable;
    QString *v = Valeur(ARow, AJour);
    if (!v || *v == ATexte)
        return TChangementPointage::Inchange;
    *v = ATexte;
    FModifs.insert(Cle(ARow, AJour));
    return TChangementPointage::Modifie;
}

TTotauxPointage TPointageModele::Totaux(int ARow) const {
    TTotauxPointage t;
    for (int j = 1; j <= FNbJours; ++j) {
        const QString *v = Valeur(ARow, j);
        if (!v || v->isEmpty())
            continue;
        // Each text is parsed anew. For "8", "8+2" and a reason marked as leave, the result is 2
        // days, 16 hours, 2 of overtime and 1 of leave.
        const TCellulePointage c = Analyser(*v);
        if (!c.Valide)
            continue;
        if (!c.Motif) {
            t.Jours += 1;
            t.Heures += c.Heures;
            t.Sup += c.Sup;
        } else if (c.Motif->Conge) {
            t.Conges += 1;
        } else {
            t.Absences += 1;
        }
    }
    return t;
}

// ---------------------------------------------------------------------------------------------
// Month

void TPointageModele::DefinirMois(TDateTime AMois, std::vector<TSalariePointage> ASalaries) {
    // Starts the month afresh: unsaved changes are dropped, because their keys contain row numbers
    // that mean nothing for another list. Save before calling.
    FSalaries = std::move(ASalaries);
    FValeurs.assign(FSalaries.size() * 32, QString());
    FModifs.clear();
    FDebut = PointagePremierJour(AMois);
    FNbJours = PointageNbJours(FDebut);
}

void TPointageModele::ChargerMois(TDateTime AMois, const TGUID &AEmployeur, const TGUID &ACategorie) {
    DefinirMois(AMois, {});
    // Dates count in days, so the last day is the first plus the length less one: 1 + 31 - 1 = 31.
    const TDateTime fin = FDebut + FNbJours - 1;
    IKvPgJsonParamsPtr prm = TKvPgJsonParams::New();
    prm->Add(QStringLiteral("debut"), FDebut, false)
        .Add(QStringLiteral("fin"), fin, false)
        .Add(QStringLiteral("employeur"), AEmployeur)
        .Add(QStringLiteral("categorie"), ACategorie);

    auto qs = TKvPgSql::CreateRead(SqlSalaries(), true);
    auto qj = TKvPgSql::CreateRead(SqlJours(), true);
    prm->ApplyTo(qs.get(), QStringLiteral("param"));
    prm->ApplyTo(qj.get(), QStringLiteral("param"));
    TKvPgSql::ExecuteTogether({qs.get(), qj.get()});

    std::vector<TSalariePointage> salaries;
    salaries.reserve(size_t(qs->RecordCount()));
    // Gives the row of each employee, so that the days can arrive in any order.
    QHash<TGUID, int> rangs;
    for (; !qs->Eof(); qs->Next()) {
        TSalariePointage s;
        const int r = qs->CurrentRecord();
        s.Id = qs->AsUuid(0);
        s.Matricule = qs->IsNull(r, 1) ? QString() : qs->AsString(1);
        s.Nom = qs->AsString(2);
        // The query takes the contract's hours, then the category's, then 8, and treats 0 as
        // missing: a contract at 0 in a category at 7.5 gives 7.5.
        s.Heures = qs->AsFloat64(3);
        // One span for all contracts touching the month: with contracts from the 1st to the 10th
        // and from the 20th to the 30th, it runs from the 1st to the 30th. A contract without an
        // end date gives 9999-12-31.
        s.Debut = qs->AsDate(4);
        s.Fin = qs->AsDate(5);
        s.Verrouille = qs->AsBoolean(6);
        rangs.insert(s.Id, int(salaries.size()));
        salaries.push_back(std::move(s));
    }
    FSalaries = std::move(salaries);
    FValeurs.assign(FSalaries.size() * 32, QString());
    // A month holds few distinct numbers of hours: each is written once.
    QHash<double, QString> textes;
    const auto heures = [&textes](double AHeures) {
        auto it = textes.constFind(AHeures);
        if (it == textes.cend())
            it = textes.insert(AHeures, FormaterHeures(AHeures));
        return *it;
    };
    for (; !qj->Eof(); qj->Next()) {
        const auto it = rangs.constFind(qj->AsUuid(0));
        if (it == rangs.cend())
            continue;
        // The first of the month differs by 0 and becomes day 1; rounding guards against a
        // fraction in the difference.
        const int jour = int(std::lround(qj->AsDate(1) - FDebut)) + 1;
        if (jour < 1 || jour > FNbJours)
            continue;
        // Written straight into the slot rather than through SetCellule, which would mark the day
        // as modified and refuse locked rows, whose days must still be shown.
        QString &texte = FValeurs[size_t(*it) * 32 + size_t(jour)];
        // Nulls read as 0 and as the empty GUID.
        const TGUID motif = qj->AsUuid(4);
        // A known reason takes precedence over any hours in the row. A reason that is not in the
        // list falls through to the hours.
        if (const TMotifAbsence *m = motif.IsEmpty() ? nullptr : MotifParId(motif)) {
            texte = m->Code;
            continue;
        }
        const double h = qj->AsFloat64(2);
        const double s = qj->AsFloat64(3);
        if (h + s <= 0)
            continue;
        texte = heures(h);
        if (s > 0)
            texte += QLatin1Char('+') + heures(s);
    }
}

void TPointageModele::Enregistrer() {
    if (FModifs.isEmpty())
        return;
    // Keys in order: two saves of overlapping days lock their rows in the same order.
    std::vector<qint64> cles(FModifs.cbegin(), FModifs.cend());
    // Row is the high part of the key, so the order is by row, then by day.
    std::sort(cles.begin(), cles.end());
    struct TJourAEcrire {
        TGUID Employe;
        TDateTime Date;
        TCellulePointage Cellule;
    };
    std::vector<TJourAEcrire> effaces, ecrits;
    QHash<QString, TCellulePointage> lus;
    for (const qint64 cle : cles) {
        // The key is row * 100 + day: 305 is row 3, day 5.
        const int row = int(cle / 100);
        const int jour = int(cle % 100);
        if (row < 0 || row >= int(FSalaries.size()))
            continue;
        // The date is rebuilt from the day number and the loaded month, so saving must happen
        // before DefinirMois changes that month.
        TJourAEcrire j{FSalaries[size_t(row)].Id, DateDuJour(jour), {}};
        const QString texte = Texte(row, jour);
        // Cleared days go to the deletion list and the others to the write list, so no day is in
        // both.
        if (texte.isEmpty()) {
            effaces.push_back(std::move(j));
            continue;
        }
        // A month holds few distinct texts: each is read once.
        auto lu = lus.constFind(texte);
        if (lu == lus.cend())
            lu = lus.insert(texte, Analyser(texte));
        j.Cellule = *lu;
        // A text that no longer parses (its reason was deleted meanwhile) is not written.
        if (j.Cellule.Valide)
            ecrits.push_back(std::move(j));
    }
    auto effacer = TKvPgSql::CreateWrite(QLatin1String(PointageSqlEffacer), true);
    auto ecrire = TKvPgSql::CreateWrite(QLatin1String(PointageSqlEcrire), true);
    // The deletions and the writes below are committed together by the single Commit.
    TKvPgTransaction tr(*ecrire->Database());
    effacer->Prepare();
    ecrire->Prepare();
    // The parameters are looked up once; the callbacks below then only set new values for each
    // day.
    TKvPgParam *eEmploye = PointageParam(*effacer, "employe_id");
    TKvPgParam *eDate = PointageParam(*effacer, "datepointage");
    TKvPgParam *wEmploye = PointageParam(*ecrire, "employe_id");
    TKvPgParam *wDate = PointageParam(*ecrire, "datepointage");
    TKvPgParam *wHeures = PointageParam(*ecrire, "hrtrav");
    TKvPgParam *wSup = PointageParam(*ecrire, "hrsup");
    TKvPgParam *wMotif = PointageParam(*ecrire, "motifabsence_id");
    effacer->ExecuteRepete(int(effaces.size()), [&](int i) {
        eEmploye->SetAsGuid(effaces[size_t(i)].Employe);
        eDate->SetAsDate(effaces[size_t(i)].Date);
    });
    ecrire->ExecuteRepete(int(ecrits.size()), [&](int i) {
        const TJourAEcrire &j = ecrits[size_t(i)];
        const TCellulePointage &c = j.Cellule;
        wEmploye->SetAsGuid(j.Employe);
        wDate->SetAsDate(j.Date);
        // A day holds hours or a reason, never both: a reason is written with 0 hours, and hours
        // with a null reason, which also wipes a reason saved earlier for that day.
        wHeures->SetAsDouble(c.Motif ? 0 : c.Heures);
        wSup->SetAsDouble(c.Motif ? 0 : c.Sup);
        if (c.Motif)
            wMotif->SetAsGuid(c.Motif->Id);
        else
            wMotif->SetNull();
    });
    tr.Commit();
    // Forgotten only after the commit: if a statement throws, the keys remain and the next save
    // tries the same days again.
    FModifs.clear();
}
