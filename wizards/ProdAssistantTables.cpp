#include "wizards/ProdAssistantTables.h"

#include "platform/Exception.h"
#include "platform/FormatSettings.h"
#include "platform/JsonFull.h"
#include "wizards/CommercialAssistantTables.h"

#include <QtCore/QLocale>
#include <QtCore/QMap>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <algorithm>
#include <cmath>

using CommercialAssistant::BooleenEtat;
using CommercialAssistant::EntierEtat;
using CommercialAssistant::TableauEtat;
using CommercialAssistant::TexteEtat;

namespace ProdAssistant {

namespace {

QString PtU(const char *ATexte) {
    return QString::fromUtf8(ATexte);
}

// "%.2f" as the application formats it.
QString PtDeuxDecimales(double AValeur) {
    QString t = QString::number(AValeur, 'f', 2);
    const QChar sep = FormatSettings().DecimalSeparator;
    if (sep != QLatin1Char('.'))
        t.replace(QLatin1Char('.'), sep);
    return t;
}

QString PtCode(const QString &ATexte) {
    return ATexte.trimmed().toUpper();
}

QString PtNature(const QString &ATexte) {
    return ATexte.trimmed().toLower();
}

bool PtContient(const QStringList &AListe, const QString &ACode) {
    return AListe.contains(ACode, Qt::CaseInsensitive);
}

const TEtapeProd PtEtapes[NombreEtapes] = {
    {"1. Diagnostic et profil", "Diagnostic industriel et profil d'organisation", "grpProfil",
     "Cet assistant audite votre dossier et prépare en une transaction toute la chaîne Production + Charges "
     "+ "
     "Comptabilité Analytique. Choisissez votre profil industriel et vos méthodes de calcul : les étapes "
     "suivantes se pré-remplissent automatiquement."},
    {"2. Chaîne prod. & charges", "Chaîne de production, charges et stocks", "grpChaine",
     "Configurez les catégories de documents (Composition 11, Ordre de fabrication 33, Production 9, Avoir "
     "28, "
     "Charges de production 15), leur rattachement au stock, leurs 4 liaisons et la catégorie de fiche de "
     "production."},
    {"3. Plan SCF & articles", "Plan SCF industriel et imputations d'articles", "grpComptes",
     "Activez les comptes industriels SCF (31, 321, 331, 351, 355, 601, 607, 611, 615, 631, 701, 723, 724), "
     "le "
     "suivi analytique des classes 6 et 7, et les comptes détaillés par catégorie d'articles."},
    {"4. Journaux & modèles SCF", "Journaux et modèles d'écritures comptables", "grpModeles",
     "Créez les journaux manquants (JSTOCK, JACHAT, JOD) et générez les modèles comptables de production en "
     "coût complet (LIGNE.COUT_TOTAL = matières + charges directes + charges globales) et de charges de "
     "production."},
    {"5. Axes & centres de coûts", "Axes analytiques et centres de coûts", "grpAxes",
     "Sélectionnez vos axes analytiques (PRODUCTION, CATPROD, CENTRE, MAGASIN) et personnalisez votre "
     "arborescence de centres de coûts (sections Principales, Auxiliaires, Structure et nœuds de "
     "regroupement)."},
    {"6. Clés & déversements", "Clés de répartition (100 %) et déversements en cascade", "grpCles",
     "Définissez comment vos sections Auxiliaires (Maintenance, Énergie) et Structure (Administration) "
     "déversent leurs coûts vers vos ateliers principaux. Chaque clé doit totaliser exactement 100 %."},
    {"7. Simulateur pédagogique", "Simulateur pédagogique de coût de revient complet", "grpSimulateur",
     "Testez concrètement votre paramétrage avec des chiffres réalistes sans rien écrire en base : comparez "
     "Mode Valeur vs Mode Quantité, visualisez votre déversement en cascade et les écritures SCF générées."},
    {"8. Synthèse & application", "Synthèse, droits d'accès et application atomique", "grpSynthese",
     "Vérifiez le résumé et les permissions des groupes, puis cliquez sur « Appliquer le paramétrage ». Tout "
     "est exécuté en une seule transaction atomique et idempotente, relançable à tout moment."},
};

const std::vector<std::vector<const char *>> &PtPedagogie() {
    static const std::vector<std::vector<const char *>> textes = {
        {"POURQUOI CETTE ÉTAPE ?",
         "Une production rentable exige trois piliers alignés : des stocks exacts (CUMP), une répartition "
         "juste "
         "des charges indirectes, et une comptabilité analytique fiable.",
         "", "MODE VALEUR vs QUANTITÉ :",
         "• Sur la valeur : idéal quand vos produits ont des tailles/prix différents (ex. tables et "
         "chaises).",
         "• Sur la quantité : idéal pour des unités homogènes (kg, litres, pièces identiques).", "",
         "CONSEIL :",
         "Choisissez le profil proche de votre usine ou atelier : vous pourrez tout personnaliser ensuite."},
        {"CHAÎNE DE FABRICATION VELMOR7 :", "1. Composition (11) : recette théorique (sans stock).",
         "2. Ordre de fabrication (33) : planning + contrôle matières (sans stock).",
         "3. Doc. Production (9) : sortie matières (-9 au CUMP) + entrée PF (+9).",
         "4. Charges Prod. (15) : énergie, sous-traitance, maintenance liées à la fiche.",
         "5. Fiche Production : regroupe tout et répartit les charges sur le CUMP des PF.", "",
         "POINT CLÉ :", "Sans liaison DOCSTOCK sur le type 9, aucun mouvement de stock ne sera généré."},
        {"COMPTES INDUSTRIELS SCF :", "• 31 / 601 : Stock et consommation des matières premières.",
         "• 355 / 724 : Entrée en stock des produits finis au COÛT COMPLET.",
         "• 331 / 723 : En-cours de production non clôturés.",
         "• 611 / 615 / 607 : Sous-traitance, maintenance, "
         "énergie.",
         "• 631 : Main-d'œuvre directe (MOD / Paie).", "", "MULTI-COMPTES ARTICLES :",
         "Renseigner les 5 comptes par catégorie d'article (Stock, Achat, Vente, Variation, Conso) "
         "automatise la "
         "séparation MP / Semi-finis / PF."},
        {"VARIABLES DE COÛT COMPLET :",
         "Les modèles de production exploitent LIGNE.COUT_TOTAL (= Matières HT + Charges directes + Charges "
         "globales réparties).",
         "", "PRÉCAUTION :",
         "Laissez « Activer immédiatement » décoché pour tester d'abord un brouillon sur un document réel "
         "dans "
         "Paramètres > Modèles d'écritures, puis activez-le.",
         "",
         "CONSEIL :", "Utilisez JSTOCK (type 10) pour isoler les flux de production du journal OD général."},
        {"ARCHITECTURE MULTI-AXES :",
         "Une même écriture peut être ventilée à 100 % sur plusieurs axes sans jamais doubler le total :",
         "• PRODUCTION : coût de revient exact de chaque lot/fiche.",
         "• CENTRE : rentabilité de chaque atelier après déversement.", "",
         "3 NATURES DE SECTIONS :", "• Principale : atelier productif (cible finale).",
         "• Auxiliaire : support (Maintenance, Énergie) à déverser.",
         "• Structure : frais généraux (Direction, Admin) à déverser.", "",
         "Décochez « Imputable » sur un nœud de regroupement (ex. ATELIERS) pour obtenir des sous-totaux "
         "propres."},
        {"DÉVERSEMENT EN CASCADE :",
         "Les charges des sections Auxiliaires et Structure sont transférées vers les ateliers principaux "
         "dans "
         "l'ordre croissant (10, puis 20, puis 30...).",
         "", "EXEMPLE D'ORDRE :",
         "Si ADMIN (ordre 10) déverse 20 % sur MAINT, puis MAINT (ordre 20) déverse son total vers ATEL-A et "
         "ATEL-B, alors MAINT transfère aussi sa quote-part d'ADMIN !",
         "", "RÈGLE STRICTE :",
         "La somme des % de chaque clé doit valoir exactement 100 %, et une section ne peut jamais se "
         "déverser "
         "sur elle-même."},
        {"COMPRENDRE LE COÛT COMPLET :",
         "Dans VELMOR7, le coût de revient industriel complet additionne 5 briques :",
         "1. Matières consommées (CUMP)", "2. Charges directes de ligne",
         "3. Charges globales prod. (type 15)", "4. Main-d'œuvre / Paie (classe 63)",
         "5. Indirects déversés en cascade", "", "TESTEZ VOS PROPRES CHIFFRES :",
         "Modifiez les montants à droite et observez immédiatement l'impact sur le coût unitaire et le "
         "résultat "
         "analytique. Rien n'est écrit en base."},
        {"APPLICATION ATOMIQUE :",
         "En un seul clic, PostgreSQL exécute tout dans une transaction unique : si une règle échoue, rien "
         "n'est "
         "modifié partiellement.",
         "", "100 % IDEMPOTENT :",
         "Vos catégories, comptes, axes et historiques existants sont préservés sans jamais écraser vos "
         "écritures "
         "validées.",
         "", "APRÈS L'APPLICATION :",
         "Ouvrez Comptabilité > Analytique & Production pour consulter Balance, Coût de revient et "
         "Rapprochement."},
    };
    return textes;
}

struct TPtSection {
    const char *Code, *Libelle, *Parent, *Nature, *UniteOeuvre;
    bool Imputable;
};

struct TPtCle {
    int Ordre;
    const char *Source, *Code, *Libelle, *Cible;
    double Part;
};

int PtProfil(int AProfil) {
    return AProfil >= 1 && AProfil <= 3 ? AProfil : 0;
}

const std::vector<TPtSection> &PtSections(int AProfil) {
    static const std::vector<TPtSection> modeles[4] = {
        {{"ATELIERS", "Ensemble des ateliers de production", "", "principale", "", false},
         {"ATEL-A", "Atelier de fabrication A", "ATELIERS", "principale", "H", true},
         {"ATEL-B", "Atelier de fabrication B", "ATELIERS", "principale", "H", true},
         {"MAINT", "Maintenance & Énergie", "", "auxiliaire", "H-M", true},
         {"ADMIN", "Administration & Siège", "", "structure", "DA", true}},
        {{"ATELIER", "Atelier principal de fabrication", "", "principale", "H", true},
         {"ENERG-M", "Énergie & maintenance atelier", "", "auxiliaire", "H-M", true},
         {"ADMIN", "Administration & frais généraux", "", "structure", "DA", true}},
        {{"USINE", "Site de production agroalimentaire", "", "principale", "", false},
         {"TRANSFO", "Ligne Transformation / Cuisson", "USINE", "principale", "KG", true},
         {"CONDIT", "Ligne Conditionnement / Emballage", "USINE", "principale", "U", true},
         {"FROID", "Froid, Énergie & Hygiène", "", "auxiliaire", "KWH", true},
         {"MAINT", "Maintenance industrielle", "", "auxiliaire", "H-M", true},
         {"ADMIN", "Direction, Qualité & Administration", "", "structure", "DA", true}},
        {{"ATELIERS", "Pôle Fabrication sur mesure", "", "principale", "", false},
         {"USINAGE", "Atelier Débit / Usinage", "ATELIERS", "principale", "H", true},
         {"MONTAGE", "Atelier Assemblage / Finition", "ATELIERS", "principale", "H", true},
         {"MAINT", "Maintenance & Outillage", "", "auxiliaire", "H-M", true},
         {"ADMIN", "Bureau d'études & Administration", "", "structure", "DA", true}},
    };
    return modeles[PtProfil(AProfil)];
}

const std::vector<TPtCle> &PtCles(int AProfil) {
    static const std::vector<TPtCle> modeles[4] = {
        {{10, "ADMIN", "CLE-ADMIN", "Déversement administration & siège", "MAINT", 20},
         {10, "ADMIN", "CLE-ADMIN", "Déversement administration & siège", "ATEL-A", 40},
         {10, "ADMIN", "CLE-ADMIN", "Déversement administration & siège", "ATEL-B", 40},
         {20, "MAINT", "CLE-MAINT", "Déversement maintenance & énergie", "ATEL-A", 60},
         {20, "MAINT", "CLE-MAINT", "Déversement maintenance & énergie", "ATEL-B", 40}},
        {{10, "ADMIN", "CLE-ADMIN", "Déversement frais généraux", "ENERG-M", 20},
         {10, "ADMIN", "CLE-ADMIN", "Déversement frais généraux", "ATELIER", 80},
         {20, "ENERG-M", "CLE-ENERG", "Déversement énergie & maintenance", "ATELIER", 100}},
        {{10, "ADMIN", "CLE-ADMIN", "Déversement direction & qualité", "MAINT", 15},
         {10, "ADMIN", "CLE-ADMIN", "Déversement direction & qualité", "FROID", 15},
         {10, "ADMIN", "CLE-ADMIN", "Déversement direction & qualité", "TRANSFO", 40},
         {10, "ADMIN", "CLE-ADMIN", "Déversement direction & qualité", "CONDIT", 30},
         {20, "FROID", "CLE-FROID", "Déversement froid & énergie", "TRANSFO", 65},
         {20, "FROID", "CLE-FROID", "Déversement froid & énergie", "CONDIT", 35},
         {30, "MAINT", "CLE-MAINT", "Déversement maintenance lignes", "TRANSFO", 55},
         {30, "MAINT", "CLE-MAINT", "Déversement maintenance lignes", "CONDIT", 45}},
        {{10, "ADMIN", "CLE-ADMIN", "Déversement bureau études & admin", "MAINT", 20},
         {10, "ADMIN", "CLE-ADMIN", "Déversement bureau études & admin", "USINAGE", 45},
         {10, "ADMIN", "CLE-ADMIN", "Déversement bureau études & admin", "MONTAGE", 35},
         {20, "MAINT", "CLE-MAINT", "Déversement maintenance & outils", "USINAGE", 60},
         {20, "MAINT", "CLE-MAINT", "Déversement maintenance & outils", "MONTAGE", 40}},
    };
    return modeles[PtProfil(AProfil)];
}

} // namespace

// ---- document categories

const std::vector<TDefDoc> &DefDocs() {
    static const std::vector<TDefDoc> docs = {
        {11, "COMPOSITION", "COP@yy/#####", false, false, "11 - Composition (Recette)"},
        {33, "ORDRE DE FABRICATION", "OF@yy/#####", false, false, "33 - Ordre de fabrication (OF)"},
        {9, "PRODUCTION", "PRD@yy/#####", false, true, "9 - Document de production"},
        {28, "AVOIR DE PRODUCTION", "AVP@yy/#####", false, true, "28 - Avoir de production"},
        {15, "CHARGES DE PRODUCTION", "CHGP@yy/#####", true, false, "15 - Charges de production"},
    };
    return docs;
}

QString LibelleTypeDoc(int ATypex) {
    for (const TDefDoc &d : DefDocs())
        if (d.Typex == ATypex)
            return PtU(d.Libelle);
    return QString::number(ATypex);
}

const QStringList &ModelesProposes() {
    static const QStringList ids{
        QStringLiteral("production-stock-multi-comptes"), QStringLiteral("production-stock"),
        QStringLiteral("production-avoir-multi-comptes"), QStringLiteral("production-avoir"),
        QStringLiteral("production-charges-tva")};
    return ids;
}

QString ModelePropose(int ATypex, bool AComptesDetailles) {
    switch (ATypex) {
    case 9:
        return AComptesDetailles ? QStringLiteral("production-stock-multi-comptes")
                                 : QStringLiteral("production-stock");
    case 28:
        return AComptesDetailles ? QStringLiteral("production-avoir-multi-comptes")
                                 : QStringLiteral("production-avoir");
    case 15:
        return QStringLiteral("production-charges-tva");
    default:
        return QString();
    }
}

// ---- steps

const TEtapeProd &Etape(int AIndex) {
    return PtEtapes[std::clamp(AIndex, 0, NombreEtapes - 1)];
}

QString TextePedagogie(int AIndex) {
    QStringList l;
    for (const char *ligne : PtPedagogie()[size_t(std::clamp(AIndex, 0, NombreEtapes - 1))])
        l << PtU(ligne);
    return l.join(QStringLiteral("\r\n"));
}

// ---- columns

const std::vector<TColonneProd> &ColonnesDocuments() {
    using G = TGenreColonneProd;
    static const std::vector<TColonneProd> c = {{"Retenir", G::Coche, 62},
                                                {"Type de document", G::Texte, 200},
                                                {"Nom de catégorie", G::Saisie, 220},
                                                {"Masque n°", G::Saisie, 130},
                                                {"TVA", G::Coche, 48},
                                                {"Stock", G::Coche, 55},
                                                {"État", G::Texte, 100},
                                                {"", G::Cache, 0},
                                                {"", G::Cache, 0},
                                                {"", G::Cache, 0}};
    return c;
}

const std::vector<TColonneProd> &ColonnesComptes() {
    using G = TGenreColonneProd;
    static const std::vector<TColonneProd> c = {{"Compte", G::Texte, 75},
                                                {"Libellé SCF", G::Saisie, 250},
                                                {"État", G::Texte, 95},
                                                {"Analyt.", G::Coche, 58},
                                                {"Rôle pédagogique dans la production", G::Texte, 360},
                                                {"", G::Cache, 0},
                                                {"", G::Cache, 0},
                                                {"", G::Cache, 0},
                                                {"", G::Cache, 0},
                                                {"", G::Cache, 0}};
    return c;
}

const std::vector<TColonneProd> &ColonnesCatArticles() {
    using G = TGenreColonneProd;
    static const std::vector<TColonneProd> c = {{"Catégorie d'articles", G::Texte, 200},
                                                {"Stock (3x)", G::Saisie, 85},
                                                {"Achat (38/60)", G::Saisie, 95},
                                                {"Vente (70x)", G::Saisie, 85},
                                                {"Variation (72x)", G::Saisie, 100},
                                                {"Conso (601/602)", G::Saisie, 105},
                                                {"Articles", G::Nombre, 65},
                                                {"", G::Cache, 0},
                                                {"", G::Cache, 0}};
    return c;
}

const std::vector<TColonneProd> &ColonnesModeles() {
    using G = TGenreColonneProd;
    static const std::vector<TColonneProd> c = {{"Créer", G::Coche, 58},
                                                {"Document concerné", G::Texte, 195},
                                                {"Modèle type SCF", G::Liste, 305},
                                                {"Journal", G::Libre, 90},
                                                {"Compte charge", G::Saisie, 95},
                                                {"État", G::Texte, 115},
                                                {"", G::Cache, 0},
                                                {"", G::Cache, 0},
                                                {"", G::Cache, 0}};
    return c;
}

const std::vector<TColonneProd> &ColonnesSections() {
    using G = TGenreColonneProd;
    static const std::vector<TColonneProd> c = {{"Code", G::Saisie, 100},
                                                {"Libellé de la section", G::Saisie, 250},
                                                {"Parent (optionnel)", G::Saisie, 115},
                                                {"Nature", G::Liste, 105},
                                                {"Unité d'œuvre", G::Saisie, 95},
                                                {"Imputable", G::Coche, 75}};
    return c;
}

const std::vector<TColonneProd> &ColonnesCles() {
    using G = TGenreColonneProd;
    static const std::vector<TColonneProd> c = {
        {"Ordre", G::Entier, 60},         {"Source (Aux/Struct)", G::Libre, 130},
        {"Code clé", G::Saisie, 115},     {"Libellé de la clé", G::Saisie, 230},
        {"Section cible", G::Libre, 125}, {"Part (%)", G::Decimal, 80}};
    return c;
}

const std::vector<TColonneProd> &ColonnesGroupes() {
    using G = TGenreColonneProd;
    static const std::vector<TColonneProd> c = {
        {"Groupe utilisateurs", G::Texte, 190}, {"Utilis.", G::Nombre, 55},
        {"Fiches Prod", G::Coche, 85},          {"Docs Prod", G::Coche, 80},
        {"Rouvrir OF", G::Coche, 82},           {"Analyt. Consult.", G::Coche, 102},
        {"Analyt. Ventil.", G::Coche, 95},      {"Budgets", G::Coche, 70}};
    return c;
}

// ---- reading rules

namespace {
double PtDecimalTexte(QString ATexte, double ADefaut) {
    ATexte = ATexte.trimmed();
    ATexte.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(ATexte, &ok);
    return ok && std::isfinite(v) ? v : ADefaut;
}
} // namespace

double DecimalEtat(const TJsonValue &AObjet, const char *ACle, double ADefaut) {
    return PtDecimalTexte(TexteEtat(AObjet, ACle), ADefaut);
}

bool CelluleVide(const QVariant &AValeur) {
    return !AValeur.isValid() || AValeur.isNull() || AValeur.toString().trimmed().isEmpty();
}

bool NumeroCompteValide(const QString &ANumero) {
    static const QRegularExpression numero(QStringLiteral("^[0-9]{2,20}$"));
    return numero.match(ANumero).hasMatch();
}

// ---- the audit

QStringList LignesDiagnostic(const TJsonValue &AEtat) {
    static const TJsonValue aucun = TJsonValue::object();
    static const TJsonValue vide = TJsonValue::array();
    const auto membre = [&AEtat](const char *ACle) -> const TJsonValue & {
        if (!AEtat.is_object())
            return aucun;
        const auto it = AEtat.find(ACle);
        return it != AEtat.end() && it->is_object() ? *it : aucun;
    };
    const TJsonValue &dossier = membre("dossier");
    const TJsonValue &score = membre("score");
    QString exercice = TexteEtat(dossier, "exercice_nom");
    if (exercice.isEmpty())
        exercice = PtU("(aucun exercice sélectionné)");
    QStringList l;
    l << PtU("Exercice courant : %1   |   Score de maturité Production & Analytique : %2 / %3 (%4)")
             .arg(exercice, TexteEtat(score, "points"), TexteEtat(score, "total"),
                  TexteEtat(score, "niveau"));
    l << PtU("Existant détecté : %1 magasin(s), %2 catégorie(s) stock, %3 composition(s), %4 OF, %5 doc. "
             "production, %6 doc. charges, %7 fiche(s) de production.")
             .arg(EntierEtat(dossier, "nb_magasins"))
             .arg(EntierEtat(dossier, "nb_catstock"))
             .arg(EntierEtat(dossier, "nb_compositions"))
             .arg(EntierEtat(dossier, "nb_of"))
             .arg(EntierEtat(dossier, "nb_docs_prod"))
             .arg(EntierEtat(dossier, "nb_docs_charges"))
             .arg(EntierEtat(dossier, "nb_productions"));
    l << QString();
    const TJsonValue &points = TableauEtat(score, "points_attention", vide);
    if (!points.empty()) {
        l << PtU("Points d'attention détectés (que cet assistant va résoudre automatiquement) :");
        for (const TJsonValue &p : points)
            l << PtU("  • ") + (p.is_string() ? Json::FromStd(p.get<std::string>()) : Json::Dump(p));
    } else {
        l << PtU(
            "Félicitations : votre dossier dispose déjà de tous les éléments clés de production, charges "
            "et analytique !");
    }
    return l;
}

QString LigneLiaisons(const TJsonValue &ALiaisons) {
    int presentes = 0;
    QStringList manquantes;
    if (ALiaisons.is_array())
        for (const TJsonValue &l : ALiaisons) {
            if (BooleenEtat(l, "existe"))
                ++presentes;
            else
                manquantes << TexteEtat(l, "libelle");
        }
    if (presentes == 4)
        return PtU("Liaisons de production : 4/4 déjà présentes (Composition → OF → Production et Charges → "
                   "Production).");
    return PtU("Liaisons de production : %1/4 présentes. À créer automatiquement : %2.")
        .arg(presentes)
        .arg(manquantes.join(QStringLiteral(", ")));
}

// ---- proposals

TComptesCategorie ComptesProposes(const QString &ANomMajuscules) {
    const auto contient = [&ANomMajuscules](std::initializer_list<const char *> AMots) {
        for (const char *m : AMots)
            if (ANomMajuscules.contains(QLatin1String(m)))
                return true;
        return false;
    };
    const auto c = [](const char *ATexte) { return QString::fromLatin1(ATexte); };
    if (contient({"MATI", "MP", "APPRO", "FOURN"}))
        return {c("31"), c("381"), QString(), QString(), c("601")};
    if (contient({"SEMI", "INTER"}))
        return {c("351"), QString(), QString(), c("724"), c("601")};
    if (contient({"FINI", "PROD", "FAB"}))
        return {c("355"), QString(), c("701"), c("724"), QString()};
    return {c("355"), c("381"), c("701"), c("724"), c("601")};
}

QStringList ListeJournaux(const TJsonValue &AJournaux) {
    QStringList l;
    if (AJournaux.is_array())
        for (const TJsonValue &j : AJournaux)
            l << TexteEtat(j, "codejournal").toUpper();
    for (const char *code : {"JSTOCK", "JACHAT", "JOD"})
        if (!l.contains(QLatin1String(code)))
            l << QLatin1String(code);
    return l;
}

QString JournalPropose(int ATypex, const TJsonValue &AJournaux) {
    const bool charges = ATypex == 15;
    const int preferes[2] = {charges ? 2 : 10, 5};
    for (int type : preferes) {
        if (!AJournaux.is_array())
            break;
        for (const TJsonValue &j : AJournaux)
            if (EntierEtat(j, "typex") == type)
                return TexteEtat(j, "codejournal").toUpper();
    }
    return charges ? QStringLiteral("JACHAT") : QStringLiteral("JSTOCK");
}

// ---- cost centres and keys

std::vector<TSectionProd> ModeleSections(int AProfil) {
    std::vector<TSectionProd> l;
    for (const TPtSection &s : PtSections(AProfil))
        l.push_back(
            {PtU(s.Code), PtU(s.Libelle), PtU(s.Parent), PtU(s.Nature), PtU(s.UniteOeuvre), s.Imputable});
    return l;
}

std::vector<TLigneCle> ModeleCles(int AProfil) {
    std::vector<TLigneCle> l;
    for (const TPtCle &c : PtCles(AProfil))
        l.push_back({c.Ordre, PtU(c.Source), PtU(c.Code), PtU(c.Libelle), PtU(c.Cible), c.Part});
    return l;
}

QStringList SectionsCanoniques(int AProfil) {
    switch (PtProfil(AProfil)) {
    case 1:
        return {QStringLiteral("ADMIN"), QStringLiteral("ENERG-M"), QStringLiteral("ATELIER")};
    case 2:
        return {QStringLiteral("ADMIN"), QStringLiteral("FROID"), QStringLiteral("MAINT"),
                QStringLiteral("TRANSFO"), QStringLiteral("CONDIT")};
    case 3:
        return {QStringLiteral("ADMIN"), QStringLiteral("MAINT"), QStringLiteral("USINAGE"),
                QStringLiteral("MONTAGE")};
    default:
        return {QStringLiteral("ADMIN"), QStringLiteral("MAINT"), QStringLiteral("ATEL-A"),
                QStringLiteral("ATEL-B")};
    }
}

TListesSections ListesSections(const std::vector<TSectionProd> &ASections) {
    TListesSections l;
    for (const TSectionProd &s : ASections) {
        const QString code = PtCode(s.Code);
        if (code.isEmpty() || !s.Imputable)
            continue;
        l.Cibles << code;
        const QString nature = PtNature(s.Nature);
        if (nature == QLatin1String("auxiliaire") || nature == QLatin1String("structure"))
            l.Sources << code;
    }
    return l;
}

void RepartirCle(std::vector<TLigneCle> &ALignes, int AOrdre, const QString &ASource, const QString &ACode,
                 const QString &ALibelle, const QStringList &ACibles) {
    const qint64 n = ACibles.size();
    if (n == 0)
        return;
    // In hundredths: the share truncated, the remainder what the truncation left.
    const qint64 part = 10000 / n;
    const qint64 reste = 10000 - part * n;
    for (qint64 i = 0; i < n; ++i) {
        const qint64 centiemes = i == 0 ? part + reste : part;
        ALignes.push_back({AOrdre, ASource, ACode, ALibelle, ACibles[int(i)], double(centiemes) / 100.0});
    }
}

std::vector<TLigneCle> GenererCles(const std::vector<TSectionProd> &ASections, int AProfil) {
    QStringList toutes, structures, auxiliaires, principales;
    for (const TSectionProd &s : ASections) {
        const QString code = PtCode(s.Code);
        if (code.isEmpty() || !s.Imputable)
            continue;
        toutes << code;
        const QString nature = PtNature(s.Nature);
        if (nature == QLatin1String("structure"))
            structures << code;
        else if (nature == QLatin1String("auxiliaire"))
            auxiliaires << code;
        else
            principales << code;
    }
    const QStringList canoniques = SectionsCanoniques(AProfil);
    if (std::all_of(canoniques.begin(), canoniques.end(),
                    [&toutes](const QString &c) { return PtContient(toutes, c); }))
        return ModeleCles(AProfil);
    std::vector<TLigneCle> lignes;
    if (principales.isEmpty())
        return lignes;
    const QString deversement = PtU("Déversement ");
    for (const QString &s : structures)
        RepartirCle(lignes, 10, s, QStringLiteral("CLE-") + s.left(20), deversement + s,
                    auxiliaires + principales);
    for (const QString &a : auxiliaires)
        RepartirCle(lignes, 20, a, QStringLiteral("CLE-") + a.left(20), deversement + a, principales);
    return lignes;
}

TSectionProd NouvelleSection(int ANombreApres) {
    return {QStringLiteral("SEC-%1").arg(ANombreApres),
            PtU("Nouvelle section analytique"),
            QString(),
            QStringLiteral("principale"),
            QStringLiteral("H"),
            true};
}

TLigneCle NouvelleLigneCle(const TListesSections &AListes) {
    const QString source = AListes.Sources.isEmpty() ? QString() : AListes.Sources.front();
    QString cible;
    for (const QString &c : AListes.Cibles)
        if (c.compare(source, Qt::CaseInsensitive) != 0) {
            cible = c;
            break;
        }
    return {10,
            source,
            source.isEmpty() ? QStringLiteral("CLE-NOUV") : QStringLiteral("CLE-") + source.left(20),
            PtU("Nouvelle clé de répartition"),
            cible,
            100};
}

QString LigneControleCles(const std::vector<TLigneCle> &ALignes) {
    QMap<QString, double> totaux; // by upper-cased code, so in alphabetical order without case
    for (const TLigneCle &l : ALignes) {
        const QString code = PtCode(l.CleCode);
        if (!code.isEmpty())
            totaux[code] += l.Part;
    }
    if (totaux.isEmpty())
        return PtU("Contrôle en direct : aucune clé de déversement définie (facultatif si vous n'avez pas de "
                   "sections auxiliaires).");
    QStringList codes = totaux.keys();
    std::sort(codes.begin(), codes.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QStringList parties;
    for (const QString &code : codes) {
        const double total = totaux.value(code);
        parties << PtU("%1 = %2 % (%3)")
                       .arg(code, PtDeuxDecimales(total),
                            std::abs(total - 100.0) <= 0.01 + 1e-9 ? PtU("OK") : PtU("À AJUSTER"));
    }
    return PtU("Contrôle en direct des clés (total requis = 100 %) : ") +
           parties.join(QStringLiteral("   |   "));
}

void ValiderSections(const std::vector<TSectionProd> &ASections, bool AAxeCentre) {
    if (!AAxeCentre)
        return;
    QSet<QString> vus;
    for (const TSectionProd &s : ASections) {
        const QString code = PtCode(s.Code);
        const QString nature = PtNature(s.Nature);
        if (code.isEmpty() || s.Libelle.trimmed().isEmpty())
            throw Exception(PtU("Chaque section analytique doit avoir un code et un libellé."));
        if (vus.contains(code))
            throw Exception(PtU("Le code section « %1 » est utilisé deux fois.").arg(code));
        vus.insert(code);
        if (nature != QLatin1String("principale") && nature != QLatin1String("auxiliaire") &&
            nature != QLatin1String("structure"))
            throw Exception(
                PtU("Section « %1 » : la nature doit être principale, auxiliaire ou structure.").arg(code));
        if (PtCode(s.Parent) == code)
            throw Exception(
                PtU("Section « %1 » : une section ne peut pas être sa propre parente.").arg(code));
    }
}

void ValiderCles(const std::vector<TSectionProd> &ASections, const std::vector<TLigneCle> &ALignes,
                 bool AAxeCentre) {
    if (!AAxeCentre || ALignes.empty())
        return;
    QStringList codes, imputables;
    for (const TSectionProd &s : ASections) {
        const QString code = PtCode(s.Code);
        if (code.isEmpty())
            continue;
        codes << code;
        if (s.Imputable)
            imputables << code;
    }
    const auto liste = [](const QStringList &AListe) {
        return AListe.isEmpty() ? PtU("(aucune)") : AListe.join(QStringLiteral(", "));
    };
    QStringList ordreCles;
    QMap<QString, double> totaux;
    for (const TLigneCle &l : ALignes) {
        const QString source = PtCode(l.Source), code = PtCode(l.CleCode), cible = PtCode(l.Cible);
        if (l.Ordre < 1)
            throw Exception(
                PtU("Clé « %1 » : l'ordre de cascade doit être strictement positif (ex. 10, 20).").arg(code));
        if (source.isEmpty() || code.isEmpty() || cible.isEmpty())
            throw Exception(
                PtU("Chaque ligne de déversement doit renseigner Source, Code clé et Section cible."));
        if (!PtContient(codes, source))
            throw Exception(
                PtU("Section source « %1 » absente de l'étape 5 (Axes & centres de coûts).\r\n"
                    "Sections définies à l'étape 5 : %2.\r\n"
                    "Choisissez une section existante dans la liste ou cliquez sur « Recharger les "
                    "clés du profil ».")
                    .arg(source, liste(codes)));
        if (!PtContient(imputables, cible))
            throw Exception(
                PtU("Section cible « %1 » absente ou marquée non imputable dans l'étape 5 (Axes & "
                    "centres de coûts).\r\n"
                    "Sections imputables disponibles à l'étape 5 : %2.\r\n"
                    "Choisissez une section imputable dans la liste ou cliquez sur « Recharger les "
                    "clés du profil » pour aligner automatiquement vos clés sur l'étape 5.")
                    .arg(cible, liste(imputables)));
        if (source == cible)
            throw Exception(PtU("La section « %1 » ne peut pas se déverser sur elle-même.").arg(source));
        if (!(l.Part > 0) || l.Part > 100)
            throw Exception(
                PtU("Clé « %1 » (%2) : le pourcentage doit être compris entre 0 et 100.").arg(code, cible));
        if (!totaux.contains(code))
            ordreCles << code;
        totaux[code] += l.Part;
    }
    for (const QString &code : ordreCles) {
        const double total = totaux.value(code);
        if (std::abs(total - 100.0) > 0.01 + 1e-9)
            throw Exception(
                PtU("La clé « %1 » totalise %2 % : ajustez ses lignes pour atteindre exactement 100 %")
                    .arg(code, PtDeuxDecimales(total)));
    }
}

} // namespace ProdAssistant
