// The sources of dashboard figures without a server: the catalogue rows as read, the request
// JSON, the fixed keys of a source, the value texts and the relative change.

#include "dashboards/engine/TdbSources.h"

#include "platform/DateTime.h"
#include "platform/FormatSettings.h"

#include <gtest/gtest.h>

#include <QtCore/QDate>
#include <cmath>

namespace {

TTdbSource SourceVentesTest() {
    TTdbSource s;
    s.Colonnes = LireColonnes(QStringLiteral(
        R"([{"nom":"libelle"},{"nom":"ca","role":"mesure"},{"nom":"comparaison","role":"comparaison"},)"
        R"({"nom":"marge","role":"MESURE"},{"nom":"marge_comparaison","role":"comparaison"},)"
        R"({"nom":"nb","role":"mesure"},{"nom":"nb_comparaison","role":"info"}])"));
    LireParametresSource(QStringLiteral(R"({"axes":["client","Mois"]})"), s);
    return s;
}

TEST(TdbSources, ColumnsAreReadWithTheirDefaults) {
    // Five entries, three columns: the bare string and the nested array are skipped without
    // stopping the read, so the object between them still becomes c[2].
    const QList<TTdbColonne> c = LireColonnes(QStringLiteral(
        R"([{"nom":"ca"},{"nom":"marge","titre":"Marge","role":"MESURE","format":"Montant","agregation":"moyenne",)"
        R"("plusMieux":true},"texte",{"nom":12,"titre":null,"role":"cle","format":"taux","agregation":"aucune",)"
        R"("plusMieux":"true"}, [1]])"));
    // Fatal on purpose, since the lines below index the list up to 2.
    ASSERT_EQ(c.size(), 3);
    EXPECT_EQ(c[0].Nom, QStringLiteral("ca"));
    // Without "titre" the name serves as the title; without role, format or aggregation the column
    // is a text axis that is summed.
    EXPECT_EQ(c[0].Titre, QStringLiteral("ca"));
    EXPECT_EQ(c[0].Role, trAxe);
    EXPECT_EQ(c[0].Format, tfTexte);
    EXPECT_EQ(c[0].Agregation, taSomme);
    EXPECT_FALSE(c[0].PlusMieux);
    // Role and format names are matched whatever their case: "MESURE" and "Montant" are both
    // recognised.
    EXPECT_EQ(c[1].Role, trMesure);
    EXPECT_EQ(c[1].Format, tfMontant);
    EXPECT_EQ(c[1].Agregation, taMoyenne);
    EXPECT_TRUE(c[1].PlusMieux);
    // A numeric name is turned into text, and a null title counts as a missing one, hence "12" for
    // both.
    EXPECT_EQ(c[2].Nom, QStringLiteral("12"));
    EXPECT_EQ(c[2].Titre, QStringLiteral("12"));
    EXPECT_EQ(c[2].Role, trCle);
    EXPECT_EQ(c[2].Format, tfTaux);
    EXPECT_EQ(c[2].Agregation, taAucune);
    EXPECT_FALSE(c[2].PlusMieux); // only the JSON value true
    // JSON that is not an array, an empty text and plain garbage all give an empty list, not an
    // exception.
    for (const char *autre : {"{}", "12", "", "pas du json"})
        EXPECT_TRUE(LireColonnes(QString::fromLatin1(autre)).isEmpty()) << autre;
}

TEST(TdbSources, ParametersTakeOnlyValuesOfTheirKind) {
    TTdbSource s;
    const QString texte = QStringLiteral(
        R"({"ca":true,"top":"true","comparaison":1,"croise":true,"etat":false,"perso":true,"seuilCouverture":0.8,)"
        R"("jours":30.4,"axes":["client",3],"objectifs":"ca","explorer":["documents"],"filtres":["familles"],)"
        R"("base":"ventes","fixes":{"ca":"livre"}})");
    // Several keys carry a value of the wrong kind on purpose. Such a key must leave its field at
    // the default without disturbing the keys around it.
    LireParametresSource(texte, s);
    // The text is kept exactly as received, beside the fields read from it.
    EXPECT_EQ(s.Parametres, texte);
    EXPECT_TRUE(s.AvecCa);
    // The string "true" and, just below, the number 1 are not the JSON value true, so both flags
    // stay off.
    EXPECT_FALSE(s.AvecTop);
    EXPECT_FALSE(s.AvecComparaison);
    EXPECT_TRUE(s.AvecCroise);
    EXPECT_FALSE(s.Etat);
    EXPECT_TRUE(s.Perso);
    EXPECT_DOUBLE_EQ(s.SeuilCouverture, 0.8);
    // The days are a whole number: 30.4 is read as 30.
    EXPECT_EQ(s.Jours, 30);
    // Entries of a list are converted to text, so the number 3 becomes "3"; a lone string in place
    // of a list, as for "objectifs" below, gives an empty list.
    EXPECT_EQ(s.Axes, QStringList({QStringLiteral("client"), QStringLiteral("3")}));
    EXPECT_TRUE(s.Objectifs.isEmpty());
    EXPECT_EQ(s.Explorations, QStringList({QStringLiteral("documents")}));
    EXPECT_EQ(s.Filtres, QStringList({QStringLiteral("familles")}));
    EXPECT_EQ(s.Base, QStringLiteral("ventes"));
    // The fixed keys stay a JSON text, the form in which AppliquerFixes takes them.
    EXPECT_EQ(s.Fixes, QStringLiteral(R"({"ca":"livre"})"));

    TTdbSource vide;
    // Same rule for the remaining kinds: a string is no object for "fixes" and no number for
    // "jours", and null leaves the threshold at 0.
    LireParametresSource(QStringLiteral(R"({"fixes":"ca","jours":"7","seuilCouverture":null})"), vide);
    EXPECT_TRUE(vide.Fixes.isEmpty());
    EXPECT_EQ(vide.Jours, 0);
    EXPECT_EQ(vide.SeuilCouverture, 0);
    LireParametresSource(QStringLiteral("[1]"), vide);
    // Even a text that is not an object is recorded as the source's parameters.
    EXPECT_EQ(vide.Parametres, QStringLiteral("[1]"));
}

TEST(TdbSources, AxesMeasuresAndComparisonColumns) {
    const TTdbSource s = SourceVentesTest();
    // The empty axis and "total" are accepted although the source lists neither; listed axes match
    // in any case.
    for (const char *axe : {"", "total", "TOTAL", "client", "mois"})
        EXPECT_TRUE(s.AccepteAxe(QString::fromLatin1(axe))) << axe;
    EXPECT_FALSE(s.AccepteAxe(QStringLiteral("article")));
    // A source without any axis still accepts the total.
    EXPECT_TRUE(TTdbSource().AccepteAxe(QStringLiteral("Total")));
    // "libelle" comes first in the columns but is an axis, so the first column with the measure
    // role is "ca".
    EXPECT_EQ(s.PremiereMesure(), QStringLiteral("ca"));
    EXPECT_TRUE(TTdbSource().PremiereMesure().isEmpty());
    // The first measure falls back on "comparaison"; the others only have their own column.
    EXPECT_EQ(s.ColonneComparaison(QStringLiteral("ca")), QStringLiteral("comparaison"));
    EXPECT_EQ(s.ColonneComparaison(QStringLiteral("MARGE")), QStringLiteral("marge_comparaison"));
    EXPECT_TRUE(s.ColonneComparaison(QStringLiteral("nb")).isEmpty()); // its column is no comparison
    TTdbColonne c;
    EXPECT_TRUE(s.Colonne(QStringLiteral("Marge"), c));
    EXPECT_EQ(c.Role, trMesure);
    EXPECT_FALSE(s.Colonne(QStringLiteral("absente"), c));
    // A failed look-up also clears the output: c still held "marge" from the call above and must
    // come back empty.
    EXPECT_TRUE(c.Nom.isEmpty());
}

TEST(TdbSources, RequestJson) {
    struct Cas {
        const char *quoi;
        std::function<void(TTdbParametres &)> regler;
        const char *attendu;
    };
    // Typed with braces and capitals, but expected in the request in lower case and without
    // braces.
    const TGUID magasin = TextToGuid(QStringLiteral("{0190A1B2-0C01-7000-8000-00000000000A}"));
    // The results are compared as text, so these cases also fix the order of the keys and the
    // absence of spaces, not just the content.
    const Cas cas[] = {
        {"défauts", [](TTdbParametres &) {}, R"({"periode":"mois-en-cours","comparaison":"n-1"})"},
        {"dates sans période personnalisée",
         [](TTdbParametres &p) {
             // The dates are sent only with the custom period; here the period is still the
             // default one and they must not appear.
             p.Debut = DateTime::EncodeDate(2026, 1, 1);
             p.Fin = DateTime::EncodeDate(2026, 1, 31);
         },
         R"({"periode":"mois-en-cours","comparaison":"n-1"})"},
        {"période personnalisée et référence",
         [](TTdbParametres &p) {
             p.Periode = tpPersonnalisee;
             p.Debut = DateTime::EncodeDate(2026, 1, 1);
             p.Fin = DateTime::EncodeDate(2026, 1, 31);
             // The reference date goes out after the two bounds, in the same year-month-day form.
             p.Reference = DateTime::EncodeDate(2026, 2, 3);
             p.Comparaison = tcAucune;
         },
         R"({"periode":"personnalisee","debut":"2026-01-01","fin":"2026-01-31","reference":"2026-02-03",)"
         R"("comparaison":"aucune"})"},
        {"tout",
         [&](TTdbParametres &p) {
             p.Periode = tp12MoisGlissants;
             p.Comparaison = tcPrecedente;
             p.Magasins = {magasin};
             p.Ca = tcaLivre;
             p.Axe = QStringLiteral("client");
             p.Axe2 = QStringLiteral("mois");
             p.Top = 10;
             p.Autres = true;
             p.Tri = QStringLiteral("ca desc");
             p.ObjectifSource = QStringLiteral("ventes");
             p.ObjectifMesure = QStringLiteral("ca");
         },
         R"({"periode":"12-mois-glissants","comparaison":"precedente","magasins":["0190a1b2-0c01-7000-8000-00000000000a"],)"
         R"("ca":"livre","axe":"client","axe2":"mois","top":10,"autres":true,"tri":"ca desc",)"
         R"("objectif":{"source":"ventes","mesure":"ca"}})"},
        {"objectif incomplet, top nul",
         [](TTdbParametres &p) {
             // The objective needs both its source and its measure, so a source alone writes no
             // "objectif" key; a top of -2 is left out as well.
             p.ObjectifSource = QStringLiteral("ventes");
             p.Top = -2;
         },
         R"({"periode":"mois-en-cours","comparaison":"n-1"})"},
        {"suppléments sans écraser",
         [](TTdbParametres &p) {
             p.Supplements = QStringLiteral(R"({"periode":"annee","client":"Bédé","n":[1]})");
         },
         R"({"periode":"mois-en-cours","comparaison":"n-1","client":"B\u00e9d\u00e9","n":[1]})"},
        {"suppléments illisibles", [](TTdbParametres &p) { p.Supplements = QStringLiteral("[1,2]"); },
         R"({"periode":"mois-en-cours","comparaison":"n-1"})"},
        {"texte échappé", [](TTdbParametres &p) { p.Tri = QStringLiteral("é€"); },
         R"({"periode":"mois-en-cours","comparaison":"n-1","tri":"\u00e9\u20ac"})"},
    };
    for (const Cas &c : cas) {
        // Each case starts from fresh defaults, so that no setting leaks from one case to the
        // next.
        TTdbParametres p = TTdbParametres::Defaut();
        c.regler(p);
        EXPECT_EQ(p.VersJson(), QString::fromUtf8(c.attendu)) << c.quoi;
    }
}

TEST(TdbSources, FixedKeysOverrideTheRequest) {
    const QString requete = QStringLiteral(R"({"periode":"mois-en-cours","comparaison":"n-1"})");
    struct Cas {
        const char *fixes;
        const char *attendu; // nullptr: the request unchanged
    };
    // Fixed keys that are empty, not an object or unreadable leave the request as it was. A key
    // that overrides is taken out and written again at the end, which is why "periode" follows
    // "comparaison" in the fifth case.
    const Cas cas[] = {
        {"", nullptr},
        {"{}", nullptr},
        {"[1]", nullptr},
        {"pas du json", nullptr},
        {R"({"periode":"annee"})", R"({"comparaison":"n-1","periode":"annee"})"},
        {R"({"ca":"livre","familles":["a"]})",
         R"({"periode":"mois-en-cours","comparaison":"n-1","ca":"livre","familles":["a"]})"},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(AppliquerFixes(requete, QString::fromUtf8(c.fixes)),
                  c.attendu ? QString::fromUtf8(c.attendu) : requete)
            << c.fixes;
    // A request that is not an object cannot receive keys and comes back untouched.
    EXPECT_EQ(AppliquerFixes(QStringLiteral("[]"), QStringLiteral(R"({"ca":"livre"})")),
              QStringLiteral("[]"));
}

TEST(TdbSources, ValueTexts) {
    // FormatSettings() gives access to settings shared by the whole process. They are replaced by
    // the defaults for fixed expected texts and put back at the end, which the non-fatal EXPECT
    // checks in between do not prevent.
    const TFormatSettings avant = FormatSettings();
    FormatSettings() = TFormatSettings();
    // A rate is stored as a fraction: 0.125 is multiplied by 100 and shown with one decimal.
    EXPECT_EQ(FormaterValeur(tfTaux, 0.125), QStringLiteral("12.5 %"));
    // Numbers and amounts are rounded to the unit, so 1234567.6 reads 1 234 568.
    EXPECT_EQ(FormaterValeur(tfNombre, 1234567.6), QStringLiteral("1 234 568"));
    EXPECT_EQ(FormaterValeur(tfMontant, 1234.4), QStringLiteral("1 234 DA"));
    // A residue of floating-point sums must read as a plain zero.
    EXPECT_EQ(FormaterValeur(tfMontant, 1e-13), QStringLiteral("0 DA"));
    EXPECT_EQ(FormaterValeur(tfDate, QDate(2026, 3, 5)), QStringLiteral("05/03/2026"));
    // A date may also arrive as ISO text and must read like a real QDate.
    EXPECT_EQ(FormaterValeur(tfDate, QStringLiteral("2026-03-05")), QStringLiteral("05/03/2026"));
    EXPECT_EQ(FormaterValeur(tfTexte, QStringLiteral("Alger")), QStringLiteral("Alger"));
    EXPECT_EQ(FormaterValeur(tfTexte, 12), QStringLiteral("12"));
    for (TTdbFormat f : {tfTexte, tfMontant, tfNombre, tfTaux, tfDate}) {
        EXPECT_TRUE(FormaterValeur(f, QVariant()).isEmpty());
        EXPECT_TRUE(FormaterValeur(f, QVariant(QMetaType(QMetaType::Double))).isEmpty());
    }
    FormatSettings() = avant;
}

TEST(TdbSources, RelativeChange) {
    EXPECT_DOUBLE_EQ(Variation(110, 100), 0.1);
    // The difference is divided by the absolute value of the reference: (-50 + 100) / 100 = 0.5,
    // so a smaller loss reads as a rise.
    EXPECT_DOUBLE_EQ(Variation(-50, -100), 0.5);
    // 0.005 still serves as a reference: (1 - 0.005) / 0.005 = 199. The smaller references below,
    // of either sign, give NaN in place of a huge ratio.
    EXPECT_DOUBLE_EQ(Variation(1, 0.005), 199);
    EXPECT_TRUE(std::isnan(Variation(5, 0.001)));
    EXPECT_TRUE(std::isnan(Variation(5, -0.0049)));
}

TEST(TdbSources, NameTables) {
    // The tables are indexed by the enumeration, whose last value is tpPersonnalisee; a period
    // added without its name or label breaks these sizes.
    EXPECT_EQ(TdbPeriodeNoms().size(), tpPersonnalisee + 1);
    EXPECT_EQ(TdbPeriodeLibelles().size(), tpPersonnalisee + 1);
    // The -1 is what an unknown name would return, so a match cannot be confused with the
    // fallback; the next line shows the fallback itself.
    EXPECT_EQ(TdbIndexNom(TdbPeriodeNoms(), QStringLiteral("12-MOIS-GLISSANTS"), -1), tp12MoisGlissants);
    EXPECT_EQ(TdbIndexNom(TdbComparaisonNoms(), QStringLiteral("inconnue"), tcN1), tcN1);
    EXPECT_EQ(TdbCaDepuisTexte(QStringLiteral("Comptable")), tcaComptable);
    EXPECT_EQ(TdbCaDepuisTexte(QString()), tcaDefaut);
    EXPECT_EQ(TdbCaLibelles().value(tcaLivre), QStringLiteral("CA livré"));
}

} // namespace
