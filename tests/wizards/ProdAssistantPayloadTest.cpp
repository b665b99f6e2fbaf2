// The parts of the production set-up payload computed without widgets: keys and cascade rules
// from the key lines, default imputations, the lines of a posting model from the library the
// program carries, the axes, and the report the server answers.

#include "wizards/ProdAssistantPayload.h"
#include "accounting/ComptaModelesTypes.h"
#include "platform/JsonFull.h"
#include "wizards/ComptaAssistantTables.h"

#include <gtest/gtest.h>

using namespace ProdPayload;
using ProdAssistant::TLigneCle;
using ProdAssistant::TSectionProd;

namespace {

// The expected texts carry accents, so the literals are decoded as UTF-8 rather than Latin-1;
// plain ASCII codes elsewhere use QLatin1String.
QString Pp(const char *s) {
    return QString::fromUtf8(s);
}

// Fields are stored exactly as typed, with no trimming or change of case, so that any normalising
// seen in the results comes from the code under test.
TLigneCle PpLigne(int AOrdre, const char *ASource, const char *ACode, const char *ALibelle,
                  const char *ACible, double APart) {
    TLigneCle l;
    l.Ordre = AOrdre;
    l.Source = Pp(ASource);
    l.CleCode = Pp(ACode);
    l.CleLibelle = Pp(ALibelle);
    l.Cible = Pp(ACible);
    l.Part = APart;
    return l;
}

} // namespace

// A key is identified by its trimmed, upper-case code, and a rule by the pair of key and source.
// The seven lines therefore give three keys and three rules.
TEST(ProdAssistantPayloadTest, KeysAndCascadeRulesInOnePass) {
    const std::vector<TLigneCle> lignes = {
        PpLigne(10, " admin ", "cle-admin", " Frais généraux ", "maint", 20),
        PpLigne(10, "ADMIN", "CLE-ADMIN", "autre libellé", "ATEL-A", 80), // same key, same source
        PpLigne(20, "MAINT", "CLE-COMMUNE", "", "ATEL-A", 100),           // label blank: the code
        PpLigne(30, "FROID", "cle-commune", "", "ATEL-B", 100),           // same key from another source
        PpLigne(10, "ADMIN", "", "sans code", "ATEL-B", 10),              // ignored: no key code
        PpLigne(10, "ADMIN", "CLE-X", "sans cible", "  ", 10),            // ignored: no target
        PpLigne(40, "", "CLE-SEULE", "sans source", "ATEL-B", 100),       // a key, but no rule
    };
    // Both lists come from one walk over the lines and keep the order in which each key or pair is
    // first met. A line may feed one list and not the other: CLE-SEULE has no source, so it yields
    // a key without a rule.
    const TClesRepartitions r = ClesEtRepartitions(lignes);
    // Parsing the expected text and dumping it again removes its layout, so only content and array
    // order count. The first line of a key fixes its label: "Frais généraux" wins over "autre
    // libellé". Shares are appended without being normalised, which is why CLE-COMMUNE holds 100
    // for ATEL-A and 100 for ATEL-B.
    EXPECT_EQ(Json::Dump(r.Cles), Json::Dump(Json::Parse(Pp(R"([
        {"axe_code":"CENTRE","code":"CLE-ADMIN","libelle":"Frais généraux",
         "lignes":[{"section_code":"MAINT","valeur":20.0},{"section_code":"ATEL-A","valeur":80.0}]},
        {"axe_code":"CENTRE","code":"CLE-COMMUNE","libelle":"CLE-COMMUNE",
         "lignes":[{"section_code":"ATEL-A","valeur":100.0},{"section_code":"ATEL-B","valeur":100.0}]},
        {"axe_code":"CENTRE","code":"CLE-SEULE","libelle":"sans source",
         "lignes":[{"section_code":"ATEL-B","valeur":100.0}]}])"))));
    // The second ADMIN line adds a share to CLE-ADMIN but no second rule. CLE-COMMUNE appears
    // twice because MAINT and FROID both use it, each with the order of its own line.
    EXPECT_EQ(Json::Dump(r.Repartitions), Json::Dump(Json::Parse(Pp(R"([
        {"axe_code":"CENTRE","source_code":"ADMIN","cle_code":"CLE-ADMIN","ordre":10,"base_calcul":"charges"},
        {"axe_code":"CENTRE","source_code":"MAINT","cle_code":"CLE-COMMUNE","ordre":20,"base_calcul":"charges"},
        {"axe_code":"CENTRE","source_code":"FROID","cle_code":"CLE-COMMUNE","ordre":30,"base_calcul":"charges"}])"))));
}

// Accounts are proposed only towards sections that exist and are imputable; when a suitable
// section is missing, the pair is left out instead of being sent with a blank section.
TEST(ProdAssistantPayloadTest, DefaultImputationsFollowTheImputableSections) {
    const auto section = [](const char *ACode, bool AImputable) {
        TSectionProd s;
        s.Code = QLatin1String(ACode);
        s.Imputable = AImputable;
        return s;
    };
    struct TCas {
        std::vector<TSectionProd> Sections;
        const char *Attendu; // pairs "compte:section" separated by blanks
    };
    // The cases show 615 and 607 going to MAINT, 622 and 626 to ADMIN, and 607 a second time to
    // FROID when that section is present. "maint " comes out as MAINT, a MAINT that is not
    // imputable loses both its accounts, DIRECTION does not stand in for ADMIN, and ENERG-M takes
    // the maintenance accounts where there is no MAINT.
    const TCas cas[] = {
        {{section("ATELIERS", false), section("ATEL-A", true), section("maint ", true),
          section("ADMIN", true)},
         "615:MAINT 607:MAINT 622:ADMIN 626:ADMIN"},
        {{section("ATEL-A", true), section("MAINT", true), section("DIRECTION", true)},
         "615:MAINT 607:MAINT"},
        {{section("ATEL-A", true), section("MAINT", false), section("ADMIN", true)}, "622:ADMIN 626:ADMIN"},
        {{section("TRANSFO", true), section("FROID", true), section("MAINT", true), section("ADMIN", true)},
         "615:MAINT 607:FROID 607:MAINT 622:ADMIN 626:ADMIN"},
        {{section("ATELIER", true), section("ENERG-M", true), section("ADMIN", true)},
         "615:ENERG-M 607:ENERG-M 622:ADMIN 626:ADMIN"},
    };
    for (const TCas &c : cas) {
        QStringList paires;
        for (const TJsonValue &e : DefautsComptes(c.Sections)) {
            EXPECT_EQ(e.value("axe_code", std::string()), "CENTRE");
            // Joining the pairs in the order returned makes the comparison cover order and
            // duplicates as well as content.
            paires << Json::FromStd(e.value("cpnumero", std::string())) + QLatin1Char(':') +
                          Json::FromStd(e.value("section_code", std::string()));
        }
        EXPECT_EQ(paires.join(QLatin1Char(' ')), QLatin1String(c.Attendu));
    }
}

// The real library is loaded, so this test also fails if one of the two model identifiers or the
// order of the charge model's lines changes there.
TEST(ProdAssistantPayloadTest, ModelLinesFromTheLibrary) {
    const TJsonValue biblio = ComptaModelesTypes::Charger();
    const TJsonValue *charges =
        ComptaAssistant::ModeleParId(biblio, QStringLiteral("production-charges-tva"));
    const TJsonValue *detail =
        ComptaAssistant::ModeleParId(biblio, QStringLiteral("production-stock-multi-comptes"));
    // The lookups return pointers that are dereferenced below, so a missing model has to end the
    // test here.
    ASSERT_NE(charges, nullptr);
    ASSERT_NE(detail, nullptr);
    // The first run types no account, and the second types one with blanks around it, which must
    // be trimmed.
    for (const QString &compte : {QString(), QStringLiteral(" 615 ")}) {
        const TJsonValue lignes = LignesModele(*charges, compte);
        ASSERT_EQ(lignes.size(), (*charges)["lignes"].size());
        for (size_t i = 0; i < lignes.size(); ++i) {
            const TJsonValue &l = lignes[i], &source = (*charges)["lignes"][i];
            // The role serves to find the account and is not sent. The auxiliary account is sent,
            // but empty, and the six members listed below are copied unchanged from the library
            // line.
            EXPECT_FALSE(l.contains("role"));
            EXPECT_EQ(l["cpauxilier"], "");
            for (const char *membre :
                 {"libelle", "portee", "source_compte", "source_auxiliaire", "sens", "formule"})
                EXPECT_EQ(l[membre], source[membre]) << membre;
        }
        // The charge line takes the account typed on the charges row, else its role's.
        EXPECT_EQ(lignes[0]["cpnumero"], compte.isEmpty() ? "611" : "615");
        // These two lines keep their own accounts in both runs: the typed 615 replaces the account
        // of the charge line alone.
        EXPECT_EQ(lignes[1]["cpnumero"], "44566");
        EXPECT_EQ(lignes[2]["cpnumero"], "401");
        EXPECT_EQ(lignes[4]["cpnumero"], ""); // the treasury line's account comes from the payment
    }
    // Lines whose account comes from the articles send none.
    for (const TJsonValue &l : LignesModele(*detail, QString()))
        EXPECT_EQ(l["cpnumero"], "");
}

// The same ticks feed both the list sent to the server and the short text of codes, so the two
// have to agree on the order.
TEST(ProdAssistantPayloadTest, AxesTickedInTheirOrder) {
    TAxesCoches axes;
    EXPECT_TRUE(Axes(axes).empty());
    EXPECT_EQ(CodesAxes(axes), QLatin1String("(aucun)"));
    // The ticks are set in another order than the expected one, which shows that the result
    // follows a fixed order of axes.
    axes.Magasin = axes.Production = axes.Centre = true;
    EXPECT_EQ(CodesAxes(axes), QLatin1String("PRODUCTION CENTRE MAGASIN"));
    const TJsonValue souple = Axes(axes);
    ASSERT_EQ(souple.size(), 3u);
    // CENTRE is second among the three ticked axes yet carries order 3, so the numbers are not
    // recomputed from the ticks. The raw string needs its own delimiter because the label ends
    // with a parenthesis followed by a quote, which would close a plain one.
    EXPECT_EQ(Json::Dump(souple[1]),
              Json::Dump(Json::Parse(
                  Pp(R"j({"code":"CENTRE","libelle":"Centres de coûts industriels (ateliers & support)",
        "ordre":3,"obligatoire":false,"mode_controle":"avertir","source_metier":"manuel","synchroniser":false})j"))));
    // One flag moves every axis from a warning to a refusal: "obligatoire" becomes true and the
    // control mode "bloquer". CATPROD, ticked at the same time, takes its place between PRODUCTION
    // and CENTRE.
    axes.Bloquant = true;
    axes.CatProd = true;
    const TJsonValue strict = Axes(axes);
    ASSERT_EQ(strict.size(), 4u);
    EXPECT_EQ(strict[1]["code"], "CATPROD");
    EXPECT_EQ(strict[1]["source_metier"], "catproduction");
    for (const TJsonValue &a : strict) {
        EXPECT_EQ(a["obligatoire"], true);
        EXPECT_EQ(a["mode_controle"], "bloquer");
    }
}

// The four arguments are candidates in order of preference. The first that is not blank after
// trimming is returned, so " " is passed over and " 701 " comes back as 701.
TEST(ProdAssistantPayloadTest, DefaultAccountOfAnArticleCategory) {
    EXPECT_EQ(CompteCategorie(QStringLiteral("300"), QStringLiteral("701"), QString(), QString()),
              QLatin1String("300"));
    EXPECT_EQ(CompteCategorie(QStringLiteral(" "), QStringLiteral(" 701 "), QStringLiteral("381"),
                              QStringLiteral("31")),
              QLatin1String("701"));
    EXPECT_EQ(CompteCategorie(QString(), QString(), QStringLiteral("381"), QStringLiteral("31")),
              QLatin1String("381"));
    EXPECT_EQ(CompteCategorie(QString(), QString(), QString(), QStringLiteral("31")), QLatin1String("31"));
    // With no candidate at all the result is empty; QString compares null and empty as equal, so
    // either would pass.
    EXPECT_EQ(CompteCategorie(QString(), QString(), QString(), QString()), QString());
}

// Reading a report has no error result: whatever cannot be used gives empty texts.
TEST(ProdAssistantPayloadTest, ServerReportReadLeniently) {
    struct TCas {
        const char *Reponse;
        const char *Resume, *Score;
    };
    // Line feeds become CR LF in the summary. The score line depends on "etat_apres" being there:
    // if absent, the line is empty; if present without a score, the sentence is still written with
    // blanks in place of the figures. Valid JSON that is not an object is treated like text that
    // is not JSON.
    const TCas cas[] = {
        {R"({"resume":"A\nB","etat_apres":{"score":{"points":80,"total":100,"niveau":"Avancé"}}})", "A\r\nB",
         "Nouveau score de maturité Production & Analytique : 80 / 100 (Avancé)"},
        {R"({"resume":"Seul"})", "Seul", ""},
        {R"({"resume":"R","etat_apres":{}})", "R",
         "Nouveau score de maturité Production & Analytique :  /  ()"},
        {R"("texte")", "", ""},
        {"[1,2]", "", ""},
        {"", "", ""},
        {"pas du JSON", "", ""},
    };
    for (const TCas &c : cas) {
        const TRapport r = LireRapport(Pp(c.Reponse));
        EXPECT_EQ(r.Resume, Pp(c.Resume)) << c.Reponse;
        EXPECT_EQ(r.Score, Pp(c.Score)) << c.Reponse;
    }
    // An empty report leaves the summary and score blank but keeps the line breaks around them, so
    // the text starts with four CR LF pairs and then the fixed road map.
    const QString memo = TexteApresApplication(LireRapport(QString()));
    EXPECT_TRUE(memo.startsWith(QStringLiteral("\r\n\r\n\r\n\r\nFeuille de route")));
    EXPECT_TRUE(
        memo.endsWith(Pp("Coût de revient par production et Rapprochement production / comptabilité.")));
}
