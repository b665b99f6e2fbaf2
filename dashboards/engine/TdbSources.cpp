/*
 * Loads the catalogue of figure sources from the database, builds the request JSON a figure is
 * computed with, and turns result values into text. ChargerSources runs the catalogue query, has
 * LireColonnes and LireParametresSource decode its two JSON columns, and keeps the list in a cache
 * tied to CleMoteur; TrouverSource goes through it. On the request side, VersJson turns a
 * TTdbParametres into text, AppliquerFixes lays a source's fixed keys over such a text, and
 * CalculerPeriode sends the request to the database to get dates. Enumerations travel as names,
 * from tables whose positions equal the enum values.
 */
#include "dashboards/engine/TdbSources.h"

#include "dashboards/engine/TdbJson.h"
#include "data/KvPgSql.h"
#include "data/KvPgText.h"
#include "data/KvSession.h"
#include "kit/Kv7NumberFormats.h"
#include "platform/FormatFloat.h"
#include "platform/Inscription.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>
#include <cmath>
#include <limits>

namespace {

const QString CrLfSources = QStringLiteral("\r\n");

// Valide is kept apart from Sources so that a catalogue with no rows counts as loaded and is not
// queried again; Cle records which dossier and user the list was read for.
struct TCacheSources {
    QList<TTdbSource> Sources;
    QString Cle;
    bool Valide = false;
};

// Never destroyed: the unloading below empties it, and a function-local object made after that
// registration would be destroyed before it runs.
TCacheSources &CacheSources() {
    static TCacheSources *cache = new TCacheSources;
    return *cache;
}

// The catalogue lives for the run; the library's unloading (the program's end) empties it.
const TInscription gInscription([] {}, [] { ViderCacheSources(); });

bool ContientSansCasse(const QStringList &AListe, const QString &ANom) {
    return AListe.contains(ANom, Qt::CaseInsensitive);
}

} // namespace

// Positions follow TTdbPeriodeNommee, since VersJson looks a name up by the enum value:
// tpPersonnalisee is 8 and gives "personnalisee". A new period goes at the same position here, in
// the enumeration and in TdbPeriodeLibelles.
const QStringList &TdbPeriodeNoms() {
    static const QStringList t = {QStringLiteral("jour"),          QStringLiteral("semaine"),
                                  QStringLiteral("mois-en-cours"), QStringLiteral("mois-precedent"),
                                  QStringLiteral("trimestre"),     QStringLiteral("annee"),
                                  QStringLiteral("exercice"),      QStringLiteral("12-mois-glissants"),
                                  QStringLiteral("personnalisee")};
    return t;
}

const QStringList &TdbPeriodeLibelles() {
    static const QStringList t = {QStringLiteral("Aujourd'hui"),
                                  QStringLiteral("Semaine en cours"),
                                  QStringLiteral("Mois en cours"),
                                  QStringLiteral("Mois précédent"),
                                  QStringLiteral("Trimestre en cours"),
                                  QStringLiteral("Année en cours"),
                                  QStringLiteral("Exercice"),
                                  QStringLiteral("12 mois glissants"),
                                  QStringLiteral("Période personnalisée")};
    return t;
}

const QStringList &TdbComparaisonNoms() {
    static const QStringList t = {QStringLiteral("n-1"), QStringLiteral("precedente"),
                                  QStringLiteral("aucune")};
    return t;
}

const QStringList &TdbComparaisonLibelles() {
    static const QStringList t = {QStringLiteral("Même période N-1"), QStringLiteral("Période précédente"),
                                  QStringLiteral("Sans comparaison")};
    return t;
}

const QStringList &TdbCaNoms() {
    static const QStringList t = {QString(), QStringLiteral("comptable"), QStringLiteral("livre")};
    return t;
}

const QStringList &TdbCaLibelles() {
    static const QStringList t = {QStringLiteral("Par défaut"), QStringLiteral("CA comptable"),
                                  QStringLiteral("CA livré")};
    return t;
}

// The first match wins. Given TdbComparaisonNoms, "Precedente" returns 1, the value of
// tcPrecedente; that match of position and value is what makes the cast in TdbCaDepuisTexte valid.
int TdbIndexNom(const QStringList &ANoms, const QString &ANom, int ADefaut) {
    if (ANom.isEmpty())
        return ADefaut;
    for (int i = 0; i < ANoms.size(); ++i)
        if (!ANoms[i].isEmpty() && ANoms[i].compare(ANom, Qt::CaseInsensitive) == 0)
            return i;
    return ADefaut;
}

TTdbCa TdbCaDepuisTexte(const QString &ATexte) {
    return static_cast<TTdbCa>(TdbIndexNom(TdbCaNoms(), ATexte, tcaDefaut));
}

// ---- sources

bool TTdbSource::Colonne(const QString &ANom, TTdbColonne &AColonne) const {
    for (const TTdbColonne &c : Colonnes)
        if (c.Nom.compare(ANom, Qt::CaseInsensitive) == 0) {
            AColonne = c;
            return true;
        }
    // The output is reset on failure, so a caller that reuses one variable for several searches
    // does not read an earlier column.
    AColonne = TTdbColonne();
    return false;
}

bool TTdbSource::AccepteObjectif(const QString &AMesure) const {
    return ContientSansCasse(Objectifs, AMesure);
}

bool TTdbSource::AccepteExploration(const QString &ACible) const {
    return ContientSansCasse(Explorations, ACible);
}

bool TTdbSource::AccepteAxe(const QString &AAxe) const {
    if (AAxe.isEmpty() || AAxe.compare(QLatin1String("total"), Qt::CaseInsensitive) == 0)
        return true;
    return ContientSansCasse(Axes, AAxe);
}

QString TTdbSource::PremiereMesure() const {
    for (const TTdbColonne &c : Colonnes)
        if (c.Role == trMesure)
            return c.Nom;
    return QString();
}

// Looks for a column named after the measure, then for the generic one, which belongs to the first
// measure only. With measures ca then marge and columns marge_comparaison and comparaison, marge
// gets marge_comparaison, ca gets comparaison, and a third measure gets nothing. The role must
// match too.
QString TTdbSource::ColonneComparaison(const QString &AMesure) const {
    TTdbColonne c;
    const QString propre = AMesure + QStringLiteral("_comparaison");
    if (Colonne(propre, c) && c.Role == trComparaison)
        return c.Nom;
    const QString premiere = PremiereMesure();
    if (!premiere.isEmpty() && premiere.compare(AMesure, Qt::CaseInsensitive) == 0 &&
        Colonne(QStringLiteral("comparaison"), c) && c.Role == trComparaison)
        return c.Nom;
    return QString();
}

// Entries that are not objects are skipped; the others keep their order, which PremiereMesure
// relies on. Unknown words fall back to a default instead of dropping the column.
QList<TTdbColonne> LireColonnes(const QString &AJson) {
    QList<TTdbColonne> r;
    TJsonValue v;
    try {
        v = Json::Parse(AJson);
    } catch (const EJsonError &) {
        return r; // unreadable columns: the source keeps none
    }
    if (!v.is_array())
        return r;
    for (const TJsonValue &e : v) {
        if (!e.is_object())
            continue;
        TTdbColonne c;
        c.Nom = TdbJson::Texte(e, "nom");
        c.Titre = TdbJson::Texte(e, "titre");
        if (c.Titre.isEmpty())
            c.Titre = c.Nom;
        // Lower-casing accepts "Mesure" as well as "mesure". An unknown role becomes an axis, so
        // PremiereMesure does not see that column.
        const QString role = TdbJson::Texte(e, "role").toLower();
        c.Role = role == QLatin1String("cle")           ? trCle
                 : role == QLatin1String("mesure")      ? trMesure
                 : role == QLatin1String("comparaison") ? trComparaison
                 : role == QLatin1String("info")        ? trInfo
                                                        : trAxe;
        const QString format = TdbJson::Texte(e, "format").toLower();
        c.Format = format == QLatin1String("montant")  ? tfMontant
                   : format == QLatin1String("nombre") ? tfNombre
                   : format == QLatin1String("taux")   ? tfTaux
                   : format == QLatin1String("date")   ? tfDate
                                                       : tfTexte;
        const QString agregation = TdbJson::Texte(e, "agregation").toLower();
        c.Agregation = agregation == QLatin1String("moyenne")  ? taMoyenne
                       : agregation == QLatin1String("aucune") ? taAucune
                                                               : taSomme;
        c.PlusMieux = TdbJson::Drapeau(e, "plusMieux");
        r << c;
    }
    return r;
}

// The raw text is stored before parsing, so Parametres keeps it even when it is not a JSON object;
// the other fields then stay as the caller passed them, which for ChargerSources means the
// defaults of TTdbSource.
void LireParametresSource(const QString &AJson, TTdbSource &ASource) {
    ASource.Parametres = AJson;
    TJsonValue p;
    if (!TdbJson::ParserObjet(AJson, p))
        return;
    ASource.AvecCa = TdbJson::Drapeau(p, "ca");
    ASource.AvecTop = TdbJson::Drapeau(p, "top");
    ASource.AvecComparaison = TdbJson::Drapeau(p, "comparaison");
    ASource.AvecCroise = TdbJson::Drapeau(p, "croise");
    ASource.Etat = TdbJson::Drapeau(p, "etat");
    ASource.Perso = TdbJson::Drapeau(p, "perso");
    double seuil = 0;
    if (TdbJson::Nombre(p, "seuilCouverture", seuil))
        ASource.SeuilCouverture = seuil;
    ASource.Jours = TdbJson::Entier(p, "jours", 0);
    ASource.Axes = TdbJson::Textes(p, "axes");
    ASource.Objectifs = TdbJson::Textes(p, "objectifs");
    ASource.Explorations = TdbJson::Textes(p, "explorer");
    ASource.Filtres = TdbJson::Textes(p, "filtres");
    ASource.Base = TdbJson::Texte(p, "base");
    // Kept as text because AppliquerFixes takes text and parses it at each call. Anything but an
    // object leaves Fixes as it was.
    const TJsonValue *fixes = TdbJson::Membre(p, "fixes");
    if (fixes && fixes->is_object())
        ASource.Fixes = Json::Dump(*fixes, -1, true);
}

// Needs an open session, whose record is read directly. Another dossier or user gives another key,
// which makes ChargerSources reload.
QString CleMoteur() {
    const TInfoUserDossier *s = InfoUserDossier();
    return s->DossierDbPath() + QLatin1Char('|') + s->Username();
}

// Returns a copy, so callers may change the list without touching the cache. The cache is replaced
// only after the whole result is read: if the query throws, it keeps its earlier content and key.
QList<TTdbSource> ChargerSources(bool ARecharger) {
    TCacheSources &cache = CacheSources();
    const QString cle = CleMoteur();
    if (!ARecharger && cache.Valide && cache.Cle == cle)
        return cache.Sources;
    // Rows are filtered on the function name: tdb_ventes_12 is kept, while TDB_Ventes, ventes and
    // tdb_a.b are passed over without an error.
    static const QRegularExpression nomValide(QStringLiteral("^tdb_[a-z0-9_]+$"));
    std::unique_ptr<TKvPgSql> q = TKvPgSql::CreateRead(
        QStringLiteral("SELECT code, fonction, domaine, titre, description, module, colonnes, parametres") +
            CrLfSources + QStringLiteral("  FROM public.tdb_sources()"),
        true);
    q->Execute();
    QList<TTdbSource> sources;
    // The accessors take the column first and the row second; the column numbers follow the SELECT
    // list, so the two must change together.
    for (int r = 0; r < q->RecordCount(); ++r) {
        TTdbSource s;
        s.Fonction = q->AsString(1, r);
        if (!nomValide.match(s.Fonction).hasMatch())
            continue;
        s.Code = q->AsString(0, r);
        s.Domaine = q->AsString(2, r);
        s.Titre = q->AsString(3, r);
        s.Description = q->AsString(4, r);
        s.Module = q->AsString(5, r);
        s.Colonnes = LireColonnes(q->AsIsNull(6, r) ? QString() : q->AsJsonb(6, r));
        LireParametresSource(q->AsIsNull(7, r) ? QString() : q->AsJsonb(7, r), s);
        sources << s;
    }
    q->Close();
    cache.Sources = sources;
    cache.Cle = cle;
    cache.Valide = true;
    return sources;
}

bool TrouverSource(const QString &ACode, TTdbSource &ASource) {
    for (const TTdbSource &s : ChargerSources(false))
        if (s.Code.compare(ACode, Qt::CaseInsensitive) == 0) {
            ASource = s;
            return true;
        }
    ASource = TTdbSource();
    return false;
}

// Clearing Valide is what forces the next ChargerSources to query again, whatever the key.
void ViderCacheSources() {
    TCacheSources &cache = CacheSources();
    cache.Sources.clear();
    cache.Cle.clear();
    cache.Valide = false;
}

// ---- parameters

TTdbParametres TTdbParametres::Defaut() {
    return TTdbParametres();
}

namespace {

QString DateIsoSources(TDateTime ADate) {
    return PgText::FormatDateTimePattern(QStringLiteral("yyyy-mm-dd"), ADate);
}

} // namespace

// The period and the comparison are written in every case, the other keys only when they are set.
// A default TTdbParametres gives just periode "mois-en-cours" and comparaison "n-1".
QString TTdbParametres::VersJson() const {
    TJsonValue o = TJsonValue::object();
    o["periode"] = Json::ToStd(TdbPeriodeNoms().value(Periode));
    if (Periode == tpPersonnalisee) {
        o["debut"] = Json::ToStd(DateIsoSources(Debut));
        o["fin"] = Json::ToStd(DateIsoSources(Fin));
    }
    if (Reference != 0)
        o["reference"] = Json::ToStd(DateIsoSources(Reference));
    o["comparaison"] = Json::ToStd(TdbComparaisonNoms().value(Comparaison));
    if (!Magasins.isEmpty()) {
        TJsonValue m = TJsonValue::array();
        for (const TGUID &g : Magasins)
            m.push_back(Json::ToStd(GuidToText(g)));
        o["magasins"] = m;
    }
    if (Ca != tcaDefaut)
        o["ca"] = Json::ToStd(TdbCaNoms().value(Ca));
    if (!Axe.isEmpty())
        o["axe"] = Json::ToStd(Axe);
    if (!Axe2.isEmpty())
        o["axe2"] = Json::ToStd(Axe2);
    if (Top > 0)
        o["top"] = Top;
    if (Autres)
        o["autres"] = true;
    if (!Tri.isEmpty())
        o["tri"] = Json::ToStd(Tri);
    if (!ObjectifSource.isEmpty() && !ObjectifMesure.isEmpty())
        o["objectif"] = {{"source", Json::ToStd(ObjectifSource)}, {"mesure", Json::ToStd(ObjectifMesure)}};
    // Merged last, so that keys written above win. A key left out above can still come in this
    // way: with Top at 0, a "top" in Supplements reaches the request.
    TJsonValue supplements;
    if (TdbJson::ParserObjet(Supplements, supplements))
        for (auto it = supplements.begin(); it != supplements.end(); ++it)
            if (!o.contains(it.key()))
                o[it.key()] = it.value();
    return Json::Dump(o, -1, true);
}

// The opposite priority to Supplements: the fixed value wins. With fixes {"ca":"livre"}, a request
// asking for "comptable" leaves with "livre". Without usable fixes, or when the request is not a
// JSON object, the text comes back unchanged.
QString AppliquerFixes(const QString &AJson, const QString &AFixes) {
    TJsonValue fixes;
    if (!TdbJson::ParserObjet(AFixes, fixes) || fixes.empty())
        return AJson;
    TJsonValue requete;
    if (!TdbJson::ParserObjet(AJson, requete))
        return AJson;
    for (auto it = fixes.begin(); it != fixes.end(); ++it)
        TdbJson::Remplacer(requete, it.key().c_str(), it.value());
    return Json::Dump(requete, -1, true);
}

TTdbBornes CalculerPeriode(const TTdbParametres &AParams) {
    TTdbBornes b;
    std::unique_ptr<TKvPgSql> q =
        TKvPgSql::CreateRead(QStringLiteral("SELECT debut, fin, debut_comparaison, fin_comparaison") +
                                 CrLfSources + QStringLiteral("  FROM public.tdb_periode(CAST(:p AS jsonb))"),
                             true);
    q->ParamByName(QStringLiteral("p"))->SetAsString(AParams.VersJson());
    q->Execute();
    if (q->RecordCount() > 0) {
        b.Debut = q->AsDate(0, 0);
        b.Fin = q->AsDate(1, 0);
        // The comparison start decides for both dates: when it is NULL, both stay 0. Without a
        // row, all four do.
        if (!q->AsIsNull(2, 0)) {
            b.DebutComparaison = q->AsDate(2, 0);
            b.FinComparaison = q->AsDate(3, 0);
        }
    }
    q->Close();
    return b;
}

// A null value gives empty text, not a zero. Rates are held as fractions: 0.125 is multiplied by
// 100 and shown as 12.5 followed by " %".
QString FormaterValeur(TTdbFormat AFormat, const QVariant &AValeur) {
    if (!AValeur.isValid() || AValeur.isNull())
        return QString();
    switch (AFormat) {
    case tfMontant:
        return FormaterMontant(AValeur.toDouble(), 0);
    case tfNombre:
        return FormatFloat(QStringLiteral("#,##0"), AValeur.toDouble());
    case tfTaux:
        return FormatFloat(QStringLiteral("0.0"), AValeur.toDouble() * 100) + QStringLiteral(" %");
    case tfDate: {
        TDateTime d = 0;
        if (AValeur.typeId() == QMetaType::QDate)
            d = DateTime::FromQDate(AValeur.toDate());
        else if (AValeur.typeId() == QMetaType::QDateTime)
            d = DateTime::FromQDateTime(AValeur.toDateTime());
        else if (AValeur.typeId() == QMetaType::QString) {
            // Text goes to TryStrToDateTime first, then is read as ISO on its first ten
            // characters, which cuts off a time part. Text that neither can read is shown as it
            // came.
            if (!PgText::TryStrToDateTime(AValeur.toString(), d)) {
                const QDate iso = QDate::fromString(AValeur.toString().left(10), Qt::ISODate);
                if (!iso.isValid())
                    return AValeur.toString();
                d = DateTime::FromQDate(iso);
            }
        } else
            d = AValeur.toDouble();
        return PgText::DateToStr(d);
    }
    case tfTexte:
        break;
    }
    return AValeur.toString();
}

// Dividing by the absolute value keeps the sign meaningful for negative references: from -200 to
// -100 gives 100 / 200 = 0.5, a rise. Callers must test for NaN before using the result, as
// RemplirFeuille does.
double Variation(double AValeur, double AReference) {
    if (std::fabs(AReference) < 0.005)
        return std::numeric_limits<double>::quiet_NaN();
    return (AValeur - AReference) / std::fabs(AReference);
}
