// The lines module over a real dossier: statements and saving, order numbers, empty and
// duplicate lines, lots, linked charges and the computation written back to the rows.

#include "tests/documents/LignesTestSupport.h"

#include "framework/documents/engine/DistribCharge.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QDate>
#include <array>
#include <cmath>

namespace {

using ModuleListFactureTest = LignesTest;

// --- statements and saving ---

TEST_F(ModuleListFactureTest, WrittenColumnsMakeTheInsertAndUpdate) {
    // The size, the first name and the last name pin the order of the list, so adding or moving a
    // column means updating these figures together with the two statements.
    ASSERT_EQ(ColonnesListFacture().size(), 107);
    EXPECT_EQ(ColonnesListFacture().front(), QStringLiteral("id"));
    EXPECT_EQ(ColonnesListFacture().back(), QStringLiteral("codetva_id"));
    const QString insert = ListFactureInsertSQL();
    const QString update = ListFactureUpdateSQL();
    // Each colon is taken for one bound parameter, so a cast written with a double colon in either
    // statement would change the count as well.
    EXPECT_EQ(insert.count(QLatin1Char(':')), 107);
    // The generated identifier comes back with the insert itself, which spares a second query to
    // learn it.
    EXPECT_TRUE(insert.endsWith(QStringLiteral("RETURNING id\r\n")));
    EXPECT_EQ(update.count(QLatin1Char(':')), 107); // 106 columns and the key
    // The key selects the row to update and must not be among the assigned columns; the trailing
    // comma is what tells an assignment from the final condition.
    EXPECT_FALSE(update.contains(QStringLiteral(" id = :id,")));
}

// Lines put on a new document are saved (the new ones in one statement, with their creation stamp),
// read back through the view's select, changed and deleted (softly) in a second save.
TEST_F(ModuleListFactureTest, LinesRoundTripThroughTheView) {
    const TGUID cat = Categorie(1, "flgtva = true");
    // With 6 units per carton, the quantity of 12 put on the line below must give 2 cartons.
    const TGUID art = Article({.code = "A1", .qutcarton = 6, .tvavente = 19});
    const TGUID art2 = Article({.code = "A2"});
    const TGUID doc = Document(1, cat);
    Module(cat, 1);
    Ouvrir();
    TScriptedPrompts prompts;
    for (const TGUID &a : {art, art2}) {
        // The line is left open after this call: the price and label are set on it, then
        // calculHorizontal derives the amounts, and Post has to come last so that they are kept.
        ASSERT_TRUE(module->InsertOrUpdateArt(a, TGUID(), TGUID(), 12, true, false));
        Lignes().FieldByName(QStringLiteral("prixuht"))->SetAsFloat(5);
        Lignes().FieldByName(QStringLiteral("libelle"))->SetAsString(QStringLiteral("Ligne é"));
        module->calculHorizontal();
        Lignes().Post();
    }
    // The lines were made before the module knew any document. Its identifier is set first, lines
    // without an article are dropped, then every remaining line receives the document as its
    // owner; without that owner the reopening below would not find them.
    params->SetId(doc);
    module->CheckListfactureOrphelin();
    module->ScanRecords(true, [&] { Lignes().FieldByName(QStringLiteral("codefact_id"))->SetAsGuid(doc); });
    // The statements that write lines, as the table's rules see them.
    ExecAdmin(QStringLiteral("create table ecritures_lignes (n serial); "
                             "create function compter_ecriture() returns trigger language plpgsql as "
                             "$$ begin insert into ecritures_lignes default values; return null; end $$; "
                             "create trigger compter_ecriture after insert on listfacture for each statement "
                             "execute function compter_ecriture()"));
    {
        // The trigger fires once per insert statement whatever the number of rows, so two lines
        // sent together add one row to the counting table, while two separate inserts would add
        // two.
        TKvPgTransaction tr(*db);
        Lignes().ApplyUpdates();
        tr.Commit();
    }
    // The statement count concerns the first save alone, so the trigger goes now; the counting
    // table stays, as the next query reads it.
    ExecAdmin(QStringLiteral("drop trigger compter_ecriture on listfacture"));
    // One row brings four figures, read below by position: statements, lines, distinct
    // identifiers, and lines stamped within the last hour. The distinct count shows that lines
    // inserted together do not share an identifier.
    auto ecrit = TKvPgSql::CreateRead(
        QStringLiteral("select (select count(*) from ecritures_lignes), count(*), count(distinct id), "
                       "count(*) filter (where datecreation between now() - interval '1 hour' and now()) "
                       "from listfacture where codefact_id = :d"),
        true);
    ecrit->ParamByName(QStringLiteral("d"))->SetAsGuid(doc);
    ecrit->Execute();
    EXPECT_EQ(ecrit->AsInt64(0), 1) << "the new lines go in one statement";
    EXPECT_EQ(ecrit->AsInt64(1), 2);
    EXPECT_EQ(ecrit->AsInt64(2), 2);
    EXPECT_EQ(ecrit->AsInt64(3), 2) << "each new line has its creation stamp";
    // Reopening reads the lines back from the database, so the checks that follow do not just see
    // the values still held in memory.
    Ouvrir();
    ASSERT_EQ(Lignes().RecordCount(), 2);
    Lignes().First();
    EXPECT_EQ(S("codearticle"), QStringLiteral("A1"));
    EXPECT_EQ(N("quantite"), 12);
    EXPECT_EQ(N("quantcarton"), 2);
    // 12 units at 5 make 60 before tax; the 19 % of the article does not enter this amount.
    EXPECT_EQ(N("montantht"), 60);
    EXPECT_EQ(S("libelle"), QStringLiteral("Ligne é"));
    EXPECT_EQ(I("nordre"), 1);
    EXPECT_EQ(S("flaglot"), QStringLiteral("N"));

    // The second save mixes one changed line and one deleted line in the same ApplyUpdates. The
    // quantity is changed without calculHorizontal, hence only the quantity is checked afterwards.
    Lignes().Edit();
    Lignes().FieldByName(QStringLiteral("quantite"))->SetAsFloat(3);
    Lignes().Post();
    Lignes().Last();
    Lignes().Delete();
    {
        TKvPgTransaction tr(*db);
        Lignes().ApplyUpdates();
        tr.Commit();
    }
    Ouvrir();
    // The view leaves out lines that carry a deletion date, whereas the count made directly on the
    // table still finds the deleted one.
    ASSERT_EQ(Lignes().RecordCount(), 1);
    EXPECT_EQ(N("quantite"), 3);
    auto q = TKvPgSql::CreateRead(
        QStringLiteral(
            "select count(*) from listfacture where codefact_id = :d and datesuppression is not null"),
        true);
    q->ParamByName(QStringLiteral("d"))->SetAsGuid(doc);
    q->Execute();
    EXPECT_EQ(q->AsInt64(0), 1); // the deleted line is kept, marked
}

// --- order of lines ---

TEST_F(ModuleListFactureTest, CheckNordreNumbersOldLinesAndKeepsDuplicateGroups) {
    // Each pair is nordre then nordredup, before and after the call. A pair of zeros is a line
    // that has no number yet.
    struct Cas {
        const char *nom;
        std::vector<std::pair<int, int>> avant, apres;
    };
    // Numbered lines keep their pair even across a gap: 1 then 5 stays as it is. Lines at zero
    // continue after the numbers in place, so a first line at 1 followed by two zeros gives 1, 2,
    // 3, each with nordredup 1.
    const std::vector<Cas> cas = {
        {"old document", {{0, 0}, {0, 0}, {0, 0}}, {{1, 1}, {2, 1}, {3, 1}}},
        {"duplicates kept",
         {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}},
         {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}}},
        {"old lines after numbered ones", {{1, 1}, {0, 0}, {0, 0}}, {{1, 1}, {2, 1}, {3, 1}}},
        {"a gap is kept", {{1, 1}, {5, 1}, {5, 2}}, {{1, 1}, {5, 1}, {5, 2}}},
    };
    const TGUID cat = Categorie(1);
    const TGUID art = Article();
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // A new document for each case keeps the lines of the previous cases out of the numbering.
        const TGUID doc = Document(1, cat);
        int rang = 0;
        // The running rank serves as the quantity, which gives the lines of a case distinct
        // quantities while their numbers may be equal.
        for (const auto &[n, d] : c.avant)
            Ligne(doc, 1, art, ++rang,
                  QStringLiteral("nordre = %1, nordredup = %2").arg(n).arg(d).toUtf8().constData());
        Module(cat, 1, doc);
        Ouvrir();
        module->checkNordre();
        std::vector<std::pair<int, int>> lu;
        module->ScanRecords([&] { lu.emplace_back(I("nordre"), I("nordredup")); });
        EXPECT_EQ(lu, c.apres);
    }
}

TEST_F(ModuleListFactureTest, NextOrdreAndRecalculOrdre) {
    const TGUID cat = Categorie(1);
    const TGUID art = Article();
    Module(cat, 1);
    EXPECT_EQ(module->NextOrdre(), 1); // lines not open
    Ouvrir();
    EXPECT_EQ(module->NextOrdre(), 1); // no line

    const TGUID doc = Document(1, cat);
    Ligne(doc, 1, art, 1, "nordre = 4, nordredup = 1");
    Ligne(doc, 1, art, 2, "nordre = 4, nordredup = 2");
    Ligne(doc, 1, art, 3, "nordre = 7, nordredup = 1");
    Module(cat, 1, doc);
    Ouvrir();
    // The next number is the highest one plus one, here 7 + 1, and not the number of lines plus
    // one, which would give 4 and collide with existing lines.
    EXPECT_EQ(module->NextOrdre(), 8);
    // Unlike checkNordre, this renumbers everything: (4,1), (4,2), (7,1) become (1,1), (2,1),
    // (3,1), so the gap closes and the duplicate group is split into separate numbers.
    module->RecalculOrdre();
    EXPECT_EQ(Colonne("nordre"), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Colonne("nordredup"), (std::vector<double>{1, 1, 1}));
}

TEST_F(ModuleListFactureTest, EmptyLinesAreDeletedAndComposedLinesKept) {
    const TGUID cat = Categorie(1);
    const TGUID art = Article();
    const TGUID doc = Document(1, cat);
    Ligne(doc, 1, art, 1, "nordre = 1");
    Module(cat, 1, doc);
    Ouvrir();
    Lignes().Append(); // neither article nor composed article
    Lignes().FieldByName(QStringLiteral("libelle"))->SetAsString(QStringLiteral("vide"));
    Lignes().Post();
    Lignes().Append(); // a composed article without article
    Lignes().FieldByName(QStringLiteral("codeartcompos_id"))->SetAsGuid(art);
    Lignes().Post();
    Lignes().Append(); // left in insert mode: posted first
    Lignes().FieldByName(QStringLiteral("libelle"))->SetAsString(QStringLiteral("vide aussi"));
    // The saved line and the two posted ones make three; the line still being inserted is not
    // counted until it is posted.
    ASSERT_EQ(Lignes().RecordCount(), 3);

    module->CheckListfactureOrphelin();
    std::vector<std::pair<TGUID, TGUID>> restent;
    module->ScanRecords([&] { restent.emplace_back(G("codeart_id"), G("codeartcompos_id")); });
    // A line survives if it has either an article or a composed article. Both lines holding
    // nothing but a label are gone, including the one that was pending when the check began.
    EXPECT_EQ(restent, (std::vector<std::pair<TGUID, TGUID>>{{art, TGUID()}, {TGUID(), art}}));

    Module(cat, 1); // a document without lines: nothing happens
    Ouvrir();
    module->CheckListfactureOrphelin();
    EXPECT_EQ(Lignes().RecordCount(), 0);
}

// --- duplicate lines ---

TEST_F(ModuleListFactureTest, RemoveDupArticlesMergesByKey) {
    // The amount goes into montantht, or into thtdevise for an import file. Lines are inserted
    // without a unit price, so a price read back later comes from the merge.
    struct LigneCas {
        double quantite, montant;
        const char *libelle = "";
    };
    struct Cas {
        const char *nom;
        int kind;
        std::vector<LigneCas> lignes;
        // quantity, amount, unit price of the lines left, in order
        std::vector<std::array<double, 3>> restent;
    };
    // A merge adds quantities and amounts, then divides: 100 / 10 gives 10, and 20 / 3 gives 6.67
    // with two decimals. Lines left alone keep their price of 0. A zero amount or a different
    // label prevents merging, and a pair whose quantities cancel out, 4 and -4, disappears.
    const std::vector<Cas> cas = {
        {"2 + 3 + 5", 1, {{2, 20}, {3, 30}, {5, 50}}, {{10, 100, 10}}},
        {"zero amount apart", 1, {{2, 20}, {3, 30}, {5, 50}, {1, 0}}, {{10, 100, 10}, {1, 0, 0}}},
        {"another label apart", 1, {{2, 20}, {3, 30, "autre"}}, {{2, 20, 0}, {3, 30, 0}}},
        {"4 and -4 both deleted", 1, {{4, 40}, {-4, -40}}, {}},
        {"price rounded by the category", 1, {{1, 10}, {2, 10}}, {{3, 20, 6.67}}},
        {"import file merges the currency amount", 5, {{2, 20}, {3, 30}}, {{5, 50, 10}}},
    };
    const TGUID art = Article();
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const TGUID cat = Categorie(c.kind, "arrondi = 2");
        const TGUID doc = Document(c.kind, cat);
        int n = 0;
        for (const LigneCas &l : c.lignes)
            Ligne(doc, c.kind, art, l.quantite,
                  QStringLiteral("nordre = %1, %2 = %3, libelle = '%4'")
                      .arg(++n)
                      .arg(c.kind == 5 ? QStringLiteral("thtdevise") : QStringLiteral("montantht"))
                      .arg(l.montant)
                      .arg(QString::fromUtf8(l.libelle))
                      .toUtf8()
                      .constData());
        Module(cat, c.kind, doc);
        Ouvrir();
        module->RemoveDupArticles();
        std::vector<std::array<double, 3>> lu;
        // Import files are merged on their currency columns, so the amount and the price are read
        // from there for kind 5.
        const char *montant = c.kind == 5 ? "thtdevise" : "montantht";
        const char *prix = c.kind == 5 ? "puadevise" : "prixuht";
        module->ScanRecords([&] { lu.push_back({N("quantite"), N(montant), N(prix)}); });
        EXPECT_EQ(lu, c.restent);
        // The lines left are numbered again from 1 without gaps, whatever was merged or deleted
        // before them.
        EXPECT_EQ(Colonne("nordre").size(), c.restent.size());
        for (size_t i = 0; i < c.restent.size(); ++i)
            EXPECT_EQ(Colonne("nordre")[i], double(i + 1));
    }
}

TEST_F(ModuleListFactureTest, RemoveDupArticlesReturnsToTheRememberedLineInEditMode) {
    const TGUID cat = Categorie(1);
    const TGUID a = Article({.code = "A"}), b = Article({.code = "B"});
    const TGUID doc = Document(1, cat);
    Ligne(doc, 1, a, 1, "nordre = 1, montantht = 10");
    Ligne(doc, 1, a, 1, "nordre = 2, montantht = 10");
    Ligne(doc, 1, b, 1, "nordre = 3, montantht = 10");
    Module(cat, 1, doc);
    Ouvrir();
    // The cursor is put on the line of B, which no merge touches. Joining the two lines of A moves
    // through the rows, so the method has to come back to B by itself, and it leaves that line
    // open for editing.
    Lignes().Last();
    module->RemoveDupArticles();
    EXPECT_EQ(Lignes().RecordCount(), 2);
    EXPECT_EQ(S("codearticle"), QStringLiteral("B"));
    EXPECT_EQ(Lignes().State(), dsEdit);
}

// --- lots ---

TEST_F(ModuleListFactureTest, ChoisirLotOpensTheListOnlyAboveOneLiveLot) {
    const TGUID art = Article(), marque = TGUID::New(), autreMarque = TGUID::New();
    const TGUID cat = Categorie(1);
    Module(cat, 1);
    std::vector<std::pair<TGUID, TGUID>> demandes;
    const TGUID choisi = TGUID::New();
    // The callback plays the part of the selection list: it records the article and brand it was
    // asked for and answers with a fixed identifier, so the test sees both whether the list opened
    // and what it was given.
    module->ChoixLot = [&](const TGUID &a, const TGUID &m) {
        demandes.emplace_back(a, m);
        return choisi;
    };
    const auto lot = [&](const TGUID &m, bool supprime = false) {
        Exec("insert into lot (nom, codeart_id, codemark_id, datesuppression) values ('L', :p1, :p2, case "
             "when :p3 = 1 "
             "then now() end)",
             {art, m, supprime ? 1 : 0});
    };
    EXPECT_TRUE(module->choisirLot(TGUID(), marque).IsEmpty());
    EXPECT_TRUE(module->choisirLot(art, marque).IsEmpty()); // no lot
    // After these three inserts the brand has one live lot and one deleted lot, and the third
    // belongs to another brand. Neither of the last two may count, so the list stays closed and
    // the answer is empty.
    lot(marque);
    lot(marque, true);
    lot(autreMarque);
    EXPECT_TRUE(module->choisirLot(art, marque).IsEmpty()); // one live lot of that brand
    EXPECT_TRUE(demandes.empty());
    // A second live lot of the same brand makes a choice necessary: the list is asked exactly once
    // and its answer is returned unchanged.
    lot(marque);
    EXPECT_EQ(module->choisirLot(art, marque), choisi);
    EXPECT_EQ(demandes, (std::vector<std::pair<TGUID, TGUID>>{{art, marque}}));
}

TEST_F(ModuleListFactureTest, SetInfoLotCopiesTheLotAndItsCartonSize) {
    // A lot with its own quantity imposes it as the carton size, 24 here; a lot at 0 leaves the 12
    // of the article.
    struct Cas {
        double quantiteLot;
        double cartonAttendu;
    };
    const TGUID cat = Categorie(1);
    const TGUID art = Article({.qutcarton = 12});
    for (const Cas &c : {Cas{24, 24}, Cas{0, 12}}) {
        SCOPED_TRACE(c.quantiteLot);
        const TGUID lot = TGUID::New();
        Exec("insert into lot (id, nom, codeart_id, datelot, dateperempt, quantite) values (:p1, 'LOT-7', "
             ":p2, "
             "'2026-01-02', '2027-05-06', :p3)",
             {lot, art, c.quantiteLot});
        Module(cat, 1);
        Ouvrir();
        TScriptedPrompts prompts;
        // SetInfoLot writes into the current line, so a line has to exist first.
        ASSERT_TRUE(module->InsertOrUpdateArt(art, TGUID(), TGUID(), 0, true, false));
        module->SetInfoLot(lot);
        EXPECT_EQ(S("numlot"), QStringLiteral("LOT-7"));
        EXPECT_EQ(DateTime::ToQDate(Lignes().FieldByName(QStringLiteral("dateperempt"))->AsDateTime()),
                  QDate(2027, 5, 6));
        EXPECT_EQ(N("qutcarton"), c.cartonAttendu);
        module->SetInfoLot(TGUID::New()); // no such lot: nothing changes
        EXPECT_EQ(S("numlot"), QStringLiteral("LOT-7"));
    }
}

// --- linked charges ---

TEST_F(ModuleListFactureTest, SupportChargesByKindAndLinkType) {
    // The kind belongs to the category and liste to the lines of the module; they differ for
    // consumption lines, which are list -9 of a category of kind 9.
    struct Cas {
        const char *nom;
        int kind, liste;
        std::vector<int> types; // link categories of the category
        bool attendu;
        int typeLien;
    };
    // The type returned is not necessarily the one stored: an import file linked with 11 answers
    // 12. For purchases a leading 10 hides the 12 behind it; 10 is both the lowest type and the
    // first inserted, so the case does not settle which of the two decides.
    const std::vector<Cas> cas = {
        {"purchase with 12", 3, 3, {12}, true, 12},
        {"purchase with 13 only", 3, 3, {13}, false, 0},
        {"purchase whose first type is 10", 3, 3, {10, 12}, false, 0},
        {"import with 11", 5, 5, {11}, true, 12},
        {"production with 13", 9, 9, {13}, true, 13},
        {"consumption lines", 9, -9, {13}, false, 0},
        {"sales", 1, 1, {12}, false, 0},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const TGUID cat = Categorie(c.kind);
        const TGUID lie = Categorie(20);
        // A link takes two rows: one attaches the type to the category of the document, the other
        // attaches the linked category to that first row.
        for (int t : c.types) {
            const TGUID clf = TGUID::New();
            Exec("insert into catlienfacture (id, typex, catfact_id) values (:p1, :p2, :p3)", {clf, t, cat});
            Exec("insert into doclienfacture (typex, codecat_id, catfact_id) values (:p1, :p2, :p3)",
                 {t, clf, lie});
        }
        Module(cat, c.liste);
        EXPECT_EQ(module->SupportCharges(), c.attendu);
        EXPECT_EQ(module->TypelienCharge(), c.typeLien);
        // The charges object exists exactly when charges are supported, so callers must test it
        // before use in the other cases.
        EXPECT_EQ(module->Charges() != nullptr, c.attendu);
        EXPECT_EQ(module->SupportGlobalCharges(), c.liste == 9);
    }
}

TEST_F(ModuleListFactureTest, SupportChargesWithATypeAndTheCachedAnswer) {
    const TGUID cat = Categorie(5);
    const TGUID lie = Categorie(20);
    const TGUID clf = TGUID::New();
    Exec("insert into catlienfacture (id, typex, catfact_id) values (:p1, 11, :p2)", {clf, cat});
    Exec("insert into doclienfacture (typex, codecat_id, catfact_id) values (11, :p1, :p2)", {clf, lie});
    Module(cat, 5);
    EXPECT_TRUE(module->SupportCharges(11));
    EXPECT_FALSE(module->SupportCharges(10)); // no row for that type
    EXPECT_FALSE(module->SupportCharges(13)); // not a type of import files
    // This call without a type has to precede the deletion: it is what fills the cached answer
    // checked below.
    EXPECT_TRUE(module->SupportCharges());
    // With the rows gone, the call without a type and CheckCharge still answer yes, while the call
    // with a type queries the table again and answers no.
    Exec("delete from doclienfacture");
    EXPECT_TRUE(module->SupportCharges());    // cached
    EXPECT_FALSE(module->SupportCharges(11)); // asked again
    EXPECT_TRUE(module->CheckCharge());
}

// --- computation written back ---

TEST_F(ModuleListFactureTest, ComputationsWriteOnlyWhatChanged) {
    const TGUID cat = Categorie(1, "flgtva = true");
    const TGUID art = Article();
    const TGUID doc = Document(1, cat);
    Ligne(doc, 1, art, 2, "nordre = 1, prixuht = 50, tva = 19");
    Ligne(doc, 1, art, 1, "nordre = 2, prixuht = 10, tva = 9");
    Module(cat, 1, doc);
    Ouvrir();
    Lignes().First();
    Lignes().Edit();
    // The method works on the current line, which must be in edit mode: 2 x 50 gives 100, 19 % of
    // it gives 19, and the two make 119.
    module->calculHorizontal();
    EXPECT_EQ(N("montantht"), 100);
    EXPECT_EQ(N("totaltva"), 19);
    EXPECT_EQ(N("montanttc"), 119);
    Lignes().Post();

    // The second line had no amount yet and receives 1 x 10, while the first already holds 100 and
    // keeps it.
    module->calculVertical();
    EXPECT_EQ(Colonne("montantht"), (std::vector<double>{100, 10}));
    TCalCulTotaux t;
    module->CalculInfoTotaux(&t);
    EXPECT_EQ(t.cmontantht, 110);
    // 19 on the first line and 9 % of 10 on the second make 19.9; the sum is compared with a
    // tolerance because 0.9 has no exact binary form.
    EXPECT_DOUBLE_EQ(t.ctotaltva, 19.9);
    {
        // Saving empties the list of pending changes, so the count checked after the second
        // computation can come from that computation alone.
        TKvPgTransaction tr(*db);
        Lignes().ApplyUpdates();
        tr.Commit();
    }
    module->calculVertical(); // nothing changes: no row is modified
    EXPECT_EQ(Lignes().ChangeCount(), 0);
}

TEST_F(ModuleListFactureTest, ChangesOfListTypeAndStoresReachEveryLine) {
    const TGUID cat = Categorie(7);
    const TGUID art = Article();
    const TGUID doc = Document(7, cat);
    Ligne(doc, 7, art, 1);
    Ligne(doc, 7, art, 2);
    Module(cat, 7, doc);
    Ouvrir();
    const TGUID mag = TGUID::New(), dest = TGUID::New();
    // The two calls differ in what they remember: both write to every line, but ChangeMagDest also
    // keeps the store in the module and ChangeMag does not.
    module->ChangeMag(mag);
    module->ChangeMagDest(dest);
    std::vector<std::pair<TGUID, TGUID>> lu;
    module->ScanRecords([&] { lu.emplace_back(G("mag_id"), G("magdest_id")); });
    EXPECT_EQ(lu, (std::vector<std::pair<TGUID, TGUID>>(2, {mag, dest})));
    EXPECT_EQ(module->FmagDest, dest);
    EXPECT_TRUE(module->Fmag.IsEmpty()); // the editor sets it

    // The store must be in the parameters before the list type changes, because SetTypeListfact
    // copies it to the lines along with the new type.
    params->Setmag(TGUID::New());
    module->SetTypeListfact(-7);
    EXPECT_EQ(Colonne("typex"), (std::vector<double>{-7, -7}));
    module->ScanRecords([&] { EXPECT_EQ(G("mag_id"), params->mag()); });
}

} // namespace
