// Compositions and production documents over a real dossier: the materials grid and its store,
// the commands of the focused grid, imports, the checks, the recovery copy, the rescaling of a
// composition's materials, the colours and the filter of the compositions.

#include "framework/documents/DocRecovery.h"
#include "framework/documents/Docs.h"
#include "framework/documents/ModuleFacture.h"
#include "platform/JsonFull.h"
#include "platform/bars/Bars.h"
#include "platform/grid/GridDataController.h"
#include "stock/DocComposition.h"
#include "stock/DocProduction.h"
#include "tests/documents/DocArtTestSupport.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTableView>

namespace {

// Each case starts from three fresh stores and the two document categories, and drives one editor
// at a time through the inherited window pointer. Documents are either written straight to the
// tables with Doc and Lignes, then opened, or typed into an empty editor.
class Nomenclatures : public DocArtFixture {
protected:
    void SetUp() override {
        DocArtFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be tested again here before the database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        // CASCADE also empties the tables that reference magazin, so this must come before any row
        // of the case is inserted.
        ExecAdmin("TRUNCATE magazin CASCADE");
        InfoUserDossier()->InfoUser().FAutoriStockNeg = true;
        // The stores get their own id as name, which keeps the three names distinct.
        for (const TGUID &m : {magasin, magasin2, magasin3}) {
            auto q = TKvPgSql::CreateWrite(QStringLiteral("insert into magazin (id, nom) values (:id, :nom)"),
                                           true);
            q->ParamByName(QStringLiteral("id"))->SetAsGuid(m);
            q->ParamByName(QStringLiteral("nom"))->SetAsString(GuidToText(m));
            q->Execute();
        }
        // The kinds fix the sign convention used below: 11 and 9 for product lines, -11 and -9 for
        // the materials of the same documents.
        catCompos = Categorie(11);
        catProd = Categorie(9);
    }

    // Returns the frame owned by the new window, or null if no window was created, hence the
    // ASSERT_NE after each opening. The previous window is deleted first, so a frame pointer kept
    // from an earlier call is dead once this runs again.
    template <class W> auto *OuvrirDoc(const TGUID &cat, const TGUID &doc, const QList<TGUID> &sources = {}) {
        delete window.data();
        TDocInfoParams p;
        p.ChangeCat(cat);
        // An empty id asks for a new document. Composition() and Production() without arguments
        // rely on it.
        p.SetId(doc);
        p.SetCodePeriode(periode);
        p.Setmag(magasin);
        p.SetCatStock(catStockDoc);
        QList<TInfoDocTransfert> s;
        // Only the first member, read back elsewhere as Code, is filled: the source document as a
        // whole.
        for (const TGUID &g : sources)
            s << TInfoDocTransfert{g, TGUID(), TGUID(), TGUID()};
        // The list of sources is set only when there is one, so a plain opening carries no import
        // request.
        if (!s.isEmpty())
            p.SetCodefacts(s);
        window = TFoBase::Create<W>(nullptr, &p, false, InfoParamsClassOf<TDocInfoParams>());
        // Lets the work queued while opening run before the caller looks at the frame.
        QCoreApplication::processEvents();
        auto *f = window ? static_cast<W *>(window.data())->Frame() : nullptr;
        if (f) {
            // A grid may open with a blank line being inserted. Cancelling it in both sets leaves
            // only stored or imported lines, so record counts and codes are exact.
            for (TKvModuleListFacture *m : {f->modListfact(), f->modListfactMat()})
                if (m->listfacture()->State() == dsInsert)
                    m->listfacture()->Cancel();
        }
        return f;
    }
    TFrBaseDocComposition *Composition(const TGUID &doc = TGUID(), const QList<TGUID> &sources = {}) {
        return OuvrirDoc<TFoKvDocComposition>(catCompos, doc, sources);
    }
    TFrBaseDocProduction *Production(const TGUID &doc = TGUID(), const QList<TGUID> &sources = {}) {
        return OuvrirDoc<TFoKvDocProduction>(catProd, doc, sources);
    }

    // One row for Lignes. The sign of typex tells products from materials, compos names the
    // composition the line came from and compquantite its quantity there. For example {-9, m, 5,
    // c1, 5, 10} is a material of a production, 5 units, from c1 for 5, at cost 10. An empty mag
    // stands for magasin.
    struct L {
        int typex;
        TGUID art;
        double quantite;
        TGUID compos = {};
        double compquantite = 0;
        double cump = 0;
        TGUID mag = {};
    };
    // Lines of a stored document, in order.
    void Lignes(const TGUID &doc, const std::vector<L> &lignes) {
        // The counter becomes nordre, from 1 up, so the order of the list passed in is the order
        // of the lines.
        int n = 0;
        for (const L &l : lignes) {
            // One value feeds quantite and quantunite, another cump and prixuht. The row bypasses
            // the editors and montantht is left out, so an amount read later in a case was
            // computed by the editor.
            auto q = TKvPgSql::CreateWrite(
                QStringLiteral(
                    "insert into listfacture (typex, codefact_id, codeart_id, mag_id, quantite, "
                    "quantunite, cump, prixuht, codefactartcompos_id, compquantite, nordre, nordredup) "
                    "values (:t, :doc, :art, :mag, :q, :q, :cump, :cump, :compos, :cq, :n, 1)"),
                true);
            q->ParamByName(QStringLiteral("t"))->SetAsInteger(l.typex);
            q->ParamByName(QStringLiteral("doc"))->SetAsGuid(doc);
            q->ParamByName(QStringLiteral("art"))->SetAsGuid(l.art);
            q->ParamByName(QStringLiteral("mag"))->SetAsGuid(l.mag.IsEmpty() ? magasin : l.mag);
            q->ParamByName(QStringLiteral("q"))->SetAsDouble(l.quantite);
            q->ParamByName(QStringLiteral("cump"))->SetAsDouble(l.cump);
            q->ParamByName(QStringLiteral("compos"))->SetAsGuid(l.compos);
            q->ParamByName(QStringLiteral("cq"))->SetAsDouble(l.compquantite);
            q->ParamByName(QStringLiteral("n"))->SetAsInteger(++n);
            q->Execute();
        }
    }
    // Kind 11 goes to the composition category and any other kind to the production one. The
    // designation needs its own update after the creation; it is the text that the list of
    // compositions and the filter display.
    TGUID Doc(int typex, const char *numero, const char *designation = "") {
        const TGUID d = Document(typex == 11 ? catCompos : catProd, typex, false, numero);
        auto q =
            TKvPgSql::CreateWrite(QStringLiteral("update facture set designation = :d where id = :id"), true);
        q->ParamByName(QStringLiteral("d"))->SetAsString(QString::fromUtf8(designation));
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(d);
        q->Execute();
        return d;
    }
    // Collects one field over every line of the set, as text, so numbers compare as strings such
    // as "2" and an empty set gives an empty list.
    static QStringList Codes(TKvModuleListFacture *m, const char *champ = "codearticle") {
        QStringList r;
        m->ScanRecords([&] { r << m->listfacture()->FieldByName(QLatin1String(champ))->AsString(); });
        return r;
    }
    // Reads the current record only: callers move the dataset with SetRecNo first when the set has
    // several lines.
    static double Champ(TKvModuleListFacture *m, const char *champ) {
        return m->listfacture()->FieldByName(QLatin1String(champ))->AsFloat();
    }

    const TGUID magasin2 = TGUID::New(), magasin3 = TGUID::New(), catStock = TGUID::New();
    // The stock category of the documents opened (none unless a test reads stock costs).
    TGUID catStockDoc;
    TGUID catCompos, catProd;
};

// The two materials lie in different stores, neither being the document's own, so the store taken
// by the editor can only come from the first material line.
TEST_F(Nomenclatures, MaterialsTakeTheNegatedKindAndTheStoreOfTheirFirstLine) {
    const TGUID a = Article("P1"), m1 = Article("M1"), m2 = Article("M2");
    const TGUID c = Doc(11, "C-1");
    Lignes(c, {{11, a, 1}, {-11, m1, 2, {}, 0, 0, magasin2}, {-11, m2, 3, {}, 0, 0, magasin3}});
    TFrBaseDocComposition *f = Composition(c);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->modListfactMat()->TypeListfact(), -11);
    EXPECT_EQ(f->modListfact()->TypeListfact(), 11);
    EXPECT_EQ(Codes(f->modListfactMat()), (QStringList{"M1", "M2"}));
    EXPECT_EQ(f->InfoParams()->MagMat(), magasin2);
    // Opening leaves each line in its own store.
    EXPECT_EQ(Codes(f->modListfactMat(), "mag_id"),
              (QStringList{GUIDToString(magasin2), GUIDToString(magasin3)}));
    // Adopting that store must not count as an edit: a document just opened has nothing to save.
    EXPECT_FALSE(f->modListfactMat()->listfacture()->UpdatePending());
    // A later change of the material store moves every material line, not the products.
    f->InfoParams()->SetMagMat(magasin);
    EXPECT_EQ(Codes(f->modListfactMat(), "mag_id"),
              (QStringList{GUIDToString(magasin), GUIDToString(magasin)}));
    EXPECT_EQ(Codes(f->modListfact(), "mag_id"), QStringList{GUIDToString(magasin)});
}

// A material alone leaves the designation empty, the first product sets it and the second does not
// replace it. The material is entered first so that line order alone cannot explain the result.
TEST_F(Nomenclatures, ACompositionIsSavedWithBothSetsAndDesignatedByItsFirstProduct) {
    const TGUID p1 = Article("P1"), p2 = Article("P2"), m = Article("M1");
    TFrBaseDocComposition *f = Composition();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->modListfactMat()->InsertOrUpdateArt(m, TGUID(), TGUID(), 4, true, false));
    // The line joins the dataset only once posted; until then it is still being edited.
    f->modListfactMat()->listfacture()->Post();
    EXPECT_EQ(f->ModFact()->Facture()->FieldByName(QStringLiteral("designation"))->AsString(), QString());
    Ligne(f, p1, 1, 0);
    Ligne(f, p2, 1, 0);
    EXPECT_EQ(f->ModFact()->Facture()->FieldByName(QStringLiteral("designation"))->AsString(),
              QStringLiteral("Désignation P1"));
    ASSERT_TRUE(f->SauverFiche());
    // The id is read after the save, as the editor was opened without one.
    const TGUID id = f->InfoParams()->Id();
    // Reads the table rather than the editor. Sorting typex downwards puts 11 before -11, so the
    // products come first whatever the order of entry.
    auto q = TKvPgSql::CreateRead(
        QStringLiteral(
            "select string_agg(a.codearticle || ':' || l.typex, ',' order by l.typex desc, a.codearticle) "
            "from listfacture l join article a on a.id = l.codeart_id where l.codefact_id = :id"),
        true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
    q->Execute();
    EXPECT_EQ(q->AsString(0), QStringLiteral("P1:11,P2:11,M1:-11"));
}

// An empty set raises a question. OK means going back to correct, so the check fails; Ignore
// passes over it and lets the check go on. With both sets empty, two Ignore answers are needed,
// products first, and the check then succeeds.
TEST_F(Nomenclatures, TheCheckerNamesTheProductsThenTheMaterials) {
    const TGUID p = Article("P1"), m = Article("M1");
    struct Cas {
        const char *nom;
        bool produit, matiere;
        QList<TPromptResult> reponses;
        QStringList questions;
        bool resultat;
    };
    // The same sentence serves both sets, with %1 replaced by the name of the missing one.
    const QString vide = QStringLiteral("Document vide (aucun %1)\rVoulez-vous Corriger ?");
    const Cas cas[] = {
        {"no material", true, false, {TPromptResult::OK}, {vide.arg("matières")}, false},
        {"no product, corrected", false, true, {TPromptResult::OK}, {vide.arg("produits")}, false},
        {"nothing, both passed over",
         false,
         false,
         {TPromptResult::Ignore, TPromptResult::Ignore},
         {vide.arg("produits"), vide.arg("matières")},
         true},
        {"both sets", true, true, {}, {}, true},
    };
    for (const Cas &c : cas) {
        // A new editor for each row of the table, so no line entered for one case counts in the
        // next.
        TFrBaseDocComposition *f = Composition();
        ASSERT_NE(f, nullptr) << c.nom;
        if (c.produit)
            Ligne(f, p, 1, 0);
        if (c.matiere) {
            ASSERT_TRUE(f->modListfactMat()->InsertOrUpdateArt(m, TGUID(), TGUID(), 1, true, false));
            f->modListfactMat()->listfacture()->Post();
        }
        // Answers are queued before the check runs, since the questions are asked from inside it.
        for (TPromptResult r : c.reponses)
            prompts.Add(r);
        // The record of questions grows over the whole loop; only those from this index on belong
        // to the current case.
        const int avant = prompts.Asked().size();
        TCheckValidationDocComposition check(f, f->modListfact(), f->modListfactMat());
        EXPECT_EQ(check.VerifierLignes(), c.resultat) << c.nom;
        QStringList textes;
        for (int i = avant; i < prompts.Asked().size(); ++i)
            textes << prompts.Asked().at(i).Text;
        EXPECT_EQ(textes, c.questions) << c.nom;
        // No answer may be left over: that would mean a question was expected and not asked, and
        // it would be served to the next case.
        EXPECT_EQ(prompts.Remaining(), 0) << c.nom;
    }
}

// GrilleActive gives 0 when neither grid has the focus, 1 for the products and 2 for the
// materials. The line commands choose their dataset by it.
TEST_F(Nomenclatures, LineButtonsActOnTheFocusedGridOnly) {
    const TGUID p = Article("P1"), m = Article("M1");
    const TGUID c = Doc(11, "C-1");
    Lignes(c, {{11, p, 1}, {-11, m, 2}});
    TFrBaseDocComposition *f = Composition(c);
    ASSERT_NE(f, nullptr);
    // The window must be visible for its children to really take the keyboard focus.
    window->show();
    // A child of the frame that is neither grid takes the focus; its parent deletes it with the
    // window.
    auto *ailleurs = new QLineEdit(f);
    ailleurs->setFocus();
    EXPECT_EQ(f->GrilleActive(), 0);
    // With no active grid the command stops before asking anything, so no answer is queued here
    // and both sets keep their line.
    const int avant = prompts.Asked().size();
    f->btDelartClick();
    EXPECT_EQ(prompts.Asked().size(), avant);
    EXPECT_EQ(f->modListfact()->listfacture()->RecordCount(), 1);
    EXPECT_EQ(f->modListfactMat()->listfacture()->RecordCount(), 1);

    f->viewmat()->Table()->setFocus();
    EXPECT_EQ(f->GrilleActive(), 2);
    // The deletion applies to the focused row, so one is chosen before the command runs.
    f->viewmat()->SetFocusedRecordIndex(0);
    prompts.Add(TPromptResult::Yes);
    f->btDelartClick();
    EXPECT_EQ(f->modListfactMat()->listfacture()->RecordCount(), 0);
    EXPECT_EQ(f->modListfact()->listfacture()->RecordCount(), 1);

    f->view()->Table()->setFocus();
    EXPECT_EQ(f->GrilleActive(), 1);
}

TEST_F(Nomenclatures, TheMaterialsGridOpensTheLinesMenuOnItsOwnLines) {
    const TGUID p = Article("P1"), m = Article("M1");
    const TGUID c = Doc(11, "C-1");
    Lignes(c, {{11, p, 1}, {-11, m, 2}});
    TFrBaseDocComposition *f = Composition(c);
    ASSERT_NE(f, nullptr);
    window->show();
    // The focus starts on the products on purpose: GrilleActive can then turn to 2 only because
    // the menu request moved it.
    f->view()->Table()->setFocus();
    f->viewmat()->SetFocusedRecordIndex(0);
    QMenu *menu = f->MenuLignes()->Menu();
    QTableView *table = f->viewmat()->Table();
    // Qt emits customContextMenuRequested by itself only under this policy. The signal is emitted
    // by hand below, which would work under any policy, so the setting is checked separately.
    ASSERT_EQ(table->contextMenuPolicy(), Qt::CustomContextMenu);
    emit table->customContextMenuRequested(QPoint(5, 5));
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(f->GrilleActive(), 2);

    // Its "Eff Article" deletes the material, not the product.
    QAction *effacer = nullptr;
    // The action is looked up by its caption, so renaming the menu entry breaks this case at the
    // assertion after the loop.
    for (QAction *a : menu->actions()) {
        if (a->text() == QStringLiteral("Eff Article")) {
            effacer = a;
        }
    }
    ASSERT_NE(effacer, nullptr);
    prompts.Add(TPromptResult::Yes);
    effacer->trigger();
    // The menu is closed so that the next request starts from a hidden one.
    menu->hide();
    EXPECT_EQ(f->modListfactMat()->listfacture()->RecordCount(), 0);
    EXPECT_EQ(f->modListfact()->listfacture()->RecordCount(), 1);

    // The product grid keeps the same menu for its own lines.
    emit f->view()->Table()->customContextMenuRequested(QPoint(5, 5));
    EXPECT_EQ(f->GrilleActive(), 1);
    menu->hide();
}

// Covers both ways in: sources given when the window is created, and sources imported into an
// editor already open. In both, the lines are grouped by set, not by source document.
TEST_F(Nomenclatures, ImportAddsEveryProductThenEveryMaterial) {
    const TGUID pa = Article("PA"), pb = Article("PB"), ma = Article("MA"), mb = Article("MB");
    const TGUID ca = Doc(11, "C-A"), cb = Doc(11, "C-B");
    Lignes(ca, {{11, pa, 1}, {-11, ma, 2}});
    Lignes(cb, {{11, pb, 1}, {-11, mb, 3}});
    // The order in which lines are filled from their articles.
    QStringList ordre;
    // Builds the parameters directly instead of calling OuvrirDoc, so the lines are read straight
    // after creation, with no event processing and no cancelled insertion in between.
    TDocInfoParams p;
    p.ChangeCat(catCompos);
    p.SetCodePeriode(periode);
    p.Setmag(magasin);
    p.SetCodefacts(QList<TInfoDocTransfert>{{ca, {}, {}, {}}, {cb, {}, {}, {}}});
    delete window.data();
    window = TFoBase::Create<TFoKvDocComposition>(nullptr, &p, false, InfoParamsClassOf<TDocInfoParams>());
    TFrBaseDocComposition *f = static_cast<TFoKvDocComposition *>(window.data())->Frame();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Codes(f->modListfact()), (QStringList{"PA", "PB"}));
    EXPECT_EQ(Codes(f->modListfactMat()), (QStringList{"MA", "MB"}));
    // The quantities are those of the sources, 2 and 3, unscaled.
    EXPECT_EQ(Codes(f->modListfactMat(), "quantite"), (QStringList{"2", "3"}));

    // Importing into an open document: the products of both sources come before any material.
    f = Composition();
    ASSERT_NE(f, nullptr);
    f->ModFact()->FLiaisonDocs = std::make_unique<TInfoLiaisonDocList>();
    // The callback keeps a reference to ordre, so it may fire only while this test body is
    // running.
    f->modListfact()->OnGetInfoArticleOnAdd = [&](TKvPgDataSet *ds) {
        ordre << ds->FieldByName(QStringLiteral("codearticle"))->AsString();
    };
    // Sharing one callback puts both sets into a single list, which is what shows the order
    // between them. Importing one document after the other would give PA, MA, PB, MB instead.
    f->modListfactMat()->OnGetInfoArticleOnAdd = f->modListfact()->OnGetInfoArticleOnAdd;
    f->ModFact()->FLiaisonDocs->clear();
    f->ModFact()->FLiaisonDocs->append(TInfoLiaisonDoc());
    // Each link names the source document and its kind; 11 makes both sources compositions.
    f->ModFact()->FLiaisonDocs->back().FCodeCopie = ca;
    f->ModFact()->FLiaisonDocs->back().FTypex = 11;
    f->ModFact()->FLiaisonDocs->append(TInfoLiaisonDoc());
    f->ModFact()->FLiaisonDocs->back().FCodeCopie = cb;
    f->ModFact()->FLiaisonDocs->back().FTypex = 11;
    f->ImporterLignesDocs();
    EXPECT_EQ(ordre, (QStringList{"PA", "PB", "MA", "MB"}));
}

// The copy is a JSON object independent of the editor that wrote it, so it can be altered here and
// read back after that editor is gone.
TEST_F(Nomenclatures, RecoveryKeepsTheMaterialsAndTheirStore) {
    const TGUID p = Article("P1"), m = Article("M1");
    const TGUID c = Doc(11, "C-1");
    Lignes(c, {{11, p, 1}, {-11, m, 2, {}, 0, 0, magasin2}});
    TFrBaseDocComposition *f = Composition(c);
    ASSERT_NE(f, nullptr);
    TJsonValue sections = TJsonValue::object();
    f->EcrireSaisie(sections);
    ASSERT_TRUE(sections["lignesMatieres"].is_array());
    EXPECT_EQ(sections["lignesMatieres"].size(), 1u);
    // The copy's store is changed to magasin3 while its line stays in magasin2. The two values
    // then differ, and a restore that moved the lines to the editor's store would show.
    sections["magasinMatieres"] = Json::ToStd(GuidToText(magasin3));

    // Restored into a fresh editor: the lines keep their own store, the editor takes the copy's.
    TFrBaseDocComposition *g = Composition();
    ASSERT_NE(g, nullptr);
    g->LireSaisie(sections);
    EXPECT_EQ(g->InfoParams()->MagMat(), magasin3);
    EXPECT_EQ(Codes(g->modListfactMat()), QStringList{"M1"});
    EXPECT_EQ(Codes(g->modListfactMat(), "mag_id"), QStringList{GUIDToString(magasin2)});

    struct Cas {
        const char *nom;
        std::function<void(TJsonValue &)> changer;
        QString message;
    };
    const Cas cas[] = {
        {"store missing", [](TJsonValue &s) { s.erase("magasinMatieres"); },
         QStringLiteral("Section de récupération manquante : magasinMatieres")},
        {"lines not an array", [](TJsonValue &s) { s["lignesMatieres"] = "x"; },
         QStringLiteral("Section de récupération invalide : lignesMatieres")},
    };
    for (const Cas &k : cas) {
        // Each case damages its own copy, so the key erased by the first is present again for the
        // second.
        TJsonValue s = sections;
        k.changer(s);
        TFrBaseDocComposition *h = Composition();
        ASSERT_NE(h, nullptr);
        // Reaching the line after LireSaisie is the failure: both damaged copies must be refused
        // with an exception naming the section.
        try {
            h->LireSaisie(s);
            ADD_FAILURE() << k.nom;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), k.message) << k.nom;
        }
    }
}

// --- production ---

class ProductionTest : public Nomenclatures {};

// In c1, 2 products take 5 of the material. Raising the product to 6 gives 5 x 6 / 2 = 15 of
// material, worth 150 at 10 each, so the product costs 150 / 6 = 25. The material of c2 stays at
// 5, because c2 makes two products and no single quantity can drive it.
TEST_F(ProductionTest, AProductQuantityRescalesItsOneProductComposition) {
    const TGUID p = Article("P1"), p2 = Article("P2"), m = Article("M1"), libre = Article("L1");
    const TGUID c1 = Doc(11, "C-1", "Une"), c2 = Doc(11, "C-2", "Deux");
    Lignes(c1, {{11, p, 2}, {-11, m, 5}});
    Lignes(c2, {{11, p, 2}, {11, p2, 1}, {-11, m, 5}});
    const TGUID d = Doc(9, "BP-1");
    Lignes(d, {{9, p, 2, c1, 2},
               {9, p2, 1, c2, 2},
               {9, libre, 3, {}, 0, 7},
               {-9, m, 5, c1, 5, 10},
               {-9, m, 5, c2, 5, 10}});
    TFrBaseDocProduction *f = Production(d);
    ASSERT_NE(f, nullptr);
    TKvPgDataSet &prod = *f->modListfact()->listfacture();
    TKvPgDataSet &mat = *f->modListfactMat()->listfacture();
    // Record numbers start at 1. The line must be in edit state before SetQuantite and posted
    // after it, as when a user leaves the line.
    const auto quantite = [&](int rec, double q) {
        prod.SetRecNo(rec);
        prod.Edit();
        f->modListfact()->SetQuantite(q, false, true);
        prod.Post();
    };

    quantite(1, 6);
    EXPECT_DOUBLE_EQ(Champ(f->modListfact(), "prixuht"), 25);
    // Record 1 is the material of c1 and record 2 that of c2: same article and quantity, told
    // apart only by their composition.
    mat.SetRecNo(1);
    EXPECT_DOUBLE_EQ(Champ(f->modListfactMat(), "quantite"), 15);
    EXPECT_DOUBLE_EQ(Champ(f->modListfactMat(), "prixuht"), 10);
    EXPECT_DOUBLE_EQ(Champ(f->modListfactMat(), "montantht"), 150);
    mat.SetRecNo(2);
    EXPECT_DOUBLE_EQ(Champ(f->modListfactMat(), "quantite"), 5);

    // A two-product composition and a line without composition change no material.
    quantite(2, 4);
    quantite(3, 9);
    // This line has no composition, so it keeps its stored price of 7 whatever its quantity.
    EXPECT_DOUBLE_EQ(Champ(f->modListfact(), "prixuht"), 7);
    mat.SetRecNo(2);
    EXPECT_DOUBLE_EQ(Champ(f->modListfactMat(), "quantite"), 5);
}

// Opening deals the numbers in line order, products before materials: c2 gets 0, c1 gets 1, c3
// gets 2. The id without a document is passed over then and takes the next number, 3, when first
// asked for.
TEST_F(ProductionTest, ColoursFollowFirstAppearanceAndTheListSkipsVanishedCompositions) {
    const TGUID p = Article("P1"), m = Article("M1");
    const TGUID c1 = Doc(11, "C-1", "Une"), c2 = Doc(11, "C-2", "Deux"), c3 = Doc(11, "C-3", "Trois");
    const TGUID disparue = TGUID::New();
    const TGUID d = Doc(9, "BP-1");
    Lignes(
        d,
        {{9, p, 1, c2, 1}, {9, p, 1, c1, 1}, {-9, m, 1, disparue, 1}, {-9, m, 1, c3, 1}, {-9, m, 1, c1, 1}});
    TFrBaseDocProduction *f = Production(d);
    ASSERT_NE(f, nullptr);
    // Entry 0 is the empty id, shown as "Toutes"; the others follow the order of the colours, so
    // the position in the list is the colour plus one.
    EXPECT_EQ(f->ListeFichesCodes(), (QList<TGUID>{TGUID(), c2, c1, c3}));
    EXPECT_EQ(f->ListeFiches()->ItemText(0), QStringLiteral("Toutes"));
    EXPECT_EQ(f->ListeFiches()->ItemText(1), QStringLiteral("Deux"));
    EXPECT_EQ(f->CouleurComposition(c2), 0);
    EXPECT_EQ(f->CouleurComposition(c1), 1);
    EXPECT_EQ(f->CouleurComposition(c3), 2);
    // The vanished composition still colours its lines when they are drawn.
    EXPECT_EQ(f->CouleurComposition(disparue), 3);
    EXPECT_EQ(f->CouleurComposition(TGUID()), -1);
    // Asking for an unknown id assigns it the next number, so the order of these calls matters.
    // Six new ids take 4 to 9 and the one after them starts again at 0: ten colours in a cycle.
    for (int i = 4; i < 10; ++i)
        EXPECT_EQ(f->CouleurComposition(TGUID::New()), i);
    EXPECT_EQ(f->CouleurComposition(TGUID::New()), 0);

    // Reopening deals the colours again.
    f = Production(d);
    ASSERT_NE(f, nullptr);
    // c1 is asked for first and still gets 1, which shows that the numbers are dealt by the
    // opening and not by the first question.
    EXPECT_EQ(f->CouleurComposition(c1), 1);
    EXPECT_EQ(f->CouleurComposition(c3), 2);
    EXPECT_EQ(f->CouleurComposition(disparue), 3);
}

// The limit lies between greys 127 and 128. Pure blue counts as dark despite a full channel, since
// blue weighs little in luminance, and an invalid colour counts as light.
TEST_F(ProductionTest, TheDarkLookIsToldByTheLuminanceOfTheContent) {
    struct Cas {
        QColor couleur;
        bool sombre;
    };
    const Cas cas[] = {{QColor(0, 0, 0), true},        {QColor(127, 127, 127), true},
                       {QColor(128, 128, 128), false}, {QColor(255, 255, 255), false},
                       {QColor(0, 0, 255), true},      {QColor(), false}};
    for (const Cas &c : cas)
        EXPECT_EQ(TFrBaseDocProduction::CouleurSombre(c.couleur), c.sombre) << c.couleur.name().toStdString();
    EXPECT_EQ(TFrBaseDocProduction::Couleur(0, false).Contenu, QColor(0xDBECFF));
    EXPECT_EQ(TFrBaseDocProduction::Couleur(10, true).Selection, QColor(0x345680));
}

// The list holds "Toutes", "Une", "Deux", so index 2 is c2. It owns one of the two products and
// two of the three materials, and the different counts show that each grid filters its own lines.
TEST_F(ProductionTest, TheCompositionFilterAppliesToBothGridsAndToutesClearsIt) {
    const TGUID p = Article("P1"), m = Article("M1");
    const TGUID c1 = Doc(11, "C-1", "Une"), c2 = Doc(11, "C-2", "Deux");
    const TGUID d = Doc(9, "BP-1");
    Lignes(d, {{9, p, 1, c1, 1}, {9, p, 1, c2, 1}, {-9, m, 1, c1, 1}, {-9, m, 1, c2, 1}, {-9, m, 1, c2, 1}});
    TFrBaseDocProduction *f = Production(d);
    ASSERT_NE(f, nullptr);
    f->ListeFiches()->SetItemIndex(2);
    // The active filter names the composition as the list shows it.
    EXPECT_EQ(f->view()->DataController()->FilterText(), QStringLiteral("Composition = Deux"));
    EXPECT_EQ(f->viewmat()->DataController()->FilterText(), QStringLiteral("Composition = Deux"));
    EXPECT_TRUE(f->view()->DataController()->FilterActive());
    EXPECT_EQ(f->view()->DataController()->FilteredRecordCount(), 1);
    EXPECT_EQ(f->viewmat()->DataController()->FilteredRecordCount(), 2);
    f->ListeFiches()->SetItemIndex(0);
    // Both views are cast to their common base because a braced list needs a single element type.
    for (TGridTableView *v :
         {static_cast<TGridTableView *>(f->view()), static_cast<TGridTableView *>(f->viewmat())}) {
        // Inactive and empty are checked apart: a filter can be switched off while its criteria
        // remain.
        EXPECT_FALSE(v->DataController()->FilterActive());
        EXPECT_TRUE(v->DataController()->FilterCriteria().isEmpty());
    }
    EXPECT_EQ(f->viewmat()->DataController()->FilteredRecordCount(), 3);
}

// The second material has quantity 0, so the check must stop there, at index 1 counting from 0,
// and put the focus on the quantity column of the materials grid.
TEST_F(ProductionTest, TheCheckerFocusesTheFailingMaterialInTheMaterialsGrid) {
    // The category's settings are changed before the document is opened, so the editor works with
    // them from the start.
    auto q = TKvPgSql::CreateWrite(
        QStringLiteral("update catfacture set flgcheckpoint = true, flgstknegatif = true where id = :id"),
        true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(catProd);
    q->Execute();
    const TGUID p = Article("P1"), m1 = Article("M1"), m2 = Article("M2");
    const TGUID d = Doc(9, "BP-1");
    Lignes(d, {{9, p, 1, {}, 0, 7}, {-9, m1, 2, {}, 0, 10}, {-9, m2, 0, {}, 0, 10}});
    TFrBaseDocProduction *f = Production(d);
    ASSERT_NE(f, nullptr);
    window->show();
    // The dataset starts on the valid first line; ending on the second can then only be the work
    // of the check.
    f->modListfactMat()->listfacture()->First();
    // Remembered to prove that a failing material leaves the column focused in the product grid
    // alone.
    TGridColumn *produitAvant = f->view()->FocusedColumn();
    prompts.Add(TPromptResult::OK);
    const int avant = prompts.Asked().size();
    TCheckValidationDocComposition check(f, f->modListfact(), f->modListfactMat());
    EXPECT_FALSE(check.VerifierLignes());
    ASSERT_EQ(prompts.Asked().size(), avant + 1);
    EXPECT_EQ(prompts.Asked().at(avant).Text, QStringLiteral("Quantité nulle\rVoulez-vous Corriger ?"));
    Tkv7ListfactureView *mat = f->viewmat();
    EXPECT_EQ(mat->FocusedColumn(), mat->FColQuantite->Column());
    EXPECT_EQ(mat->FocusedRecordIndex(), 1);
    EXPECT_EQ(f->GrilleActive(), 2);
    EXPECT_EQ(f->view()->FocusedColumn(), produitAvant);
}

// First imports c1 into a new production, then asks for c1 and c2 together: c1 is dropped with a
// message ending in its number and c2 remains to be imported.
TEST_F(ProductionTest, ACompositionAlreadyInTheDocumentIsNotImportedAgain) {
    const TGUID p = Article("P1"), m = Article("M1");
    const TGUID c1 = Doc(11, "C-1", "Une"), c2 = Doc(11, "C-2", "Deux");
    Lignes(c1, {{11, p, 2}, {-11, m, 5}});
    Lignes(c2, {{11, p, 1}, {-11, m, 1}});
    // The material has cost 10 in the store.
    auto mvt = TKvPgSql::CreateWrite(
        QStringLiteral(
            "insert into mvtstockart (catstock_id, mag_id, codeart_id, datemvt, quantite, prixunit, "
            "coutunit) values (:cs, :mag, :art, localtimestamp - interval '1 day', 100, 10, 10)"),
        true);
    mvt->ParamByName(QStringLiteral("cs"))->SetAsGuid(catStock);
    mvt->ParamByName(QStringLiteral("mag"))->SetAsGuid(magasin);
    mvt->ParamByName(QStringLiteral("art"))->SetAsGuid(m);
    mvt->Execute();
    // Must be set before the opening, because OuvrirDoc copies it into the parameters.
    catStockDoc = catStock;
    TFrBaseDocProduction *f = Production(TGUID(), {c1});
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Codes(f->modListfactMat(), "codefactartcompos_id"), QStringList{GUIDToString(c1)});
    // Once its materials are in, the imported product costs them: 5 at 10 for 2 products.
    EXPECT_EQ(Codes(f->modListfactMat(), "cump"), QStringList{"10"});
    EXPECT_DOUBLE_EQ(Champ(f->modListfact(), "prixuht"), 25);
    f->InfoParams()->SetCodefacts(QList<TInfoDocTransfert>{{c1, {}, {}, {}}, {c2, {}, {}, {}}});
    const int avant = prompts.Asked().size();
    prompts.Add(TPromptResult::OK);
    f->EcarterCompositionsPresentes();
    ASSERT_EQ(prompts.Asked().size(), avant + 1);
    EXPECT_TRUE(prompts.Asked().at(avant).Text.endsWith(QStringLiteral("C-1")));
    ASSERT_EQ(f->InfoParams()->Codefacts().size(), 1);
    EXPECT_EQ(f->InfoParams()->Codefacts().at(0).Code, c2);
}

// Removes the three stores made by SetUp, and no store is set in the parameters, so nothing is
// left to assign to the new document.
TEST_F(ProductionTest, ANewProductionWithoutAnyStoreIsRefused) {
    ExecAdmin("TRUNCATE magazin CASCADE");
    TDocInfoParams p;
    p.ChangeCat(catProd);
    p.SetCodePeriode(periode);
    try {
        // The owning pointer deletes the window if one is opened after all, before the failure
        // ends the case.
        std::unique_ptr<TFoBase> w(
            TFoBase::Create<TFoKvDocProduction>(nullptr, &p, false, InfoParamsClassOf<TDocInfoParams>()));
        ADD_FAILURE() << "opened";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Aucun magasin ne peut être attribué au nouveau document.\rRevoir "
                                 "les droits d'accès ou les réglages du logiciel."));
    }
}

// Needs no dossier: it only asks the registry of documents which editor class serves each kind,
// the link by which a composition or a production opens in the right window.
TEST(FoKvDocProduction, CompositionsAndProductionsHaveTheirEditors) {
    for (auto [kind, classe] : {std::pair{11, "TFoKvDocComposition"}, std::pair{9, "TFoKvDocProduction"}}) {
        TDocItem *item = Docs().ActionByTypeOper(kind);
        ASSERT_NE(item, nullptr) << kind;
        EXPECT_EQ(item->BaseClasses().ClassName(), QLatin1String(classe));
    }
}

} // namespace
