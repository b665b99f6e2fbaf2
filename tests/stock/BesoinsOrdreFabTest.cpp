// The material needs of a manufacturing order over a real dossier: the figures of
// of_besoins_matieres, the window's header and material store, the shortages filter, the status
// colours, the lines taken for a supplier order or a store cession, the choice of their category
// and the new document filled with them.

#include "stock/BesoinsOrdreFab.h"
#include "data/KvPgDataBase.h"
#include "framework/Formes.h"
#include "framework/documents/FoBaseDocument.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "stock/DocProduction.h"
#include "stock/FicheStock.h"
#include "tests/documents/DocArtTestSupport.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QPushButton>

namespace {

// The needs frame with the new documents opened here, as their editor, without the registry's
// choice of a third party: what the window asks for is recorded.
class TFrBesoinsEssai : public TFrKvBesoinsOrdreFab {
public:
    using TFrKvBesoinsOrdreFab::TFrKvBesoinsOrdreFab;
    TfoCustomDocument *NouveauDocument(const TGUID &ACodeCat,
                                       const std::function<void(TDocInfoParams &)> &ARemplir) override {
        TDocInfoParams p;
        p.ChangeCat(ACodeCat);
        p.SetCodePeriode(Periode);
        p.Setmag(Magasin);
        ARemplir(p);
        Categories << ACodeCat;
        MagDest = p.MagDest();
        Documents << TFoBase::Create<TFoKvDocArt>(nullptr, &p, false, InfoParamsClassOf<TDocInfoParams>());
        return static_cast<TfoCustomDocument *>(Documents.last().data());
    }
    inline static TGUID Periode, Magasin, MagDest;
    inline static QList<TGUID> Categories;
    inline static QList<QPointer<TFoBase>> Documents;
};

class TFoBesoinsEssai : public TFoKvBesoinsOrdreFab {
public:
    using TFoKvBesoinsOrdreFab::TFoKvBesoinsOrdreFab;
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFrBesoinsEssai>();
    }
};

class BesoinsOrdreFab : public DocArtFixture {
protected:
    void SetUp() override {
        DocArtFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ExecAdmin("TRUNCATE magazin, mvtstockart CASCADE");
        // The categories of the documents generated are each test's own.
        Exec("DELETE FROM catfacture WHERE typex IN (6, 30)");
        for (const auto &[m, nom] : {std::pair{magA, "A Central"}, std::pair{magB, "B Annexe"}}) {
            auto q = TKvPgSql::CreateWrite(QStringLiteral("insert into magazin (id, nom) values (:id, :nom)"),
                                           true);
            q->ParamByName(QStringLiteral("id"))->SetAsGuid(m);
            q->ParamByName(QStringLiteral("nom"))->SetAsString(QString::fromUtf8(nom));
            q->Execute();
        }
        catOF = Categorie(33);
        catProd = Categorie(9);
        TFrBesoinsEssai::Periode = periode;
        TFrBesoinsEssai::Magasin = magA;
        TFrBesoinsEssai::MagDest = TGUID();
        TFrBesoinsEssai::Categories.clear();
        TFrBesoinsEssai::Documents.clear();
    }
    void TearDown() override {
        for (QPointer<TFoBase> &w : TFrBesoinsEssai::Documents)
            delete w.data();
        TFrBesoinsEssai::Documents.clear();
        delete besoins.data();
        DocArtFixture::TearDown();
    }

    // A document of kind 33 or 9 in store AMag.
    TGUID Doc(int typex, const TGUID &AMag, const char *numero = "OF-1") {
        const TGUID d = Document(typex == 33 ? catOF : catProd, typex, false, numero);
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral("update facture set mag_id = :m, designation = 'Blocs B40' where id = :id"), true);
        q->ParamByName(QStringLiteral("m"))->SetAsGuid(AMag);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(d);
        q->Execute();
        return d;
    }
    // A line of a document; a deleted one when supprimee.
    void Ligne(const TGUID &doc, int typex, const TGUID &art, double quantite, const TGUID &mag = {},
               bool supprimee = false) {
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral(
                "insert into listfacture (typex, codefact_id, codeart_id, mag_id, quantite, nordre, "
                "datesuppression) values (:t, :doc, :art, :mag, :q, "
                "(select count(*) + 1 from listfacture where codefact_id = :doc), "
                "case when :sup then now() end)"),
            true);
        q->ParamByName(QStringLiteral("t"))->SetAsInteger(typex);
        q->ParamByName(QStringLiteral("doc"))->SetAsGuid(doc);
        q->ParamByName(QStringLiteral("art"))->SetAsGuid(art);
        q->ParamByName(QStringLiteral("mag"))->SetAsGuid(mag);
        q->ParamByName(QStringLiteral("q"))->SetAsDouble(quantite);
        q->ParamByName(QStringLiteral("sup"))->SetAsBoolean(supprimee);
        q->Execute();
    }
    // A stock movement (entries positive) at a unit cost.
    void Mvt(const TGUID &art, const TGUID &mag, double quantite, double cout = 0) {
        auto q =
            TKvPgSql::CreateWrite(QStringLiteral("insert into mvtstockart (codeart_id, mag_id, quantite, "
                                                 "coutunit) values (:art, :mag, :q, :c)"),
                                  true);
        q->ParamByName(QStringLiteral("art"))->SetAsGuid(art);
        q->ParamByName(QStringLiteral("mag"))->SetAsGuid(mag);
        q->ParamByName(QStringLiteral("q"))->SetAsDouble(quantite);
        q->ParamByName(QStringLiteral("c"))->SetAsDouble(cout);
        q->Execute();
    }
    // The production made from the order, as importing the order into it records.
    void Lien(const TGUID &ordre, const TGUID &production) {
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral("insert into lienfact (codefactcopie_id, codefactcolle_id) values (:o, :p)"),
            true);
        q->ParamByName(QStringLiteral("o"))->SetAsGuid(ordre);
        q->ParamByName(QStringLiteral("p"))->SetAsGuid(production);
        q->Execute();
    }

    TFrBesoinsEssai *Ouvrir(const TGUID &ordre) {
        delete besoins.data();
        TBasekvSqlGridInfoParams p;
        p.SetId(ordre);
        besoins = TFoBase::Create<TFoBesoinsEssai>(nullptr, &p, false,
                                                   InfoParamsClassOf<TBasekvSqlGridInfoParams>());
        auto *f = besoins ? static_cast<TFrBesoinsEssai *>(besoins->GetFrame()) : nullptr;
        // The needs fill the grid when the server has answered.
        QElapsedTimer t;
        t.start();
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        while (f && f->EnChargement() && t.elapsed() < 10000);
        return f;
    }

    // The rows of the grid, in the order of the result.
    static QStringList Colonne(TFrKvBesoinsOrdreFab *f, const char *colonne) {
        QStringList r;
        for (int i = 0; i < f->view()->DataController()->RecordCount(); ++i)
            r << f->view()->GetValueByColName(QLatin1String(colonne), i).toString();
        return r;
    }
    static int Rang(TFrKvBesoinsOrdreFab *f, const TGUID &art) {
        for (int i = 0; i < f->view()->DataController()->RecordCount(); ++i)
            if (f->view()->GetGuidByColName(QStringLiteral("CODEART_ID"), i) == art)
                return i;
        return -1;
    }
    static void Choisir(TKvComboBox *c, const QString &texte) {
        c->SetItemIndex(c->findText(texte));
        if (c->OnEditValueChanged)
            c->OnEditValueChanged(c);
    }
    static void Cocher(TKvCheckBox *c, bool v) {
        c->setChecked(v);
        if (c->OnEditValueChanged)
            c->OnEditValueChanged(c);
    }
    // Code and quantity of each line of a new document, in order.
    static QStringList LignesDoc(TFoBase *w) {
        auto *doc = dynamic_cast<TFrBaseDocArt *>(static_cast<TfoCustomDocument *>(w)->DocFrame());
        QStringList r;
        if (!doc)
            return r;
        doc->modListfact()->ScanRecords([&] {
            TKvPgDataSet &ds = *doc->modListfact()->listfacture();
            const QString code = ds.FieldByName(QStringLiteral("codearticle"))->AsString();
            if (!code.isEmpty())
                r << code + QLatin1Char('=') +
                         QString::number(ds.FieldByName(QStringLiteral("quantite"))->AsFloat());
        });
        return r;
    }

    const TGUID magA = TGUID::New(), magB = TGUID::New();
    TGUID catOF, catProd;
    QPointer<TFoBase> besoins;
};

struct TFigures {
    const char *code;
    double prevu, consomme, reste, stmag, stglobal, mqmag, mqglobal, cump;
    const char *statut;
};

// One order over two stores: M1 planned on two lines, partly consumed by a linked production,
// short everywhere; M2 covered by the material store; M3 short in the material store only (a
// production not made from the order and a deleted linked one consume nothing of the order's);
// M4 without any stock. Product lines and deleted material lines plan nothing.
TEST_F(BesoinsOrdreFab, FunctionFiguresPerMaterial) {
    const TGUID m1 = Article("M1"), m2 = Article("M2"), m3 = Article("M3"), m4 = Article("M4"),
                p = Article("P");
    const TGUID of = Doc(33, magB);
    Ligne(of, 33, p, 100, magB);
    Ligne(of, -33, m1, 6, magA);
    Ligne(of, -33, m2, 5, magA);
    Ligne(of, -33, m3, 8, magA);
    Ligne(of, -33, m1, 4, magA);
    Ligne(of, -33, m4, 2, magA);
    Ligne(of, -33, m2, 50, magA, true);
    const TGUID prod = Doc(9, magA, "P-1"), supprimee = Doc(9, magA, "P-2"), libre = Doc(9, magB, "P-3");
    Lien(of, prod);
    Lien(of, supprimee);
    Ligne(prod, 9, p, 30);
    Ligne(prod, -9, m1, 3);
    Ligne(prod, -9, m1, 9, {}, true);
    Ligne(supprimee, -9, m2, 5);
    Sql(QStringLiteral("update facture set datesuppression = now() where id = :id"), supprimee);
    Ligne(libre, -9, m3, 8);
    // The productions take their materials out of stock (3 of M1 in A, 8 of M3 in B); with these
    // other movements A holds 4 of M1 and B 10 of M3.
    Mvt(m1, magA, 10, 20);
    Mvt(m1, magA, -3);
    Mvt(m1, magB, 1, 30);
    Mvt(m2, magA, 5, 12);
    Mvt(m3, magA, 2, 7);
    Mvt(m3, magB, 18, 7);

    const auto lire = [&](const TGUID &mag) {
        auto q = TKvPgSql::CreateRead(
            QStringLiteral("select * from public.of_besoins_matieres(:o, CAST(:m AS uuid), NULL)"), true);
        q->ParamByName(QStringLiteral("o"))->SetAsGuid(of);
        q->ParamByName(QStringLiteral("m"))->SetAsGuid(mag);
        std::vector<TFigures> r;
        std::vector<QString> statuts, codes;
        for (q->Execute(); !q->Eof(); q->Next()) {
            const auto n = [&](const char *c) { return q->AsFloat64(QLatin1String(c)); };
            codes.push_back(q->AsString(QStringLiteral("CODEARTICLE")));
            statuts.push_back(q->AsString(QStringLiteral("STATUT_DISPO")));
            r.push_back({nullptr, n("QTE_PREVUE"), n("QTE_CONSOMMEE"), n("QTE_RESTANTE"), n("STOCK_MAG"),
                         n("STOCK_GLOBAL"), n("MANQUANT_MAG"), n("MANQUANT_GLOBAL"), n("CUMP"), nullptr});
            EXPECT_NEAR(n("COUT_ESTIME_MANQUANT"), n("MANQUANT_GLOBAL") * n("CUMP"), 1e-9);
        }
        return std::tuple{r, statuts, codes};
    };
    // Without a store: the store of the order's material lines (A), not the order's own (B).
    const TFigures attendu[] = {{"M1", 10, 3, 7, 4, 5, 3, 2, 230.0 / 11, "RUPTURE"},
                                {"M2", 5, 0, 5, 5, 5, 0, 0, 12, "OK"},
                                {"M3", 8, 0, 8, 2, 12, 6, 0, 7, "TRANSFERT"},
                                {"M4", 2, 0, 2, 0, 0, 2, 2, 0, "RUPTURE"}};
    for (const TGUID &mag : {TGUID(), magA}) {
        const auto [r, statuts, codes] = lire(mag);
        ASSERT_EQ(r.size(), std::size(attendu));
        for (size_t i = 0; i < r.size(); ++i) {
            const TFigures &a = attendu[i];
            SCOPED_TRACE(a.code);
            EXPECT_EQ(codes[i], QLatin1String(a.code));
            EXPECT_DOUBLE_EQ(r[i].prevu, a.prevu);
            EXPECT_DOUBLE_EQ(r[i].consomme, a.consomme);
            EXPECT_DOUBLE_EQ(r[i].reste, a.reste);
            EXPECT_DOUBLE_EQ(r[i].stmag, a.stmag);
            EXPECT_DOUBLE_EQ(r[i].stglobal, a.stglobal);
            EXPECT_DOUBLE_EQ(r[i].mqmag, a.mqmag);
            EXPECT_DOUBLE_EQ(r[i].mqglobal, a.mqglobal);
            EXPECT_NEAR(r[i].cump, a.cump, 1e-9);
            EXPECT_EQ(statuts[i], QLatin1String(a.statut));
        }
    }
    // From store B, M3 is covered there, M2 must come from A and M1's store stock is 1.
    const auto [r, statuts, codes] = lire(magB);
    EXPECT_EQ(statuts, (std::vector<QString>{"RUPTURE", "TRANSFERT", "OK", "RUPTURE"}));
    EXPECT_DOUBLE_EQ(r[0].stmag, 1);
    EXPECT_DOUBLE_EQ(r[2].mqmag, 0);

    // A consumption beyond the plan leaves nothing to do; a deleted or unknown order has no needs.
    Ligne(prod, -9, m4, 5);
    EXPECT_EQ(std::get<1>(lire(magA))[3], QStringLiteral("OK"));
    Sql(QStringLiteral("update facture set datesuppression = now() where id = :id"), of);
    EXPECT_TRUE(std::get<0>(lire(magA)).empty());
}

// The production editor, given the order as its source, records the link the needs read.
TEST_F(BesoinsOrdreFab, AProductionSavedFromTheOrderCountsAsConsumed) {
    InfoUserDossier()->InfoUser().FAutoriStockNeg = true;
    const TGUID m1 = Article("M1"), p = Article("P");
    const TGUID of = Doc(33, magA);
    Ligne(of, 33, p, 2, magA);
    Ligne(of, -33, m1, 10, magA);
    Mvt(m1, magA, 100, 5);
    TDocInfoParams dp;
    dp.ChangeCat(catProd);
    dp.SetCodePeriode(periode);
    dp.Setmag(magA);
    dp.SetCodefacts(QList<TInfoDocTransfert>{{of, {}, {}, {}}});
    std::unique_ptr<TFoBase> w(
        TFoBase::Create<TFoKvDocProduction>(nullptr, &dp, false, InfoParamsClassOf<TDocInfoParams>()));
    QCoreApplication::processEvents();
    TFrBaseDocProduction *f = static_cast<TFoKvDocProduction *>(w.get())->Frame();
    ASSERT_NE(f, nullptr);
    for (TKvModuleListFacture *m : {f->modListfact(), f->modListfactMat()})
        if (m->listfacture()->State() == dsInsert)
            m->listfacture()->Cancel();
    ASSERT_TRUE(f->SauverFiche());
    auto q = TKvPgSql::CreateRead(
        QStringLiteral(
            "select \"QTE_CONSOMMEE\", \"QTE_RESTANTE\" from public.of_besoins_matieres(:o, NULL, NULL)"),
        true);
    q->ParamByName(QStringLiteral("o"))->SetAsGuid(of);
    q->Execute();
    ASSERT_FALSE(q->Eof());
    EXPECT_DOUBLE_EQ(q->AsFloat64(0), 10);
    EXPECT_DOUBLE_EQ(q->AsFloat64(1), 0);
}

TEST_F(BesoinsOrdreFab, WindowShowsTheOrderAndTheStoreOfItsMaterials) {
    Exec("INSERT INTO periodeclotures (id, nom, datedeb, datefin, actif) VALUES "
         "(uuidv7(), 'Exercice B40', '2026-01-01', '2026-12-31', true)");
    const TGUID m1 = Article("M1");
    const TGUID of = Doc(33, magB, "OF-7");
    Ligne(of, -33, m1, 4, magA);
    Mvt(m1, magA, 3);
    TFrBesoinsEssai *f = Ouvrir(of);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->NumOF()->Text(), QStringLiteral("OF-7"));
    EXPECT_EQ(f->DesOF()->Text(), QStringLiteral("Blocs B40"));
    EXPECT_FALSE(f->DateOF()->Text().isEmpty());
    EXPECT_EQ(f->MagMatId(), magA);
    EXPECT_EQ(f->MagasinMat()->currentText(), QStringLiteral("A Central"));
    EXPECT_EQ(besoins->windowTitle(), QStringLiteral("Contrôle matières OF OF-7"));
    EXPECT_EQ(Colonne(f, "STOCK_MAG"), (QStringList{"3"}));
    EXPECT_EQ(f->view()->KeyFieldName(), QStringLiteral("CODEART_ID"));
    // One order, whatever the exercise or the dates: no period filter, and the exercises unread.
    EXPECT_FALSE(f->Container()->Visible());
    for (const char *n : {"itmDateDeb", "ItmDateFin"})
        EXPECT_FALSE(f->LayoutBase()->FindItem(QLatin1String(n))->Visible()) << n;
    EXPECT_EQ(f->btExercice()->ItemCount(), 0);
    EXPECT_FALSE(f->Datedeb()->calendarPopup());

    // An order without material lines takes its own store.
    const TGUID vide = Doc(33, magB, "OF-8");
    f = Ouvrir(vide);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->MagMatId(), magB);
    EXPECT_EQ(f->MagasinMat()->currentText(), QStringLiteral("B Annexe"));
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 0);
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
}

// The needs are asked for before the window is built: it shows while the server computes, its
// empty grid saying so, and what reads the rows meanwhile waits for them.
TEST_F(BesoinsOrdreFab, TheWindowShowsWhileTheServerComputesItsNeeds) {
    const TGUID commande = Categorie(30);
    const TGUID m1 = Article("M1");
    const TGUID of = Doc(33, magA, "OF-9");
    Ligne(of, -33, m1, 4, magA);
    TBasekvSqlGridInfoParams p;
    p.SetId(of);
    delete besoins.data();
    besoins =
        TFoBase::Create<TFoBesoinsEssai>(nullptr, &p, false, InfoParamsClassOf<TBasekvSqlGridInfoParams>());
    auto *f = static_cast<TFrBesoinsEssai *>(besoins->GetFrame());
    ASSERT_TRUE(f->EnChargement());
    EXPECT_EQ(f->NumOF()->Text(), QStringLiteral("OF-9"));
    EXPECT_EQ(f->MagasinMat()->currentText(), QStringLiteral("A Central"));
    EXPECT_EQ(f->view()->DataController()->RecordCount(), 0);
    EXPECT_EQ(f->view()->OptionsView().NoDataToDisplayInfoText, QStringLiteral("Chargement en cours…"));

    f->btGenererCmdFouClick();
    EXPECT_FALSE(f->EnChargement());
    ASSERT_EQ(TFrBesoinsEssai::Categories, (QList<TGUID>{commande}));
    EXPECT_EQ(LignesDoc(TFrBesoinsEssai::Documents.last()), (QStringList{"M1=4"}));
    EXPECT_EQ(f->view()->OptionsView().NoDataToDisplayInfoText, QStringLiteral("Pas de données à afficher"));
    QCoreApplication::processEvents();
    EXPECT_EQ(Colonne(f, "MANQUANT_GLOBAL"), (QStringList{"4"}));

    // The window itself takes what it read beforehand: nothing it reads while it builds waits
    // for the needs (a read would have received them first).
    {
        std::unique_ptr<TFoBase> w(TFoBase::Create<TFoKvBesoinsOrdreFab>(
            nullptr, &p, false, InfoParamsClassOf<TBasekvSqlGridInfoParams>()));
        auto *fr = static_cast<TFrKvBesoinsOrdreFab *>(w->GetFrame());
        ASSERT_TRUE(fr->EnChargement());
        EXPECT_EQ(GetFactDatabase()->Pending(), fr->view()->SQLQuery());
        EXPECT_EQ(fr->NumOF()->Text(), QStringLiteral("OF-9"));
        fr->TerminerChargement();
        EXPECT_EQ(fr->view()->DataController()->RecordCount(), 1);
    }

    // Closed before the answer: the connection is free for what comes next.
    besoins =
        TFoBase::Create<TFoBesoinsEssai>(nullptr, &p, false, InfoParamsClassOf<TBasekvSqlGridInfoParams>());
    delete besoins.data();
    EXPECT_EQ(Ouvrir(of)->view()->DataController()->RecordCount(), 1);
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
}

TEST_F(BesoinsOrdreFab, NewMaterialStoreRecomputesTheSameStoreDoesNothing) {
    const TGUID m1 = Article("M1");
    const TGUID of = Doc(33, magA);
    Ligne(of, -33, m1, 4, magA);
    Mvt(m1, magA, 1);
    Mvt(m1, magB, 6);
    TFrBesoinsEssai *f = Ouvrir(of);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Colonne(f, "STATUT_DISPO"), (QStringList{"TRANSFERT"}));
    // A movement made meanwhile shows only when the list is run again.
    Mvt(m1, magA, 10);
    Choisir(f->MagasinMat(), QStringLiteral("A Central"));
    EXPECT_EQ(Colonne(f, "STOCK_MAG"), (QStringList{"1"}));
    Choisir(f->MagasinMat(), QStringLiteral("B Annexe"));
    EXPECT_EQ(f->MagMatId(), magB);
    EXPECT_EQ(Colonne(f, "STOCK_MAG"), (QStringList{"6"}));
    EXPECT_EQ(Colonne(f, "STATUT_DISPO"), (QStringList{"OK"}));
}

// Three materials: M1 short everywhere, M2 covered, M3 short in the material store only.
class BesoinsTroisMatieres : public BesoinsOrdreFab {
protected:
    void SetUp() override {
        BesoinsOrdreFab::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m1 = Article("M1"), m2 = Article("M2"), m3 = Article("M3");
        of = Doc(33, magA);
        Ligne(of, -33, m1, 5, magA);
        Ligne(of, -33, m2, 2, magA);
        Ligne(of, -33, m3, 4, magA);
        Mvt(m1, magA, 1, 10);
        Mvt(m2, magA, 2, 10);
        Mvt(m3, magB, 9, 10);
    }
    static QStringList Lignes(const QList<TLigneBesoin> &l, const QList<TGUID> &codes,
                              const QStringList &noms) {
        QStringList r;
        for (const TLigneBesoin &b : l)
            r << noms.value(int(codes.indexOf(b.CodeArt))) + QLatin1Char('=') + QString::number(b.Quantite);
        return r;
    }
    QStringList Collecter(TFrKvBesoinsOrdreFab *f, bool global) {
        return Lignes(f->CollecterBesoins(global), {m1, m2, m3}, {"M1", "M2", "M3"});
    }
    TGUID m1, m2, m3, of;
};

TEST_F(BesoinsTroisMatieres, LinesFromSelectionInItsOrderElseFromTheRowsShown) {
    TFrBesoinsEssai *f = Ouvrir(of);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Colonne(f, "STATUT_DISPO"), (QStringList{"RUPTURE", "OK", "TRANSFERT"}));
    // Nothing selected: every row shown for the supplier order, the TRANSFERT rows for the cession.
    EXPECT_EQ(Collecter(f, true), (QStringList{"M1=4"}));
    EXPECT_EQ(Collecter(f, false), (QStringList{"M3=4"}));
    // Selected rows, in the order they were selected, whatever their status.
    TGridDataController *dc = f->view()->DataController();
    dc->SelectRecord(Rang(f, m3), true);
    dc->SelectRecord(Rang(f, m1), true);
    EXPECT_EQ(Collecter(f, false), (QStringList{"M3=4", "M1=4"}));
    EXPECT_EQ(Collecter(f, true), (QStringList{"M1=4"}));
    dc->ClearSelection();
    // The shortages only: the covered row is hidden, and the collection follows what is shown.
    Cocher(f->ChkManquantsSeuls(), true);
    EXPECT_EQ(dc->FilteredRecordCount(), 2);
    EXPECT_EQ(Collecter(f, false), (QStringList{"M3=4"}));
    Cocher(f->ChkManquantsSeuls(), false);
    EXPECT_EQ(dc->FilteredRecordCount(), 3);
}

TEST_F(BesoinsOrdreFab, ShortageCountsFromTwoMillionths) {
    const TGUID demi = Article("DEMI"), deux = Article("DEUX");
    const TGUID of = Doc(33, magA);
    Ligne(of, -33, demi, 1, magA);
    Ligne(of, -33, deux, 1, magA);
    Mvt(demi, magA, 1 - 0.0000005);
    Mvt(deux, magA, 1 - 0.000002);
    TFrBesoinsEssai *f = Ouvrir(of);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Colonne(f, "STATUT_DISPO"), (QStringList{"OK", "RUPTURE"}));
    // Even selected, half a millionth gives no line.
    f->view()->DataController()->SelectAll();
    const QList<TLigneBesoin> l = f->CollecterBesoins(true);
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l.first().CodeArt, deux);
    EXPECT_NEAR(l.first().Quantite, 0.000002, 1e-12);
}

TEST_F(BesoinsTroisMatieres, CategoryOneUsedNoneWarnsSeveralAsked) {
    TFrBesoinsEssai *f = Ouvrir(of);
    ASSERT_NE(f, nullptr);
    const QString titre = QStringLiteral("Choisir une catégorie de commande fournisseur");
    prompts.Add(TPromptResult::OK);
    EXPECT_TRUE(f->ChoisirCategorieDocument(30, titre).IsEmpty());
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked().last().Text, QStringLiteral("Aucune catégorie trouvée pour : ") + titre);
    EXPECT_EQ(prompts.Asked().last().Kind, TPromptKind::Warning);

    // One category: taken without a dialog (a dialog would fail the test through its answer).
    const TGUID une = Categorie(30);
    bool dialogue = false;
    QTimer::singleShot(0, [&] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            dialogue = true;
            d->reject();
        }
    });
    EXPECT_EQ(f->ChoisirCategorieDocument(30, titre), une);
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialogue);

    // Several: the dialog titled as asked lists them by name, the first selected.
    Exec("update catfacture set categorie = 'B commandes' where typex = 30");
    const TGUID autre = Categorie(30);
    Sql(QStringLiteral("update catfacture set categorie = 'A commandes' where id = :id"), autre);
    struct Cas {
        int choix; // -1: cancel
        TGUID attendu;
    };
    for (const Cas &c : {Cas{1, une}, Cas{0, autre}, Cas{-1, TGUID()}}) {
        QStringList vus;
        QString titreVu, premier;
        QSize taille;
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!d)
                return;
            titreVu = d->windowTitle();
            taille = d->size();
            auto *liste = d->findChild<QComboBox *>();
            premier = liste->currentText();
            for (int i = 0; i < liste->count(); ++i)
                vus << liste->itemText(i);
            if (c.choix < 0) {
                d->findChild<QPushButton *>(QStringLiteral("btAnnuler"))->click();
                return;
            }
            liste->setCurrentIndex(c.choix);
            d->findChild<QPushButton *>(QStringLiteral("btOK"))->click();
        });
        EXPECT_EQ(f->ChoisirCategorieDocument(30, titre), c.attendu);
        EXPECT_EQ(titreVu, titre);
        EXPECT_EQ(taille, QSize(380, 160));
        EXPECT_EQ(vus, (QStringList{"A commandes", "B commandes"}));
        EXPECT_EQ(premier, QStringLiteral("A commandes"));
    }
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
}

TEST_F(BesoinsTroisMatieres, SupplierOrderAndCessionFilledAndLeftOpen) {
    const TGUID cmd = Categorie(30), cession = Categorie(6);
    TFrBesoinsEssai *f = Ouvrir(of);
    ASSERT_NE(f, nullptr);
    f->btGenererCmdFouClick();
    ASSERT_EQ(TFrBesoinsEssai::Documents.size(), 1);
    EXPECT_EQ(TFrBesoinsEssai::Categories, (QList<TGUID>{cmd}));
    EXPECT_TRUE(TFrBesoinsEssai::MagDest.IsEmpty());
    EXPECT_EQ(LignesDoc(TFrBesoinsEssai::Documents.last()), (QStringList{"M1=4"}));
    auto *doc = static_cast<TfoCustomDocument *>(TFrBesoinsEssai::Documents.last().data())->DocFrame();
    EXPECT_TRUE(doc->ModifiedByUser());
    EXPECT_TRUE(doc->InfoParams()->IsNewDoc());

    // The cession brings the TRANSFERT rows to the material store.
    f->btGenererTransfertClick();
    ASSERT_EQ(TFrBesoinsEssai::Documents.size(), 2);
    EXPECT_EQ(TFrBesoinsEssai::Categories.last(), cession);
    EXPECT_EQ(TFrBesoinsEssai::MagDest, magA);
    EXPECT_EQ(LignesDoc(TFrBesoinsEssai::Documents.last()), (QStringList{"M3=4"}));

    // Selected rows go in selection order, each on its own line.
    TGridDataController *dc = f->view()->DataController();
    dc->SelectRecord(Rang(f, m3), true);
    dc->SelectRecord(Rang(f, m1), true);
    f->btGenererTransfertClick();
    ASSERT_EQ(TFrBesoinsEssai::Documents.size(), 3);
    EXPECT_EQ(LignesDoc(TFrBesoinsEssai::Documents.last()), (QStringList{"M3=4", "M1=4"}));
    EXPECT_TRUE(prompts.Unexpected().isEmpty());
}

TEST_F(BesoinsOrdreFab, NothingToGenerateInforms) {
    Categorie(30);
    Categorie(6);
    const TGUID m1 = Article("M1");
    const TGUID of = Doc(33, magA);
    Ligne(of, -33, m1, 2, magA);
    Mvt(m1, magA, 5);
    TFrBesoinsEssai *f = Ouvrir(of);
    ASSERT_NE(f, nullptr);
    f->btGenererCmdFouClick();
    f->btGenererTransfertClick();
    EXPECT_TRUE(TFrBesoinsEssai::Documents.isEmpty());
    ASSERT_EQ(prompts.Asked().size(), 2);
    EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("Aucune matière en rupture globale à commander."));
    EXPECT_EQ(prompts.Asked()[1].Text,
              QStringLiteral("Aucune matière en statut TRANSFERT à transférer vers le magasin matières."));
}

TEST_F(BesoinsTroisMatieres, StatusColoursOnUnselectedStatusCells) {
    TFrBesoinsEssai *f = Ouvrir(of);
    ASSERT_NE(f, nullptr);
    // A row that is not the focused one: the focused row keeps the list's highlight.
    const int ligne = (std::max(f->view()->FocusedRecordIndex(), 0) + 1) % 3;
    struct Cas {
        const char *texte;
        QColor fond, encre;
    };
    TGridColumn *statut = f->view()->ColByName(QStringLiteral("STATUT_DISPO"));
    for (const Cas &c : {Cas{"RUPTURE", QColor(0xFF, 0xD6, 0xD6), QColor(0x80, 0, 0)},
                         Cas{"TRANSFERT", QColor(0xFF, 0xF0, 0xCC), QColor(0xAA, 0x55, 0)},
                         Cas{"OK", QColor(0xD8, 0xF5, 0xD8), QColor(0, 0x80, 0)}, Cas{"AUTRE", {}, {}}}) {
        TGridCellDrawInfo cell;
        cell.Column = statut;
        cell.RecordIndex = ligne;
        cell.Text = QLatin1String(c.texte);
        f->viewCustomDrawCell(cell);
        EXPECT_EQ(cell.Background, c.fond) << c.texte;
        EXPECT_EQ(cell.TextColor, c.encre) << c.texte;
        EXPECT_EQ(cell.Font.bold(), c.fond.isValid()) << c.texte;
        // A selected cell, or another column, keeps the list's look.
        TGridCellDrawInfo choisie = cell;
        choisie.Background = choisie.TextColor = QColor();
        choisie.Font = QFont();
        choisie.Selected = true;
        f->viewCustomDrawCell(choisie);
        EXPECT_FALSE(choisie.Background.isValid()) << c.texte;
        TGridCellDrawInfo autre;
        autre.Column = f->view()->ColByName(QStringLiteral("DESIGNATION"));
        autre.RecordIndex = ligne;
        autre.Text = QLatin1String(c.texte);
        f->viewCustomDrawCell(autre);
        EXPECT_FALSE(autre.Background.isValid()) << c.texte;
    }
}

TEST_F(BesoinsTroisMatieres, DoubleClickOpensTheStockCardOfTheMaterial) {
    TFrBesoinsEssai *f = Ouvrir(of);
    ASSERT_NE(f, nullptr);
    f->view()->DataController()->SetFocusedRecordIndex(Rang(f, m3));
    EXPECT_TRUE(f->OuvrirEnregistrement(Qt::LeftButton));
    QCoreApplication::processEvents();
    TFoKvMvtStock *carte = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *c = dynamic_cast<TFoKvMvtStock *>(w))
            carte = c;
    ASSERT_NE(carte, nullptr);
    EXPECT_EQ(static_cast<TMvtStockInfoParams *>(carte->GetInfoParams())->codeart, m3);
    delete carte;
}

TEST_F(BesoinsOrdreFab, RefreshErrorStopsTheListWithTheResetAdvice) {
    ExecAdmin("ALTER FUNCTION public.of_besoins_matieres(uuid, uuid, uuid) RENAME TO of_besoins_ailleurs");
    TFrBesoinsEssai *f = Ouvrir(Doc(33, magA));
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked().last().Kind, TPromptKind::Error);
    EXPECT_TRUE(prompts.Asked().last().Text.endsWith(
        QStringLiteral("\r\nEffacer la sauvegarde des paramètres de la grille et recommencer")));
    EXPECT_TRUE(f->InfoParams()->flgError);
    f->Actualiser(TGUID());
    EXPECT_EQ(prompts.Asked().size(), 1);
}

TEST(BesoinsOrdreFabInscription, UserListAndWindowRegistry) {
    TUserListeActionItem *u = UserListeActions().UserActionByGuid(
        TextToGuid(QStringLiteral("{6E9A3B12-4F84-4C31-9B17-1C7D2E8F4A21}")));
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->BaseClasses().ClassName(), QStringLiteral("TFoKvBesoinsOrdreFab"));
    EXPECT_EQ(u->Titre(), QStringLiteral("Contrôle disponibilité matières OF"));
    EXPECT_EQ(u->NameCode(), QStringLiteral("CODE"));
    TFormeItem *f = Formes().ActionByClass(FormeClasseOf<TFoKvBesoinsOrdreFab>());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Guid(), TextToGuid(QStringLiteral("{D42E7F51-8A3B-4E19-A26C-9F3B1D5E7C04}")));
}

} // namespace
