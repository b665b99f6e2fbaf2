/*
 * Holds the list of set-up wizards, audits the domain behind a row and launches its window. The
 * list is a process-wide vector that AssurerEnregistrement fills on the first lookup;
 * ListeAssistants and TrouverAssistant call it before they read and hand out copies. Four audits
 * pass their SQL and a scoring rule to AuditerDomaine, which does the reading and the error
 * handling; AuditerRh has no score and runs its own query. A launch goes from LancerAssistant
 * through the rights check and the lookup to the Executer stored in the row.
 */
#include "wizards/AssistantsRegistre.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgErreurUtilisateur.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/JsonFull.h"
#include "platform/prompts/Prompts.h"
#include "shell/actions/ServicesCommandes.h"
#include "wizards/AssistantsCommun.h"
#include "wizards/CommercialAssistantTables.h"
#include "wizards/FrCommercialAssistant.h"
#include "wizards/FrComptaAssistantMiseEnPlace.h"
#include "wizards/FrProdAssistantParametrage.h"

#include <algorithm>

namespace {

using CommercialAssistant::EntierEtat;
using CommercialAssistant::TableauEtat;
using CommercialAssistant::TexteEtat;

QString Rg(const char *ATexte) {
    return QString::fromUtf8(ATexte);
}

// The process-wide rows and the flag that says they are registered (made on first use).
std::vector<TAssistantDescripteur> &LignesRegistreAssistants() {
    // A function-local static is built on the first call, so rows can be registered without
    // depending on the initialisation order of other files' globals.
    static std::vector<TAssistantDescripteur> lignes;
    return lignes;
}
bool GRegistreAssistantsRempli = false;

// The object under a key, or an empty value when there is none.
const TJsonValue &ObjetAudit(const TJsonValue &AObjet, const char *ACle) {
    // The function returns a reference, so the empty value must outlive the call; a plain local
    // would leave the caller with a dangling one.
    static const TJsonValue vide;
    if (!AObjet.is_object())
        return vide;
    const auto it = AObjet.find(ACle);
    return it != AObjet.end() ? *it : vide;
}

int TailleAudit(const TJsonValue &AObjet, const char *ACle) {
    static const TJsonValue vide = TJsonValue::array();
    return int(TableauEtat(AObjet, ACle, vide).size());
}

// The elements of an array that the dossier has: the payroll state also lists what the wizard
// would create (constants and items of the standard model), marked "existe": false.
int TailleExistante(const TJsonValue &AObjet, const char *ACle) {
    static const TJsonValue vide = TJsonValue::array();
    int n = 0;
    for (const TJsonValue &x : TableauEtat(AObjet, ACle, vide)) {
        // An element counts as proposed only when "existe" is a real boolean equal to false. Of
        // {"existe": false}, {"existe": true} and {}, the last two are counted. The type tests
        // come before get<bool>(), which raises on a value of another type.
        const bool propose =
            x.is_object() && x.contains("existe") && x["existe"].is_boolean() && !x["existe"].get<bool>();
        n += !propose;
    }
    return n;
}

// The frame the four scored audits share: no dossier, the statement, the answer read as a JSON
// object (anything else leaves the cleared state), a failure told in the summary.
TAssistantEtat AuditerDomaine(const QString &ASql, bool AParJsonb, const QString &AHorsDossier,
                              const std::function<void(const TJsonValue &, TAssistantEtat &)> &ARegle) {
    // Starts in the cleared state (not available, score -1, empty texts), which is what the early
    // return for an unreadable answer hands back.
    TAssistantEtat e;
    if (!DossierOuvert()) {
        e.Niveau = Rg("Hors dossier");
        e.Resume = AHorsDossier;
        return e;
    }
    try {
        QString texte;
        {
            // The query lives in its own block, so it is closed and released before the JSON is
            // parsed and the rule runs. AParJsonb picks the reader that fits the statement:
            // AsJsonb for a raw jsonb result, AsString for one cast to text.
            std::unique_ptr<TKvPgSql> q = TKvPgSql::CreateRead(ASql, true);
            q->Execute();
            if (AParJsonb)
                texte = q->AsJsonb(0);
            else if (q->RecordCount() > 0)
                texte = q->AsString(0);
            q->Close();
        }
        // SQL null, an empty answer or a text that is not JSON: not an object, nothing to score.
        const TJsonValue v = TJsonValue::parse(Json::ToStd(texte), nullptr, false);
        // The parse runs with exceptions off: a bad text yields a discarded value, which fails
        // this test like a null or an array does, and does not reach the catch below.
        if (!v.is_object())
            return e;
        e.Disponible = true;
        // The rule runs inside the try, so an error raised while it reads the fields is reported
        // like a failed query.
        ARegle(v, e);
    } catch (const std::exception &x) {
        ErrorSink::Journaliser(x, Rg("Audit de l'assistant : ") + ASql);
        // Drops what the rule may have filled in before it failed; otherwise Disponible or a
        // half-made score would stay beside the error text.
        e = TAssistantEtat();
        e.Niveau = Rg("Indisponible");
        // the text an error box would show; the log keeps the server's whole answer
        e.Resume = Rg("Audit indisponible : ") + MessageUtilisateur(x);
    }
    return e;
}

// Production and accounting score alike: points over total (100 by default), half-even.
int ScorePointsAudit(int APoints, int ATotal) {
    // 7 points of 8 are 87.5 and give 88, while 1 of 8 is 12.5 and gives 12. The product is made
    // in 64 bits, and a total below 1 gives 0 instead of a division by zero.
    return ATotal >= 1 ? DiviserArrondiPair(int64_t(APoints) * 100, ATotal) : 0;
}

// The payroll wizard installs its launch in the commands' services (the HR guide runs it too);
// without it, the notice that the feature is coming.
bool LancerParService(const std::function<bool(QWidget *)> &AService, const QString &ATitre,
                      QWidget *AOwner) {
    // An empty std::function raises when it is called, so the missing service is caught here and
    // answered with a notice. The title loses its rank first: "4. Assistant de paramétrage Paie"
    // is shown without "4. ".
    if (!AService) {
        Prompts::ShowInformation(TexteFonctionnaliteEnMigration(TitreSansRang(ATitre)));
        return false;
    }
    return AService(AOwner);
}

// Shared by the registry row and the notice of OuvrirGuideRh, so that both name the guide alike.
QString TitreGuideRh() {
    return Rg("5. Assistant Ressources Humaines (Guide opérationnel)");
}

// The answer is false even when the guide was opened: true would tell the caller that a set-up was
// applied and the dossier changed. The form is looked up by class name at the time of the launch,
// and the notice replaces it when none is found.
bool OuvrirGuideRh(QWidget *) {
    if (TFormeItem *guide = Formes().ActionByClassName(QStringLiteral("TFoKvRhAssistant")))
        guide->execute({}, {}, false);
    else
        Prompts::ShowInformation(TexteFonctionnaliteEnMigration(TitreSansRang(TitreGuideRh())));
    return false;
}

} // namespace

// ADenominateur must be above 0: zero would divide by zero, and the correction of the remainder
// relies on its sign. The result is narrowed to 32 bits, so the quotient has to fit.
int32_t DiviserArrondiPair(int64_t ANumerateur, int64_t ADenominateur) {
    int64_t q = ANumerateur / ADenominateur;
    int64_t r = ANumerateur % ADenominateur;
    // toward minus infinity first, so that the remainder is positive
    if (r < 0) {
        // C++ division truncates toward zero: -5 / 2 gives -2 with remainder -1, brought here to
        // -3 with remainder 1. The tie test below then sees an odd quotient and ends at -2, the
        // even neighbour of -2.5.
        --q;
        r += ADenominateur;
    }
    // Comparing twice the remainder with the divisor keeps the test in integers. 125 / 2 leaves 62
    // and remainder 1, a tie on an even quotient that stays 62; 127 / 2 leaves 63, which is odd
    // and goes up to 64.
    if (2 * r > ADenominateur || (2 * r == ADenominateur && q % 2 != 0))
        ++q;
    return int32_t(q);
}

QString TitreSansRang(const QString &ATitre) {
    const QString t = ATitre.trimmed();
    const qsizetype p = t.indexOf(QStringLiteral(". "));
    // indexOf counts from 0, so these positions mean a rank of one or two characters. "12. Titre"
    // gives "Titre"; in "Plan. Suite" the point comes too late and the text stays whole.
    if (p == 1 || p == 2) {
        bool ok = false;
        const int rang = t.left(p).toInt(&ok);
        // toInt also accepts a sign, so "+5. Titre" would pass as rank 5 without the digit test.
        // "0. Titre" is kept whole because the rank must be positive.
        if (ok && rang > 0 && t.at(0).isDigit())
            return t.mid(p + 2).trimmed();
    }
    return t;
}

// The pointer is tested first because the session may have no dossier connection at all.
bool DossierOuvert() {
    TKvPgDataBase *db = TInfoUserDossier::IbFacturation();
    return db && db->Connected();
}

TAssistantEtat AuditerCommercial() {
    return AuditerDomaine(
        QStringLiteral("SELECT public.commercial_assistant_etat()"), true,
        Rg("Créez un nouveau dossier PostgreSQL ou ouvrez un dossier pour l'auditer."),
        [](const TJsonValue &v, TAssistantEtat &e) {
            // This function delivers a finished score, unlike production and accounting, whose
            // points still go through ScorePointsAudit.
            e.Score = EntierEtat(v, "score");
            e.Niveau = TexteEtat(v, "niveau");
            const TJsonValue &c = ObjetAudit(v, "compteurs");
            // The layout matters to AssistantsHub::LigneDetail: it drops the text up to the first
            // em dash and turns each ", " after it into a bullet. Keep the score before the dash
            // and the counters after it, separated by a comma and a blank.
            e.Resume = Rg("Score : %1 / 100 (%2) — %3 doc. vente, %4 doc. achat, %5 famille(s) d'articles, "
                          "%6 rapport(s).")
                           .arg(e.Score)
                           .arg(e.Niveau)
                           .arg(EntierEtat(c, "docs_vente"))
                           .arg(EntierEtat(c, "docs_achat"))
                           .arg(EntierEtat(c, "catarticles"))
                           .arg(EntierEtat(c, "rapports"));
        });
}

// Points and level come from the "score" object, the counters from "dossier". A missing object is
// replaced by an empty value, so the reads below need no test of their own. 45 points out of 60
// give a score of 75.
TAssistantEtat AuditerProduction() {
    return AuditerDomaine(QStringLiteral("SELECT public.prod_assistant_etat()::text"), false,
                          Rg("Ouvrez un dossier pour auditer la production et la comptabilité analytique."),
                          [](const TJsonValue &v, TAssistantEtat &e) {
                              const TJsonValue &s = ObjetAudit(v, "score");
                              const TJsonValue &d = ObjetAudit(v, "dossier");
                              const int points = EntierEtat(s, "points");
                              const int total = EntierEtat(s, "total", 100);
                              e.Score = ScorePointsAudit(points, total);
                              e.Niveau = TexteEtat(s, "niveau");
                              e.Resume = Rg("Maturité : %1 / %2 (%3) — %4 composition(s), %5 OF, %6 doc. "
                                            "production, %7 fiche(s).")
                                             .arg(points)
                                             .arg(total)
                                             .arg(e.Niveau)
                                             .arg(EntierEtat(d, "nb_compositions"))
                                             .arg(EntierEtat(d, "nb_of"))
                                             .arg(EntierEtat(d, "nb_docs_prod"))
                                             .arg(EntierEtat(d, "nb_productions"));
                          });
}

// Same answer layout as production, with other counters. 30 points out of 80 are 37.5, a tie on
// the odd 37, so the score is 38.
TAssistantEtat AuditerComptabilite() {
    return AuditerDomaine(QStringLiteral("SELECT public.compta_assistant_etat()::text"), false,
                          Rg("Ouvrez un dossier pour auditer la mise en place comptable SCF."),
                          [](const TJsonValue &v, TAssistantEtat &e) {
                              const TJsonValue &s = ObjetAudit(v, "score");
                              const TJsonValue &d = ObjetAudit(v, "dossier");
                              const int points = EntierEtat(s, "points");
                              const int total = EntierEtat(s, "total", 100);
                              e.Score = ScorePointsAudit(points, total);
                              e.Niveau = TexteEtat(s, "niveau");
                              e.Resume =
                                  Rg("Solidité SCF : %1 / %2 (%3) — %4 pièce(s) validée(s), %5 brouillon(s).")
                                      .arg(points)
                                      .arg(total)
                                      .arg(e.Niveau)
                                      .arg(EntierEtat(d, "nb_pieces_validees"))
                                      .arg(EntierEtat(d, "nb_brouillons"));
                          });
}

TAssistantEtat AuditerPaie() {
    return AuditerDomaine(
        QStringLiteral("SELECT paie_assistant_etat()::text"), false,
        Rg("Ouvrez un dossier pour auditer le paramétrage de la paie."),
        [](const TJsonValue &v, TAssistantEtat &e) {
            // Employers and models are counted as listed, while items and constants go through
            // TailleExistante: a new dossier would otherwise earn points for the standard entries
            // that the wizard merely proposes.
            const int employeurs = TailleAudit(v, "employeurs");
            const int rubriques = TailleExistante(v, "rubriques");
            const int modeles = TailleAudit(v, "modeles");
            const int constantes = TailleExistante(v, "constantes");
            // Has to leave the default of -1 before the points are added, or four full sets would
            // end at 99 and miss "Complet".
            e.Score = 0;
            for (int n : {employeurs, constantes, rubriques, modeles})
                if (n > 0)
                    e.Score += 25;
            // With steps of 25, 0 and 25 read "À préparer", 50 and 75 "Partiel", 100 "Complet". An
            // employer and a model without items or constants make 50.
            e.Niveau = e.Score == 100 ? Rg("Complet") : e.Score < 50 ? Rg("À préparer") : Rg("Partiel");
            e.Resume = Rg("Préparation : %1 / 100 (%2) — %3 employeur(s), %4 rubrique(s), "
                          "%5 modèle(s), %6 constante(s).")
                           .arg(e.Score)
                           .arg(e.Niveau)
                           .arg(employeurs)
                           .arg(rubriques)
                           .arg(modeles)
                           .arg(constantes);
        });
}

// The score stays at -1, so ScoreGlobal leaves this row out of the average and the badge shows the
// level alone. Disponible follows the connection and not the query.
TAssistantEtat AuditerRh() {
    TAssistantEtat e;
    e.Score = -1;
    e.Disponible = DossierOuvert();
    e.Niveau = Rg("Guide interactif");
    if (!e.Disponible) {
        e.Resume = Rg("Ouvrez un dossier pour accéder au guide interactif RH & Paie.");
        return e;
    }
    try {
        std::unique_ptr<TKvPgSql> q = TKvPgSql::CreateRead(
            QStringLiteral("SELECT id, raisonsociale FROM employeur WHERE datesuppression IS NULL "
                           "ORDER BY raisonsociale"),
            true);
        q->Execute();
        // Read before Close, while the result is still open. The rows themselves are not used,
        // just their number.
        const int employeurs = q->RecordCount();
        q->Close();
        e.Resume = Rg("Guide opérationnel en 6 phases (paramétrage, salariés, pointage, paie, règlements, "
                      "déclarations) — %1 employeur(s) configuré(s).")
                       .arg(employeurs);
    } catch (const std::exception &x) {
        ErrorSink::Journaliser(x, QStringLiteral("Audit du guide RH"));
        // A failed count costs the number of employers and nothing else: the row stays available
        // with its level, and the error goes to the log instead of the summary.
        e.Resume = Rg("Guide opérationnel en 6 phases (paramétrage, salariés, pointage, paie, règlements, "
                      "déclarations).");
    }
    return e;
}

// Appends without looking for an equal Id or putting the row in its place; the order comes from
// the sort at the end of AssurerEnregistrement, and in a lookup the first of two equal ids wins.
void EnregistrerAssistant(const TAssistantDescripteur &ADescripteur) {
    LignesRegistreAssistants().push_back(ADescripteur);
}

// Called at the head of each lookup. Without the flag, every call would append the five rows
// again.
void AssurerEnregistrement() {
    if (GRegistreAssistantsRempli)
        return;
    GRegistreAssistantsRempli = true;
    const QString module = Rg("Module ");
    {
        // Each row is built in its own block from a fresh record, so a field left unset keeps its
        // default instead of the value of the row before.
        TAssistantDescripteur d;
        d.Id = QStringLiteral("commercial");
        d.Ordre = 1;
        d.Titre = Rg("1. Assistant gestion commerciale");
        d.SousTitre =
            Rg("Préparation du dossier commercial ou création d'un nouveau dossier PostgreSQL (9 étapes)");
        d.Description = Rg(
            "Configure les documents, liaisons, familles d'articles, TVA, tarifs, catégories de tiers, "
            "trésorerie, modes de règlement, stock, comptes tiers et la bibliothèque de 63 rapports VELMOR7 "
            "selon votre activité.");
        d.LibelleModule = Rg("Socle de base");
        d.PageAide = QStringLiteral("guides/assistant-commercial");
        d.EcritureBase = true;
        // Only the address is stored: filling the registry runs no audit and needs no open
        // dossier.
        d.Auditer = &AuditerCommercial;
        d.Executer = [](QWidget *AOwner) {
            return TFoCommercialAssistant::Executer(AOwner, false, QString(), QString(), 0);
        };
        EnregistrerAssistant(d);
    }
    {
        TAssistantDescripteur d;
        d.Id = QStringLiteral("production");
        d.Ordre = 2;
        d.Titre = Rg("2. Assistant Production, Charges & Analytique");
        d.SousTitre = Rg(
            "Chaîne industrielle, coût de revient complet, axes, sections et clés de répartition (8 étapes)");
        d.Description =
            Rg("Audite la chaîne de fabrication/production (Composition, OF, Production, Charges), "
               "configure le plan SCF industriel, les modèles en coût complet, les centres de coûts, "
               "les déversements en cascade et simule le coût de revient.");
        d.LibelleModule = module + Rg("Production");
        d.PageAide = QStringLiteral("guides/assistant-production-analytique");
        d.EcritureBase = true;
        d.Auditer = &AuditerProduction;
        d.Executer = [](QWidget *AOwner) { return TFoProdAssistantParametrage::Executer(AOwner); };
        EnregistrerAssistant(d);
    }
    {
        TAssistantDescripteur d;
        d.Id = QStringLiteral("comptabilite");
        d.Ordre = 3;
        d.Titre = Rg("3. Assistant de mise en place comptable (SCF)");
        d.SousTitre =
            Rg("Plan comptable SCF, journaux, imputations, modèles d'écritures et analytique (7 étapes)");
        d.Description =
            Rg("Audite la solidité comptable du dossier et met en place en une transaction atomique le "
               "plan SCF, les journaux, les imputations articles/tiers/trésorerie, les modèles "
               "d'écritures automatiques et les droits comptables.");
        d.LibelleModule = module + Rg("Comptabilité");
        d.PageAide = QStringLiteral("guides/comptabilite-parametrage");
        d.EcritureBase = true;
        d.Auditer = &AuditerComptabilite;
        d.Executer = [](QWidget *AOwner) { return TFoComptaAssistantMiseEnPlace::Executer(AOwner); };
        EnregistrerAssistant(d);
    }
    {
        TAssistantDescripteur d;
        d.Id = QStringLiteral("paie");
        d.Ordre = 4;
        d.Titre = Rg("4. Assistant de paramétrage Paie");
        d.SousTitre =
            Rg("Employeur, constantes légales, barème IRG, rubriques et modèles de bulletin (7 étapes)");
        d.Description =
            Rg("Met en place tout le référentiel paie algérien (employeur, CNAS, SNMG, barème IRG, "
               "rubriques, modèles de bulletins, liaisons règlements et modèles comptables de paie).");
        d.LibelleModule = module + Rg("Ressources humaines");
        d.PageAide = QStringLiteral("guides/assistant-paie");
        d.EcritureBase = true;
        d.Auditer = &AuditerPaie;
        // The title is captured by copy because d ends with this block while the lambda lives on
        // in the registry. The service is fetched at launch, so one installed after the registry
        // was filled is still found.
        d.Executer = [titre = d.Titre](QWidget *AOwner) {
            return LancerParService(ServicesCommandes().AssistantPaie, titre, AOwner);
        };
        EnregistrerAssistant(d);
    }
    {
        TAssistantDescripteur d;
        d.Id = QStringLiteral("rh");
        d.Ordre = 5;
        d.Titre = TitreGuideRh();
        d.SousTitre = Rg("Tableau de bord guidé des 6 phases RH & Paie au quotidien");
        d.Description =
            Rg("Audite en direct les 6 phases RH (paramétrage, dossiers salariés, pointage et congés, "
               "préparation de paie, règlements, comptabilisation et déclarations CNAS/IRG) et guide "
               "vers chaque écran.");
        d.LibelleModule = module + Rg("Ressources humaines");
        d.PageAide = QStringLiteral("guides/ressources-humaines-manuel");
        // Goes with OuvrirGuideRh, whose answer never reports a change of the dossier.
        d.EcritureBase = false;
        d.Auditer = &AuditerRh;
        d.Executer = &OuvrirGuideRh;
        EnregistrerAssistant(d);
    }
    // The five rows are already added in rank order; the sort places rows that were registered
    // before this first call. Being stable, it keeps rows of equal Ordre in the order they were
    // added.
    std::stable_sort(
        LignesRegistreAssistants().begin(), LignesRegistreAssistants().end(),
        [](const TAssistantDescripteur &a, const TAssistantDescripteur &b) { return a.Ordre < b.Ordre; });
}

// Returned by value, so a caller may sort or change its list without touching the registry.
std::vector<TAssistantDescripteur> ListeAssistants() {
    AssurerEnregistrement();
    return LignesRegistreAssistants();
}

bool TrouverAssistant(const QString &AId, TAssistantDescripteur &ADescripteur) {
    AssurerEnregistrement();
    for (const TAssistantDescripteur &d : LignesRegistreAssistants())
        if (d.Id.compare(AId, Qt::CaseInsensitive) == 0) {
            // The whole row is copied, launch and audit functions included, so it stays usable if
            // the vector grows later.
            ADescripteur = d;
            return true;
        }
    ADescripteur = TAssistantDescripteur();
    return false;
}

// Rights are checked before the lookup, so a user without them gets the warning even for an
// unknown id. For an administrator, an unknown id returns false without a message.
bool LancerAssistant(const QString &AId, QWidget *AOwner) {
    if (!AssistantAutorise()) {
        Prompts::ShowWarning(TexteAssistantsReserves());
        return false;
    }
    TAssistantDescripteur d;
    if (!TrouverAssistant(AId, d))
        return false;
    // An empty Executer is tested because calling it would raise.
    return d.Executer ? d.Executer(AOwner) : false;
}
