// What the payroll set-up wizard decides without widgets: the lenient reading of the state, the
// checks of the grid steps and the payload, over the rows its grids keep.

#include "wizards/PaieAssistantDonnees.h"

#include "platform/Exception.h"
#include "platform/FormatSettings.h"
#include "platform/JsonFull.h"

#include <gtest/gtest.h>

using namespace PaieAssistant;

namespace {

QString Pd(const char *s) {
    return QString::fromUtf8(s);
}

// Runs the call and hands back the text of the Exception it raises, or a null QString when it
// returns normally, so one expectation can cover both refusals and acceptances. An exception of
// another type is not caught here and fails the test.
QString PdMessage(const std::function<void()> &AProc) {
    try {
        AProc();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

// Lists the keys in the order the object iterates them, without sorting, so the payload test can
// check the order of the keys as well as their presence.
std::vector<std::string> PdCles(const TJsonValue &AObjet) {
    std::vector<std::string> cles;
    for (auto it = AObjet.begin(); it != AObjet.end(); ++it)
        cles.push_back(it.key());
    return cles;
}

} // namespace

TEST(PaieAssistantDonneesTest, StateReadLeniently) {
    const TJsonValue etat = Json::Parse(Pd(R"({
      "mois": "2025-03-01",
      "constantes": [{"code": "SNMG", "libelle": "Salaire minimum", "valeur": 20000, "dateeffet": "2024-05-01", "existe": true},
                     {"code": "PANIER", "libelle": "Panier", "valeur": "12", "existe": "true"}],
      "rubriques": [{"id": "a", "code": "R0", "nature": 0, "cotisable": "true", "imposable": true, "ordre": "x"},
                    {"code": "R2", "nature": 2, "ordre": 30},
                    {"code": "R3", "nature": "3"},
                    {"code": "R4", "nature": 4}]})"));
    const TLecteurEtat l(etat, QDate(2026, 1, 1));
    EXPECT_EQ(l.Mois(), QDate(2025, 3, 1));

    const TLignes c = l.Constantes();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0][ColConst::Valeur].toDouble(), 20000);
    EXPECT_TRUE(c[0][ColConst::Existe].toBool());
    // A value given as text leaves the value in force empty; "true" as text is no Boolean.
    EXPECT_FALSE(c[1][ColConst::Valeur].isValid());
    EXPECT_FALSE(c[1][ColConst::Existe].toBool());
    // Date cells are read through a row source, whose Date turns a cell into a QDate. PANIER has
    // no dateeffet, so its Depuis is invalid, while its APartir still receives the state's month,
    // 2025-03-01, and not the default given to the reader.
    TSourceLignes s(ColConst::Nombre);
    s.Remplacer(c);
    EXPECT_EQ(s.Date(0, ColConst::Depuis), QDate(2024, 5, 1));
    EXPECT_FALSE(s.Date(1, ColConst::Depuis).isValid());
    EXPECT_EQ(s.Date(1, ColConst::APartir), QDate(2025, 3, 1));

    // Natures 0 and 4 read as Gain; an order that is no integer as 0.
    const TLignes r = l.Rubriques();
    ASSERT_EQ(r.size(), 4u);
    // Nature accepts a number written as text: "3" gives Information, whereas the text "12" in
    // valeur was dropped above.
    const char *natures[] = {"Gain", "Retenue", "Information", "Gain"};
    for (size_t i = 0; i < r.size(); ++i)
        EXPECT_EQ(r[i][ColRub::Nature].toString(), Pd(natures[i])) << i;
    EXPECT_FALSE(r[0][ColRub::Cotisable].toBool());
    EXPECT_TRUE(r[0][ColRub::Imposable].toBool());
    EXPECT_EQ(r[0][ColRub::Ordre].toInt(), 0);
    EXPECT_EQ(r[1][ColRub::Ordre].toInt(), 30);

    // No scale: no date (the wizard shows the reference month) and no bracket.
    EXPECT_FALSE(l.DateBareme().isValid());
    EXPECT_TRUE(l.Tranches().empty());
}

TEST(PaieAssistantDonneesTest, ReferenceMonthAndDates) {
    struct TCas {
        const char *Mois;
        QDate Attendu; // invalid: the reading raises
    };
    const QDate defaut(2026, 12, 1);
    // The values are raw JSON, hence the inner quotes: 12 and null reach the reader as a number
    // and a null. Those and the seven-character "2025-01" fall back to the default month. The
    // texts of ten characters or more are read as dates, and month 13, 30 February or letters
    // raise instead of falling back.
    const TCas cas[] = {{"\"2025-02-01\"", QDate(2025, 2, 1)},
                        {"\"2025-01\"", defaut},
                        {"12", defaut},
                        {"null", defaut},
                        {"\"2025-13-01\"", QDate()},
                        {"\"2025-02-30T00:00\"", QDate()},
                        {"\"abcdefghij\"", QDate()}};
    for (const TCas &c : cas) {
        const TJsonValue etat = Json::Parse(Pd("{\"mois\": %1}").arg(Pd(c.Mois)));
        if (c.Attendu.isValid()) {
            EXPECT_EQ(TLecteurEtat(etat, defaut).Mois(), c.Attendu) << c.Mois;
        } else {
            try {
                // The month is read by the constructor, so the exception comes before any accessor
                // is called. A try block is used instead of EXPECT_THROW because the message is
                // checked too, and ADD_FAILURE reports the case where nothing is raised.
                TLecteurEtat l(etat, defaut);
                ADD_FAILURE() << c.Mois;
            } catch (const EConvertError &e) {
                EXPECT_TRUE(e.Message().contains(QLatin1String("n'est pas une date correcte"))) << c.Mois;
            }
        }
    }
    // A malformed date of a constant stops the reading too.
    const TJsonValue etat = Json::Parse(Pd(R"({"constantes": [{"code": "A", "dateeffet": "2025-00-10"}]})"));
    EXPECT_THROW(TLecteurEtat(etat, defaut).Constantes(), EConvertError);
}

TEST(PaieAssistantDonneesTest, CodesOfConstantsAndItems) {
    struct TCas {
        const char *Code;
        bool Valide;
    };
    // Each code goes through both grids, since constants and items share the rule. The check runs
    // on the normalised code: " taux_1 " becomes TAUX_1 and passes. Twenty letters pass and
    // twenty-one do not, and a leading underscore is accepted where a leading digit is not.
    const TCas cas[] = {{"1TAUX", false},
                        {"TAUX-1", false},
                        {" taux_1 ", true},
                        {"_X", true},
                        {"ABCDEFGHIJKLMNOPQRST", true},
                        {"ABCDEFGHIJKLMNOPQRSTU", false},
                        {"TAUX É", false}};
    for (const TCas &c : cas) {
        TSourceLignes constantes(ColConst::Nombre);
        constantes.Remplacer({{Pd(c.Code), Pd("Libellé")}});
        const QString code = CodeNormalise(Pd(c.Code));
        EXPECT_EQ(PdMessage([&] { ValiderConstantes(constantes); }),
                  c.Valide
                      ? QString()
                      : Pd("Constante %1 : code invalide (lettres, chiffres et souligné, 20 caractères, sans "
                           "chiffre en tête).")
                            .arg(code))
            << c.Code;
        TSourceLignes rubriques(ColRub::Nombre);
        // The first cell is the tick to create the item. It must be true here, because an unticked
        // row is skipped and a bad code would then pass unnoticed.
        rubriques.Remplacer({{true, Pd(c.Code), Pd("Libellé")}});
        EXPECT_EQ(PdMessage([&] { ValiderRubriques(rubriques); }).isEmpty(), c.Valide) << c.Code;
    }
    EXPECT_EQ(CodeNormalise(Pd(" taux_1 ")), Pd("TAUX_1"));

    // A new value needs its date; rows without a code are ignored.
    TSourceLignes constantes(ColConst::Nombre);
    // The first row has a new value and no date, yet it passes because it has no code. The second
    // has only a value in force, the third cell, which needs no date. Its missing label is
    // accepted too, unlike an item's.
    constantes.Remplacer({{QString(), QString(), QVariant(), QVariant(), 5.0}, {Pd("snmg"), QString(), 1.0}});
    EXPECT_EQ(PdMessage([&] { ValiderConstantes(constantes); }), QString());
    constantes.SetValue(1, ColConst::Nouvelle, 20000.0);
    EXPECT_EQ(PdMessage([&] { ValiderConstantes(constantes); }),
              Pd("Constante SNMG : indiquez la date à partir de laquelle la valeur s'applique."));

    // Items: unticked rows are not checked; a blank label and a code met twice are refused.
    TSourceLignes rubriques(ColRub::Nombre);
    // The code 1X and its missing label would be refused if that row were ticked, so getting the
    // message about PRIME proves the skip. Setting the third code to "BASE " then collides with
    // "base", as codes are compared after trimming and upper-casing.
    rubriques.Remplacer(
        {{true, Pd("base"), Pd("Salaire")}, {false, Pd("1X"), QString()}, {true, Pd("PRIME"), Pd(" ")}});
    EXPECT_EQ(PdMessage([&] { ValiderRubriques(rubriques); }),
              Pd("Rubrique PRIME : le libellé est obligatoire."));
    rubriques.SetValue(2, ColRub::Code, Pd("BASE "));
    rubriques.SetValue(2, ColRub::Libelle, Pd("Autre"));
    EXPECT_EQ(PdMessage([&] { ValiderRubriques(rubriques); }),
              Pd("Le code de rubrique BASE est utilisé deux fois."));
}

TEST(PaieAssistantDonneesTest, ScaleChecks) {
    struct TCas {
        QVariant Borne1, Taux1, Borne2, Taux2;
        bool Date;
        const char *Message;
    };
    const QVariant vide;
    // A rate of 100 passes and 100.01 does not. A row with neither bound nor rate is ignored, but
    // one with only one of them is refused. Bounds are compared at four decimals, so 10000.00004
    // equals 10000.0000 and 10000.0001 does not. The date is required once a bracket is filled in;
    // an empty grid does without it.
    const TCas cas[] = {
        {0.0, 0.0, 10000.0, 100.0, true, ""},
        {0.0, 0.0, 10000.0, 100.01, true,
         "Les bornes sont positives ou nulles et les taux compris entre 0 et 100."},
        {-1.0, 0.0, vide, vide, true,
         "Les bornes sont positives ou nulles et les taux compris entre 0 et 100."},
        {0.0, -0.5, vide, vide, true,
         "Les bornes sont positives ou nulles et les taux compris entre 0 et 100."},
        {0.0, 0.0, 10000.0, vide, true, "Chaque tranche demande une borne inférieure et un taux."},
        {vide, 20.0, vide, vide, true, "Chaque tranche demande une borne inférieure et un taux."},
        {10000.0, 0.0, 10000.00004, 20.0, true, "Deux tranches ont la même borne inférieure (10000.0000)."},
        {10000.0, 0.0, 10000.0001, 20.0, true, ""},
        {0.0, 0.0, vide, vide, false, "Indiquez la date d'effet du barème."},
        {vide, vide, vide, vide, false, ""},
    };
    for (const TCas &c : cas) {
        TSourceLignes s(ColTranche::Nombre);
        s.Remplacer({{c.Borne1, c.Taux1}, {c.Borne2, c.Taux2}});
        EXPECT_EQ(PdMessage([&] { ValiderBareme(s, c.Date); }), Pd(c.Message))
            << c.Borne1.toString().toStdString() << " " << c.Borne2.toString().toStdString();
    }
    // The bound is written in the application's decimal separator.
    TFormatSettings &fs = FormatSettings();
    const QChar avant = fs.DecimalSeparator;
    fs.DecimalSeparator = QLatin1Char(',');
    TSourceLignes s(ColTranche::Nombre);
    s.Remplacer({{10000.0, 0.0}, {10000.00004, 20.0}});
    EXPECT_EQ(PdMessage([&] { ValiderBareme(s, true); }),
              Pd("Deux tranches ont la même borne inférieure (10000,0000)."));
    fs.DecimalSeparator = avant;
}

TEST(PaieAssistantDonneesTest, NewRowsAndTheirOrder) {
    TSourceLignes s(ColRub::Nombre);
    // Ajouter calls this for the row it has just added. The order is ten more than the 30 of row
    // B, and row C, which has none, does not disturb it. Filling a cell from this hook does not
    // count as touching the row, which is what CanAppendAnother looks at next.
    s.OnNouvelleLigne = [&s](int ARow) { s.SetValue(ARow, ColRub::Ordre, OrdreSuivant(s, ARow)); };
    s.Remplacer({{true, Pd("A"), Pd("a"), QVariant(), QVariant(), QVariant(), 10},
                 {true, Pd("B"), Pd("b"), QVariant(), QVariant(), QVariant(), 30},
                 {true, Pd("C"), Pd("c")}});
    EXPECT_TRUE(s.CanAppendAnother());
    const int r = s.Ajouter();
    EXPECT_EQ(s.Valeur(r, ColRub::Ordre).toInt(), 40);
    // A row just added and untouched is not followed by another one.
    EXPECT_FALSE(s.CanAppendAnother());
    s.SetValue(r, ColRub::Code, Pd("D"));
    EXPECT_TRUE(s.CanAppendAnother());
    EXPECT_EQ(OrdreSuivant(TSourceLignes(ColRub::Nombre), -1), 10);

    // Code and "create" cells are editable on new rows only.
    s.SetValue(0, ColRub::Existe, true);
    EXPECT_FALSE(CelluleModifiable(ColonnesRubriques(), ColRub::Existe, s, 0, ColRub::Code));
    EXPECT_FALSE(CelluleModifiable(ColonnesRubriques(), ColRub::Existe, s, 0, ColRub::Creer));
    EXPECT_TRUE(CelluleModifiable(ColonnesRubriques(), ColRub::Existe, s, 0, ColRub::Libelle));
    EXPECT_TRUE(CelluleModifiable(ColonnesRubriques(), ColRub::Existe, s, 1, ColRub::Code));
    EXPECT_FALSE(CelluleModifiable(ColonnesConstantes(), ColConst::Existe, s, 1, ColConst::Valeur));
}

TEST(PaieAssistantDonneesTest, PayloadInTheOrderTheDatabaseReadsIt) {
    TSourceLignes constantes(ColConst::Nombre), tranches(ColTranche::Nombre), rubriques(ColRub::Nombre),
        categories(ColCat::Nombre);
    TEntreesPayload e;
    // The payload builder reads the rows through these pointers, so the grids refilled further
    // down are seen by the next call without setting the fields again. The four sources must
    // outlive that call.
    e.Constantes = &constantes;
    e.Tranches = &tranches;
    e.Rubriques = &rubriques;
    e.Categories = &categories;
    e.Raison = Pd("   ");
    // Untouched, without employer: no "employeur", the six other keys, the creation entries.
    TJsonValue p = ConstruirePayload(e);
    EXPECT_EQ(PdCles(p), (std::vector<std::string>{"constantes", "bareme", "rubriques", "modele_type",
                                                   "categories_personnel", "documents"}));
    EXPECT_EQ(Json::Dump(p["bareme"]), Pd(R"({"dateeffet":"","tranches":[]})"));
    EXPECT_EQ(
        Json::Dump(p["documents"]),
        Pd(R"({"catfiche_nouvelle":"FICHE DE PAYE","catreglement_nouvelle":"REGLEMENT EMPLOYE",)"
           R"("catcompte_nouvelle":"EMPLOYES","liaison":false,"journal_nouveau":false,"compte_patronal":"",)"
           R"("modeles_comptables":false})"));

    e.IdEmployeur = Pd("e1");
    e.Raison = Pd(" SARL Atlas ");
    e.CpNumero = Pd(" 421 ");
    // The new value is what is sent: snmg goes out with 20000, not the 18000 in force. The row
    // whose code is a space is dropped. taux_hs keeps its new value although it has no date,
    // because building the payload does not validate. NOUVELLE has no new value, so neither valeur
    // nor dateeffet is written for it.
    constantes.Remplacer({{Pd(" snmg "), Pd(" Salaire minimum "), 18000.0, QVariant(), 20000.0,
                           CelluleDate(QDate(2025, 5, 1))},
                          {Pd(" "), Pd("ignorée")},
                          {Pd("taux_hs"), Pd("Majoration"), QVariant(), QVariant(), 50.0, QVariant()},
                          {Pd("NOUVELLE"), Pd("Sans valeur")}});
    e.DateBareme = QDate(2025, 1, 1);
    // The middle bracket lacks its bound and is left out, so three rows give two tranches.
    tranches.Remplacer({{0.0, 0.0}, {QVariant(), 20.0}, {30000.0, 23.0}});
    // Nature is matched without regard to case, so "retenue" gives 2, and the unknown "?" gives 1.
    // An empty order is sent as 0 and an empty tick as false. The unticked row is dropped, and the
    // existing row carries its id.
    rubriques.Remplacer(
        {{true, Pd("abc_1"), Pd(" Prime "), Pd("retenue"), true, QVariant(), 25, Pd(" 631 "), QString(),
          false},
         {false, Pd("NON"), Pd("décochée")},
         {true, Pd("EXIST"), Pd("Gardée"), Pd("?"), false, true, QVariant(), QString(), Pd("id-7"), true}});
    categories.Remplacer({{Pd("Cadres"), Pd("ALGERIE"), Pd("c1")}, {Pd("Ouvriers"), QString(), Pd("c2")}});
    e.ModeleType = true;
    e.CatFiche = Pd("f1");
    e.CatRegl = Pd("r1");
    e.CatCompte = Pd("k1");
    e.Journal = Pd("j1");
    e.Liaison = true;
    e.ModelesCompta = true;
    e.ComptePatronal = Pd(" 635 ");
    p = ConstruirePayload(e);
    EXPECT_EQ(PdCles(p), (std::vector<std::string>{"employeur", "constantes", "bareme", "rubriques",
                                                   "modele_type", "categories_personnel", "documents"}));
    EXPECT_EQ(Json::Dump(p["employeur"]),
              Pd(R"({"id":"e1","raisonsociale":"SARL Atlas","adresse":"","noadherent":"","regcom":"",)"
                 R"("matfiscal":"","artimpos":"","cpnumero":"421","cpauxilier":""})"));
    EXPECT_EQ(Json::Dump(p["constantes"]),
              Pd(R"([{"code":"SNMG","libelle":"Salaire minimum","valeur":20000.0,"dateeffet":"2025-05-01"},)"
                 R"({"code":"TAUX_HS","libelle":"Majoration","valeur":50.0,"dateeffet":""},)"
                 R"({"code":"NOUVELLE","libelle":"Sans valeur"}])"));
    EXPECT_EQ(
        Json::Dump(p["bareme"]),
        Pd(R"({"dateeffet":"2025-01-01","tranches":[{"borne":0.0,"taux":0.0},{"borne":30000.0,"taux":23.0}]})"));
    EXPECT_EQ(
        Json::Dump(p["rubriques"]),
        Pd(R"([{"id":"","code":"ABC_1","designation":"Prime","nature":2,"cotisable":true,"imposable":false,)"
           R"("ordre":25,"cpnumero":"631"},)"
           R"({"id":"id-7","code":"EXIST","designation":"Gardée","nature":1,"cotisable":false,)"
           R"("imposable":true,"ordre":0,"cpnumero":""}])"));
    EXPECT_EQ(Json::Dump(p["categories_personnel"]),
              Pd(R"([{"id":"c1","modele":"ALGERIE"},{"id":"c2","modele":""}])"));
    // Once ids are chosen, catfiche, catreglement and catcompte replace the keys that carried the
    // names to create, and journal replaces journal_nouveau.
    EXPECT_EQ(Json::Dump(p["documents"]),
              Pd(R"({"catfiche":"f1","catreglement":"r1","catcompte":"k1","liaison":true,"journal":"j1",)"
                 R"("compte_patronal":"635","modeles_comptables":true})"));
    // The journal to create follows the models' choice.
    e.Journal.clear();
    EXPECT_EQ(ConstruirePayload(e)["documents"]["journal_nouveau"], true);
}
