/*
 * Turns a dashboard element and its source into the choices an editor can offer, and the editor's
 * input back into the element. PresenterElementTdb builds the offers and selected indexes,
 * repairing the element where a choice no longer exists; LireSaisieTdb resolves those indexes, so
 * it must receive the offers they were taken from. The functions that react to a new indicator,
 * visual or measure adjust the settings that depend on it. The functions share no mutable state:
 * everything travels through the element and the parameters. Measure, visual, first axis and
 * second axis are settled in that order, since each narrows the next.
 */
#include "dashboards/editors/TdbElementRegles.h"

#include "shell/accueil/AccueilRecherche.h"

#include <QtCore/QHash>
#include <cmath>
#include <limits>

namespace {

bool EgalSansCasseRegles(const QString &A, const QString &B) {
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

// Gives the first match, or -1, which callers use both as "not offered" and as "nothing selected".
int IndexSansCasseRegles(const QStringList &AListe, const QString &ANom) {
    for (int i = 0; i < AListe.size(); ++i)
        if (EgalSansCasseRegles(AListe.at(i), ANom))
            return i;
    return -1;
}

// The "total" axis may be listed by a source, but it is neither offered as an axis nor counted
// when deciding which visuals fit.
bool EstTotalRegles(const QString &AAxe) {
    return EgalSansCasseRegles(AAxe, QStringLiteral("total"));
}

// The measure's column; a plain text column when the source has none of that name.
TTdbColonne ColonneMesureRegles(const TTdbSource &ASource, const QString &AMesure) {
    // Callers read Format and PlusMieux from the result without checking that the measure exists.
    TTdbColonne c;
    ASource.Colonne(AMesure, c);
    return c;
}

// Visuals that rank or share out items: time axes are withheld from them.
bool EstRangementRegles(TTdbVisuel AVisuel) {
    return AVisuel == tvBarresHorizontales || AVisuel == tvAnneau || AVisuel == tvSecteurs ||
           AVisuel == tvPareto;
}

bool AvecSecondAxeRegles(TTdbVisuel AVisuel) {
    return AVisuel == tvBarresEmpilees || AVisuel == tvCroise;
}

// Marks a threshold that is not set. NaN compares unequal even to itself, so test it with
// std::isnan, never with ==.
constexpr double NanRegles = std::numeric_limits<double>::quiet_NaN();

} // namespace

// ---- the indicator tree

QStringList MotsRechercheTdb(const QString &ATexte) {
    // A search of blanks gives no words, and SourceCorrespondTdb then accepts every source.
    return Normaliser(ATexte).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Every word must occur, in any order and possibly in different fields: "ven mois" finds a source
// whose domain holds "ven" and whose title holds "mois". Both sides go through Normaliser, so they
// are compared in the same form, and the space between fields keeps a word from matching across
// two of them.
bool SourceCorrespondTdb(const TTdbSource &ASource, const QStringList &AMots) {
    QStringList parties;
    for (const QString &p : {ASource.Domaine, ASource.Titre, ASource.Description, ASource.Code})
        parties << p.simplified();
    const QString texte = Normaliser(parties.join(QLatin1Char(' ')).simplified());
    for (const QString &mot : AMots)
        if (!texte.contains(mot))
            return false;
    return true;
}

// The nodes hold indexes into ASources, not sources, so the tree is valid only for that list in
// that order. Sources of domains A, B, A give node A with 0 and 2, then node B with 1. A domain
// without a matching source gets no node.
QList<TTdbDomaineArbre> ArbreIndicateursTdb(const QList<TTdbSource> &ASources, const QString &ARecherche) {
    const QStringList mots = MotsRechercheTdb(ARecherche);
    // One node per domain, where the domain first comes in the catalogue: the catalogue orders
    // its sources by use, and a domain that comes back joins its node.
    QList<TTdbDomaineArbre> arbre;
    // Maps a domain to its position in the tree; a position stays right when the list grows and
    // reallocates, where a pointer to a node would not.
    QHash<QString, int> noeuds;
    for (int i = 0; i < ASources.size(); ++i) {
        const TTdbSource &s = ASources.at(i);
        if (!SourceCorrespondTdb(s, mots))
            continue;
        auto it = noeuds.constFind(s.Domaine);
        if (it == noeuds.constEnd()) {
            TTdbDomaineArbre d;
            // Only the displayed title is replaced; the hash key stays the empty domain, so
            // sources without a domain gather in one node.
            d.Titre = s.Domaine.isEmpty() ? QStringLiteral("Autres indicateurs") : s.Domaine;
            it = noeuds.insert(s.Domaine, int(arbre.size()));
            arbre << d;
        }
        arbre[it.value()].Sources << i;
    }
    return arbre;
}

QString TexteNoeudSourceTdb(const TTdbSource &ASource) {
    if (ASource.Module.isEmpty())
        return ASource.Titre;
    return ASource.Titre + QStringLiteral(" (module ") + ASource.Module + QLatin1Char(')');
}

// ---- choosing an indicator

void ChoisirIndicateurTdb(TTdbElement &AElement, const TTdbSource &ASource, bool ADejaChoisi, bool ANouveau) {
    // An element that already had an indicator is changed in place: the choices tied to the former
    // source are reset, the axis survives only if the new source accepts it, and fields not
    // touched here, such as the size, are kept.
    if (ADejaChoisi) {
        AElement.Inconnu = false;
        AElement.Source = ASource.Code;
        AElement.Mesure = ASource.PremiereMesure();
        AElement.Ca = tcaDefaut;
        AElement.Colonnes.clear();
        AElement.Titre.clear();
        if (!ASource.AccepteAxe(AElement.Axe))
            AElement.Axe.clear();
        return;
    }
    // A first choice starts from the source's defaults instead. Json is carried over because the
    // whole element is overwritten below, and an element that is not new also keeps the size it
    // has.
    TTdbElement e = ElementDefaut(ASource);
    e.Json = AElement.Json;
    if (!ANouveau) {
        e.Largeur = AElement.Largeur;
        e.Hauteur = AElement.Hauteur;
    }
    AElement = e;
}

// ---- what a source offers

QList<TTdbVisuel> VisuelsOffertsTdb(const TTdbSource &ASource, const QString &AMesure) {
    // A time axis and an axis of another kind open different visuals, so they are tracked apart.
    bool temps = false, autre = false;
    for (const QString &a : ASource.Axes) {
        if (AxeTemporel(a))
            temps = true;
        else if (!EstTotalRegles(a))
            autre = true;
    }
    TTdbColonne c;
    // Rings, pies, Pareto and stacked or crossed visuals show parts of a whole, which only a
    // summed measure has. An unknown measure is not additive, as && stops before c is read.
    const bool additive = ASource.Colonne(AMesure, c) && c.Agregation == taSomme;
    // The card is offered for any source and comes first: PresenterElementTdb falls back to index
    // 0 when the element's visual is not offered.
    QList<TTdbVisuel> v = {tvCarte};
    if (temps || autre)
        v << tvBarres;
    if (temps)
        v << tvCourbe;
    if (autre)
        v << tvBarresHorizontales;
    if (temps || autre)
        v << tvTableau;
    if (autre && additive)
        v << tvAnneau << tvSecteurs;
    if (temps)
        v << tvAires;
    if ((temps || autre) && ASource.AvecComparaison && !ASource.ColonneComparaison(AMesure).isEmpty())
        v << tvCombine;
    if (autre && additive)
        v << tvPareto;
    // The count takes in "total" when the source lists it: total, mois and client make 3 and pass,
    // total and mois make 2 and do not.
    if (ASource.AvecCroise && additive && ASource.Axes.size() > 2)
        v << tvBarresEmpilees << tvCroise;
    return v;
}

// With axes total, mois and client, a curve gets mois, a ring gets client and plain bars get both.
// A card has no axis, hence the empty list.
QStringList AxesOffertsTdb(const TTdbSource &ASource, TTdbVisuel AVisuel) {
    QStringList axes;
    if (AVisuel == tvCarte)
        return axes;
    for (const QString &a : ASource.Axes) {
        if (EstTotalRegles(a))
            continue;
        if ((AVisuel == tvCourbe || AVisuel == tvAires) && !AxeTemporel(a))
            continue;
        if (EstRangementRegles(AVisuel) && AxeTemporel(a))
            continue;
        axes << a;
    }
    return axes;
}

// The first axis is left out so that a visual never crosses an axis with itself; time axes are not
// filtered here.
QStringList AxesSecondsOffertsTdb(const TTdbSource &ASource, const QString &AAxe) {
    QStringList axes;
    for (const QString &a : ASource.Axes)
        if (!EstTotalRegles(a) && !EgalSansCasseRegles(a, AAxe))
            axes << a;
    return axes;
}

// A wish only: the source may lack this axis, so ChangementVisuelTdb looks it up among the
// permitted ones and otherwise takes the first.
QString AxePrefereTdb(TTdbVisuel AVisuel) {
    switch (AVisuel) {
    case tvBarres:
    case tvCourbe:
    case tvAires:
    case tvCombine:
    case tvBarresEmpilees:
        return QStringLiteral("mois");
    case tvAnneau:
    case tvSecteurs:
        return QStringLiteral("famille");
    case tvCroise:
        return QStringLiteral("magasin");
    default:
        return QStringLiteral("client");
    }
}

// Key columns are not for display and are skipped. "variation" is not a column of the source: it
// is added once, last, when at least one comparison column exists.
QList<TTdbChoixOffert> ColonnesOffertesTdb(const TTdbSource &ASource) {
    QList<TTdbChoixOffert> colonnes;
    bool comparaison = false;
    for (const TTdbColonne &c : ASource.Colonnes) {
        if (c.Role == trCle)
            continue;
        colonnes << TTdbChoixOffert{c.Nom, c.Titre.isEmpty() ? c.Nom : c.Titre};
        if (c.Role == trComparaison)
            comparaison = true;
    }
    if (comparaison)
        colonnes << TTdbChoixOffert{QStringLiteral("variation"), QStringLiteral("Variation (%)")};
    return colonnes;
}

// LireSaisieTdb compares the ticked columns with this list to decide whether anything needs
// storing, so a change here also changes what counts as a personal choice.
QStringList ColonnesDefautTdb(const TTdbSource &ASource, const QString &AMesure) {
    QStringList colonnes = {QStringLiteral("libelle"), AMesure};
    const QString comparaison = ASource.ColonneComparaison(AMesure);
    if (!comparaison.isEmpty())
        colonnes << comparaison << QStringLiteral("variation");
    return colonnes;
}

// The order carries meaning: the first entry is the default action, which is stored as an empty
// name. "aucune" is added unconditionally, so the list is never empty, and it becomes the default
// when the source accepts neither exploration.
QList<TTdbChoixOffert> ActionsOffertesTdb(const TTdbSource &ASource) {
    QList<TTdbChoixOffert> actions;
    if (ASource.AccepteExploration(QStringLiteral("documents")))
        actions << TTdbChoixOffert{QStringLiteral("documents"), QStringLiteral("Documents de vente filtrés")};
    if (ASource.AccepteExploration(QStringLiteral("fiche")))
        actions << TTdbChoixOffert{QStringLiteral("fiche"),
                                   QStringLiteral("Fiche du tiers ou de l'article (sinon documents)")};
    actions << TTdbChoixOffert{QStringLiteral("aucune"), QStringLiteral("Aucune action")};
    return actions;
}

// ---- thresholds

bool ObjectifActifTdb(const TTdbSource &ASource, const TTdbElement &AElement) {
    // The box alone is not enough: an objective left ticked on a measure that accepts none has no
    // effect.
    return AElement.Objectif && ASource.AccepteObjectif(AElement.Mesure);
}

// Thresholds are stored as fractions when shown in percent: 0.9 is displayed as 90. With an active
// objective this holds even for an amount, since the threshold is then a share of the objective.
// Display multiplies by this factor and reading divides by it.
double EchelleSeuilsTdb(const TTdbSource &ASource, const TTdbElement &AElement) {
    if (ObjectifActifTdb(ASource, AElement))
        return 100;
    return ColonneMesureRegles(ASource, AElement.Mesure).Format == tfTaux ? 100 : 1;
}

// A width outside the list selects index 2 rather than leaving nothing selected.
int IndexLargeurTdb(int ALargeur) {
    const int i = TdbLargeurs().indexOf(ALargeur);
    return i < 0 ? 2 : i;
}

// ---- showing and reading the element

namespace {

// The two input boxes change meaning with the measure: green and orange when higher is better,
// orange and red when lower is better. LireSaisieTdb applies the same mapping, so the two must be
// changed together.
void PresenterSeuilsRegles(TTdbPresentationElement &AP, const TTdbSource &ASource,
                           const TTdbElement &AElement) {
    const TTdbColonne c = ColonneMesureRegles(ASource, AElement.Mesure);
    const bool objectif = ObjectifActifTdb(ASource, AElement);
    const QString suffixe = objectif             ? QStringLiteral(" (% de l'objectif)")
                            : c.Format == tfTaux ? QStringLiteral(" (%)")
                                                 : QString();
    const double echelle = EchelleSeuilsTdb(ASource, AElement);
    // An unset threshold shows the objective's own colouring when it applies, else 0.
    auto montrer = [&](double AValeur, double ADefautObjectif) {
        // With an active objective, unset thresholds show as 100 and 90 when higher is better, and
        // as 100 and 110 when lower is better.
        if (std::isnan(AValeur))
            AValeur = objectif ? ADefautObjectif : 0;
        return AValeur * echelle;
    };
    if (c.PlusMieux) {
        AP.LegendeSeuil1 = QStringLiteral("Vert à partir de") + suffixe;
        AP.LegendeSeuil2 =
            QStringLiteral("Orange à partir de") + suffixe + QStringLiteral(", rouge en dessous");
        AP.Saisie.Seuil1 = montrer(AElement.SeuilVert, 1);
        AP.Saisie.Seuil2 = montrer(AElement.SeuilOrange, 0.9);
    } else {
        AP.LegendeSeuil1 = QStringLiteral("Orange à partir de") + suffixe;
        AP.LegendeSeuil2 =
            QStringLiteral("Rouge à partir de") + suffixe + QStringLiteral(", vert en dessous");
        AP.Saisie.Seuil1 = montrer(AElement.SeuilOrange, 1);
        AP.Saisie.Seuil2 = montrer(AElement.SeuilRouge, 1.1);
    }
    AP.HintSeuils =
        objectif ? QStringLiteral("Sans seuil coché, l'objectif colore à 100 % (vert) et 90 % (orange)")
                 : QStringLiteral("Colore la valeur en vert, orange ou rouge selon les seuils");
}

// Same names, ignoring case and order.
bool MemesColonnesRegles(const QStringList &ACochees, const QStringList &ADefaut) {
    // Equal sizes plus inclusion one way mean the same set, provided no name is repeated.
    if (ACochees.size() != ADefaut.size())
        return false;
    for (const QString &n : ACochees)
        if (IndexSansCasseRegles(ADefaut, n) < 0)
            return false;
    return true;
}

} // namespace

// Also corrects AElement, so that what is stored agrees with what is shown. The steps must keep
// their order: the measure decides the visuals, the visual the axes, and the first axis the second
// ones.
TTdbPresentationElement PresenterElementTdb(TTdbElement &AElement, const TTdbSource &ASource,
                                            bool AColonnesPerso) {
    TTdbPresentationElement p;
    TTdbOffresElement &o = p.Offres;
    TTdbSaisieElement &s = p.Saisie;
    p.Description = ASource.Description;

    // Measures.
    QStringList mesures;
    for (const TTdbColonne &c : ASource.Colonnes)
        if (c.Role == trMesure) {
            o.Mesures << TTdbChoixOffert{c.Nom, c.Titre.isEmpty() ? c.Nom : c.Titre};
            mesures << c.Nom;
        }
    if (IndexSansCasseRegles(mesures, AElement.Mesure) < 0)
        AElement.Mesure = ASource.PremiereMesure();
    // Stays -1 when the source has no measure; the hint is then empty.
    s.Mesure = IndexSansCasseRegles(mesures, AElement.Mesure);
    p.HintMesure = s.Mesure >= 0 ? o.Mesures.at(s.Mesure).Libelle : QString();

    // Visuals.
    o.Visuels = VisuelsOffertsTdb(ASource, AElement.Mesure);
    s.Visuel = int(o.Visuels.indexOf(VisuelElement(AElement)));
    // Happens for instance when the new measure is not summed and the element was a pie.
    if (s.Visuel < 0) {
        DefinirVisuel(AElement, tvCarte);
        s.Visuel = 0;
    }
    const TTdbVisuel visuel = o.Visuels.at(s.Visuel);

    // Axes.
    o.Axes = AxesOffertsTdb(ASource, visuel);
    // On a card the stored axis is left alone here, although no axis is offered and the selected
    // index is therefore -1.
    if (visuel != tvCarte && !o.Axes.isEmpty() && IndexSansCasseRegles(o.Axes, AElement.Axe) < 0)
        AElement.Axe = o.Axes.first();
    s.Axe = IndexSansCasseRegles(o.Axes, AElement.Axe);
    o.Axes2 = AxesSecondsOffertsTdb(ASource, AElement.Axe);
    if (!AvecSecondAxeRegles(visuel)) {
        AElement.Axe2.clear();
    } else if (IndexSansCasseRegles(o.Axes2, AElement.Axe2) < 0) {
        // The second axis complements the first: a time axis is crossed with famille, any other
        // with mois. If that one is not offered the first offered axis is taken, and with none the
        // field is left empty.
        const QString prefere =
            AxeTemporel(AElement.Axe) ? QStringLiteral("famille") : QStringLiteral("mois");
        const int i = IndexSansCasseRegles(o.Axes2, prefere);
        AElement.Axe2 = i >= 0 ? o.Axes2.at(i) : o.Axes2.isEmpty() ? QString() : o.Axes2.first();
    }
    s.Axe2 = IndexSansCasseRegles(o.Axes2, AElement.Axe2);

    // Calculation and presentation.
    s.Top = QString::number(AElement.Top);
    s.Autres = AElement.Autres;
    s.Ca = AElement.Ca;
    // Entry 0 means no period of its own, so the named periods are shifted by one; LireSaisieTdb
    // subtracts it again. The comparison works the same way.
    s.Periode = AElement.AvecPeriode ? AElement.Periode + 1 : 0;
    s.Comparaison = AElement.AvecComparaison ? AElement.Comparaison + 1 : 0;
    s.Titre = AElement.Titre;
    p.TitreSource = ASource.Titre;
    s.Largeur = IndexLargeurTdb(AElement.Largeur);
    s.Hauteur = AElement.Hauteur;

    // Columns.
    o.Colonnes = ColonnesOffertesTdb(ASource);
    // Stored columns count only when the caller says they are personal and there are some;
    // otherwise the default ones appear ticked.
    const QStringList cochees = AColonnesPerso && !AElement.Colonnes.isEmpty()
                                    ? AElement.Colonnes
                                    : ColonnesDefautTdb(ASource, AElement.Mesure);
    // One flag per offered column, in the same order: LireSaisieTdb pairs flags and names by
    // position.
    for (const TTdbChoixOffert &c : o.Colonnes)
        s.Colonnes << (IndexSansCasseRegles(cochees, c.Nom) >= 0);
    p.HintColonnes = QStringLiteral("Colonnes du tableau ; sans choix particulier : libellé, ") +
                     p.HintMesure + QStringLiteral(", comparaison et variation");

    // Decision.
    s.Objectif = AElement.Objectif;
    s.Seuils = AElement.AvecSeuils();
    s.Tendance = AElement.Tendance;
    s.Alerte = AElement.Alerte;
    PresenterSeuilsRegles(p, ASource, AElement);
    o.Actions = ActionsOffertesTdb(ASource);
    // An empty or no longer offered action shows the default one, at index 0.
    s.Explorer = 0;
    for (int i = 0; i < o.Actions.size(); ++i)
        if (EgalSansCasseRegles(o.Actions.at(i).Nom, AElement.Explorer))
            s.Explorer = i;
    return p;
}

// Indexes are checked against AOffres: an invalid measure index keeps the former measure, an
// invalid visual becomes a card, and an invalid axis reads as empty, because QList::value returns
// a default value out of range.
void LireSaisieTdb(TTdbElement &AElement, const TTdbSource &ASource, const TTdbOffresElement &AOffres,
                   const TTdbSaisieElement &ASaisie, bool AColonnesPerso) {
    // Measure and visual.
    if (ASaisie.Mesure >= 0 && ASaisie.Mesure < AOffres.Mesures.size())
        AElement.Mesure = AOffres.Mesures.at(ASaisie.Mesure).Nom;
    const TTdbVisuel visuel = ASaisie.Visuel >= 0 && ASaisie.Visuel < AOffres.Visuels.size()
                                  ? AOffres.Visuels.at(ASaisie.Visuel)
                                  : tvCarte;
    DefinirVisuel(AElement, visuel);

    // Axes: an equal second axis leaves the former one.
    AElement.Axe = visuel != tvCarte ? AOffres.Axes.value(ASaisie.Axe) : QString();
    if (AvecSecondAxeRegles(visuel)) {
        const QString axe2 = AOffres.Axes2.value(ASaisie.Axe2);
        if (!EgalSansCasseRegles(axe2, AElement.Axe))
            AElement.Axe2 = axe2;
    } else {
        AElement.Axe2.clear();
    }

    // Top.
    bool ok = false;
    // "12" gives 12; "abc", an empty text or "-3" gives 0, which means no limit.
    int top = ASaisie.Top.trimmed().toInt(&ok);
    if (!ok || top < 0)
        top = 0;
    // Must come after the axis is read: a time series is not cut to its largest values.
    if (AxeTemporel(AElement.Axe))
        top = 0;
    AElement.Top = top;
    // Grouping the rest makes sense only when a limit leaves a rest.
    AElement.Autres = ASaisie.Autres && top > 0;

    // Turnover kind, period, comparison.
    AElement.Ca = ASaisie.Ca >= tcaDefaut && ASaisie.Ca <= tcaLivre ? TTdbCa(ASaisie.Ca) : tcaDefaut;
    // With entry 0 the former Periode stays in the element but AvecPeriode is false.
    AElement.AvecPeriode = ASaisie.Periode > 0;
    if (AElement.AvecPeriode)
        AElement.Periode = TTdbPeriodeNommee(ASaisie.Periode - 1);
    AElement.AvecComparaison = ASaisie.Comparaison > 0;
    if (AElement.AvecComparaison)
        AElement.Comparaison = TTdbComparaison(ASaisie.Comparaison - 1);

    // Presentation.
    AElement.Titre = ASaisie.Titre.trimmed();
    // A title equal to the source's own is stored as empty, the form in which an element has no
    // title of its own.
    if (EgalSansCasseRegles(AElement.Titre, ASource.Titre))
        AElement.Titre.clear();
    AElement.Largeur = TdbLargeurs().value(ASaisie.Largeur, 6);
    AElement.Hauteur =
        ASaisie.Hauteur >= thPetite && ASaisie.Hauteur <= thGrande ? TTdbHauteur(ASaisie.Hauteur) : thNormale;

    // Decision.
    AElement.Objectif = ASaisie.Objectif && ASource.AccepteObjectif(AElement.Mesure);
    // All three colours are cleared first because only two are written below; the third must stay
    // unset. The objective is already stored at this point, since the scale depends on it: 90
    // typed with an active objective becomes 0.9.
    EffacerSeuilsTdb(AElement);
    if (ASaisie.Seuils) {
        const double echelle = EchelleSeuilsTdb(ASource, AElement);
        // NaN would read back as an unset threshold, so an input that is not finite becomes 0.
        const double v1 = std::isfinite(ASaisie.Seuil1) ? ASaisie.Seuil1 / echelle : 0;
        const double v2 = std::isfinite(ASaisie.Seuil2) ? ASaisie.Seuil2 / echelle : 0;
        if (ColonneMesureRegles(ASource, AElement.Mesure).PlusMieux) {
            AElement.SeuilVert = v1;
            AElement.SeuilOrange = v2;
        } else {
            AElement.SeuilOrange = v1;
            AElement.SeuilRouge = v2;
        }
    }
    const bool carte = visuel == tvCarte;
    AElement.Tendance = ASaisie.Tendance && carte && ASource.AccepteAxe(QStringLiteral("mois"));
    // Read after thresholds and objective are stored: an alert needs one of them to compare the
    // value with.
    AElement.Alerte = ASaisie.Alerte && carte && (AElement.AvecSeuils() || AElement.Objectif);
    // The first action offered is the default one and is stored as none.
    AElement.Explorer = ASaisie.Explorer > 0 ? AOffres.Actions.value(ASaisie.Explorer).Nom : QString();

    // Columns: exactly the default ones, or none, store nothing.
    AElement.Colonnes.clear();
    // Other visuals, or an element without personal columns, store an empty list and so follow the
    // defaults when the measure changes.
    if (visuel == tvTableau && AColonnesPerso) {
        QStringList cochees;
        for (int i = 0; i < AOffres.Colonnes.size() && i < ASaisie.Colonnes.size(); ++i)
            if (ASaisie.Colonnes.at(i))
                cochees << AOffres.Colonnes.at(i).Nom;
        if (!cochees.isEmpty() && !MemesColonnesRegles(cochees, ColonnesDefautTdb(ASource, AElement.Mesure)))
            AElement.Colonnes = cochees;
    }
}

// The ticks for thresholds and objective come as parameters, so the screen can follow them before
// they are written to the element.
TTdbVisibiliteElement VisibiliteElementTdb(const TTdbSource &ASource, const TTdbElement &AElement,
                                           const TTdbOffresElement &AOffres, bool ASeuilsCoches,
                                           bool AObjectifCoche) {
    const TTdbVisuel visuel = VisuelElement(AElement);
    const bool carte = visuel == tvCarte;
    // Only an axis that is not time can be limited to its first items, so the limit is hidden for
    // time axes and cards.
    const bool rangement = !carte && !AxeTemporel(AElement.Axe);
    TTdbVisibiliteElement v;
    v.Mesure = AOffres.Mesures.size() > 1;
    v.Axe = !carte;
    v.Axe2 = AvecSecondAxeRegles(visuel);
    v.Periode = !ASource.Etat;
    v.Top = rangement && ASource.AvecTop;
    v.AutresActif = AElement.Top > 0;
    v.Ca = ASource.AvecCa;
    v.Comparaison = ASource.AvecComparaison;
    v.Hauteur = !carte;
    v.Colonnes = visuel == tvTableau;
    v.Objectif =
        ASource.AccepteObjectif(AElement.Mesure) && visuel != tvPareto && !AvecSecondAxeRegles(visuel);
    v.SeuilsActifs = ASeuilsCoches;
    v.Tendance = carte && ASource.AccepteAxe(QStringLiteral("mois"));
    v.Alerte = carte;
    // A ticked objective counts only while the objective itself can be shown for this measure and
    // visual.
    v.AlerteActive = ASeuilsCoches || (AObjectifCoche && v.Objectif);
    // A single entry can only be "aucune", which leaves nothing to choose.
    v.Explorer = AOffres.Actions.size() > 1;
    return v;
}

// ---- changes

void EffacerSeuilsTdb(TTdbElement &AElement) {
    // After this the editor shows its suggested values again, as nothing is set.
    AElement.SeuilVert = NanRegles;
    AElement.SeuilOrange = NanRegles;
    AElement.SeuilRouge = NanRegles;
}

// To be called once the axis is set. A time axis loses its limit, and months without a period get
// the twelve rolling ones, so the series has bounds.
void RegleTopTdb(TTdbElement &AElement) {
    if (AxeTemporel(AElement.Axe)) {
        AElement.Top = 0;
        AElement.Autres = false;
        if (EgalSansCasseRegles(AElement.Axe, QStringLiteral("mois")) && !AElement.AvecPeriode) {
            AElement.AvecPeriode = true;
            AElement.Periode = tp12MoisGlissants;
        }
        return;
    }
    // A limit already chosen is kept; a caller that wants the default for the visual sets Top to 0
    // first.
    if (AElement.Top != 0)
        return;
    // Pareto, rings and pies add up to a whole, so what lies beyond the limit is grouped instead
    // of dropped.
    switch (VisuelElement(AElement)) {
    case tvPareto:
        AElement.Top = 15;
        AElement.Autres = true;
        break;
    case tvAnneau:
    case tvSecteurs:
        AElement.Top = 6;
        AElement.Autres = true;
        break;
    default:
        AElement.Top = 10;
        AElement.Autres = false;
        break;
    }
}

// The element already holds the new visual; AAncienneCarte tells whether the former one was a
// card. A card takes width 3, while other visuals are widened to 6 if narrower and keep a larger
// width.
void ChangementVisuelTdb(TTdbElement &AElement, const TTdbSource &ASource, bool AAncienneCarte) {
    const TTdbVisuel visuel = VisuelElement(AElement);
    if (visuel == tvCarte)
        AElement.Largeur = 3;
    else if (AElement.Largeur < 6)
        AElement.Largeur = 6;
    if (visuel == tvCarte)
        return;
    const QStringList permis = AxesOffertsTdb(ASource, visuel);
    // A permitted axis is kept along with its limit. After a card the axis is chosen afresh, even
    // if a permitted one is still stored.
    if (!AAncienneCarte && IndexSansCasseRegles(permis, AElement.Axe) >= 0)
        return;
    const int prefere = IndexSansCasseRegles(permis, AxePrefereTdb(visuel));
    AElement.Axe = prefere >= 0 ? permis.at(prefere) : permis.value(0);
    // Zero makes RegleTopTdb set the limit suited to the new axis and visual: from a curve by
    // month to a ring by famille, it becomes 6 with the rest grouped.
    AElement.Top = 0;
    RegleTopTdb(AElement);
}

// The element already holds the new measure, so the caller must take the former column and
// objective state before changing it.
void ChangementMesureTdb(TTdbElement &AElement, const TTdbSource &ASource, const TTdbColonne &AAncienne,
                         bool AAncienObjectif) {
    const TTdbColonne nouvelle = ColonneMesureRegles(ASource, AElement.Mesure);
    // Thresholds survive only if their unit, direction and reference stay the same: 0.9 set as a
    // share of an objective would mean 0.9 units on an amount without one.
    if (nouvelle.Format != AAncienne.Format || nouvelle.PlusMieux != AAncienne.PlusMieux ||
        ObjectifActifTdb(ASource, AElement) != AAncienObjectif)
        EffacerSeuilsTdb(AElement);
}
