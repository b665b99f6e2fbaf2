/*
 * Reads the dashboard cards to watch from the server, computes each one through the rendering
 * services, and keeps those that reach orange or red, or that could not be evaluated, as a list of
 * alerts. LireAlertes is the way in: it returns the published list and starts a new batch when
 * there is none or when it is five minutes old. RecalculerAlertes prepares the cards and launches
 * them; each answer comes back through FinCarteAlerte, and TerminerLot publishes the list when the
 * last one is in. All of them share one state, whose batch number makes late answers of an
 * abandoned batch harmless to the list.
 */
#include "dashboards/alerts/TdbAlertes.h"

#include "dashboards/render/TdbIndicateur.h"
#include "dashboards/render/TdbRendu.h"
#include "data/KvPgSql.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/layout/LayoutControl.h"

#include <QtCore/QDateTime>
#include <cmath>
#include <memory>

namespace {

const QString SqlAlertesTdb = QStringLiteral("SELECT tdb_id, titre, filtres, element\r\n"
                                             "  FROM public.tdb_alertes()");
// A computed list serves five whole minutes (counted in milliseconds, so that a time of day's
// rounding never makes five minutes shorter).
constexpr long long DureeAlertesTdbMs = 5LL * 60 * 1000;

// The unit's single state.
struct TEtatAlertesTdb {
    // Publiee is what readers get, while EnCours collects the alerts of the running batch. They
    // stay apart so that a half-finished list is not shown.
    QList<TTdbAlerte> Publiee;
    QList<TTdbAlerte> EnCours;
    QList<ITdbCalculPtr> Calculs;
    TTdbEtatAlertes Etat = teaRien;
    TDateTime Derniere = 0;
    QString Cle;
    // Lot grows with each new or abandoned batch, and every callback carries the number it was
    // launched with. Attendues counts the answers still due, plus one held during launching.
    int Lot = 0;
    int Attendues = 0;
    int Lignes = 0;
    bool Lancement = false;
};

// Made on first use and never destroyed: the library's unloading empties it, and it may run
// after the statics made on first use are gone.
TEtatAlertesTdb &EtatAlertesTdb() {
    static TEtatAlertesTdb *etat = new TEtatAlertesTdb;
    return *etat;
}

TDateTime MaintenantAlertesTdb() {
    return DateTime::FromQDateTime(QDateTime::currentDateTime());
}

// A service set in the environment takes precedence over the real one, and HeureAlertesTdb does
// the same for the clock, so both can be replaced without touching the calculations.
ITdbServicesRendu &ServicesAlertesTdb() {
    ITdbServicesRendu *s = EnvironnementAlertesTdb().Services;
    return s ? *s : ServicesRenduTdb();
}

TDateTime HeureAlertesTdb() {
    const auto &f = EnvironnementAlertesTdb().Maintenant;
    return f ? f() : MaintenantAlertesTdb();
}

void AjouterAlerteNonEvaluee(const TGUID &ATableauId, const QString &ATableau, const TTdbElement &AElement,
                             const QString &ARaison) {
    TTdbAlerte a;
    a.TableauId = ATableauId;
    a.Tableau = ATableau;
    a.Titre = TitreElement(AElement);
    a.Detail = ARaison;
    // No colour marks a card that could not be evaluated; TerminerLot relies on it to place these
    // after the red and orange ones.
    a.Couleur = tcoAucune;
    EtatAlertesTdb().EnCours.append(a);
}

void SignalerAlertesTdb() {
    // The shell queues the home page's refresh after the current event, and does nothing while no
    // home page listens.
    if (!EtatAlertesTdb().Lancement)
        AlertesCalculees();
}

const TInscription gInscriptionAlertesTdb([] {}, [] { OublierAlertes(); });

} // namespace

TTdbEnvironnementAlertes &EnvironnementAlertesTdb() {
    static TTdbEnvironnementAlertes *env = new TTdbEnvironnementAlertes;
    return *env;
}

void ReinitialiserEnvironnementAlertesTdb() {
    // Assigns over the existing object rather than making another, so references already obtained
    // from EnvironnementAlertesTdb stay valid.
    EnvironnementAlertesTdb() = TTdbEnvironnementAlertes();
}

QList<TTdbAlerte> LireAlertes(TTdbEtatAlertes &AEtat) {
    TEtatAlertesTdb &s = EtatAlertesTdb();
    const QString cle = CleMoteur();
    if (s.Cle != cle) {
        // Another dossier or user: what was computed, or is still on its way, is not theirs.
        ++s.Lot;
        s.Publiee.clear();
        s.EnCours.clear();
        for (const ITdbCalculPtr &c : s.Calculs)
            c->Annuler();
        s.Calculs.clear();
        s.Etat = teaRien;
        s.Derniere = 0;
        s.Cle = cle;
    }
    // Times are in days, hence the factor 86,400,000 to get milliseconds. A list made at 10:00:00
    // is 299,999 ms old at 10:04:59.999 and still serves; at 10:05:00 it reaches 300,000 and is
    // computed again. A batch under way is not started twice.
    const bool besoin = s.Etat == teaRien ||
                        (s.Etat == teaCalculees &&
                         std::llround((HeureAlertesTdb() - s.Derniere) * 86400000.0) >= DureeAlertesTdbMs);
    if (besoin) {
        // The old list is put back only if the batch is still running, so the reader keeps
        // something to show meanwhile. If every card was answered during the call, TerminerLot has
        // already published the new list and it must not be overwritten.
        const QList<TTdbAlerte> avant = s.Publiee;
        s.Publiee.clear();
        RecalculerAlertes();
        if (s.Etat == teaEnCours)
            s.Publiee = avant;
    }
    AEtat = s.Etat;
    return s.Publiee;
}

void ExpirerAlertes() {
    TEtatAlertesTdb &s = EtatAlertesTdb();
    // A zero date makes the list far older than five minutes, so the next LireAlertes computes
    // again while still returning the old list. A batch under way is left to finish.
    if (s.Etat == teaCalculees)
        s.Derniere = 0;
}

int NombreCartesSignalees() {
    // Counts the rows read from the server in the latest batch, including cards that were later
    // set aside or gave no alert.
    return EtatAlertesTdb().Lignes;
}

void RecalculerAlertes() {
    TEtatAlertesTdb &s = EtatAlertesTdb();
    // The number changes before the old calculations are cancelled, so an answer that still
    // arrives from them is recognised as outdated.
    const int lot = ++s.Lot;
    for (const ITdbCalculPtr &c : s.Calculs)
        c->Annuler();
    s.Calculs.clear();
    s.EnCours.clear();
    // Without this extra unit, a first card answered during its own launch would bring the count
    // to 0 and publish before the others start. With three cards the count goes 1, 2, 3, 4; the
    // last line of this method gives back the held unit, and the three answers bring it to 0. With
    // no card it publishes an empty list at once.
    s.Attendues = 1; // held by the launching itself
    s.Etat = teaEnCours;
    s.Cle = CleMoteur();
    s.Lignes = 0;

    QList<TCarteAlerte> cartes;
    try {
        std::unique_ptr<TKvPgSql> q = TKvPgSql::CreateRead(SqlAlertesTdb, true);
        q->Execute();
        for (int i = 0; i < q->RecordCount(); ++i) {
            ++s.Lignes;
            TGUID id;
            QString titre;
            // Each row has its own try, so one unreadable card becomes a "not evaluated" alert and
            // the following rows are still read.
            try {
                titre = q->AsString(QStringLiteral("titre"), i);
                id = q->AsUuid(QStringLiteral("tdb_id"), i);
                TCarteAlerte carte;
                QString raison;
                if (PreparerCarte(id, titre, q->AsJsonb(QStringLiteral("filtres"), i),
                                  q->AsJsonb(QStringLiteral("element"), i), carte, raison))
                    cartes.append(carte);
                else if (!raison.isEmpty())
                    AjouterAlerteNonEvaluee(id, titre, carte.Element, raison);
            } catch (const std::exception &e) {
                ErrorSink::Journaliser(e, QStringLiteral("Alerte de tableau de bord illisible : ") + titre);
                AjouterAlerteNonEvaluee(id, titre, TTdbElement(),
                                        QStringLiteral("carte illisible : ") + MessageException(e));
            }
        }
        q->Close();
    } catch (...) {
        // When the list itself cannot be read, the state returns to teaRien so that the next
        // LireAlertes tries again, and the caller receives the error.
        s.Attendues = 0;
        s.EnCours.clear();
        s.Etat = teaRien;
        throw;
    }

    s.Lancement = true;
    for (const TCarteAlerte &c : cartes)
        LancerCarte(c, lot);
    s.Lancement = false;
    TerminerLot(lot);
}

// Returns true when the card can be launched. False with a reason means it should have been
// watched but cannot be, and the caller reports it; false with an empty reason means there is
// nothing to watch, and the card is dropped silently.
bool PreparerCarte(const TGUID &ATableauId, const QString &ATableau, const QString &AFiltres,
                   const QString &AElement, TCarteAlerte &ACarte, QString &ARaison) {
    ARaison.clear();
    ACarte = TCarteAlerte();
    ACarte.TableauId = ATableauId;
    ACarte.Tableau = ATableau;
    // Read as a dashboard of one element, so that the dashboard's period and comparison and the
    // element follow the definition's rules.
    const QString filtres = AFiltres.trimmed().isEmpty() ? QStringLiteral("{}") : AFiltres;
    const TTdbConfig config =
        LireConfig(QStringLiteral("{\"filtres\":") + filtres +
                   QStringLiteral(",\"lignes\":[{\"elements\":[") + AElement + QStringLiteral("]}]}"));
    if (config.Lignes.isEmpty() || config.Lignes.first().Elements.isEmpty())
        return false;
    const TTdbElement &e = config.Lignes.first().Elements.first();
    // Set before any refusal that gives a reason, because the caller takes the alert's title from
    // this element.
    ACarte.Element = e;
    if (e.Inconnu || e.TypeElement != teKpi)
        return false;
    if (!ServicesAlertesTdb().TrouverSource(e.Source, ACarte.Source)) {
        ARaison = QStringLiteral("source indisponible (module inactif, source supprimée ou à recharger)");
        return false;
    }
    const TTdbSource &source = ACarte.Source;
    TTdbColonne colonne;
    // An element whose measure is missing, or names a column that is not a measure, falls back to
    // the source's first measure.
    const QString mesure =
        source.Colonne(e.Mesure, colonne) && colonne.Role == trMesure ? colonne.Nom : source.PremiereMesure();
    if (mesure.isEmpty() || !source.Colonne(mesure, ACarte.Mesure)) {
        ARaison = QStringLiteral("mesure introuvable dans la source");
        return false;
    }
    ACarte.AvecObjectif = e.Objectif && source.AccepteObjectif(ACarte.Mesure.Nom);
    if (!e.AvecSeuils() && !ACarte.AvecObjectif)
        return false;
    TTdbParametres p = TTdbParametres::Defaut();
    // The element's own period and comparison win over those of its dashboard.
    p.Periode = e.AvecPeriode ? e.Periode : config.Periode;
    p.Comparaison = e.AvecComparaison ? e.Comparaison : config.Comparaison;
    if (source.AvecCa)
        p.Ca = e.Ca;
    if (ACarte.AvecObjectif) {
        p.ObjectifSource = source.Code;
        p.ObjectifMesure = ACarte.Mesure.Nom;
    }
    ACarte.Parametres = p;
    return true;
}

void LancerCarte(const TCarteAlerte &ACarte, int ALot) {
    TEtatAlertesTdb &s = EtatAlertesTdb();
    // Counted before the launch, since the service may call back before LancerCalcul returns. If
    // the launch throws, the catch gives the unit back through TerminerLot, or the batch would
    // wait forever.
    ++s.Attendues;
    try {
        // The callback owns its own copy of the card: the list in RecalculerAlertes is gone by the
        // time a later answer arrives.
        auto carte = std::make_shared<TCarteAlerte>(ACarte);
        s.Calculs.append(ServicesAlertesTdb().LancerCalcul(
            ACarte.Source, ACarte.Parametres,
            [carte, ALot](TTdbResultatPtr AResultat, const QString &AErreur) {
                FinCarteAlerte(*carte, ALot, std::move(AResultat), AErreur);
            }));
    } catch (const std::exception &e) {
        ErrorSink::Journaliser(e, QStringLiteral("Alerte de tableau de bord : ") + ACarte.Tableau);
        AjouterAlerteNonEvaluee(ACarte.TableauId, ACarte.Tableau, ACarte.Element,
                                QStringLiteral("calcul en erreur : ") + MessageException(e));
        TerminerLot(ALot);
    }
}

void FinCarteAlerte(const TCarteAlerte &ACarte, int ALot, TTdbResultatPtr AResultat, const QString &AErreur) {
    // An answer from an outdated batch adds nothing to the list, but its error is still logged
    // below.
    const bool courant = ALot == EtatAlertesTdb().Lot;
    if (courant && !AErreur.isEmpty()) {
        QString court, detail;
        SeparerMessageErreur(AErreur, court, detail);
        AjouterAlerteNonEvaluee(ACarte.TableauId, ACarte.Tableau, ACarte.Element,
                                QStringLiteral("calcul en erreur : ") + court);
    } else if (courant && AResultat) {
        EvaluerCarte(ACarte, *AResultat);
    }
    if (!AErreur.isEmpty())
        ErrorSink::Journaliser(Exception(AErreur),
                               QStringLiteral("Alerte de tableau de bord non calculée : ") + ACarte.Tableau +
                                   QStringLiteral(", ") + TitreElement(ACarte.Element));
    AResultat.reset();
    TerminerLot(ALot);
}

void EvaluerCarte(const TCarteAlerte &ACarte, const TTdbResultat &AResultat) {
    const bool lignes = AResultat.NombreLignes() > 0;
    // A warning in the first row replaces the evaluation: the card is reported as not evaluated,
    // with the warning as its reason, whatever its value.
    if (lignes && AResultat.IndexColonne(QStringLiteral("avertissement")) >= 0) {
        const QString avertissement = AResultat.Texte(0, QStringLiteral("avertissement"));
        if (!avertissement.trimmed().isEmpty()) {
            AjouterAlerteNonEvaluee(ACarte.TableauId, ACarte.Tableau, ACarte.Element, avertissement);
            return;
        }
    }
    const QVariant valeur = lignes ? AResultat.Valeur(0, ACarte.Mesure.Nom) : QVariant();
    const QVariant objectif =
        lignes && ACarte.AvecObjectif ? AResultat.Valeur(0, QStringLiteral("objectif")) : QVariant();
    double ratio = 0;
    const TTdbCouleur couleur = CouleurIndicateur(ACarte.Element, ACarte.Mesure.PlusMieux,
                                                  ACarte.AvecObjectif, valeur, objectif, ratio);
    if (couleur != tcoOrange && couleur != tcoRouge)
        return;
    TTdbAlerte a;
    a.TableauId = ACarte.TableauId;
    a.Tableau = ACarte.Tableau;
    a.Titre = TitreElement(ACarte.Element);
    a.Valeur = !valeur.isValid() || valeur.isNull() || valeur.toString().isEmpty()
                   ? QStringLiteral("—")
                   : FormaterValeur(ACarte.Mesure.Format, valeur);
    // A ratio that is a number means the colour came from the objective, so the detail quotes it;
    // NaN means the thresholds decided.
    if (!std::isnan(ratio))
        a.Detail = FormaterValeur(tfTaux, ratio) + QStringLiteral(" de l'objectif à date");
    else
        a.Detail = couleur == tcoRouge ? QStringLiteral("seuil rouge atteint")
                                       : QStringLiteral("seuil orange atteint");
    a.Couleur = couleur;
    EtatAlertesTdb().EnCours.append(a);
}

void TerminerLot(int ALot) {
    TEtatAlertesTdb &s = EtatAlertesTdb();
    // An outdated batch must not lower the count of the current one.
    if (ALot != s.Lot)
        return;
    if (--s.Attendues > 0)
        return;
    s.Attendues = 0;
    QList<TTdbAlerte> liste;
    // Three passes sort by gravity and keep the order of arrival within a colour: orange A,
    // uncoloured B, red C are published as C, A, B.
    for (TTdbCouleur c : {tcoRouge, tcoOrange, tcoAucune})
        for (const TTdbAlerte &a : std::as_const(s.EnCours))
            if (a.Couleur == c)
                liste.append(a);
    s.Publiee = liste;
    s.EnCours.clear();
    s.Calculs.clear();
    s.Etat = teaCalculees;
    s.Derniere = HeureAlertesTdb();
    SignalerAlertesTdb();
}

void OublierAlertes() {
    TEtatAlertesTdb &s = EtatAlertesTdb();
    for (const ITdbCalculPtr &c : s.Calculs)
        c->Annuler();
    ++s.Lot;
    s.Publiee.clear();
    s.EnCours.clear();
    s.Calculs.clear();
    s.Etat = teaRien;
    s.Derniere = 0;
    s.Cle.clear();
    s.Attendues = 0;
    s.Lignes = 0;
    s.Lancement = false;
}
