// What the production set-up wizard decides without widgets: the even split of a key, the keys
// of a section tree, the live check line, the checks of the sections and keys steps, and the
// account and journal proposals.

#include "wizards/ProdAssistantTables.h"
#include "platform/Exception.h"
#include "platform/JsonFull.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Decodes the literal as UTF-8, so accented texts such as "Clé" compare equal to what the wizard
// code returns, provided this source stays saved in UTF-8.
QString Pt(const char *s) {
    return QString::fromUtf8(s);
}

// Turns shares into whole hundredths of a percent so that lists compare exactly: 33.34 becomes
// 3334. Rounding matters here, since a product such as 33.34 * 100 may land just below the integer
// and a plain cast would then drop one unit.
std::vector<long> PtCentiemes(const std::vector<ProdAssistant::TLigneCle> &ALignes) {
    std::vector<long> l;
    for (const ProdAssistant::TLigneCle &c : ALignes)
        l.push_back(std::lround(c.Part * 100));
    return l;
}

// Runs a check and gives back its refusal text, or a null string when nothing was thrown. Qt
// compares a null and an empty string as equal, so a case table writes "" for "accepted". Another
// kind of exception is not caught here and fails the test.
QString PtRefus(const std::function<void()> &AProc) {
    try {
        AProc();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

// The initialiser is positional: order, source, key code, key label, target, share. Four
// neighbouring fields are strings, so swapping them in the structure would still compile and
// silently change what the cases mean. The order comes last among the parameters only to have a
// default.
ProdAssistant::TLigneCle PtLigne(const char *ASource, const char *ACle, const char *ACible, double APart,
                                 int AOrdre = 10) {
    return {AOrdre, Pt(ASource), Pt(ACle), Pt("Clé"), Pt(ACible), APart};
}

} // namespace

// The even share is cut, not rounded, to two decimals and the first target receives whatever is
// left, so the lines of a key add up to 100.
TEST(ProdAssistantTables, AKeyIsSplitEvenlyTheRemainderOnTheFirstTarget) {
    struct TCas {
        int Cibles;
        std::vector<long> Attendu;
    };
    // For six targets 100 / 6 is cut to 16.66; five of them make 83.30, which leaves 16.70 for the
    // first. Rounding to 16.67 would give 16.65 instead. For seven, six times 14.28 is 85.68 and
    // the first takes 14.32. No target means no line.
    const TCas cas[] = {{0, {}},
                        {1, {10000}},
                        {2, {5000, 5000}},
                        {3, {3334, 3333, 3333}},
                        {6, {1670, 1666, 1666, 1666, 1666, 1666}},
                        {7, {1432, 1428, 1428, 1428, 1428, 1428, 1428}}};
    for (const TCas &c : cas) {
        QStringList cibles;
        for (int i = 0; i < c.Cibles; ++i)
            cibles << QStringLiteral("S%1").arg(i);
        // The list starts with a line of another key, to show that the split appends to the
        // caller's list and does not replace it.
        std::vector<ProdAssistant::TLigneCle> lignes{PtLigne("X", "CLE-X", "Y", 100)};
        ProdAssistant::RepartirCle(lignes, 20, Pt("ADMIN"), Pt("CLE-ADMIN"), Pt("Déversement ADMIN"), cibles);
        lignes.erase(lignes.begin()); // the lines before stay as they were
        EXPECT_EQ(PtCentiemes(lignes), c.Attendu) << c.Cibles;
        // Targets keep the order in which they were given, and each new line carries the order and
        // key code of the call.
        for (size_t i = 0; i < lignes.size(); ++i) {
            EXPECT_EQ(lignes[i].Ordre, 20);
            EXPECT_EQ(lignes[i].Cible, cibles[int(i)]);
            EXPECT_EQ(lignes[i].CleCode, Pt("CLE-ADMIN"));
        }
    }
}

// Keys come from one of two paths: the profile's model with its own weights, or an even split
// worked out from the tree when the codes no longer match that model. The shares tell which path
// ran.
TEST(ProdAssistantTables, KeysOfASectionTree) {
    using namespace ProdAssistant;
    // The multi-workshop tree takes its model.
    std::vector<TSectionProd> arbre = ModeleSections(0);
    std::vector<TLigneCle> cles = GenererCles(arbre, 0);
    ASSERT_EQ(cles.size(), 5u);
    // These are the model's weights: 20 + 40 + 40 for CLE-ADMIN and 60 + 40 for CLE-MAINT. An even
    // split would have given 33.34 and 50.
    EXPECT_EQ(PtCentiemes(cles), (std::vector<long>{2000, 4000, 4000, 6000, 4000}));
    EXPECT_EQ(LigneControleCles(cles), Pt("Contrôle en direct des clés (total requis = 100 %) : CLE-ADMIN = "
                                          "100.00 % (OK)   |   CLE-MAINT = 100.00 % (OK)"));
    // ADMIN renamed: keys generated from the tree, structure first over the auxiliary and main
    // sections (the grouping node is not imputable), then the auxiliary over the main ones.
    arbre[4].Code = Pt(" direction ");
    cles = GenererCles(arbre, 0);
    ASSERT_EQ(cles.size(), 5u);
    // With three targets the structure section is spread 33.34, 33.33, 33.33; the auxiliary one
    // has only the two main sections left and gives 50 each.
    EXPECT_EQ(PtCentiemes(cles), (std::vector<long>{3334, 3333, 3333, 5000, 5000}));
    // The section code was typed as " direction ", so blanks are trimmed and letters raised before
    // the key code is built from it.
    EXPECT_EQ(cles[0].CleCode, Pt("CLE-DIRECTION"));
    EXPECT_EQ(cles[0].CleLibelle, Pt("Déversement DIRECTION"));
    EXPECT_EQ(cles[0].Ordre, 10);
    // MAINT is a target at order 10 and a source at order 20: the structure section gives to it
    // before it gives in turn, which is why the two orders must not be swapped.
    EXPECT_EQ((QStringList{cles[0].Cible, cles[1].Cible, cles[2].Cible}),
              (QStringList{Pt("MAINT"), Pt("ATEL-A"), Pt("ATEL-B")}));
    EXPECT_EQ(cles[3].CleCode, Pt("CLE-MAINT"));
    EXPECT_EQ(cles[3].Ordre, 20);
    // Only auxiliary and structure sections: nothing to spread to.
    EXPECT_TRUE(GenererCles({{Pt("MAINT"), Pt("m"), {}, Pt("auxiliaire"), {}, true},
                             {Pt("ADM"), Pt("a"), {}, Pt("Structure "), {}, true}},
                            0)
                    .empty());
    // The food profile: six sections, its grouping node in neither list, eight lines in three orders.
    const std::vector<TSectionProd> agro = ModeleSections(2);
    EXPECT_EQ(agro.size(), 6u);
    // Both lists follow the order of the tree. An auxiliary or structure section that is
    // imputable, such as FROID, stands in both of them.
    const TListesSections listes = ListesSections(agro);
    EXPECT_EQ(listes.Cibles,
              (QStringList{Pt("TRANSFO"), Pt("CONDIT"), Pt("FROID"), Pt("MAINT"), Pt("ADMIN")}));
    EXPECT_EQ(listes.Sources, (QStringList{Pt("FROID"), Pt("MAINT"), Pt("ADMIN")}));
    cles = GenererCles(agro, 2);
    ASSERT_EQ(cles.size(), 8u);
    EXPECT_EQ(cles[0].Ordre, 10);
    EXPECT_EQ(cles[4].Ordre, 20);
    EXPECT_EQ(cles[7].Ordre, 30);
    // Any other profile index is the multi-workshop one.
    EXPECT_EQ(ModeleSections(7).size(), 5u);
    // A negative index falls back to the first profile as well.
    EXPECT_EQ(SectionsCanoniques(-1), SectionsCanoniques(0));
}

TEST(ProdAssistantTables, NewRowsOfTheTwoGrids) {
    using namespace ProdAssistant;
    // The caller passes the number that goes into the code; nothing here looks for a section
    // already called SEC-6.
    const TSectionProd s = NouvelleSection(6);
    EXPECT_EQ(s.Code, Pt("SEC-6"));
    EXPECT_EQ(s.Nature, Pt("principale"));
    EXPECT_TRUE(s.Imputable);
    // The first list holds the sources and the second the targets. The first source is taken, then
    // the first target that differs from it, so "maint" is passed over for ATEL-A.
    TLigneCle l = NouvelleLigneCle({{Pt("MAINT")}, {Pt("maint"), Pt("ATEL-A")}});
    EXPECT_EQ(l.Source, Pt("MAINT"));
    EXPECT_EQ(l.Cible, Pt("ATEL-A")); // not the source, whatever its case
    EXPECT_EQ(l.CleCode, Pt("CLE-MAINT"));
    // A full share makes a key with a single line valid straight away.
    EXPECT_EQ(l.Part, 100);
    // Without any section the row still gets a placeholder key code, but its target stays blank,
    // which the check of the keys step refuses.
    l = NouvelleLigneCle({});
    EXPECT_EQ(l.CleCode, Pt("CLE-NOUV"));
    EXPECT_TRUE(l.Cible.isEmpty());
}

TEST(ProdAssistantTables, LiveCheckLine) {
    using namespace ProdAssistant;
    struct TCas {
        std::vector<TLigneCle> Lignes;
        const char *Attendu;
    };
    // A blank key code does not count as a key. Codes are grouped whatever their case and shown in
    // capitals, so k1 and K1 add up to 99.99. That total still passes, while 99.98 does not. Keys
    // are listed by code, B ahead of K1, although the lines of K1 come first.
    const TCas cas[] = {
        {{},
         "Contrôle en direct : aucune clé de déversement définie (facultatif si vous n'avez pas de sections "
         "auxiliaires)."},
        {{PtLigne("A", " ", "B", 40)},
         "Contrôle en direct : aucune clé de déversement définie (facultatif si "
         "vous n'avez pas de sections auxiliaires)."},
        {{PtLigne("A", "k1", "B", 50), PtLigne("A", "K1", "C", 49.99)},
         "Contrôle en direct des clés (total requis = 100 %) : K1 = 99.99 % (OK)"},
        {{PtLigne("A", "K1", "B", 50), PtLigne("A", "K1", "C", 49.98), PtLigne("A", "b", "C", 100)},
         "Contrôle en direct des clés (total requis = 100 %) : B = 100.00 % (OK)   |   K1 = 99.98 % (À "
         "AJUSTER)"},
    };
    for (const TCas &c : cas)
        EXPECT_EQ(LigneControleCles(c.Lignes), Pt(c.Attendu));
}

TEST(ProdAssistantTables, ChecksOfTheSectionsStep) {
    using namespace ProdAssistant;
    const std::vector<TSectionProd> base = ModeleSections(0);
    struct TCas {
        // Index of the row of the model tree to replace, or -1 to check the tree as it is.
        int Ligne;
        TSectionProd Section;
        bool Centre;
        const char *Refus;
    };
    // Row 1 is ATEL-A, so "atel-a " in row 2 is a duplicate once trimmed and raised. The
    // self-parent case also carries the nature " Principale": being refused for its parent shows
    // that the nature was accepted despite blank and capital. A parent code found nowhere is
    // accepted, and without the axis even a blank code passes.
    const TCas cas[] = {
        {-1, {}, true, ""},
        {1,
         {Pt(" "), Pt("x"), {}, Pt("principale"), {}, true},
         true,
         "Chaque section analytique doit avoir un code et un libellé."},
        {1,
         {Pt("A1"), Pt("  "), {}, Pt("principale"), {}, true},
         true,
         "Chaque section analytique doit avoir un code et un libellé."},
        {2,
         {Pt("atel-a "), Pt("x"), {}, Pt("principale"), {}, true},
         true,
         "Le code section « ATEL-A » est utilisé deux fois."},
        {2,
         {Pt("X"), Pt("x"), {}, Pt("atelier"), {}, true},
         true,
         "Section « X » : la nature doit être principale, auxiliaire ou structure."},
        {2,
         {Pt("X"), Pt("x"), Pt("x "), Pt(" Principale"), {}, true},
         true,
         "Section « X » : une section ne peut pas être sa propre parente."},
        {2, {Pt("X"), Pt("x"), Pt("NULLE-PART"), Pt("structure"), {}, true}, true, ""},
        {1, {Pt(" "), Pt(""), {}, Pt("?"), {}, true}, false, ""},
    };
    for (const TCas &c : cas) {
        // Each case starts from a fresh copy, so no replaced row leaks into the next one.
        std::vector<TSectionProd> s = base;
        if (c.Ligne >= 0)
            s[size_t(c.Ligne)] = c.Section;
        EXPECT_EQ(PtRefus([&] { ValiderSections(s, c.Centre); }), Pt(c.Refus)) << c.Refus;
    }
}

TEST(ProdAssistantTables, ChecksOfTheKeysStep) {
    using namespace ProdAssistant;
    const std::vector<TSectionProd> arbre = ModeleSections(0);
    struct TCas {
        std::vector<TLigneCle> Lignes;
        bool Centre;
        const char *Refus;
    };
    // Sources, targets and key codes match whatever their case, and 99.99 is accepted as a total.
    // ATELIERS exists but is not imputable, so it is refused as a target. A share of 150 is
    // reported as out of range, not as a wrong total, because lines are judged before sums; 0 is
    // refused and 100 accepted.
    const TCas cas[] = {
        {ModeleCles(0), true, ""},
        {{PtLigne("admin", "K", "ATEL-A", 50), PtLigne("ADMIN", "k", "atel-b", 49.99)}, true, ""},
        {{PtLigne("ADMIN", "K", "ATEL-A", 50), PtLigne("ADMIN", "K", "ATEL-B", 49.98)},
         true,
         "La clé « K » totalise 99.98 % : ajustez ses lignes pour atteindre exactement 100 %"},
        {{PtLigne("ADMIN", "K", "ATEL-A", 100, 0)},
         true,
         "Clé « K » : l'ordre de cascade doit être strictement positif (ex. 10, 20)."},
        {{PtLigne("ADMIN", "K", " ", 100)},
         true,
         "Chaque ligne de déversement doit renseigner Source, Code clé et Section cible."},
        {{PtLigne("USINE", "K", "ATEL-A", 100)},
         true,
         "Section source « USINE » absente de l'étape 5 (Axes & centres de coûts).\r\nSections définies à "
         "l'étape 5 : ATELIERS, ATEL-A, ATEL-B, MAINT, ADMIN.\r\nChoisissez une section existante dans la "
         "liste "
         "ou cliquez sur « Recharger les clés du profil »."},
        {{PtLigne("ADMIN", "K", "ATELIERS", 100)},
         true,
         "Section cible « ATELIERS » absente ou marquée non imputable dans l'étape 5 (Axes & centres de "
         "coûts).\r\nSections imputables disponibles à l'étape 5 : ATEL-A, ATEL-B, MAINT, "
         "ADMIN.\r\nChoisissez "
         "une section imputable dans la liste ou cliquez sur « Recharger les clés du profil » pour aligner "
         "automatiquement vos clés sur l'étape 5."},
        {{PtLigne("MAINT", "K", "maint", 100)},
         true,
         "La section « MAINT » ne peut pas se déverser sur elle-même."},
        {{PtLigne("ADMIN", "K", "ATEL-A", 150)},
         true,
         "Clé « K » (ATEL-A) : le pourcentage doit être compris entre 0 et 100."},
        {{PtLigne("ADMIN", "K", "ATEL-A", 0)},
         true,
         "Clé « K » (ATEL-A) : le pourcentage doit être compris entre 0 et 100."},
        // Without the CENTRE axis nothing is checked.
        {{PtLigne("", "", "ATELIERS", 150, 0)}, false, ""},
    };
    for (const TCas &c : cas)
        EXPECT_EQ(PtRefus([&] { ValiderCles(arbre, c.Lignes, c.Centre); }), Pt(c.Refus)) << c.Refus;
    // With no section at all the lists read "(aucune)".
    EXPECT_TRUE(PtRefus([] {
                    // Both A and B are unknown; the message is about the source, which is
                    // therefore checked before the target.
                    ValiderCles({}, {PtLigne("A", "K", "B", 100)}, true);
                }).contains(Pt("Sections définies à l'étape 5 : (aucune).")));
}

TEST(ProdAssistantTables, AccountsProposedByTheCategoryName) {
    struct TCas {
        const char *Nom;
        ProdAssistant::TComptesCategorie Attendu;
    };
    // The strings are the stock, purchase, sale, variation and consumption accounts, an empty one
    // meaning no proposal. A semi-finished name also contains "FINIS", yet it must get 351 and not
    // 355. A name that fits no rule, like EMBALLAGES, gets all five accounts.
    const TCas cas[] = {
        {"COMPOSANTS", {"31", "381", "", "", "601"}}, // "MP" in the name: raw materials
        {"PRODUITS SEMI-FINIS", {"351", "", "", "724", "601"}},
        {"PRODUITS FINIS", {"355", "", "701", "724", ""}},
        {"EMBALLAGES", {"355", "381", "701", "724", "601"}},
    };
    for (const TCas &c : cas) {
        const ProdAssistant::TComptesCategorie p = ProdAssistant::ComptesProposes(Pt(c.Nom));
        EXPECT_EQ((QStringList{p.Stock, p.Achat, p.Vente, p.Variation, p.Conso}),
                  (QStringList{c.Attendu.Stock, c.Attendu.Achat, c.Attendu.Vente, c.Attendu.Variation,
                               c.Attendu.Conso}))
            << c.Nom;
    }
    // Two digits are the shortest number accepted, and a letter anywhere refuses it.
    EXPECT_TRUE(ProdAssistant::NumeroCompteValide(Pt("61")));
    EXPECT_FALSE(ProdAssistant::NumeroCompteValide(Pt("6")));
    EXPECT_FALSE(ProdAssistant::NumeroCompteValide(Pt("6x1")));
}

TEST(ProdAssistantTables, JournalsProposedAndListed) {
    const TJsonValue journaux =
        Json::Parse(Pt(R"([{"typex": 5, "codejournal": "od"}, {"typex": 2, "codejournal": "ach"},
                           {"typex": 2, "codejournal": "ACH2"}, {"typex": 10, "codejournal": "jstock"}])"));
    const TJsonValue seulOd = Json::Parse(Pt(R"([{"typex": 5, "codejournal": "OD"}])"));
    const TJsonValue aucun = TJsonValue::array();
    // Type 15 takes the first journal of typex 2, so ACH wins over ACH2, and the code comes back
    // in capitals.
    EXPECT_EQ(ProdAssistant::JournalPropose(15, journaux), Pt("ACH"));
    EXPECT_EQ(ProdAssistant::JournalPropose(9, journaux), Pt("JSTOCK"));
    // When no journal suits the document type the OD one of typex 5 serves; only a dossier with no
    // journal at all gets the fixed names JACHAT and JSTOCK.
    EXPECT_EQ(ProdAssistant::JournalPropose(28, seulOd), Pt("OD"));
    EXPECT_EQ(ProdAssistant::JournalPropose(15, seulOd), Pt("OD"));
    EXPECT_EQ(ProdAssistant::JournalPropose(15, aucun), Pt("JACHAT"));
    EXPECT_EQ(ProdAssistant::JournalPropose(9, aucun), Pt("JSTOCK"));
    // The dossier's own codes come first, in capitals, followed by the standard names it lacks.
    // JSTOCK is in both sets and is listed once.
    EXPECT_EQ(ProdAssistant::ListeJournaux(journaux),
              (QStringList{Pt("OD"), Pt("ACH"), Pt("ACH2"), Pt("JSTOCK"), Pt("JACHAT"), Pt("JOD")}));
}

TEST(ProdAssistantTables, AuditLines) {
    // Only a JSON true counts as present; the text "true" of the second link makes it missing,
    // hence 3 of 4.
    const TJsonValue liaisons = Json::Parse(Pt(R"([{"existe": true, "libelle": "A"}, {"existe": "true",
        "libelle": "B"}, {"existe": true, "libelle": "C"}, {"existe": true, "libelle": "D"}])"));
    EXPECT_EQ(ProdAssistant::LigneLiaisons(liaisons),
              Pt("Liaisons de production : 3/4 présentes. À créer automatiquement : B."));
    const TJsonValue toutes = Json::Parse(Pt(R"([{"existe": true}, {"existe": true}, {"existe": true},
        {"existe": true}])"));
    EXPECT_EQ(ProdAssistant::LigneLiaisons(toutes),
              Pt("Liaisons de production : 4/4 déjà présentes (Composition → "
                 "OF → Production et Charges → Production)."));
    // Counts that are absent or not numbers, like the "x" of nb_of, read as 0, and a missing year
    // name gives the placeholder in brackets.
    const TJsonValue etat = Json::Parse(
        Pt(R"({"score": {"points": 30, "total": 100, "niveau": "Partiel", "points_attention": ["X"]},
                          "dossier": {"nb_magasins": 2, "nb_of": "x"}, "d": "12,5"})"));
    const QStringList l = ProdAssistant::LignesDiagnostic(etat);
    EXPECT_EQ(l[0], Pt("Exercice courant : (aucun exercice sélectionné)   |   Score de maturité Production & "
                       "Analytique : 30 / 100 (Partiel)"));
    EXPECT_EQ(l[1],
              Pt("Existant détecté : 2 magasin(s), 0 catégorie(s) stock, 0 composition(s), 0 OF, 0 doc. "
                 "production, 0 doc. charges, 0 fiche(s) de production."));
    // From the third line on come a blank line, the heading and one bullet for each point of
    // attention.
    EXPECT_EQ(l.mid(2), (QStringList{QString(),
                                     Pt("Points d'attention détectés (que cet assistant va résoudre "
                                        "automatiquement) :"),
                                     Pt("  • X")}));
    // A decimal sent as text may use a comma; an absent field gives the default passed by the
    // caller.
    EXPECT_EQ(ProdAssistant::DecimalEtat(etat, "d"), 12.5);
    EXPECT_EQ(ProdAssistant::DecimalEtat(etat, "absent", 10), 10);
}
