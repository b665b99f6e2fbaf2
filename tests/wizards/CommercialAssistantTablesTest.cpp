// The commercial wizard's tables without widgets: label decoding, profile sets, the proposals of
// the profiles the users meet most, already-present marks and the reading of the audit state.

#include "wizards/CommercialAssistantTables.h"
#include "platform/JsonFull.h"

#include <gtest/gtest.h>

using namespace CommercialAssistant;

namespace {

QString U(const char *s) {
    return QString::fromUtf8(s);
}

// The row of a proposal whose name column holds ANom.
const TLigne *Ligne(const std::vector<TLigne> &ALignes, int ACol, const char *ANom) {
    // The pointer aims into the vector passed in, so the caller must keep that vector in a named
    // variable while using the row. The comparison is exact, case and accents included, and the
    // first match wins.
    for (const TLigne &l : ALignes)
        if (l[size_t(ACol)].toString() == U(ANom))
            return &l;
    return nullptr;
}

bool Retenu(const std::vector<TLigne> &ALignes, int ACol, const char *ANom) {
    const TLigne *l = Ligne(ALignes, ACol, ANom);
    // A missing row fails the test here and then reads as not kept. Without this check,
    // EXPECT_FALSE(Retenu(...)) would pass on a misspelt name. It has to be EXPECT, since ASSERT
    // needs a function returning void.
    EXPECT_NE(l, nullptr) << ANom;
    return l && l->at(0).toBool();
}

} // namespace

TEST(CommercialAssistantTables, LabelsDecodeBackToTheirTypes) {
    // Round trip: a label decodes to its number, which must encode back to the same text. Two
    // listed labels sharing one number would fail here.
    for (const QString &l : LibellesTypesDoc())
        EXPECT_EQ(LibelleTypeDoc(TypeDocDepuisLibelle(l)), l);
    // Outer spaces and case are ignored, É included, so "  réservation " gives 26 like
    // "Réservation". Unknown and empty labels both fall back to 1.
    struct {
        const char *Libelle;
        int Type;
    } cas[] = {
        {"Réservation", 26},          {"Échéancier", 19},      {"  réservation ", 26}, {"échéancier", 19},
        {"Ordre de fabrication", 33}, {"Commande fourn.", 30}, {"Inconnu", 1},         {"", 1}};
    for (const auto &c : cas)
        EXPECT_EQ(TypeDocDepuisLibelle(U(c.Libelle)), c.Type) << c.Libelle;
    // A number without a label still gets a readable text built from the number itself.
    EXPECT_EQ(LibelleTypeDoc(7), U("Type 7"));
    EXPECT_EQ(TypeArticleDepuisLibelle(U("Déchet / Rebut")), 16);
    EXPECT_EQ(TypeArticleDepuisLibelle(U("matière première")), 4);
    EXPECT_EQ(TypeArticleDepuisLibelle(U("Article composé")), 15);
    // The fallback for an unknown label differs by table: 2 for articles here, 1 for third parties
    // below and for documents above.
    EXPECT_EQ(TypeArticleDepuisLibelle(U("???")), 2);
    EXPECT_EQ(LibelleTypeArticle(12), U("Type 12"));
    EXPECT_EQ(TypeTiersDepuisLibelle(U("Fournisseurs")), 2);
    EXPECT_EQ(TypeTiersDepuisLibelle(U("Transporteurs")), 10);
    EXPECT_EQ(TypeTiersDepuisLibelle(U("autre")), 1);
    EXPECT_EQ(LibelleTypeTiers(6), U("Clients"));
    EXPECT_EQ(TypeTresorDepuisLibelle(U("Compte d'attente")), 2);
    EXPECT_EQ(TypeTresorDepuisLibelle(U("Compte banque")), 3);
    EXPECT_EQ(TypeTresorDepuisLibelle(U("Caisse")), 1);
}

TEST(CommercialAssistantTables, ProfileSetsMatchTheirMasks) {
    // Profile 10 belongs to each of these sets and profile 3 to none. Fabrication is Production
    // without profile 8.
    struct {
        uint16_t Masque;
        std::vector<int> Profils;
    } cas[] = {
        {Ensemble::Stock, {0, 1, 2, 5, 6, 7, 8, 9, 10}},
        {Ensemble::Commandes, {0, 2, 5, 6, 7, 9, 10}},
        {Ensemble::Comptoir, {1, 8, 10}},
        {Ensemble::Import, {2, 7, 10}},
        {Ensemble::Location, {4, 10}},
        {Ensemble::Maintenance, {4, 9, 10}},
        {Ensemble::Marques, {2, 6, 7, 10}},
        {Ensemble::Production, {5, 6, 7, 8, 10}},
        {Ensemble::Fabrication, {5, 6, 7, 10}},
    };
    for (const auto &c : cas) {
        std::vector<int> trouves;
        // Profiles are collected in ascending order and vectors compare element by element, so the
        // expected lists above must be ascending too.
        for (int p = 0; p < NombreProfils; ++p)
            if (DansEnsemble(c.Masque, p))
                trouves.push_back(p);
        EXPECT_EQ(trouves, c.Profils) << c.Masque;
    }
    EXPECT_EQ(CleProfil(3), QStringLiteral("services"));
    EXPECT_EQ(CleProfil(10), QStringLiteral("sur_mesure"));
}

TEST(CommercialAssistantTables, ServicesProposeNoStock) {
    const std::vector<TLigne> docs = ProposerDocuments(3);
    // Retenu also requires the row to exist: the delivery note is still listed for profile 3, just
    // not ticked.
    EXPECT_FALSE(Retenu(docs, ColDoc::Categorie, "BON DE LIVRAISON"));
    EXPECT_FALSE(Retenu(docs, ColDoc::Categorie, "BON DE RECEPTION"));
    // No document kept moves stock.
    for (const TLigne &l : docs)
        EXPECT_FALSE(l[ColDoc::Retenir].toBool() && l[ColDoc::Stock].toBool())
            << l[ColDoc::Categorie].toString().toStdString();
    const TOptionsProfil o = ProposerOptions(3);
    EXPECT_FALSE(o.CreerStock);
    // With no audit state the values come from the profile alone: base 1 for profile 3, base 0 for
    // profile 0.
    EXPECT_EQ(ProposerCoutRevient(nullptr, 3).Base, 1);
    EXPECT_EQ(ProposerCoutRevient(nullptr, 0).Base, 0);
    const std::vector<TLigne> tiers = ProposerTiers(3);
    EXPECT_TRUE(Retenu(tiers, ColTiers::Categorie, "CLIENTS PARTICULIERS"));
    EXPECT_TRUE(Retenu(tiers, ColTiers::Categorie, "CLIENTS ENTREPRISES"));
    EXPECT_FALSE(Retenu(tiers, ColTiers::Categorie, "CLIENTS GROSSISTES"));
}

TEST(CommercialAssistantTables, RestaurationSellsWithAutomaticProduction) {
    const std::vector<TLigne> docs = ProposerDocuments(8);
    const TLigne *comptoir = Ligne(docs, ColDoc::Categorie, "VENTE COMPTOIR");
    // ASSERT ends the test here, because the next lines dereference the pointer.
    ASSERT_NE(comptoir, nullptr);
    EXPECT_TRUE((*comptoir)[ColDoc::Retenir].toBool());
    EXPECT_TRUE((*comptoir)[ColDoc::CliDiv].toBool());
    EXPECT_TRUE((*comptoir)[ColDoc::FlgProdAuto].toBool());
    EXPECT_TRUE((*comptoir)[ColDoc::FlgEnProd].toBool());
    const TLigne *prod = Ligne(docs, ColDoc::Categorie, "PRODUCTION AUTOMATIQUE");
    ASSERT_NE(prod, nullptr);
    EXPECT_EQ((*prod)[ColDoc::Format].toString(), QStringLiteral("PRDA@yy/#####"));
    EXPECT_EQ((*prod)[ColDoc::Typex].toInt(), 9);
    EXPECT_TRUE((*prod)[ColDoc::FlgProdAuto].toBool());
    EXPECT_TRUE(ProposerOptions(8).StockNegatif);
    EXPECT_FALSE(ProposerOptions(0).StockNegatif);
    // These rows must be present but unticked; Retenu reports an absent one as a failure of its
    // own.
    for (const char *n : {"BON DE RETOUR CLIENT", "FACTURE AVOIR ACHAT", "BON DE RETOUR FOURNISSEUR"})
        EXPECT_FALSE(Retenu(docs, ColDoc::Categorie, n)) << n;
}

TEST(CommercialAssistantTables, SurMesureTakesEveryDocument) {
    const std::vector<TLigne> docs = ProposerDocuments(10);
    EXPECT_EQ(docs.size(), 23u);
    for (const TLigne &l : docs) {
        EXPECT_TRUE(l[ColDoc::Retenir].toBool()) << l[ColDoc::Categorie].toString().toStdString();
        const int t = l[ColDoc::Typex].toInt();
        // These four types carry mode 3 in the proposal and the others 0. A row of type 26, for
        // example, must hold 0.
        if (t == 9 || t == 11 || t == 33 || t == 28)
            EXPECT_EQ(l[ColDoc::TypeProd].toInt(), 3);
        else
            EXPECT_EQ(l[ColDoc::TypeProd].toInt(), 0);
    }
    EXPECT_TRUE(Retenu(docs, ColDoc::Categorie, "BON DE RESERVATION"));
    EXPECT_EQ(ProposerOptions(6).TypeProdIndex, 1);
    EXPECT_EQ(ProposerOptions(5).ProdNom, U("FABRICATION ATELIER"));
}

TEST(CommercialAssistantTables, PresenceIgnoresTheCaseOfPlainLettersOnly) {
    const TJsonValue etat =
        Json::Parse(U(R"({"catdocs":[{"categorie":"facture de vente"},{"categorie":"bon de réception"}],
                                             "catprix":"pas un tableau"})"));
    // The stored name is in lower case and the searched one in capitals; they match because they
    // hold plain letters alone.
    EXPECT_TRUE(ExisteDansEtat(&etat, "catdocs", "categorie", U("FACTURE DE VENTE")));
    // É and é are different letters for this test.
    EXPECT_FALSE(ExisteDansEtat(&etat, "catdocs", "categorie", U("BON DE RÉCEPTION")));
    EXPECT_TRUE(ExisteDansEtat(&etat, "catdocs", "categorie", U("BON DE RéCEPTION")));
    // "catprix" holds a string where a list is expected. It must read as having no entries rather
    // than raise an error.
    EXPECT_FALSE(ExisteDansEtat(&etat, "catprix", "categorie", U("TARIF")));
    EXPECT_FALSE(ExisteDansEtat(nullptr, "catdocs", "categorie", U("FACTURE DE VENTE")));
    // The row is copied out of the temporary vector, so marking it changes this copy alone. Index
    // 1 relies on the order in which the documents are proposed.
    TLigne l = ProposerDocuments(3)[1]; // BON DE LIVRAISON, not proposed for services
    MarquerPresence(l, true, ColDoc::Etat, ColDoc::Existe);
    // Marking a row as present also ticks it, overriding the profile, which had left it unticked.
    EXPECT_TRUE(l[ColDoc::Retenir].toBool());
    EXPECT_EQ(l[ColDoc::Etat].toString(), U("Déjà présent"));
    EXPECT_TRUE(l[ColDoc::Existe].toBool());
}

TEST(CommercialAssistantTables, CostPriceFromTheStateOrTheDefaults) {
    const TJsonValue configure = Json::Parse(QStringLiteral(
        R"({"cout_revient":{"configure":true,"mode_imputation":1,"base_imputation":2,"taux_forfaitaire":"7.5",
            "inclure_employes":false,"inclure_paie":true}})"));
    // The saved settings win over those of profile 0. The rate is stored as the text "7.5" and
    // must still read as 7.5.
    TCoutRevient c = ProposerCoutRevient(&configure, 0);
    EXPECT_EQ(c.Methode, 1);
    EXPECT_EQ(c.Base, 2);
    EXPECT_DOUBLE_EQ(c.Taux, 7.5);
    EXPECT_FALSE(c.Employes);
    EXPECT_TRUE(c.Paie);
    const TJsonValue partiel = Json::Parse(QStringLiteral(R"({"cout_revient":{"configure":true}})"));
    c = ProposerCoutRevient(&partiel, 3);
    // Once "configure" is true the profile no longer counts. The missing keys give method 2, base
    // 0 and rate 0, whereas profile 3 would have given base 1 and rate 10.
    EXPECT_EQ(c.Methode, 2);
    EXPECT_EQ(c.Base, 0);
    EXPECT_DOUBLE_EQ(c.Taux, 0);
    const TJsonValue non =
        Json::Parse(QStringLiteral(R"({"cout_revient":{"configure":"true","mode_imputation":0}})"));
    c = ProposerCoutRevient(&non, 3);
    // Here "configure" is the text "true", not the boolean, so the whole block is ignored. Its
    // mode 0 is dropped and the defaults of profile 3 apply: 2, 1 and 10.
    EXPECT_EQ(c.Methode, 2);
    EXPECT_EQ(c.Base, 1);
    EXPECT_DOUBLE_EQ(c.Taux, 10);
    EXPECT_TRUE(c.Employes);
}

TEST(CommercialAssistantTables, DiagnosticOfEachMode) {
    const QStringList nouveau = LignesDiagnostic(true, nullptr);
    // value() returns an empty string past the end of the list, so a diagnostic that is too short
    // fails the comparison instead of reading out of range.
    EXPECT_EQ(nouveau.value(0), U("MODE CRÉATION D'UN NOUVEAU DOSSIER POSTGRESQL"));
    EXPECT_TRUE(nouveau.value(2).startsWith(QStringLiteral("1. ")));
    EXPECT_TRUE(nouveau.value(5).startsWith(QStringLiteral("4. ")));
    EXPECT_EQ(
        LignesDiagnostic(false, nullptr),
        QStringList{U("Aucun dossier ouvert : passez en mode « Créer un nouveau dossier PostgreSQL ».")});
    const TJsonValue etat =
        Json::Parse(U(R"({"database":"gestion","exercice":2026,"score":"40","niveau":"Partiel",
        "compteurs":{"docs_vente":3,"docs_achat":"2"},"attention":["Aucun tarif de vente."]})"));
    const QStringList l = LignesDiagnostic(false, &etat);
    EXPECT_EQ(
        l.value(0),
        U("DOSSIER OUVERT : gestion   |   EXERCICE : 2026   |   SCORE COMMERCIAL : 40 / 100 (Partiel)"));
    EXPECT_EQ(l.value(1), QString(78, QChar(0x2500)));
    // The purchase counter is the text "2" and still counts as 2. The production counter is absent
    // from the state and prints as 0.
    EXPECT_TRUE(l.value(2).startsWith(U("Documents : 3 vente(s), 2 achat(s), 0 prod.")));
    // The first seven lines, 0 to 6, are there whatever the findings. Then come the heading and
    // one bulleted line for each entry of "attention".
    EXPECT_EQ(l.mid(7), (QStringList{U("Points à compléter :"), U("  • Aucun tarif de vente.")}));
    const TJsonValue complet = Json::Parse(QStringLiteral(R"({"attention":[]})"));
    // With an empty "attention" list this sentence closes the diagnostic in place of the heading
    // and its bullets.
    EXPECT_EQ(
        LignesDiagnostic(false, &complet).last(),
        U("Le socle commercial est complet. Vous pouvez relancer l'assistant pour ajouter des catégories ou "
          "rapports manquants."));
}

TEST(CommercialAssistantTables, BaseNameFromTheDossierName) {
    // Outer spaces are trimmed and the inner one becomes an underscore. The flag asks for lower
    // case; with false, below, the capitals stay.
    EXPECT_EQ(NomBaseDepuisDossier(U("  Ma Société "), true), U("ma_société"));
    EXPECT_EQ(NomBaseDepuisDossier(U("Ma Société"), false), U("Ma_Société"));
    // Lowering touches plain letters alone: T becomes t while É stays a capital.
    EXPECT_EQ(NomBaseDepuisDossier(U("ÉTÉ 2026"), true), U("ÉtÉ_2026"));
}
