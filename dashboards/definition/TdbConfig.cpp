/*
 * Converts dashboard definitions between JSON and records, and holds the names, labels and display
 * rules that go with them. LireConfig reads the settings, then the rows, passing each element to
 * LireElement; EcrireConfig and EcrireElement go the other way. Every level keeps the JSON it was
 * read from, and writing starts from that text, so members unknown to this code survive a load and
 * save. Enumerations are stored by name, a name's position in its list being the enumeration
 * value. The helpers at the end choose an element's visual, title and colour.
 */
#include "dashboards/definition/TdbConfig.h"

#include "dashboards/engine/TdbJson.h"
#include "platform/Exception.h"

#include <algorithm>

// The position of each name is cast to TTdbTypeElement by LireElement and looked up from it by
// EcrireElement. The names are stored in definitions, so renaming one makes elements already saved
// with it unknown, and reordering changes their type.
const QStringList &TdbTypeNoms() {
    static const QStringList t = {QStringLiteral("kpi"), QStringLiteral("graphique"),
                                  QStringLiteral("tableau"), QStringLiteral("croise")};
    return t;
}

// The order must follow TTdbForme, since the index is cast to it and back. "barres-empilees"
// therefore stands last, away from the other bar shapes.
const QStringList &TdbFormeNoms() {
    static const QStringList t = {QStringLiteral("barres"),         QStringLiteral("barres-horizontales"),
                                  QStringLiteral("courbe"),         QStringLiteral("aires"),
                                  QStringLiteral("anneau"),         QStringLiteral("secteurs"),
                                  QStringLiteral("combine"),        QStringLiteral("pareto"),
                                  QStringLiteral("barres-empilees")};
    return t;
}

// Stored names, in the order of TTdbHauteur; TdbHauteurLibelles gives the displayed text at the
// same positions.
const QStringList &TdbHauteurNoms() {
    static const QStringList t = {QStringLiteral("petite"), QStringLiteral("normale"),
                                  QStringLiteral("grande")};
    return t;
}

const QStringList &TdbHauteurLibelles() {
    static const QStringList t = {QStringLiteral("Petite"), QStringLiteral("Normale"),
                                  QStringLiteral("Grande")};
    return t;
}

// In the same order as the table in DefinirVisuel: position 4 is the ranking in horizontal bars in
// both, and position 7 the table. A visual added to one has to be added at the same place in the
// other.
const QStringList &TdbVisuelLibelles() {
    static const QStringList t = {QStringLiteral("Carte (valeur et comparaison)"),
                                  QStringLiteral("Barres verticales"),
                                  QStringLiteral("Courbe"),
                                  QStringLiteral("Aires"),
                                  QStringLiteral("Barres horizontales (classement)"),
                                  QStringLiteral("Anneau (répartition)"),
                                  QStringLiteral("Secteurs (répartition)"),
                                  QStringLiteral("Tableau (classement détaillé)"),
                                  QStringLiteral("Barres et courbe de comparaison"),
                                  QStringLiteral("Pareto (classement et cumul)"),
                                  QStringLiteral("Barres empilées (par second axe)"),
                                  QStringLiteral("Tableau croisé (deux axes)")};
    return t;
}

// Widths in twelfths of a row, paired by position with TdbLargeurLibelles: 3 of 12 is "Un quart",
// 8 of 12 is "Deux tiers". LireElement accepts any width from 1 to 12, so a stored value such as 5
// may be absent from this list.
const QList<int> &TdbLargeurs() {
    static const QList<int> t = {3, 4, 6, 8, 9, 12};
    return t;
}

const QStringList &TdbLargeurLibelles() {
    static const QStringList t = {QStringLiteral("Un quart"),     QStringLiteral("Un tiers"),
                                  QStringLiteral("La moitié"),    QStringLiteral("Deux tiers"),
                                  QStringLiteral("Trois quarts"), QStringLiteral("Toute la largeur")};
    return t;
}

// The refresh intervals on offer. LireConfig keeps any value from 0 to 1440, so a definition can
// hold one that is not listed here, such as 45.
const QList<int> &TdbMinutesChoix() {
    static const QList<int> t = {0, 1, 2, 5, 10, 15, 30, 60};
    return t;
}

// Paired by position with TdbAxeLibelles, 17 entries in each: "semaine" and "Semaine" are both at
// 14. LibelleAxe depends on this, and also on the total being at position 0.
const QStringList &TdbAxeNoms() {
    static const QStringList t = {
        QStringLiteral("total"),        QStringLiteral("jour"),        QStringLiteral("mois"),
        QStringLiteral("client"),       QStringLiteral("magasin"),     QStringLiteral("commercial"),
        QStringLiteral("representant"), QStringLiteral("categorie"),   QStringLiteral("article"),
        QStringLiteral("famille"),      QStringLiteral("fournisseur"), QStringLiteral("catstock"),
        QStringLiteral("tresorerie"),   QStringLiteral("tranche"),     QStringLiteral("semaine"),
        QStringLiteral("nature"),       QStringLiteral("compte")};
    return t;
}

const QStringList &TdbAxeLibelles() {
    static const QStringList t = {QStringLiteral("Total de la période"),
                                  QStringLiteral("Jour"),
                                  QStringLiteral("Mois"),
                                  QStringLiteral("Client"),
                                  QStringLiteral("Magasin"),
                                  QStringLiteral("Commercial"),
                                  QStringLiteral("Représentant"),
                                  QStringLiteral("Catégorie de document"),
                                  QStringLiteral("Article"),
                                  QStringLiteral("Famille d'articles"),
                                  QStringLiteral("Fournisseur"),
                                  QStringLiteral("Catégorie de stock"),
                                  QStringLiteral("Compte de trésorerie"),
                                  QStringLiteral("Ancienneté"),
                                  QStringLiteral("Semaine"),
                                  QStringLiteral("Nature de charge"),
                                  QStringLiteral("Compte comptable")};
    return t;
}

// ---- reading

namespace {

// A member that must hold an object (a new one replaces anything else).
TJsonValue &ObjetMembreConfig(TJsonValue &AParent, const char *ANom) {
    // The subscript creates the member as null when it is absent, which the test below then turns
    // into an object. The reference points into AParent, so it must not outlive it.
    TJsonValue &m = AParent[ANom];
    if (!m.is_object())
        m = TJsonValue::object();
    return m;
}

} // namespace

// Never raises for an odd value: a wrong or missing member falls back to a default, and an element
// that cannot be understood is kept as unknown rather than dropped.
TTdbElement LireElement(const TJsonValue &AObjet) {
    TTdbElement e;
    // The full text is kept before anything is interpreted; EcrireElement starts from it.
    e.Json = Json::Dump(AObjet, -1, true);
    const int type = TdbIndexNom(TdbTypeNoms(), TdbJson::Texte(AObjet, "type"), -1);
    e.Source = TdbJson::Texte(AObjet, "source");
    e.Titre = TdbJson::Texte(AObjet, "titre");
    // Without a known type and a source there is nothing to compute. Only Json, Source and Titre
    // are then filled, and the early return leaves the other fields at their initial values.
    if (type < 0 || e.Source.isEmpty()) {
        e.Inconnu = true;
        return e;
    }
    e.TypeElement = static_cast<TTdbTypeElement>(type);
    // Out of range widths are brought to the nearest bound: 0 gives 1 and 40 gives 12, while a
    // missing width gives 6, half a row.
    e.Largeur = std::clamp(TdbJson::Entier(AObjet, "largeur", 6), 1, 12);
    e.Hauteur =
        static_cast<TTdbHauteur>(TdbIndexNom(TdbHauteurNoms(), TdbJson::Texte(AObjet, "hauteur"), thNormale));
    e.Mesure = TdbJson::Texte(AObjet, "mesure");
    e.Axe = TdbJson::Texte(AObjet, "axe");
    e.Axe2 = TdbJson::Texte(AObjet, "axe2");
    e.Tri = TdbJson::Texte(AObjet, "tri");
    e.Top = std::max(0, TdbJson::Entier(AObjet, "top", 0));
    e.Autres = TdbJson::Drapeau(AObjet, "autres");
    e.Ca = TdbCaDepuisTexte(TdbJson::Texte(AObjet, "ca"));
    const QString periode = TdbJson::Texte(AObjet, "periode");
    // The flag records whether the element has a period of its own, apart from the value: Periode
    // holds the current month even when none was given, so it has no meaning unless AvecPeriode is
    // true. The comparison below works the same way.
    e.AvecPeriode = !periode.isEmpty();
    e.Periode = static_cast<TTdbPeriodeNommee>(TdbIndexNom(TdbPeriodeNoms(), periode, tpMoisEnCours));
    if (e.Periode == tpPersonnalisee)
        e.AvecPeriode = false; // an element has no dates of its own to go with it
    const QString comparaison = TdbJson::Texte(AObjet, "comparaison");
    e.AvecComparaison = !comparaison.isEmpty();
    e.Comparaison = static_cast<TTdbComparaison>(TdbIndexNom(TdbComparaisonNoms(), comparaison, tcN1));
    e.Forme = static_cast<TTdbForme>(TdbIndexNom(TdbFormeNoms(), TdbJson::Texte(AObjet, "forme"), tgBarres));
    // Only scalar entries become column names; nested objects and arrays are skipped without
    // losing the others.
    if (const TJsonValue *c = TdbJson::Membre(AObjet, "colonnes"); c && c->is_array())
        for (const TJsonValue &v : *c)
            if (!v.is_object() && !v.is_array())
                e.Colonnes << TdbJson::TexteValeur(v);
    const TJsonValue *objectif = TdbJson::Membre(AObjet, "objectif");
    // An objective is asked for by true or by any non-empty string. Only the fact is kept, not the
    // string's content.
    e.Objectif = objectif && ((objectif->is_boolean() && objectif->get<bool>()) ||
                              (objectif->is_string() && !objectif->get<std::string>().empty()));
    // The three thresholds are independent. One that is not set is held as NaN, which is what
    // EcrireElement and CouleurValeur test for.
    if (const TJsonValue *s = TdbJson::Membre(AObjet, "seuils"); s && s->is_object()) {
        TdbJson::Nombre(*s, "vert", e.SeuilVert);
        TdbJson::Nombre(*s, "orange", e.SeuilOrange);
        TdbJson::Nombre(*s, "rouge", e.SeuilRouge);
    }
    e.Tendance = TdbJson::Drapeau(AObjet, "tendance");
    // Lower case here, so later comparisons can be exact; a save then writes the lower case form
    // back.
    e.Explorer = TdbJson::Texte(AObjet, "explorer").toLower();
    e.Alerte = TdbJson::Drapeau(AObjet, "alerte");
    return e;
}

// Raises only when the text as a whole is not a JSON object; below that level, unusable parts are
// ignored or replaced by defaults. A definition of a newer version is read without complaint, and
// it is EcrireConfig that refuses it.
TTdbConfig LireConfig(const QString &AJson) {
    TTdbConfig c;
    TJsonValue o;
    if (!TdbJson::ParserObjet(AJson, o))
        throw Exception(QStringLiteral("Configuration du tableau de bord illisible"));
    c.Json = AJson;
    // A definition without a version is taken as being of the current one, so it can be saved
    // again.
    c.Version = TdbJson::Entier(o, "version", TdbVersionConfig);
    c.Code = TdbJson::Texte(o, "code");
    c.Titre = TdbJson::Texte(o, "titre");
    if (const TJsonValue *f = TdbJson::Membre(o, "filtres"); f && f->is_object()) {
        c.Periode = static_cast<TTdbPeriodeNommee>(
            TdbIndexNom(TdbPeriodeNoms(), TdbJson::Texte(*f, "periode"), tpMoisEnCours));
        if (c.Periode == tpPersonnalisee)
            c.Periode = tpMoisEnCours; // a dashboard keeps no dates of its own
        c.Comparaison = static_cast<TTdbComparaison>(
            TdbIndexNom(TdbComparaisonNoms(), TdbJson::Texte(*f, "comparaison"), tcN1));
    }
    if (const TJsonValue *r = TdbJson::Membre(o, "rafraichissement"); r && r->is_object()) {
        // Bounded to one day: -5 gives 0 and 2000 gives 1440.
        c.Minutes = std::clamp(TdbJson::Entier(*r, "minutes", 0), 0, 1440);
        const TJsonValue *m = TdbJson::Membre(*r, "surModification");
        // Refreshing on modification is on unless the member is the boolean false; a missing
        // member, or one of another type such as 0 or "false", leaves it on.
        c.SurModification = !(m && m->is_boolean() && !m->get<bool>());
    }
    if (const TJsonValue *lignes = TdbJson::Membre(o, "lignes"); lignes && lignes->is_array())
        for (const TJsonValue &l : *lignes) {
            if (!l.is_object())
                continue;
            TTdbLigne ligne;
            ligne.Json = Json::Dump(l, -1, true);
            if (const TJsonValue *elements = TdbJson::Membre(l, "elements"); elements && elements->is_array())
                for (const TJsonValue &e : *elements)
                    if (e.is_object())
                        ligne.Elements << LireElement(e);
            // A row left with no element is not kept, so saving the configuration afterwards
            // removes it. Unknown elements count as elements and keep their row.
            if (!ligne.Elements.isEmpty())
                c.Lignes << ligne;
        }
    return c;
}

// ---- writing

namespace {

// An empty value removes the member instead of writing "", which also clears what the original
// JSON held under that name.
void TexteOuRetirerConfig(TJsonValue &AObjet, const char *ANom, const QString &AValeur) {
    if (AValeur.isEmpty())
        AObjet.erase(ANom);
    else
        TdbJson::Remplacer(AObjet, ANom, Json::ToStd(AValeur));
}

void VraiOuRetirerConfig(TJsonValue &AObjet, const char *ANom, bool AValeur) {
    if (AValeur)
        TdbJson::Remplacer(AObjet, ANom, true);
    else
        AObjet.erase(ANom);
}

} // namespace

// Lays the record's fields over the JSON the element was read from. A field at its neutral value
// has to erase its member, since merely not writing it would let the old value come back from that
// JSON.
TJsonValue EcrireElement(const TTdbElement &AElement) {
    TJsonValue o = TJsonValue::object();
    TdbJson::ParserObjet(AElement.Json, o);
    // An unknown element goes back as it was read; changes made to its other fields in memory are
    // not written.
    if (AElement.Inconnu)
        return o;
    const bool carte = AElement.TypeElement == teKpi;
    TdbJson::Remplacer(o, "type", Json::ToStd(TdbTypeNoms().value(AElement.TypeElement)));
    TexteOuRetirerConfig(o, "source", AElement.Source);
    TexteOuRetirerConfig(o, "titre", AElement.Titre);
    TdbJson::Remplacer(o, "largeur", AElement.Largeur);
    // The normal height is expressed by absence, which LireElement reads as normal.
    TexteOuRetirerConfig(
        o, "hauteur", AElement.Hauteur == thNormale ? QString() : TdbHauteurNoms().value(AElement.Hauteur));
    TexteOuRetirerConfig(o, "mesure", AElement.Mesure);
    TexteOuRetirerConfig(o, "axe", AElement.Axe);
    // The second axis is written only for a visual that uses one. Changing a crosstab to a curve
    // and saving therefore removes "axe2" from the definition, although the record in memory still
    // holds it.
    TexteOuRetirerConfig(o, "axe2", AvecSecondAxe(AElement) ? AElement.Axe2 : QString());
    if (AElement.Top > 0)
        TdbJson::Remplacer(o, "top", AElement.Top);
    else
        o.erase("top");
    VraiOuRetirerConfig(o, "autres", AElement.Autres);
    TexteOuRetirerConfig(o, "tri", AElement.Tri);
    TexteOuRetirerConfig(o, "ca", TdbCaNoms().value(AElement.Ca));
    // Written only when the element has its own period; otherwise the member is removed, and
    // reading it again gives AvecPeriode = false.
    TexteOuRetirerConfig(o, "periode",
                         AElement.AvecPeriode ? TdbPeriodeNoms().value(AElement.Periode) : QString());
    TexteOuRetirerConfig(o, "comparaison",
                         AElement.AvecComparaison ? TdbComparaisonNoms().value(AElement.Comparaison)
                                                  : QString());
    if (AElement.TypeElement == teGraphique)
        TdbJson::Remplacer(o, "forme", Json::ToStd(TdbFormeNoms().value(AElement.Forme)));
    if (AElement.Colonnes.isEmpty())
        o.erase("colonnes");
    else {
        TJsonValue colonnes = TJsonValue::array();
        for (const QString &c : AElement.Colonnes)
            colonnes.push_back(Json::ToStd(c));
        TdbJson::Remplacer(o, "colonnes", colonnes);
    }
    VraiOuRetirerConfig(o, "objectif", AElement.Objectif);
    if (AElement.AvecSeuils()) {
        // The object is rebuilt from scratch, so a threshold cleared in the record does not
        // linger. NaN values are left out because JSON has no way to express them as numbers.
        TJsonValue s = TJsonValue::object();
        if (!std::isnan(AElement.SeuilVert))
            s["vert"] = AElement.SeuilVert;
        if (!std::isnan(AElement.SeuilOrange))
            s["orange"] = AElement.SeuilOrange;
        if (!std::isnan(AElement.SeuilRouge))
            s["rouge"] = AElement.SeuilRouge;
        TdbJson::Remplacer(o, "seuils", s);
    } else
        o.erase("seuils");
    // The trend and the alert belong to cards: an element turned into another visual loses both
    // flags in the saved definition, whatever the record says.
    VraiOuRetirerConfig(o, "tendance", carte && AElement.Tendance);
    TexteOuRetirerConfig(o, "explorer", AElement.Explorer);
    VraiOuRetirerConfig(o, "alerte", carte && AElement.Alerte);
    return o;
}

QString EcrireConfig(const TTdbConfig &AConfig) {
    // A newer definition may give known members another meaning, so it is refused before anything
    // is built. An older or equal version passes and is stamped with the current number further
    // down.
    if (AConfig.Version > TdbVersionConfig)
        throw Exception(
            QStringLiteral("Configuration du tableau de bord en version %1 : ce poste ne connaît que la "
                           "version %2, mettez VELMOR7 à jour avant de la modifier")
                .arg(AConfig.Version)
                .arg(TdbVersionConfig));
    TJsonValue o = TJsonValue::object();
    TdbJson::ParserObjet(AConfig.Json, o);
    o["version"] = TdbVersionConfig;
    if (AConfig.Code.isEmpty())
        o.erase("code");
    else
        o["code"] = Json::ToStd(AConfig.Code);
    if (AConfig.Titre.isEmpty())
        o.erase("titre");
    else
        o["titre"] = Json::ToStd(AConfig.Titre);
    // Only the members set here are replaced; others found in "filtres" or "rafraichissement"
    // stay. This reference is used up before the next member is added to the root object.
    TJsonValue &filtres = ObjetMembreConfig(o, "filtres");
    filtres["periode"] = Json::ToStd(TdbPeriodeNoms().value(AConfig.Periode));
    filtres["comparaison"] = Json::ToStd(TdbComparaisonNoms().value(AConfig.Comparaison));
    TJsonValue &rafraichissement = ObjetMembreConfig(o, "rafraichissement");
    rafraichissement["minutes"] = AConfig.Minutes;
    rafraichissement["surModification"] = AConfig.SurModification;
    // The row array is rebuilt in the order of AConfig.Lignes, each row starting from its own
    // Json, so moving a row or an element carries its unknown members with it.
    TJsonValue lignes = TJsonValue::array();
    for (const TTdbLigne &l : AConfig.Lignes) {
        TJsonValue ligne = TJsonValue::object();
        TdbJson::ParserObjet(l.Json, ligne);
        TJsonValue elements = TJsonValue::array();
        for (const TTdbElement &e : l.Elements)
            elements.push_back(EcrireElement(e));
        TdbJson::Remplacer(ligne, "elements", elements);
        lignes.push_back(ligne);
    }
    TdbJson::Remplacer(o, "lignes", lignes);
    return Json::Dump(o, -1, true);
}

// ---- element helpers

TTdbElement ElementDefaut(const TTdbSource &ASource) {
    // Starts as a card a quarter of a row wide on the first measure of the source. Periode,
    // Comparaison and Forme get valid values so that a later change of visual finds them set.
    TTdbElement e;
    e.TypeElement = teKpi;
    e.Source = ASource.Code;
    e.Largeur = 3;
    e.Hauteur = thNormale;
    e.Mesure = ASource.PremiereMesure();
    e.Periode = tpMoisEnCours;
    e.Comparaison = tcN1;
    e.Forme = tgBarres;
    return e;
}

// The inverse of DefinirVisuel: the type alone decides for cards, tables and crosstabs, and Forme
// counts only for charts. A value outside the enumeration ends as vertical bars.
TTdbVisuel VisuelElement(const TTdbElement &AElement) {
    switch (AElement.TypeElement) {
    case teKpi:
        return tvCarte;
    case teTableau:
        return tvTableau;
    case teCroise:
        return tvCroise;
    case teGraphique:
        break;
    }
    switch (AElement.Forme) {
    case tgBarres:
        return tvBarres;
    case tgBarresHorizontales:
        return tvBarresHorizontales;
    case tgCourbe:
        return tvCourbe;
    case tgAires:
        return tvAires;
    case tgAnneau:
        return tvAnneau;
    case tgSecteurs:
        return tvSecteurs;
    case tgCombine:
        return tvCombine;
    case tgPareto:
        return tvPareto;
    case tgBarresEmpilees:
        return tvBarresEmpilees;
    }
    return tvBarres;
}

void DefinirVisuel(TTdbElement &AElement, TTdbVisuel AVisuel) {
    struct TVisuelForme {
        TTdbTypeElement Type;
        TTdbForme Forme;
    };
    // Indexed directly by TTdbVisuel, so the rows must follow that enumeration's order and AVisuel
    // must be a valid value; there is no bounds check. Visuals that are not charts get tgBarres, a
    // neutral shape that VisuelElement ignores.
    static const TVisuelForme table[] = {{teKpi, tgBarres},
                                         {teGraphique, tgBarres},
                                         {teGraphique, tgCourbe},
                                         {teGraphique, tgAires},
                                         {teGraphique, tgBarresHorizontales},
                                         {teGraphique, tgAnneau},
                                         {teGraphique, tgSecteurs},
                                         {teTableau, tgBarres},
                                         {teGraphique, tgCombine},
                                         {teGraphique, tgPareto},
                                         {teGraphique, tgBarresEmpilees},
                                         {teCroise, tgBarres}};
    AElement.TypeElement = table[AVisuel].Type;
    AElement.Forme = table[AVisuel].Forme;
}

// Both conditions are needed: an axis name left over from another visual does not count, nor does
// a crosstab or stacked bar chart whose second axis has not been chosen.
bool AvecSecondAxe(const TTdbElement &AElement) {
    if (AElement.Axe2.isEmpty())
        return false;
    return AElement.TypeElement == teCroise ||
           (AElement.TypeElement == teGraphique && AElement.Forme == tgBarresEmpilees);
}

// Day, week and month, in any letter case; an empty axis, which stands for the total, is not
// temporal.
bool AxeTemporel(const QString &AAxe) {
    return AAxe.compare(QLatin1String("jour"), Qt::CaseInsensitive) == 0 ||
           AAxe.compare(QLatin1String("mois"), Qt::CaseInsensitive) == 0 ||
           AAxe.compare(QLatin1String("semaine"), Qt::CaseInsensitive) == 0;
}

QString LibelleAxe(const QString &AAxe) {
    if (AAxe.isEmpty())
        return TdbAxeLibelles().value(0);
    const int i = TdbIndexNom(TdbAxeNoms(), AAxe, -1);
    // An axis missing from the list is shown under its raw name instead of an empty label.
    return i < 0 ? AAxe : TdbAxeLibelles().value(i);
}

// Goes from the most specific to the least: the element's own title, the source's title, then the
// source code, so a source that is no longer found still shows something.
QString TitreElement(const TTdbElement &AElement) {
    if (!AElement.Titre.isEmpty())
        return AElement.Titre;
    TTdbSource s;
    if (TrouverSource(AElement.Source, s) && !s.Titre.isEmpty())
        return s.Titre;
    return AElement.Source;
}

// Compares the value with levels whose roles depend on the direction. When more is better, vert
// and orange are lower bounds and rouge is not consulted; when less is better, rouge and orange
// are the levels from which it worsens, and vert is not consulted.
TTdbCouleur CouleurValeur(const TTdbElement &AElement, bool APlusMieux, bool AAvecObjectif, double AValeur) {
    // Tested first, because every comparison with NaN is false and the value would otherwise fall
    // through to the last colour.
    if (std::isnan(AValeur))
        return tcoAucune;
    double vert = AElement.SeuilVert;
    double orange = AElement.SeuilOrange;
    double rouge = AElement.SeuilRouge;
    if (!AElement.AvecSeuils()) {
        if (!AAvecObjectif)
            return tcoAucune;
        // Without thresholds, an objective gives default levels for a ratio where 1.0 means
        // objective reached. When more is better, 1.02 is green, 0.95 orange and 0.85 red; when
        // less is better, 0.95 is green, 1.05 orange and 1.2 red.
        vert = 1.0;
        orange = APlusMieux ? 0.9 : 1.0;
        rouge = 1.1;
    }
    if (APlusMieux) {
        // The best level is tested first and the bound is included: with vert = 100 and orange =
        // 80, 100 is green, 80 is orange and 79 is red.
        if (!std::isnan(vert) && AValeur >= vert)
            return tcoVert;
        if (!std::isnan(orange) && AValeur >= orange)
            return tcoOrange;
        // Red means below every level that was set. If neither of the two was, there is nothing to
        // fall short of, and no colour is given.
        return !std::isnan(vert) || !std::isnan(orange) ? tcoRouge : tcoAucune;
    }
    // The order is reversed, worst level first: with orange = 30 and rouge = 60, 75 is red, 45 is
    // orange and 29 is green. Testing orange first would hide red.
    if (!std::isnan(rouge) && AValeur >= rouge)
        return tcoRouge;
    if (!std::isnan(orange) && AValeur >= orange)
        return tcoOrange;
    return !std::isnan(rouge) || !std::isnan(orange) ? tcoVert : tcoAucune;
}
