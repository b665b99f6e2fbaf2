// The list of article-supplier links over a real dossier, offscreen: orientation and filters
// (what shows and in which order), the choosers, the parameters the window registry compares,
// the importer's fixed values, the commands on a link and the error mark of a list that fails.
#include "stock/ListeArtFour.h"

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/Formes.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "shell/actions/ImporterCsvChamps.h"
#include "shell/actions/ServicesCommandes.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QMenu>
#include <gtest/gtest.h>

namespace {

// The parse result is not looked at, so a literal passed here must be a well-formed GUID text. A
// typing slip would surface later, as a wrong filter or a wrong expectation.
TGUID G(const char *s) {
    TGUID g;
    TryTextToGuid(QLatin1String(s), g);
    return g;
}

// The letter in the last group tells the kinds of row apart: a for articles, f for suppliers, b
// for links, c and d for the two category tables. Rows inserted in SetUp follow the same scheme.
const char *const A1 = "0190a1b2-0000-7000-8000-0000000a0001";
const char *const A2 = "0190a1b2-0000-7000-8000-0000000a0002";
const char *const A3 = "0190a1b2-0000-7000-8000-0000000a0003"; // deleted softly, its link still shows
const char *const F1 = "0190a1b2-0000-7000-8000-0000000f0001";
const char *const F2 = "0190a1b2-0000-7000-8000-0000000f0002";
// The second link of A1 in code order, named so that a test can ask for it to be focused when the
// list opens.
const char *const LienA1F2 = "0190a1b2-0000-7000-8000-0000000b0002";

class ListeArtFourTest : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function and not from this
        // one, so it has to be tested before any SQL is sent.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The fixed ids below would collide with the rows of the previous test, since the dossier
        // is shared by the suite. CASCADE also empties the tables that refer to these.
        ExecAdmin(QStringLiteral("TRUNCATE artfour, article, client, catarticle, catclient CASCADE"));
        // typex decides what the choosers offer: the articles of type 2 are expected there, while
        // PROD, of type 1, is not.
        Exec(QStringLiteral("INSERT INTO catarticle (id, categorie, typex) VALUES "
                            "('0190a1b2-0000-7000-8000-0000000c0002', 'Revente', 2), "
                            "('0190a1b2-0000-7000-8000-0000000c0001', 'Produits', 1)"));
        // Types 2 and 3 both count as suppliers in the chooser test; CLI, in the category of type
        // 1, must stay out.
        Exec(QStringLiteral("INSERT INTO catclient (id, categorie, typex) VALUES "
                            "('0190a1b2-0000-7000-8000-0000000d0002', 'Fournisseurs', 2), "
                            "('0190a1b2-0000-7000-8000-0000000d0003', 'Mixtes', 3), "
                            "('0190a1b2-0000-7000-8000-0000000d0001', 'Clients', 1)"));
        // Designations run against the codes on purpose: Brique is ART2 and Ciment is ART1, so
        // sorting by designation and sorting by code give different results.
        Exec(QStringLiteral(
                 "INSERT INTO article (id, codecat_id, codearticle, designation, unite, datesuppression) "
                 "VALUES ('%1', '0190a1b2-0000-7000-8000-0000000c0002', 'ART1', 'Ciment', 'SAC', NULL), "
                 "('%2', '0190a1b2-0000-7000-8000-0000000c0002', 'ART2', 'Brique', 'U', NULL), "
                 "('%3', '0190a1b2-0000-7000-8000-0000000c0002', 'ART3', 'Sable', 'T', now()), "
                 "('0190a1b2-0000-7000-8000-0000000a0009', '0190a1b2-0000-7000-8000-0000000c0001', "
                 "'PROD', 'Produit fini', 'U', NULL)")
                 .arg(QLatin1String(A1), QLatin1String(A2), QLatin1String(A3)));
        // Here too the names run against the codes: Alpha is FOUR2 and Zeta is FOUR1.
        Exec(QStringLiteral(
                 "INSERT INTO client (id, codecat_id, codeclient, raisonsociale, adresse, ville) VALUES "
                 "('%1', '0190a1b2-0000-7000-8000-0000000d0002', 'FOUR1', 'Zeta matériaux', 'Rue 1', "
                 "'Blida'), "
                 "('%2', '0190a1b2-0000-7000-8000-0000000d0003', 'FOUR2', 'Alpha négoce', 'Rue 2', "
                 "'Oran'), "
                 "('0190a1b2-0000-7000-8000-0000000f0009', '0190a1b2-0000-7000-8000-0000000d0001', "
                 "'CLI', 'Client seul', '', '')")
                 .arg(QLatin1String(F1), QLatin1String(F2)));
        // Five links, of which four are live: A2 with F2 carries a deletion date and must not
        // show. A3 is itself deleted but its link is not. The markers are numbered by argument, so
        // %6 is the link id although it comes early in the text.
        Exec(QStringLiteral(
                 "INSERT INTO artfour (id, codeart_id, codecli_id, reference, designation, puachat, "
                 "datesuppression) VALUES "
                 "('0190a1b2-0000-7000-8000-0000000b0001', '%1', '%4', 'R11', 'D11', 10, NULL), "
                 "('%6', '%1', '%5', 'R12', 'D12', 11, NULL), "
                 "('0190a1b2-0000-7000-8000-0000000b0003', '%2', '%4', 'R21', 'D21', 20, NULL), "
                 "('0190a1b2-0000-7000-8000-0000000b0004', '%3', '%5', 'R32', 'D32', 30, NULL), "
                 "('0190a1b2-0000-7000-8000-0000000b0005', '%2', '%5', 'R22', 'D22', 21, now())")
                 .arg(QLatin1String(A1), QLatin1String(A2), QLatin1String(A3), QLatin1String(F1),
                      QLatin1String(F2), QLatin1String(LienA1F2)));
        // Filters saved by an earlier window would otherwise be restored in a list opened without
        // any.
        db->ExecuteDirect(QStringLiteral("delete from saveparamfenetres"));
    }
    void TearDown() override {
        // The window goes while the dossier is still there, before the user information is
        // released and the base closes up. If the test already deleted it, the pointer is null and
        // the delete does nothing.
        delete window.data();
        QCoreApplication::processEvents();
        LibererInfoUserDossier();
        PgDossierTest::TearDown();
    }
    void Exec(const QString &sql) { TKvPgSql::CreateWrite(sql, true)->Execute(); }

    // A null art or four leaves that parameter at its default, meaning no filter, and id names the
    // link to focus. The frame returned belongs to the window, so it must not be used once the
    // window is deleted. Opening again replaces the pointer without closing the previous window; a
    // test that opens several must delete them itself.
    TfrKvListeArtfour *Open(TTypeAffichage typeaff, const char *art, const char *four,
                            const char *id = nullptr) {
        TListeArtfourInfoParams p;
        p.typeaff = typeaff;
        if (art)
            p.codeart = G(art);
        if (four)
            p.codecli = G(four);
        if (id)
            p.SetId(G(id));
        window = TFoBase::Create<TFoKvListeArtFour>(nullptr, &p, false,
                                                    InfoParamsClassOf<TListeArtfourInfoParams>());
        // The choosers show their values on later turns.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        return static_cast<TfrKvListeArtfour *>(window->Frame());
    }
    // The rows shown, as "article/supplier".
    static QStringList Lignes(TfrKvListeArtfour *f) {
        QStringList l;
        TKv7PgSqlGridView *v = f->view();
        // Rows are read in the order of the grid, so comparing the result checks both the content
        // and the sort. An empty list gives an empty result.
        for (int r = 0; r < v->DataController()->RecordCount(); ++r)
            l.append(v->GetValueByColName(QStringLiteral("codearticle"), r).toString() + QLatin1Char('/') +
                     v->GetValueByColName(QStringLiteral("codeclient"), r).toString());
        return l;
    }

    // Cleared by Qt when the window is destroyed, which lets a test close its window early without
    // TearDown deleting it twice.
    QPointer<TFoBase> window;
};

TEST_F(ListeArtFourTest, OrientationAndFiltersChooseTheLiveLinksAndTheirOrder) {
    // A null art or four stands for no filter; lignes is the exact sequence expected.
    struct Cas {
        TTypeAffichage typeaff;
        const char *art;
        const char *four;
        QStringList lignes;
    };
    const QString l11 = QStringLiteral("ART1/FOUR1"), l12 = QStringLiteral("ART1/FOUR2"),
                  l21 = QStringLiteral("ART2/FOUR1"), l32 = QStringLiteral("ART3/FOUR2");
    // The first orientation sorts by article code then supplier code, the second by supplier code
    // first: ART2/FOUR1 then moves ahead of ART1/FOUR2. Suppliers sort by code and not by name, or
    // Alpha (FOUR2) would lead. The last case is empty because its one link is softly deleted.
    for (const Cas &c : {Cas{TA_ARTFOUR, nullptr, nullptr, {l11, l12, l21, l32}},
                         Cas{TA_FOURART, nullptr, nullptr, {l11, l21, l12, l32}},
                         Cas{TA_ARTFOUR, A1, nullptr, {l11, l12}}, Cas{TA_FOURART, A1, nullptr, {l11, l12}},
                         Cas{TA_ARTFOUR, nullptr, F2, {l12, l32}}, Cas{TA_FOURART, nullptr, F1, {l11, l21}},
                         Cas{TA_ARTFOUR, A1, F2, {l12}}, Cas{TA_FOURART, A2, F2, {}}}) {
        TfrKvListeArtfour *f = Open(c.typeaff, c.art, c.four);
        EXPECT_EQ(Lignes(f), c.lignes)
            << c.typeaff << " " << (c.art ? c.art : "-") << " " << (c.four ? c.four : "-");
        EXPECT_EQ(f->TitleForm(), c.typeaff == TA_ARTFOUR
                                      ? QStringLiteral("Liste des liaisons articles-fournisseurs")
                                      : QStringLiteral("Liste des liaisons fournisseurs-articles"));
        // The positions of the orientation selector equal the values of the enumeration, so
        // reordering one without the other breaks this.
        EXPECT_EQ(f->choixAffichage()->ItemIndex(), int(c.typeaff));
        EXPECT_EQ(f->FiltreSurligne(f->choixarticles()), c.art != nullptr);
        EXPECT_EQ(f->FiltreSurligne(f->choixFournisseurs()), c.four != nullptr);
        // Closing comes before the cleanup, because it is the closing that saves the filters; it
        // also frees the pointer for the next turn.
        delete window.data();
        // The filters a closed list saved would come back in the next one that has none.
        db->ExecuteDirect(QStringLiteral("delete from saveparamfenetres"));
    }
}

TEST_F(ListeArtFourTest, SwitchingAndChoosingKeepOrCombineTheFilters) {
    TfrKvListeArtfour *f = Open(TA_ARTFOUR, A1, nullptr, LienA1F2);
    EXPECT_EQ(Lignes(f), (QStringList{QStringLiteral("ART1/FOUR1"), QStringLiteral("ART1/FOUR2")}));
    // Index 1 is the second row, ART1/FOUR2, so the focus cannot be the first row taken by
    // default.
    EXPECT_EQ(f->view()->DataController()->FocusedRecordIndex(), 1) << "the id given is focused";
    // Switching the orientation must change typeaff and leave the article filter alone. With a
    // single article both sorts give the same two rows.
    f->choixAffichage()->SetItemIndex(1);
    EXPECT_EQ(f->InfoParams()->typeaff, TA_FOURART);
    EXPECT_EQ(f->InfoParams()->codeart, G(A1));
    EXPECT_EQ(Lignes(f), (QStringList{QStringLiteral("ART1/FOUR1"), QStringLiteral("ART1/FOUR2")}));

    // Opening and switching have already loaded the list, so the loads are counted from here.
    const int avant = f->NombreChargements();
    // The supplier filter adds to the article filter: of the two links of A1, the one with F2
    // remains.
    f->ChoisirFournisseur(G(F2));
    EXPECT_EQ(Lignes(f), QStringList{QStringLiteral("ART1/FOUR2")});
    EXPECT_EQ(f->NombreChargements(), avant + 1);
    f->ChoisirFournisseur(G(F2));
    EXPECT_EQ(f->NombreChargements(), avant + 1) << "the supplier already filtered does not reload";
    // An empty id lifts the article filter while the supplier filter stays, so both live links of
    // F2 come back. This is the second load since the count was taken.
    f->ChoisirArticle(TGUID::Empty());
    EXPECT_EQ(Lignes(f), (QStringList{QStringLiteral("ART1/FOUR2"), QStringLiteral("ART3/FOUR2")}));
    EXPECT_EQ(f->NombreChargements(), avant + 2);
}

TEST_F(ListeArtFourTest, ChoosersOfferSuppliersAndPurchasableArticles) {
    TfrKvListeArtfour *f = Open(TA_ARTFOUR, nullptr, F2);
    struct Cas {
        Tkv7ComboGrid *choix;
        const char *colonne;
        QStringList attendus;
    };
    // The expected order follows the names: Alpha before Zeta, Brique before Ciment. ART3 is
    // missing because it is deleted, although the list still shows its link.
    for (const Cas &c :
         {Cas{f->choixFournisseurs(), "codeclient", {QStringLiteral("FOUR2"), QStringLiteral("FOUR1")}},
          Cas{f->choixarticles(), "codearticle", {QStringLiteral("ART2"), QStringLiteral("ART1")}}}) {
        // Nothing opens the drop-down here, so the grid is prepared by hand before its rows are
        // read.
        c.choix->PrepareGrid();
        QStringList vus;
        for (int r = 0; r < c.choix->View()->DataController()->RecordCount(); ++r)
            vus.append(c.choix->View()->GetValueByColName(QLatin1String(c.colonne), r).toString());
        EXPECT_EQ(vus, c.attendus) << c.colonne;
        EXPECT_FALSE(c.choix->ClearButtonVisible());
    }
    // The text of a chooser arrives on later turns of the event loop, as in Open.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(f->choixFournisseurs()->text(), QStringLiteral("Alpha négoce"))
        << "the filter shows in its chooser";
}

TEST_F(ListeArtFourTest, ParametersCompareOnTheThreeValuesAndAreWrittenByName) {
    TListeArtfourInfoParams a;
    // The three calls cover a GUID held in a variant, a GUID given as text under an upper-case
    // name, and an integer for the enumeration.
    a.SetChamp(QStringLiteral("codeart"), QVariant::fromValue(G(A1)));
    a.SetChamp(QStringLiteral("CODECLI"), QString::fromLatin1(F1));
    a.SetChamp(QStringLiteral("typeaff"), 1);
    EXPECT_EQ(a.codeart, G(A1));
    EXPECT_EQ(a.codecli, G(F1));
    EXPECT_EQ(a.typeaff, TA_FOURART);
    TListeArtfourInfoParams b;
    b.assign(a);
    EXPECT_TRUE(b.Compare(a));
    struct Cas {
        const char *quoi;
        std::function<void(TListeArtfourInfoParams &)> changer;
    };
    // Starting from TA_FOURART, A1 and F1, each case alters a single value. A fresh copy per turn
    // keeps the differences from adding up, so a Compare that forgot one of the three would fail
    // on that case.
    for (const Cas &c : {Cas{"typeaff", [](TListeArtfourInfoParams &p) { p.typeaff = TA_ARTFOUR; }},
                         Cas{"codeart", [](TListeArtfourInfoParams &p) { p.codeart = TGUID::Empty(); }},
                         Cas{"codecli", [](TListeArtfourInfoParams &p) { p.codecli = G(F2); }}}) {
        TListeArtfourInfoParams d;
        d.assign(a);
        c.changer(d);
        EXPECT_FALSE(d.Compare(a)) << c.quoi;
    }
    // An unknown name must raise an error and not be ignored.
    EXPECT_THROW(a.SetChamp(QStringLiteral("inconnu"), 1), Exception);
    EXPECT_NE(Formes().ActionByClassName(QStringLiteral("TFoKvListeArtFour")), nullptr);
}

TEST_F(ListeArtFourTest, ImportGetsTheFiltersAsFixedKeyValues) {
    struct Cas {
        const char *art;
        const char *four;
    };
    for (const Cas &c : {Cas{nullptr, nullptr}, Cas{A1, nullptr}, Cas{nullptr, F2}, Cas{A1, F2}}) {
        TListeArtfourInfoParams p;
        if (c.art)
            p.codeart = G(c.art);
        if (c.four)
            p.codecli = G(c.four);
        const TDefinitionImporterCsv d = DefinitionImportArtFour(p);
        // The count stays at eight with zero, one or two filters.
        ASSERT_EQ(d.Champs.size(), 8u) << "a filter replaces the value of its key field, adds none";
        const TChampImporterCsv *art = d.Champ(QStringLiteral("artfour"), QStringLiteral("codeart_id"));
        const TChampImporterCsv *four = d.Champ(QStringLiteral("artfour"), QStringLiteral("codecli_id"));
        // Champ may return null, so the test stops here before using either pointer.
        ASSERT_TRUE(art && four);
        EXPECT_EQ(art->Constante, c.art != nullptr);
        EXPECT_EQ(four->Constante, c.four != nullptr);
        if (c.art) {
            EXPECT_EQ(art->Valeur.value<TGUID>(), G(c.art));
        }
        if (c.four) {
            EXPECT_EQ(four->Valeur.value<TGUID>(), G(c.four));
        }
        // Counting the constants shows that no other field became fixed: with A1 and F2 the sum is
        // 2, with no filter it is 0.
        int constantes = 0;
        for (const TChampImporterCsv &champ : d.Champs) {
            constantes += champ.Constante;
            EXPECT_FALSE(champ.visible) << champ.FieldName.toStdString();
        }
        EXPECT_EQ(constantes, int(c.art != nullptr) + int(c.four != nullptr));
    }
    const TDefinitionImporterCsv d = DefinitionImportArtFour(TListeArtfourInfoParams());
    // The lookup ignores case, for the table as for the field. Without a filter the key is found
    // through the article code, and its kinds make it both written and used as key.
    const TChampImporterCsv *art = d.Champ(QStringLiteral("ARTFOUR"), QStringLiteral("CODEART_ID"));
    ASSERT_TRUE(art);
    EXPECT_EQ(art->Title, QStringLiteral("CODEART"));
    EXPECT_EQ(art->RefTable + QLatin1Char('.') + art->Reference, QStringLiteral("article.codearticle"));
    EXPECT_EQ(art->UpdKInd, UpdKinds({Upd_InsUpd, Upd_Key}));
    const TChampImporterCsv *marque = d.Champ(QStringLiteral("artfour"), QStringLiteral("codemark_id"));
    ASSERT_TRUE(marque);
    EXPECT_EQ(marque->RefTable + QLatin1Char('.') + marque->Reference, QStringLiteral("marque.nom"));

    // A fixed value for a field the list does not declare is added hidden.
    TDefinitionImporterCsv e;
    // The two names differ by case alone, so they designate the same field; what keeps them apart
    // is the kind, Upd_Insert against Upd_Key. The constant is therefore appended and the first
    // field stays as it was.
    e.Ajouter(QStringLiteral("t"), QStringLiteral("a"), UpdKinds({Upd_Insert}), QStringLiteral("A"));
    e.AddConstante(QStringLiteral("t"), QStringLiteral("A"), QStringLiteral("x"), {}, {}, UpdKinds({Upd_Key}),
                   7);
    ASSERT_EQ(e.Champs.size(), 2u) << "no kind shared: a new field";
    EXPECT_FALSE(e.Champs[1].visible);
    EXPECT_EQ(e.Champs[1].Valeur.toInt(), 7);
    EXPECT_FALSE(e.Champs[0].Constante);
}

TEST_F(ListeArtFourTest, ImportButtonHandsTheDefinitionOrSaysItIsComing) {
    TfrKvListeArtfour *f = Open(TA_ARTFOUR, A1, nullptr);
    {
        // No import service is installed yet, so the click ends in a message. The block limits the
        // scripted prompts to this first half.
        TScriptedPrompts prompts;
        f->btImporterCsv()->Click();
        ASSERT_EQ(prompts.Asked().size(), 1);
        EXPECT_EQ(prompts.Asked()[0].Text,
                  QStringLiteral("La fonctionnalité \"Import de fichiers CSV\" est en cours "
                                 "de migration vers VELMOR7 (PostgreSQL)."));
    }
    // The services are shared by the whole program: this copy puts them back after the click, so
    // that later tests do not call a lambda whose captured variables are gone.
    const TServicesCommandes avant = ServicesCommandes();
    TGUID fixe;
    ServicesCommandes().ImporterCsvChamps = [&](TKvPgDataBase *, const TDefinitionImporterCsv &d) {
        fixe = d.Champ(QStringLiteral("artfour"), QStringLiteral("codeart_id"))->Valeur.value<TGUID>();
        // The importer wrote a link: the list shows it when the window is back.
        TKvPgSql::CreateWrite(
            QStringLiteral("INSERT INTO artfour (codeart_id, codecli_id) SELECT '%1', id FROM "
                           "client WHERE codeclient = 'CLI'")
                .arg(QLatin1String(A1)),
            true)
            ->Execute();
    };
    f->btImporterCsv()->Click();
    ServicesCommandes() = avant;
    EXPECT_EQ(fixe, G(A1));
    // The two links of A1 plus the one written by the service; a list that did not reload after
    // the click would still show two.
    EXPECT_EQ(Lignes(f).size(), 3);
}

TEST_F(ListeArtFourTest, EditCommandsWithoutAFocusedLinkDoNothing) {
    // The one link between A2 and F2 is softly deleted, so the list is empty and no row has the
    // focus.
    TfrKvListeArtfour *f = Open(TA_ARTFOUR, A2, F2);
    ASSERT_TRUE(Lignes(f).isEmpty());
    TScriptedPrompts prompts;
    f->btEditerArticle()->Click();
    f->btEditerFournisseur()->Click();
    EXPECT_TRUE(prompts.Asked().isEmpty());
    QStringList menu;
    for (QAction *a : f->PopupMenu()->actions())
        if (!a->isSeparator())
            menu.append(a->text());
    EXPECT_EQ(menu.mid(0, 2),
              (QStringList{QStringLiteral("Editer article"), QStringLiteral("Editer Fournisseur")}));
}

TEST_F(ListeArtFourTest, AFailingListIsMarkedAndLoadsNoMore) {
    // The suite's dossier is shared by its tests: the column gets its name back.
    ExecAdmin(QStringLiteral("ALTER TABLE artfour RENAME COLUMN puachat TO puachat_ancien"));
    // The destructor restores the column even when an ASSERT leaves the test early. It catches the
    // exception itself, since one escaping from a destructor would end the program.
    struct TRetablir {
        ~TRetablir() {
            try {
                ExecAdmin("ALTER TABLE artfour RENAME COLUMN puachat_ancien TO puachat");
            } catch (const std::exception &e) {
                ADD_FAILURE() << e.what();
            }
        }
    } retablir;
    // Must exist before the window opens, because the error is shown during the first load.
    TScriptedPrompts prompts;
    TfrKvListeArtfour *f = Open(TA_ARTFOUR, nullptr, nullptr);
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Kind, TPromptKind::Error);
    EXPECT_TRUE(prompts.Asked()[0].Text.contains(QStringLiteral("puachat")));
    EXPECT_TRUE(prompts.Asked()[0].Text.endsWith(
        QStringLiteral("\r\nEffacer la sauvegarde des paramètres de la grille et recommencer")));
    EXPECT_TRUE(f->InfoParams()->flgError);
    // F1 is a new filter and would normally reload the list; the column is still missing, so a
    // reload would raise a second prompt.
    f->ChoisirFournisseur(G(F1));
    EXPECT_EQ(prompts.Asked().size(), 1) << "no further load while the mark is set";
}

} // namespace
