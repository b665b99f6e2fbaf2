/*
 * Supplies the lines shown by the home page's widgets and tells listeners when they change. Recent
 * and favourite items go through database functions: a write is followed by Signaler, which queues
 * the change procedure. The lists to handle are described in one table, whose loaders read due
 * dates from the database or dashboards through the installed IAccueilTableaux. A failure while
 * noting or reading items sets a flag that stops both for the rest of the run, whereas the loaders
 * of the lists to handle let their exceptions reach the caller.
 */
#include "shell/accueil/AccueilWidgets.h"

#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "kit/Kv7NumberFormats.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <algorithm>

namespace {

QString U(const char *s) {
    return QString::fromUtf8(s);
}

// Shared by NoterElementRecent and LireRecentsFavoris: a failure in one also silences the other,
// so the same error is not logged at each window opened. In this file only
// SetElementsIndisponibles can clear it.
bool gElementsIndisponibles = false;

// The procedure lives in a static local, built on first use, so it can be set or tested at any
// moment, even while other global objects are being initialised. It is empty until someone
// installs one.
std::function<void()> &SurElementsModifies() {
    static std::function<void()> proc;
    return proc;
}
std::function<void()> &SurAlertesCalculees() {
    static std::function<void()> proc;
    return proc;
}

// Returns a reference to the pointer itself, so the same function serves to read it and to replace
// it. The object is not owned here and is never deleted; it must stay alive as long as it is
// installed.
IAccueilTableaux *&TableauxInstalles() {
    static IAccueilTableaux *impl = nullptr;
    return impl;
}

// Runs AProc on the main thread's queue, after the current event, whoever calls.
void EnFile(std::function<void()> AProc) {
    // The queued connection posts the call even when the caller is already on the main thread, so
    // the calling code finishes before a listener runs. Without an application object there is no
    // queue to post to, and the call is dropped.
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(AProc), Qt::QueuedConnection);
}

// Runs one of the database functions on an item. AFavori is a pointer because only the favourite
// statement has a :favori parameter: null means that there is nothing to bind, which is different
// from false. Errors pass to the caller.
void ExecuterElement(const char *ASql, TAccueilNature ANature, const TGUID &AId, const bool *AFavori) {
    auto q = TKvPgSql::CreateWrite(QString::fromLatin1(ASql), true);
    q->ParamByName(QStringLiteral("nature"))->SetAsString(NomNature(ANature));
    q->ParamByName(QStringLiteral("objet"))->SetUUID(AId);
    if (AFavori)
        q->ParamByName(QStringLiteral("favori"))->SetAsBoolean(*AFavori);
    q->Execute();
    q->Close();
}

} // namespace

QList<TTdbTableau> IAccueilTableaux::LireListeTableaux() {
    throw Exception(U("Les tableaux de bord ne sont pas disponibles dans cette version"));
}

QList<TTdbAlerte> IAccueilTableaux::LireAlertes(TTdbEtatAlertes &) {
    throw Exception(U("Les alertes des tableaux de bord ne sont pas disponibles dans cette version"));
}

// Handing back the previous implementation lets a caller restore it afterwards.
IAccueilTableaux *InstallerAccueilTableaux(IAccueilTableaux *AImpl) {
    IAccueilTableaux *avant = TableauxInstalles();
    TableauxInstalles() = AImpl;
    return avant;
}

// The default object answers when nothing is installed, so callers need no null test; its two
// reading methods raise, while the other two stay harmless. The choice is made at each call, so a
// reference kept across an installation may name the replaced object.
IAccueilTableaux &AccueilTableaux() {
    static IAccueilTableaux parDefaut;
    return TableauxInstalles() ? *TableauxInstalles() : parDefaut;
}

// These names are sent to the database and compared with what it returns, so they must match its
// values. A dashboard has no name here, which is how NoterElementRecent knows to leave it out.
QString NomNature(TAccueilNature ANature) {
    switch (ANature) {
    case anDocument:
        return QStringLiteral("document");
    case anTiers:
        return QStringLiteral("tiers");
    case anArticle:
        return QStringLiteral("article");
    default:
        return QString();
    }
}

QString LibelleNature(TAccueilNature ANature) {
    switch (ANature) {
    case anDocument:
        return QStringLiteral("Document");
    case anTiers:
        return QStringLiteral("Tiers");
    case anArticle:
        return QStringLiteral("Article");
    case anTableauBord:
        return QStringLiteral("Tableau de bord");
    default:
        return QString();
    }
}

// Compares with NomNature itself, so that reading and writing share one set of names. Only the
// three named natures are tried: an empty text would otherwise match a nature without a name.
TAccueilNature NatureDepuisTexte(const QString &ATexte) {
    for (TAccueilNature n : {anDocument, anTiers, anArticle})
        if (ATexte.compare(NomNature(n), Qt::CaseInsensitive) == 0)
            return n;
    return anAucune;
}

bool ElementsIndisponibles() {
    return gElementsIndisponibles;
}

void SetElementsIndisponibles(bool AValeur) {
    gElementsIndisponibles = AValeur;
}

void SetSurElementsModifies(std::function<void()> AProc) {
    SurElementsModifies() = std::move(AProc);
}

void SetSurAlertesCalculees(std::function<void()> AProc) {
    SurAlertesCalculees() = std::move(AProc);
}

void AlertesCalculees() {
    // The procedure is tested only inside the queued call, on the main thread: this function may
    // run on another thread, where reading it could collide with a replacement.
    EnFile([] {
        if (SurAlertesCalculees())
            SurAlertesCalculees()();
    });
}

void Signaler() {
    if (!SurElementsModifies())
        return;
    // Tested again when the call runs, because the listener may have been removed while the call
    // waited in the queue.
    EnFile([] {
        if (SurElementsModifies())
            SurElementsModifies()();
    });
}

// ---------------------------------------------------------------------------------------------
// Recent and favourite items

void NoterElementRecent(TAccueilNature ANature, const TGUID &AId) {
    // Tests the flag first, so that after a failure opening a window costs no further statement.
    if (gElementsIndisponibles || NomNature(ANature).isEmpty() || AId.IsEmpty())
        return;
    try {
        ExecuterElement("SELECT public.accueil_element_noter(:nature, :objet)", ANature, AId, nullptr);
        Signaler();
    } catch (const std::exception &e) {
        gElementsIndisponibles = true;
        ErrorSink::Journaliser(
            e, U("Accueil : élément récent non noté (script VELMOR7DATA-DEVELOPPEMENT.sql à jouer ?)"));
    }
}

// Unlike NoterElementRecent, this neither tests nor sets the unavailable flag: a failure goes to
// the caller, and Signaler is then not reached.
void MarquerFavori(TAccueilNature ANature, const TGUID &AId, bool AFavori) {
    ExecuterElement("SELECT public.accueil_element_favori(:nature, :objet, :favori)", ANature, AId, &AFavori);
    Signaler();
}

void RetirerElementAccueil(TAccueilNature ANature, const TGUID &AId) {
    ExecuterElement("SELECT public.accueil_element_retirer(:nature, :objet)", ANature, AId, nullptr);
    Signaler();
}

QList<TAccueilLigne> LireRecentsFavoris() {
    QList<TAccueilLigne> lignes;
    if (gElementsIndisponibles)
        return lignes;
    try {
        // Each join tests the nature, so a row finds its object in one table only; a deleted or
        // missing object leaves all three ids null and the WHERE drops the row. NULLIF turns an
        // empty number into null, which concat_ws skips: category "Facture" without a number gives
        // "Facture", with no trailing blank. The client of a document is joined without the
        // deletion test, so its name still shows after the client is deleted.
        auto q = TKvPgSql::CreateRead(
            U("SELECT e.nature, e.objet_id, e.favori, e.dateacces,\n"
              "       CASE e.nature WHEN 'document' THEN concat_ws(' ', c.categorie, NULLIF(f.numfact, ''))\n"
              "                     WHEN 'tiers' THEN t.raisonsociale ELSE a.designation END AS libelle,\n"
              "       CASE e.nature WHEN 'document' THEN concat_ws(' — ', ft.raisonsociale, "
              "to_char(f.datefact, 'DD/MM/YYYY'))\n"
              "                     WHEN 'tiers' THEN t.codeclient ELSE a.codearticle END AS detail\n"
              "FROM public.accueil_elements() e\n"
              "LEFT JOIN public.facture f ON e.nature = 'document' AND f.id = e.objet_id AND "
              "f.datesuppression IS NULL\n"
              "LEFT JOIN public.catfacture c ON c.id = f.codecat_id\n"
              "LEFT JOIN public.client ft ON ft.id = f.codecli_id\n"
              "LEFT JOIN public.client t ON e.nature = 'tiers' AND t.id = e.objet_id AND t.datesuppression "
              "IS NULL\n"
              "LEFT JOIN public.article a ON e.nature = 'article' AND a.id = e.objet_id AND "
              "a.datesuppression IS NULL\n"
              "WHERE coalesce(f.id, t.id, a.id) IS NOT NULL\n"
              "ORDER BY e.dateacces DESC"),
            true);
        q->Execute();
        while (!q->Eof()) {
            TAccueilLigne l;
            l.Nature = NatureDepuisTexte(q->AsString(QStringLiteral("nature")));
            l.Id = q->AsUuid(QStringLiteral("objet_id"));
            l.Favori = q->AsBoolean(QStringLiteral("favori"));
            l.Libelle = q->AsString(QStringLiteral("libelle")).trimmed();
            // An object without a name still gets a readable line, such as "Article".
            if (l.Libelle.isEmpty())
                l.Libelle = LibelleNature(l.Nature);
            l.Detail = q->AsString(QStringLiteral("detail")).trimmed();
            if (l.Nature != anAucune)
                lignes.append(l);
            q->Next();
        }
        q->Close();
    } catch (const std::exception &e) {
        // Later calls return an empty list at once; this one still returns the lines already
        // added.
        gElementsIndisponibles = true;
        ErrorSink::Journaliser(e, U("Accueil : lecture des récents et favoris"));
    }
    return lignes;
}

// ---------------------------------------------------------------------------------------------
// Lists to handle

QList<TAccueilLigne> LireEcheancesATraiter(int32_t ATypeOper, int32_t AMax, int32_t &ATotal) {
    // The total is read from the rows, so it must start at 0 for the case where none comes back.
    ATotal = 0;
    QList<TAccueilLigne> lignes;
    // The window count is taken before LIMIT applies, so each row carries the size of the whole
    // list: with 40 due dates and a maximum of 10, ten lines come back and ATotal is 40. State 3
    // sorts before state 2, then the oldest documents come first.
    auto q = TKvPgSql::CreateRead(
        // The document a schedule spreads is what the user follows (the schedule itself when it
        // spreads none); "to handle" is overdue or due within the reminder delay.
        QStringLiteral(
            "SELECT coalesce(codesource, id) AS id, coalesce(categoriesource, categorie) AS categorie,\n"
            "       coalesce(numfactsource, numfact) AS numfact, raisonsociale, resteapayer, etat,\n"
            "       etatlib, (count(*) OVER ())::int AS total\n"
            "FROM docecheancier(jsonb_build_object('typeoper', CAST(:typeoper AS integer), "
            "'relance', 7))\n"
            "WHERE etat IN (2, 3)\n"
            "ORDER BY etat DESC, datefact, numfact\n"
            "LIMIT CAST(:max AS integer)"),
        true);
    q->ParamByName(QStringLiteral("typeoper"))->SetAsInteger(ATypeOper);
    q->ParamByName(QStringLiteral("max"))->SetAsInteger(AMax);
    q->Execute();
    while (!q->Eof()) {
        TAccueilLigne l;
        l.Nature = anDocument;
        l.Id = q->AsUuid(QStringLiteral("id"));
        // The inner trim removes the blank left when the category or the number is missing; the
        // outer one removes the blank after the dash when the name is empty.
        l.Libelle = ((q->AsString(QStringLiteral("categorie")) + QLatin1Char(' ') +
                      q->AsString(QStringLiteral("numfact")))
                         .trimmed() +
                     U(" — ") + q->AsString(QStringLiteral("raisonsociale")))
                        .trimmed();
        l.Detail = FormaterMontant(q->AsNumeric(QStringLiteral("resteapayer")), 2) + U(" — ") +
                   q->AsString(QStringLiteral("etatlib"));
        ATotal = q->AsInt32(QStringLiteral("total"));
        lignes.append(l);
        q->Next();
    }
    q->Close();
    return lignes;
}

QList<TAccueilLigne> LireTableauxPartages(int32_t AMax, int32_t &ATotal) {
    ATotal = 0;
    QList<TAccueilLigne> lignes;
    // Raises when no dashboard subsystem is installed, before any line is built. The order is the
    // one the subsystem gives, so AMax keeps its first dashboards.
    for (const TTdbTableau &t : AccueilTableaux().LireListeTableaux()) {
        if (lignes.size() >= AMax)
            break;
        TAccueilLigne l;
        l.Nature = anTableauBord;
        l.Id = t.Id;
        l.Libelle = t.Titre;
        l.Detail = t.Domaine.isEmpty() ? t.Description : t.Domaine;
        lignes.append(l);
    }
    return lignes;
}

QList<TAccueilLigne> LireAlertesAccueil(int32_t AMax, int32_t &ATotal) {
    TTdbEtatAlertes etat = teaRien;
    const QList<TTdbAlerte> alertes = AccueilTableaux().LireAlertes(etat);
    // Counted before the cut at AMax and before the status lines below, so it covers real alerts
    // only.
    ATotal = int32_t(alertes.size());
    QList<TAccueilLigne> lignes;
    for (const TTdbAlerte &a : alertes) {
        if (lignes.size() >= AMax)
            break;
        TAccueilLigne l;
        l.Nature = anTableauBord;
        l.Id = a.TableauId;
        l.Libelle = a.Titre + U(" — ") + a.Tableau;
        l.Couleur = a.Couleur;
        // An evaluated card shows its value and then the detail: "85" and "seuil 80" give "85
        // (seuil 80)". Without a colour there is no evaluation, and the detail follows "Non
        // évaluée" alone.
        l.Detail = a.Couleur != tcoAucune ? a.Valeur + QStringLiteral(" (") + a.Detail + QLatin1Char(')')
                                          : U("Non évaluée : ") + a.Detail;
        lignes.append(l);
    }
    // The status lines keep the nature anAucune, which tells them from lines that lead to a
    // dashboard. This one follows the alerts already kept, which stay visible during the
    // computation.
    if (etat == teaEnCours) {
        TAccueilLigne l;
        l.Libelle = U("Calcul des alertes en cours…");
        // Only a finished computation can tell that no card is flagged. When cards are flagged but
        // none raises an alert, no line is added and the list stays empty, which leaves room for
        // its Vide text.
        lignes.append(l);
    } else if (etat == teaCalculees && AccueilTableaux().NombreCartesSignalees() == 0) {
        TAccueilLigne l;
        l.Libelle = U("Aucune carte n'est signalée sur l'accueil");
        l.Detail =
            U("Cochez « Signaler sur l'accueil » dans l'assistant d'une carte avec seuils ou objectif");
        lignes.append(l);
    }
    return lignes;
}

void InvaliderAlertes() {
    AccueilTableaux().InvaliderAlertes();
}

const QList<TAccueilListeATraiter> &ListesATraiter() {
    // Built once, on first call, and shared by reference. The first field is the key that
    // TrouverListeATraiter looks up, so a key that callers hold must keep its spelling, case
    // aside. The two lambdas fix the family, 301 or 302, to give LireEcheancesATraiter the
    // two-argument form of a loader; the dashboard readers already have it.
    static const QList<TAccueilListeATraiter> listes = {
        {QStringLiteral("echeances-clients"), U("Échéances clients à traiter"),
         U("Factures clients dont une échéance est dépassée ou arrive dans les 7 jours"),
         QStringLiteral("vente.echeanciers"),
         [](int32_t AMax, int32_t &ATotal) { return LireEcheancesATraiter(301, AMax, ATotal); }, QString()},
        {QStringLiteral("echeances-fournisseurs"), U("Échéances fournisseurs à traiter"),
         U("Factures fournisseurs dont une échéance est dépassée ou arrive dans les 7 jours"),
         QStringLiteral("achat.echeanciers"),
         [](int32_t AMax, int32_t &ATotal) { return LireEcheancesATraiter(302, AMax, ATotal); }, QString()},
        {QStringLiteral("tableaux-de-bord"), U("Tableaux de bord"),
         U("Tableaux de bord de gestion partagés avec le groupe ; un clic ouvre le tableau"),
         QStringLiteral("gestion.tableaux-de-bord"), LireTableauxPartages,
         U("Aucun tableau de bord partagé avec votre groupe")},
        {QStringLiteral("alertes-tableaux-de-bord"), U("Alertes des tableaux de bord"),
         U("Cartes des tableaux de bord signalées sur l'accueil dont la valeur est en orange ou en rouge "
           "(seuils ou objectif) ; un clic ouvre le tableau"),
         QStringLiteral("gestion.tableaux-de-bord"), LireAlertesAccueil,
         U("Aucune alerte : les cartes signalées sur l'accueil sont dans le vert")},
    };
    return listes;
}

// Copies the entry, loader included, into AListe; when no key matches, AListe is left as it was,
// so the result must be tested first.
bool TrouverListeATraiter(const QString &ACle, TAccueilListeATraiter &AListe) {
    for (const TAccueilListeATraiter &l : ListesATraiter())
        if (l.Id.compare(ACle, Qt::CaseInsensitive) == 0) {
            AListe = l;
            return true;
        }
    return false;
}
