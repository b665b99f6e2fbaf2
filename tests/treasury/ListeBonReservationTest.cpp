// The reservation slips list against a real dossier, offscreen: its own statement and markers,
// the colours, the actions on the chosen rows, the import through a transfer script, the store
// assignment (affectbonres) and the transformation (transformedocreservation).

#include "treasury/ListeBonReservation.h"

#include "data/KvGroupRights.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "exchange/Kv7SaveRestore.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7PgSqlGridView.h"
#include "kit/KvScriptPascal.h"
#include "platform/DateTime.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridDataController.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/PgDossierTest.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <any>
#include <gtest/gtest.h>

namespace {

// Accepts a GUID bare, as in the constants below, or in braces, as some tests write it.
TGUID GRes(const char *s) {
    return TextToGuid(QString::fromLatin1(s));
}

// The ids below are repeated as plain text inside FixtureBons, so a change here must be made there
// too. This one also goes into the session setting that SetUp writes.
const char *const Periode = "00000000-0000-7000-8000-000000002026";
const char *const MagA = "00000000-0000-7000-8001-00000000000a";
const char *const MagB = "00000000-0000-7000-8001-00000000000b";
// Category of the reservations R1 to R4. Its catbreserv column points at CatLiv, which is where a
// transformed reservation ends up.
const char *const CatRes = "00000000-0000-7000-8003-000000000026";
const char *const CatLiv = "00000000-0000-7000-8003-000000000001";
const char *const ArtHuile = "00000000-0000-7000-8002-0000000000a1";
// Only the oil article belongs to this depot; the sack article has none. The sorting and markers
// test uses the same id both as stock category and as article depot.
const char *const Depot = "00000000-0000-7000-800d-000000000001";
const char *const R1 = "00000000-0000-7000-8007-000000000001";
// The transfer slip CS0001, into which R3 is already pasted through lienfact.
const char *const Cession = "00000000-0000-7000-8007-0000000000c1";

// Reservations of 2026: R1 (store A, client Ali, oil, acknowledged, no expiry), R2 (store A,
// client Ali, sacks, expired: its category cancels expired ones), R3 (store B, client Bel, oil,
// expiry to come, pasted into the cession C1), R4 (store A, other exercise). The reservation
// category turns into the delivery category, with its own numbering.
const char *const FixtureBons =
    "delete from lienfact; delete from listfacture; delete from facture; delete from client;"
    "delete from periodeclotures;"
    "insert into utilisateurs (id, username, nom, actif, administrateur) values "
    "('00000000-0000-7000-800a-000000000002', current_user, 'Moi', true, true) on conflict do nothing;"
    "insert into periodeclotures (id, nom, datedeb, datefin, actif, cloture) values"
    " ('00000000-0000-7000-8000-000000002026', 'Exercice 2026', '2026-01-01', '2026-12-31 23:59:59', true, "
    "false),"
    " ('00000000-0000-7000-8000-000000002025', 'Exercice 2025', '2025-01-01', '2025-12-31 23:59:59', true, "
    "false);"
    "insert into magazin (id, nom) values ('00000000-0000-7000-8001-00000000000a', 'Alger'),"
    " ('00000000-0000-7000-8001-00000000000b', 'Blida') on conflict do nothing;"
    "insert into artdepot (id, nom) values ('00000000-0000-7000-800d-000000000001', 'Dépôt huiles')"
    " on conflict do nothing;"
    "insert into catfacture (id, categorie, typex, fmtcode) values"
    " ('00000000-0000-7000-8003-000000000001', 'Livraison', 1, 'BL####'),"
    " ('00000000-0000-7000-8003-000000000006', 'Cession', 6, 'CS####') on conflict do nothing;"
    "insert into catfacture (id, categorie, typex, catbreserv, annulreserv) values"
    " ('00000000-0000-7000-8003-000000000026', 'Réservation', 26, '00000000-0000-7000-8003-000000000001', "
    "true)"
    " on conflict do nothing;"
    "insert into catclient (id, categorie, typex) values"
    " ('00000000-0000-7000-8008-000000000001', 'Clients', 1),"
    " ('00000000-0000-7000-8008-000000000007', 'Commerciaux', 7),"
    " ('00000000-0000-7000-8008-000000000010', 'Livreurs', 10) on conflict do nothing;"
    "insert into client (id, typex, codeclient, raisonsociale, codecat_id, mag_id) values"
    " ('00000000-0000-7000-8004-000000000001', 1, 'C1', 'Ali', '00000000-0000-7000-8008-000000000001', null),"
    " ('00000000-0000-7000-8004-000000000002', 1, 'C2', 'Bel', '00000000-0000-7000-8008-000000000001', null),"
    " ('00000000-0000-7000-8004-0000000000bb', 4, 'MB', 'Magasin Blida', null,"
    "  '00000000-0000-7000-8001-00000000000b');"
    "insert into article (id, typex, codearticle, designation, unite, codeartdepot_id) values"
    " ('00000000-0000-7000-8002-0000000000a1', 1, 'H', 'Huile', 'l', '00000000-0000-7000-800d-000000000001'),"
    " ('00000000-0000-7000-8002-0000000000a2', 1, 'S', 'Sac', 'u', null) on conflict do nothing;"
    "insert into facture (id, typex, codecat_id, numfact, datefact, dated3, codecli_id, mag_id, montantht, "
    "ttc,"
    " codeperiode_id, accuserecept, datecreation)"
    " select v.id::uuid, 26, '00000000-0000-7000-8003-000000000026', v.num, v.d::timestamp, v.exp::timestamp,"
    " v.cli::uuid, v.mag::uuid, v.ht, v.ht, v.per::uuid, v.acc, v.cr::timestamptz from (values"
    " ('00000000-0000-7000-8007-000000000001', 'R1', '2026-03-02', null, "
    "'00000000-0000-7000-8004-000000000001',"
    "  '00000000-0000-7000-8001-00000000000a', 100.0, '00000000-0000-7000-8000-000000002026', true, "
    "'2026-03-05'),"
    " ('00000000-0000-7000-8007-000000000002', 'R2', '2026-03-01', '2026-03-15',"
    "  '00000000-0000-7000-8004-000000000001', '00000000-0000-7000-8001-00000000000a', 50.0,"
    "  '00000000-0000-7000-8000-000000002026', false, '2026-03-01'),"
    " ('00000000-0000-7000-8007-000000000003', 'R3', '2026-03-03', '2099-01-01',"
    "  '00000000-0000-7000-8004-000000000002', '00000000-0000-7000-8001-00000000000b', 30.0,"
    "  '00000000-0000-7000-8000-000000002026', false, '2026-03-04'),"
    " ('00000000-0000-7000-8007-000000000004', 'R4', '2025-06-01', null, "
    "'00000000-0000-7000-8004-000000000001',"
    "  '00000000-0000-7000-8001-00000000000a', 10.0, '00000000-0000-7000-8000-000000002025', false, "
    "'2025-06-01'))"
    " v (id, num, d, exp, cli, mag, ht, per, acc, cr);"
    "insert into facture (id, typex, codecat_id, numfact, datefact, mag_id, magdest_id, codeperiode_id) "
    "values"
    " ('00000000-0000-7000-8007-0000000000c1', 6, '00000000-0000-7000-8003-000000000006', 'CS0001',"
    "  '2026-03-04', '00000000-0000-7000-8001-00000000000a', '00000000-0000-7000-8001-00000000000b',"
    "  '00000000-0000-7000-8000-000000002026');"
    "insert into lienfact (codefactcopie_id, codefactcolle_id, codeperiode_id) values"
    " ('00000000-0000-7000-8007-000000000003', '00000000-0000-7000-8007-0000000000c1',"
    "  '00000000-0000-7000-8000-000000002026');"
    "insert into listfacture (typex, codefact_id, codeperiode_id, codeart_id, mag_id, quantite, quantunite,"
    " prixuht, montantht, nordre)"
    " select 26, v.doc::uuid, '00000000-0000-7000-8000-000000002026', v.art::uuid, v.mag::uuid, v.q, v.q, 10,"
    " v.q * 10, 1 from (values"
    " ('00000000-0000-7000-8007-000000000001', '00000000-0000-7000-8002-0000000000a1',"
    "  '00000000-0000-7000-8001-00000000000a', 10.0),"
    " ('00000000-0000-7000-8007-000000000002', '00000000-0000-7000-8002-0000000000a2',"
    "  '00000000-0000-7000-8001-00000000000a', 5.0),"
    " ('00000000-0000-7000-8007-000000000003', '00000000-0000-7000-8002-0000000000a1',"
    "  '00000000-0000-7000-8001-00000000000b', 3.0)) v (doc, art, mag, q);"
    "delete from scripts;";

// Stands in for the rights of the user's group. Everything is granted until a test adds an entry
// to Magasins or Interdites. The fixture keeps a pointer to the same object, so a right can be
// changed while a window is open.
class TGroupeBons : public IKvGroupRights {
public:
    // Starts from full access and replaces only Attrib, and only for a store listed in Magasins.
    // With MagB set to 2, a query for MagB answers 2 while MagA keeps the full value.
    TAccessCompe AccessCompe(TCompoType AKind, const TGUID &ACatId) const override {
        if (AKind == TCT_MAG && Magasins.contains(ACatId)) {
            TAccessCompe a = FullAccessCompe();
            a.Attrib = Magasins.value(ACatId);
            return a;
        }
        return FullAccessCompe();
    }
    // The requested id is lowered before the lookup but the list is not, so entries of Interdites
    // must be written in lower case to match.
    bool ActionInterdite(const QString &AId) const override { return Interdites.contains(AId.toLower()); }
    QStringList BoutonsMasques(TCompoType, const TGUID &, TTypeStringList) const override { return {}; }
    // Store id to the Attrib value its access should carry; a store left out keeps full access.
    QHash<TGUID, int> Magasins;
    QStringList Interdites;
};

// The real frame with its three ways out replaced: opening a document, viewing one and starting a
// reception are recorded instead of carried out. Tests can then check what would have been opened
// without another window or a running reception.
class TFrBonsEssai : public TFrKvListeBonReservation {
public:
    using TFrKvListeBonReservation::TFrKvListeBonReservation;
    // One pair per opening, the document first and then the article passed along with it.
    QList<QPair<TGUID, TGUID>> Ouverts;
    QList<TGUID> Vus;
    QStringList Receptions;
    // The callback of the latest reception. Nothing calls it here, so a test has to call it to
    // play the end of the reception.
    TNotifyThreadDone Fin;

protected:
    void OuvrirDocument(const TGUID &ACode, const TGUID &AArticle) override {
        Ouverts << qMakePair(ACode, AArticle);
    }
    void VoirDocument(const TGUID &ACode) override { Vus << ACode; }
    // Returns without running AFin, which leaves the list as it was until the test calls Fin. That
    // gap lets a test change the dossier in between and see whether the end of the reception
    // reloads the rows.
    void LancerReception(const QString &AFichier, TNotifyThreadDone AFin) override {
        Receptions << AFichier;
        Fin = std::move(AFin);
    }
};

// Makes the window build the recording frame in place of the real one. The cast at the end of
// Ouvrir relies on this.
class TFoBonsEssai : public TFoKvListeBonReservation {
public:
    using TFoKvListeBonReservation::TFoKvListeBonReservation;
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFrBonsEssai>();
    }
};

// Goes through the loaded records in record order, so comparing the result with a list checks the
// sort as well as the filter.
QStringList NumerosBons(TKv7PgSqlGridView *v) {
    QStringList r;
    for (int i = 0; i < v->DataController()->RecordCount(); ++i)
        r << v->GetValueByColName(QStringLiteral("numfact"), i).toString();
    return r;
}

// Gives -1 when the number is not loaded, and the first match if there were two. A refresh can
// move rows, so look the index up again after one instead of keeping it.
int IndexBon(TKv7PgSqlGridView *v, const QString &ANum) {
    return NumerosBons(v).indexOf(ANum);
}

} // namespace

class ListeBonReservation : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or a fatal failure in the base SetUp only leaves that function, not this one.
        // Without this test the code below would go on to use a dossier that may not be ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        db->ExecuteDirect(QString::fromUtf8(FixtureBons));
        // The last test shows that saved filters come back in the next window. Settings left by an
        // earlier run would therefore change the rows the other tests count on.
        db->ExecuteDirect(QStringLiteral("delete from saveparamfenetres"));
        // The last argument, false, makes the setting last for the whole database session and not
        // just the current transaction, so statements run later on this connection still see it.
        db->ExecuteDirect(
            QStringLiteral("select set_config('velmor.codeperiode', '%1', false)").arg(Periode));
        // A fresh group for each test, so rights withdrawn by one test do not reach the next.
        groupe = std::make_shared<TGroupeBons>();
        SessionRights::SetGroup(groupe);
        TMetadataRegistry::GetInstance()->LoadFromDatabase();
    }
    void TearDown() override {
        // Windows go first, while the session rights and the dossier they work with are still in
        // place. A window already destroyed has left its QPointer null, and deleting null does
        // nothing.
        for (QPointer<TFoBase> &w : windows)
            delete w.data();
        SessionRights::SetNoSession();
        PgDossierTest::TearDown();
    }

    // Opens the list for operation 26 and returns its recording frame. AFill can set filters
    // before the window is created, so they apply to the first load. The parameters are a local of
    // this call; tests read and change the window's own through GetInfoParams().
    TFrBonsEssai *Ouvrir(const std::function<void(TListeBonReservationInfoParams &)> &AFill = {}) {
        TListeBonReservationInfoParams p;
        p.SetTypeOper(26);
        if (AFill)
            AFill(p);
        TFoBase *w = TFoBase::Create<TFoBonsEssai>(nullptr, &p, false,
                                                   InfoParamsClassOf<TListeBonReservationInfoParams>());
        // Registered at once so that TearDown deletes the window even when an assertion ends the
        // test early.
        windows << w;
        return static_cast<TFrBonsEssai *>(w->GetFrame());
    }

    // The numbers the list's prepared statement answers for a JSON parameter.
    QStringList Statement(TFrBonsEssai *f, const QString &AParam) {
        // Takes the text the view holds at this moment, markers already replaced, and runs it
        // apart from the grid. The window's own filters play no part: what narrows the rows is
        // AParam and whatever PreparerRequetes has written into the text.
        auto q = TKvPgSql::CreateRead(f->view()->GetSQL().join(QStringLiteral("\r\n")), true);
        q->ParamByName(QStringLiteral("param"))->SetAsString(AParam);
        q->Execute();
        QStringList r;
        for (; !q->Eof(); q->Next())
            r << q->AsString(QStringLiteral("numfact"));
        return r;
    }

    // First column of the first row, as text, or an empty string when no row comes back. Counts
    // and sums are therefore compared with strings such as "5".
    QString Valeur(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(ASql, true);
        q->Execute();
        return q->Eof() ? QString() : q->AsString(0);
    }

    // Replaces the ticks instead of adding to them. The numbers must be loaded in the list, since
    // a missing one would pass -1 as the record index.
    void Cocher(TFrBonsEssai *f, std::initializer_list<const char *> ANums) {
        TGridDataController *dc = f->view()->DataController();
        dc->ClearSelection();
        for (const char *n : ANums)
            dc->SelectRecord(IndexBon(f->view(), QLatin1String(n)), true);
    }

    // Finds an entry by its exact caption. The result is null when no caption matches and also
    // when the matching entry is not a TBarButton, so callers check it before reading its data.
    TBarButton *Entree(TBarSubItem *AMenu, const QString &ACaption) {
        for (int i = 0; i < AMenu->ItemCount(); ++i)
            if (AMenu->Item(i)->Caption() == ACaption)
                return qobject_cast<TBarButton *>(AMenu->Item(i));
        return nullptr;
    }

    // Shared with SessionRights, so what a test changes here is what the frame reads at its next
    // rights check.
    std::shared_ptr<TGroupeBons> groupe;
    // Weak pointers, because a window may be destroyed before TearDown reaches it.
    QList<QPointer<TFoBase>> windows;
};

// Three layers are checked in turn: the statement run alone with JSON filters, the values and
// colours the grid holds, then the text of the statements once sort and depot markers are filled
// in.
TEST_F(ListeBonReservation, TheStatementFollowsItsFiltersMarkersAndPeriod) {
    TFrBonsEssai *f = Ouvrir();
    EXPECT_EQ(f->TitleForm(), QStringLiteral("Bon de réservation"));
    // By date the order is R2 (1 March), R1 (2 March), R3 (3 March). The expiry cases depend on
    // the real clock: R2 expired on 2026-03-15, R3 runs until 2099 and R1 has no expiry, which
    // counts as running.
    const struct {
        const char *nom;
        QString param;
        QStringList bons;
    } cas[] = {
        {"no key: the current exercise, by date then number", QStringLiteral("{}"), {"R2", "R1", "R3"}},
        {"another exercise",
         QStringLiteral(R"({"codeperiode":"00000000-0000-7000-8000-000000002025"})"),
         {"R4"}},
        {"running: without expiry or expiring later", QStringLiteral(R"({"typex":1})"), {"R1", "R3"}},
        {"expired only", QStringLiteral(R"({"typex":2})"), {"R2"}},
        {"every expiry state", QStringLiteral(R"({"typex":0})"), {"R2", "R1", "R3"}},
        {"an article", QStringLiteral(R"({"codeart":"%1"})").arg(GuidToText(GRes(ArtHuile))), {"R1", "R3"}},
        {"a store", QStringLiteral(R"({"mag":"%1"})").arg(GuidToText(GRes(MagB))), {"R3"}},
        {"a third party", QStringLiteral(R"({"codecli":"00000000-0000-7000-8004-000000000002"})"), {"R3"}},
        {"empty keys filter nothing", QStringLiteral(R"({"catfact":"","codecli":null})"), {"R2", "R1", "R3"}},
        {"dates",
         QStringLiteral(R"({"datedeb":"2026-03-02T00:00:00","datefin":"2026-03-02T23:59:59"})"),
         {"R1"}},
    };
    for (const auto &c : cas) {
        // Names the case in a failure message, since all cases fail on the same line.
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(Statement(f, c.param), c.bons);
    }
    // R4 is absent because it belongs to the 2025 exercise, while the session setting names 2026.
    EXPECT_EQ(NumerosBons(f->view()), (QStringList{"R2", "R1", "R3"})) << "the list of its own exercise";
    TKv7PgSqlGridView *v = f->view();
    // The number comes from the slip R3 is pasted into, reached through lienfact, and not from R3
    // itself.
    EXPECT_EQ(v->GetValueByColName(QStringLiteral("numfactcolle"), IndexBon(v, "R3")).toString(),
              QStringLiteral("CS0001"));
    EXPECT_EQ(v->GetValueByColName(QStringLiteral("aexpirer"), IndexBon(v, "R2")).toString(),
              QStringLiteral("O"));
    EXPECT_EQ(v->GetValueByColName(QStringLiteral("mag"), IndexBon(v, "R3")).toString(),
              QStringLiteral("Blida"));
    // The colours read the row as the grid holds it.
    for (const auto &[bon, rouge] : {std::pair{"R2", true}, std::pair{"R3", false}}) {
        // Both rows share a category that cancels expired reservations, so the expiry date alone
        // makes R2 red and leaves R3 without a background.
        const int r = IndexBon(v, QLatin1String(bon));
        EXPECT_EQ(CouleursBonReservation(v->GetValueByColName(QStringLiteral("annulreserv"), r),
                                         v->GetValueByColName(QStringLiteral("dated3"), r),
                                         v->GetValueByColName(QStringLiteral("accuserecept"), r),
                                         DateTime::Now())
                      .Fond.isValid(),
                  rouge)
            << bon;
    }

    // Sort modes and the markers of the choosers.
    f->GetInfoParams()->SetTriDate(1);
    f->GetInfoParams()->SetCatStock(GRes(Depot));
    f->GetInfoParams()->SetArtDepot(GRes(Depot));
    // The setters only store values; this call writes them into the statements. Without it the
    // view would still hold the text prepared at opening.
    f->PreparerRequetes();
    // Creation dates are 5 March for R1, 4 March for R3 and 1 March for R2. They differ from the
    // document dates on purpose, so this order cannot be mistaken for the default sort reversed.
    EXPECT_EQ(Statement(f, QStringLiteral("{}")), (QStringList{"R1", "R3", "R2"})) << "newest created first";
    // The stock marker becomes a subquery in the text, but the id itself stays a :STOCK parameter
    // for ProcSqlParametres to fill.
    const QString cat = f->Catfactcombo()->Properties().SQL.join(QLatin1Char(' '));
    EXPECT_TRUE(cat.contains(QStringLiteral("AND C.id IN (SELECT DS.catfact_id FROM DOCSTOCK DS WHERE "
                                            "DS.codecat_id = :STOCK)")))
        << cat.toStdString();
    {
        // Both articles are of a category the reservations may hold.
        db->ExecuteDirect(
            QStringLiteral("insert into catarticle (id, categorie, typex) select "
                           "'00000000-0000-7000-800c-000000000001', 'Produits', t.typex from typeoperart t "
                           "where t.typeoper = %1 order by t.typex limit 1 on conflict do nothing;"
                           "update article set codecat_id = '00000000-0000-7000-800c-000000000001'")
                .arg(TMetadataRegistry::GetInstance()->GetOperTypeDocArt(26)));
        auto q = TKvPgSql::CreateRead(f->Articles()->Properties().SQL.join(QStringLiteral("\r\n")), true);
        // The chooser's own callback supplies the parameters its statement names, so it has to run
        // before Execute.
        f->Articles()->Properties().ProcSqlParametres(*q);
        q->Execute();
        QStringList articles;
        for (; !q->Eof(); q->Next())
            articles << q->AsString(QStringLiteral("codearticle"));
        // Both articles now share one category, so the depot alone separates them: H is in it and
        // S has no depot.
        EXPECT_EQ(articles, QStringList{"H"}) << "the articles of the user's depot";
    }
    // The default sort must replace its marker as well. One left in place would be a mere SQL
    // comment: the statement would still run, only without the intended order.
    f->GetInfoParams()->SetTriDate(0);
    f->PreparerRequetes();
    EXPECT_FALSE(f->view()
                     ->GetSQL()
                     .join(QLatin1Char(' '))
                     .contains(QStringLiteral("/*ORDERBY*/"), Qt::CaseInsensitive));

    // The category chooser knows STOCK and TYPEOPER only.
    auto autre =
        TKvPgSql::CreateRead(QStringLiteral("select :stock::uuid, :typeoper::int, :autre::int"), true);
    // The statement is never executed: the exception has to come from filling the parameters. Both
    // known names are present too, so the message must single out the third.
    try {
        f->Catfactcombo()->Properties().ProcSqlParametres(*autre);
        ADD_FAILURE() << "an unknown parameter is refused";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Paramètre autre non assigné"));
    }
}

// The JSON is compared as text, so the order of the keys and the explicit null for an unset filter
// are part of what is checked. The second half shows that a statement carried in the parameters is
// kept but has no effect on the list.
TEST_F(ListeBonReservation, ParametersCarryTheFiltersAndSqlIsNeverRun) {
    TListeBonReservationInfoParams p;
    p.codeart = GRes(ArtHuile);
    p.SetTypeX(2);
    EXPECT_EQ(ParametreBonsReservation(p)->ToJson(),
              QStringLiteral(R"({"typex":2,"datedeb":null,"datefin":null,"catfact":null,"catcli":null,)"
                             R"("codecli":null,"commercial":null,"mag":null,)"
                             R"("codeart":"00000000-0000-7000-8002-0000000000a1","codeperiode":null,)"
                             R"("idcess":null,"iduser":null})"));
    TFrBonsEssai *f =
        Ouvrir([](TListeBonReservationInfoParams &i) { i.sql = QStringLiteral("DELETE FROM facture"); });
    EXPECT_EQ(f->GetInfoParams()->sql, QStringLiteral("DELETE FROM facture")) << "kept by assign";
    EXPECT_EQ(NumerosBons(f->view()), (QStringList{"R2", "R1", "R3"}));
    // R1 to R4 and the slip CS0001 make five documents.
    EXPECT_EQ(Valeur(QStringLiteral("select count(*) from facture")), QStringLiteral("5"));
}

// Calls the colour function with a fixed time instead of the clock, so the outcome of the cases
// does not depend on the day they are run.
TEST_F(ListeBonReservation, ExpiredCancellableReservationsAreDarkRedAcknowledgedOnesBlue) {
    const TDateTime maintenant = 46100; // 2026-03-18
    // The first two go together as background and text of an expired row; the blue is a text
    // colour alone.
    const QColor rouge(128, 22, 22), lilas(234, 223, 242), bleu(0, 0, 221);
    // Dates are counted in days: 46090 is ten days before the fixed time and 46200 a hundred days
    // after it. Red needs both "O" and a past expiry, and it wins over blue when the row is also
    // acknowledged. A null expiry never counts as expired. The acknowledgement may come as a
    // boolean or as the text "o".
    const struct {
        const char *nom;
        QVariant annul, dated3, accuse;
        QColor fond, texte;
    } cas[] = {
        {"cancellable and expired", "O", 46090.0, false, rouge, lilas},
        {"cancellable and expired, acknowledged", "O", 46090.0, true, rouge, lilas},
        {"not cancellable, expired", "N", 46090.0, false, QColor(), QColor()},
        {"cancellable, to come", "O", 46200.0, false, QColor(), QColor()},
        {"cancellable without expiry", "O", QVariant(), false, QColor(), QColor()},
        {"acknowledged", "N", QVariant(), true, QColor(), bleu},
        {"acknowledged as text", "N", QVariant(), QStringLiteral("o"), QColor(), bleu},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        // An invalid QColor in the result means that the row asks for no colour of its own.
        const TCouleursBon r = CouleursBonReservation(c.annul, c.dated3, c.accuse, maintenant);
        EXPECT_EQ(r.Fond, c.fond);
        EXPECT_EQ(r.Texte, c.texte);
    }
}

TEST_F(ListeBonReservation, EditingAsksFromThreeAndNoTickMeansEveryLoadedRow) {
    TFrBonsEssai *f = Ouvrir([](TListeBonReservationInfoParams &p) { p.codeart = GRes(ArtHuile); });
    // The window opened on the oil article, which leaves out R2. Clearing the filter changes
    // nothing on screen until the refresh below, which brings the list to three rows.
    f->GetInfoParams()->codeart = TGUID::Empty();
    f->bActualiserClick();
    ASSERT_EQ(NumerosBons(f->view()).size(), 3);
    // Replies are queued ahead of the call that asks, and Asked() keeps the questions from the
    // whole test. That is why later checks look at a given position or at the last entry.
    TScriptedPrompts prompts;

    EXPECT_FALSE(f->OnDoubleClick(Qt::RightButton));
    EXPECT_TRUE(f->Ouverts.isEmpty()) << "the right button opens nothing";

    Cocher(f, {"R1", "R3"});
    // Two rows are ticked, and the double click opens both, not just the one under the pointer.
    EXPECT_TRUE(f->OnDoubleClick(Qt::LeftButton));
    EXPECT_TRUE(prompts.Asked().isEmpty()) << "two documents: no question";
    EXPECT_EQ(f->Ouverts.size(), 2);

    f->Ouverts.clear();
    Cocher(f, {"R1", "R2", "R3"});
    // Three documents reach the threshold. Answering No must leave all of them closed, not only
    // the ones past the second.
    prompts.Add(TPromptResult::No);
    f->EditDocClick();
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("Vous allez ouvrir 3 documents. Confirmer ?"));
    EXPECT_TRUE(f->Ouverts.isEmpty());

    // Nothing ticked: every row loaded, the ones the find panel hides too.
    f->view()->DataController()->ClearSelection();
    prompts.Add(TPromptResult::Yes);
    prompts.Add(TPromptResult::OK);
    f->EditDocClick();
    EXPECT_EQ(f->Ouverts.size(), 3);
    EXPECT_EQ(f->view()->DataController()->SelectedRecordCount(), 0) << "the ticks are left as they were";

    // The panel totals the articles of every loaded reservation.
    f->btDetailClick();
    // Opening the panel loads it straight away, so its rows can be read without a refresh.
    ASSERT_TRUE(f->DetailVisible());
    TKv7PgSqlGridView *d = f->viewdetail();
    // Two articles come from three reservations: the oil of R1 and R3 is merged into one row and
    // the sacks of R2 make the other.
    ASSERT_EQ(d->DataController()->RecordCount(), 2);
    EXPECT_EQ(d->GetValueByColName(QStringLiteral("codearticle"), 0).toString(), QStringLiteral("H"));
    // 10 from R1 plus 3 from R3.
    EXPECT_DOUBLE_EQ(d->GetValueByColName(QStringLiteral("quantite"), 0).toDouble(), 13.0);
    // The fixture prices its lines at 10, so merging them leaves the price at 10: 130 for 13.
    EXPECT_DOUBLE_EQ(d->GetValueByColName(QStringLiteral("prix"), 0).toDouble(), 10.0);
    // With R2 ticked, the panel narrows to its sacks without any call on the panel itself.
    Cocher(f, {"R2"});
    ASSERT_EQ(d->DataController()->RecordCount(), 1) << "a tick changes the panel";
    EXPECT_EQ(d->GetValueByColName(QStringLiteral("codearticle"), 0).toString(), QStringLiteral("S"));
}

TEST_F(ListeBonReservation, TheCessionOpensOnlyWhenThereIsOne) {
    TFrBonsEssai *f = Ouvrir();
    TKv7PgSqlGridView *v = f->view();
    // The button follows the focused row, not the ticks. R1 has no row in lienfact, so nothing is
    // viewed and no error is raised.
    v->DataController()->SetFocusedRecordIndex(IndexBon(v, "R1"));
    f->btVoirCessionClick();
    EXPECT_TRUE(f->Vus.isEmpty());
    v->DataController()->SetFocusedRecordIndex(IndexBon(v, "R3"));
    f->btVoirCessionClick();
    // The id handed over is that of the slip, not of the reservation the focus is on.
    EXPECT_EQ(f->Vus, QList<TGUID>{GRes(Cession)});
}

TEST_F(ListeBonReservation, ResultFilesScriptFilesAndTheirIncludeFolder) {
    // Both parts of the ending count: "bons.csv" lacks the _res and "bons_res.xls" has another
    // extension. Letter case does not matter.
    for (const auto &[fichier, resultat] :
         {std::pair{"/d/bons_res.csv", true}, std::pair{"/d/BONS_RES.CSV", true},
          std::pair{"/d/bons.csv", false}, std::pair{"/d/bons_res.xls", false}})
        EXPECT_EQ(EstFichierResultat(QLatin1String(fichier)), resultat) << fichier;

    QTemporaryDir tmp;
    const QString racine = tmp.path() + QStringLiteral("/Scripts");
    QDir().mkpath(racine + QStringLiteral("/transfert"));
    QDir().mkpath(tmp.path() + QStringLiteral("/ailleurs"));
    // The link lies inside the scripts folder but leads outside it, so a check on the written path
    // alone would let it through.
    QFile::link(tmp.path() + QStringLiteral("/ailleurs"), racine + QStringLiteral("/lien"));
    // The temporary folder may itself be reached through a link, so the expected folders are built
    // from its resolved path.
    const QString canon = QFileInfo(racine).canonicalFilePath();
    // The first two scripts lie under the root and give their resolved folder. The others leave it
    // by "..", through the link, or through a folder whose name merely begins like the root, which
    // a plain prefix comparison would accept. An empty path has no folder either.
    const struct {
        QString path;
        QString dossier;
    } cas[] = {
        {racine + QStringLiteral("/transfert/a.pas"), canon + QStringLiteral("/transfert")},
        {racine + QStringLiteral("/a.pas"), canon},
        {racine + QStringLiteral("/../ailleurs/a.pas"), QString()},
        {racine + QStringLiteral("/lien/a.pas"), QString()},
        {tmp.path() + QStringLiteral("/ScriptsBis/a.pas"), QString()},
        {QString(), QString()},
    };
    // An empty answer means that the script gets no include folder.
    for (const auto &c : cas)
        EXPECT_EQ(DossierInclusionScript(c.path, racine), c.dossier) << c.path.toStdString();
}

TEST_F(ListeBonReservation, TheImportRunsTheScriptAndReceivesTheFileItNames) {
    QTemporaryDir tmp;
    const QString csv = tmp.path() + QStringLiteral("/bons.csv");
    // Capitals on purpose: the name must still be recognised as a result file.
    const QString res = tmp.path() + QStringLiteral("/bons_RES.CSV");
    const QString data = tmp.path() + QStringLiteral("/bons.txt");
    // All three must exist beforehand. The script below only names bons.txt and does not write it,
    // and the import checks that the file named is there.
    for (const QString &n : {csv, res, data}) {
        QFile fichier(n);
        ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
        fichier.write("R9;Ali\r\n");
    }
    // The script gives back the data file beside the chosen one; it declares three of the five
    // variables.
    const QString source =
        QStringLiteral("var FICHIERCSV, CODECATFACT, CATLIVREUR, VU: String;\n"
                       "begin\n"
                       "  Initvalue();\n"
                       "  VU := FICHIERCSV;\n"
                       "  FICHIERCSV := Copy(FICHIERCSV, 1, Length(FICHIERCSV) - 4) + '.txt';\n"
                       "end.");
    // Dollar quoting lets the Pascal text keep its own single quotes. The four rows cover a
    // working script, an empty one, one that does not compile, and one of another typex that must
    // stay out of the menu.
    db->ExecuteDirect(
        QStringLiteral(
            "insert into scripts (id, catfact_id, catcli_id, typex, titre, script, path) values "
            "('00000000-0000-7000-800f-000000000001', '%1', '00000000-0000-7000-8008-000000000001',"
            " 0, 'Bons du siège', $s$%2$s$, null),"
            "('00000000-0000-7000-800f-000000000002', '%1', '00000000-0000-7000-8008-000000000001',"
            " 0, 'Sans texte', '', null),"
            "('00000000-0000-7000-800f-000000000003', '%1', '00000000-0000-7000-8008-000000000001',"
            " 0, 'Faux', 'begin x := ; end.', null),"
            "('00000000-0000-7000-800f-000000000004', '%1', '00000000-0000-7000-8008-000000000001',"
            " 1, 'Autre sorte', 'begin end.', null)")
            .arg(QLatin1String(CatRes), source));
    TFrBonsEssai *f = Ouvrir();
    // Fills the menu from a query written here: column one gives the script's id, column two the
    // caption that Entree looks for.
    f->RemplirMenuScripts(
        QStringLiteral("SELECT s.id, s.TITRE FROM SCRIPTS s WHERE s.TYPEX = 0 ORDER BY s.TITRE"),
        f->btImposcsv());
    ASSERT_EQ(f->btImposcsv()->ItemCount(), 3) << "transfer scripts only";
    TBarButton *bons = Entree(f->btImposcsv(), QStringLiteral("Bons du siège"));
    ASSERT_NE(bons, nullptr);
    TScriptedPrompts prompts;

    // A result file, in capitals: no script; No receives nothing, Yes the chosen file.
    prompts.AddText(res);
    // Replies are used in the order queued: the path typed, OK to accept the file, then the answer
    // to the question about the result file.
    prompts.Add(TPromptResult::OK);
    prompts.Add(TPromptResult::No);
    f->Importercsv(bons);
    EXPECT_TRUE(f->Receptions.isEmpty());
    // Holds only while no script has run in this window, so this check has to stay ahead of the
    // plain file import.
    EXPECT_EQ(f->Moteur(), nullptr) << "no script ran";
    EXPECT_TRUE(
        prompts.Asked().last().Text.startsWith(QStringLiteral("Vous avez choisi le fichier resulat")));
    prompts.AddText(res);
    prompts.Add(TPromptResult::OK);
    prompts.Add(TPromptResult::Yes);
    f->Importercsv(bons);
    EXPECT_EQ(f->Receptions, QStringList{res});

    // A plain file: the script runs with its variables, then the file it names is received and
    // the list refreshes when the reception ends.
    f->Receptions.clear();
    prompts.AddText(csv);
    prompts.Add(TPromptResult::OK);
    // With a plain file this Yes answers another question, the one asked once the script has
    // finished.
    prompts.Add(TPromptResult::Yes);
    f->Importercsv(bons);
    // The engine outlives the run, which is what allows the script's variables to be read
    // afterwards.
    ASSERT_NE(f->Moteur(), nullptr);
    TPascalScript &s = f->Moteur()->fsScript();
    // Set by Initvalue() from the category of the chosen script's row.
    EXPECT_EQ(s.Variable(QStringLiteral("CODECATFACT")).VarToStr(),
              QStringLiteral("00000000-0000-7000-8003-000000000026"));
    // The id of the category of type 10 in the fixture.
    EXPECT_EQ(s.Variable(QStringLiteral("CATLIVREUR")).VarToStr(),
              QStringLiteral("00000000-0000-7000-8008-000000000010"));
    // VU was copied before the script changed FICHIERCSV, so it shows the value the script
    // received. FICHIERCSV itself ends as bons.txt.
    EXPECT_EQ(s.Variable(QStringLiteral("VU")).VarToStr(), csv);
    // The category of type 7. The script does not declare a variable for it, yet the frame has
    // found it.
    EXPECT_EQ(f->CatDoc()[2], GRes("{00000000-0000-7000-8008-000000000007}"));
    // What is received is the file the script left in FICHIERCSV, bons.txt, and not the bons.csv
    // that was chosen.
    EXPECT_EQ(f->Receptions, QStringList{data});
    EXPECT_EQ(prompts.Asked().last().Text,
              QStringLiteral("Génération du fichier csv terminée. voulez-vous continuer ?"));
    // Changes the number behind the list's back, so that only a reload can show it.
    db->ExecuteDirect(QStringLiteral("update facture set numfact = 'R1bis' where numfact = 'R1'"));
    ASSERT_TRUE(f->Fin);
    // Plays a reception that ended with false; the reload must happen all the same.
    f->Fin(false);
    EXPECT_TRUE(NumerosBons(f->view()).contains(QStringLiteral("R1bis"))) << "refreshed whatever the outcome";

    // The data file named must exist; an empty script and a script that does not compile stop.
    QFile::remove(data);
    f->Receptions.clear();
    prompts.AddText(csv);
    prompts.Add(TPromptResult::OK);
    // The script still runs and names bons.txt, which has just been removed. No Yes is queued, as
    // the error is expected before the question about continuing.
    EXPECT_THROW(f->Importercsv(bons), Exception);
    // Only the start of each message is compared, because the text of a compile error goes on
    // after it.
    for (const auto &[titre, message] :
         {std::pair{"Sans texte", "Fichier script manquant"}, std::pair{"Faux", "Erreur de script à"}}) {
        prompts.AddText(csv);
        prompts.Add(TPromptResult::OK);
        try {
            f->Importercsv(Entree(f->btImposcsv(), QString::fromUtf8(titre)));
            ADD_FAILURE() << titre;
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(message))) << e.Message().toStdString();
        }
    }
    // Covers all three failures above: none of them reached the reception.
    EXPECT_TRUE(f->Receptions.isEmpty());

    // Without the right, the handler refuses even when reached without its button.
    groupe->Interdites << QStringLiteral("importer-un-csv");
    // The right was withdrawn after the window opened, so the refusal proves that the handler
    // reads it at the time of the call.
    EXPECT_THROW(f->Importercsv(bons), Exception);
}

// Each call to fill the menu replaces the former entries; otherwise the counts would grow instead
// of going 2, 1, 2.
TEST_F(ListeBonReservation, TheStoreMenuFollowsTheUserStoreAndAddRights) {
    TFrBonsEssai *f = Ouvrir();
    f->RemplirMenuMagasinsAffectation(f->btAffecterMag(), TGUID::Empty());
    EXPECT_EQ(f->btAffecterMag()->ItemCount(), 2) << "a user without store sees every store";
    // The user's own store is now MagA, which stays in the menu. MagB drops out with 2 and comes
    // back with 3 below.
    groupe->Magasins.insert(GRes(MagB), 2); // modify only, no add
    f->RemplirMenuMagasinsAffectation(f->btAffecterMag(), GRes(MagA));
    ASSERT_EQ(f->btAffecterMag()->ItemCount(), 1);
    EXPECT_EQ(f->btAffecterMag()->Item(0)->Caption(), QStringLiteral("Alger"));
    groupe->Magasins.insert(GRes(MagB), 3);
    f->RemplirMenuMagasinsAffectation(f->btAffecterMag(), GRes(MagA));
    EXPECT_EQ(f->btAffecterMag()->ItemCount(), 2);
}

// The texts are compared whole, down to the line break, which is a line feed for the assignment
// and a carriage return for the transformation. In the latter the kinds of document take the
// plural as well.
TEST_F(ListeBonReservation, ConfirmationTextsTakeThePluralFromTwo) {
    EXPECT_EQ(TexteConfirmationAffectation(1),
              QStringLiteral("Attention affectation de 1 bon de réservation\nConfirmer S.V.P..."));
    EXPECT_EQ(TexteConfirmationAffectation(2),
              QStringLiteral("Attention affectation de 2 bons de réservation\nConfirmer S.V.P..."));
    EXPECT_EQ(TexteConfirmationTransformation(1),
              QStringLiteral("Attention vous êtes sur le point de transformer 1 document de réservation en "
                             "document de livraison\rConfirmer S.V.P..."));
    EXPECT_EQ(TexteConfirmationTransformation(2),
              QStringLiteral("Attention vous êtes sur le point de transformer 2 documents de réservations en "
                             "documents de livraisons\rConfirmer S.V.P..."));
}

// Goes from refusals to success: the store check alone, the same check through the action, a
// failure inside the dossier, then a real assignment. The order matters, since the last part
// expects the next slip to be CS0002 and so needs the failed attempts to have left nothing behind.
TEST_F(ListeBonReservation, AssignmentChecksStoresMakesOneCessionAndOpensIt) {
    TFrBonsEssai *f = Ouvrir();
    TKv7PgSqlGridView *v = f->view();
    f->RemplirMenuMagasinsAffectation(f->btAffecterMag(), TGUID::Empty());
    TBarButton *blida = Entree(f->btAffecterMag(), QStringLiteral("Blida"));
    TBarButton *alger = Entree(f->btAffecterMag(), QStringLiteral("Alger"));
    ASSERT_TRUE(blida && alger);
    TScriptedPrompts prompts;

    // The order of the documents decides the message. R1 is in Alger, so sending R1 and R3 there
    // is refused on R1 before the difference between the stores is noticed. The null destination
    // stands for a store neither document is in, which leaves only that difference to report.
    const struct {
        const char *nom;
        std::initializer_list<const char *> bons;
        TBarButton *destination;
        QString message;
    } refus[] = {
        {"already in the destination",
         {"R3"},
         blida,
         QStringLiteral("Le magasin Blida de la facture R3 est le magasin de destination")},
        {"two stores",
         {"R1", "R3"},
         alger,
         QStringLiteral("Le magasin Alger de la facture R1 est le magasin de destination")},
        {"two stores, another destination",
         {"R3", "R1"},
         nullptr,
         QStringLiteral("Les magasins sélectionnés sont différents")},
    };
    for (const auto &c : refus) {
        SCOPED_TRACE(c.nom);
        // Built by hand in the order of the case, so the result does not depend on the order in
        // which the grid returns its ticks.
        QList<TInfoDocTransfert> docs;
        for (const char *n : c.bons) {
            TInfoDocTransfert d;
            d.Code = v->GetGuidByColName(QStringLiteral("id"), IndexBon(v, QLatin1String(n)));
            d.mag = v->GetGuidByColName(QStringLiteral("codemag_id"), IndexBon(v, QLatin1String(n)));
            docs << d;
        }
        try {
            TFrKvListeBonReservation::ControlerMagasins(
                c.destination ? std::any_cast<TGUIDItem>(c.destination->Data()).Id
                              : GRes("{00000000-0000-7000-8001-0000000000ff}"),
                docs);
            ADD_FAILURE();
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    Cocher(f, {"R1", "R3"});
    prompts.Add(TPromptResult::Yes);
    // R3 is already in Blida, so the whole selection is refused, R1 included.
    EXPECT_THROW(f->AffecterMagasin(blida), Exception);
    EXPECT_EQ(Valeur(QStringLiteral("select count(*) from facture where typex = 6")), QStringLiteral("1"))
        << "nothing written";

    // A failure of the dossier rolls back and opens nothing.
    Cocher(f, {"R1", "R2"});
    // Takes the transfer category away by giving it another type, so the dossier has none to
    // create the slip in. R1 and R2 are both in Alger and pass the store check, which makes this
    // failure come later than the one above.
    db->ExecuteDirect(QStringLiteral("update catfacture set typex = 99 where typex = 6"));
    prompts.Add(TPromptResult::Yes);
    EXPECT_THROW(f->AffecterMagasin(blida), Exception);
    // Must be put back before the successful run below.
    db->ExecuteDirect(QStringLiteral("update catfacture set typex = 6 where typex = 99"));
    EXPECT_TRUE(f->Vus.isEmpty());
    // The one link left is the fixture's own, from R3 to CS0001.
    EXPECT_EQ(Valeur(QStringLiteral("select count(*) from lienfact")), QStringLiteral("1"));
    // No transaction may stay open after the error, or the next attempt would run inside it.
    EXPECT_EQ(GetFactDatabase()->TransactionLevel(), 0);

    prompts.Add(TPromptResult::Yes);
    // R1 and R2 are still ticked from before the failure, so the same selection is sent again.
    f->AffecterMagasin(blida);
    EXPECT_EQ(prompts.Asked().last().Text, QStringLiteral("Opération terminée avec succès"));
    // The success message is the last prompt, so the confirmation is the one before it.
    EXPECT_EQ(prompts.Asked()[prompts.Asked().size() - 2].Text, TexteConfirmationAffectation(2));
    ASSERT_EQ(f->Vus.size(), 1);
    const QString cession = GuidToText(f->Vus[0]);
    // The slip takes the number after CS0001, goes from Alger to Blida, and has as client the one
    // of type 4 tied to Blida. Its lines add up to 10 of R1 plus 5 of R2.
    EXPECT_EQ(Valeur(QStringLiteral(
                         "select concat_ws('|', typex, numfact, mag_id, magdest_id, codecli_id, "
                         "(select sum(quantite) from listfacture where codefact_id = f.id and typex = 6)) "
                         "from facture f where id = '%1'")
                         .arg(cession)),
              QStringLiteral("6|CS0002|%1|%2|00000000-0000-7000-8004-0000000000bb|15")
                  .arg(GuidToText(GRes(MagA)), GuidToText(GRes(MagB))));
    // The reservations are linked to the slip and have moved to the destination store themselves.
    EXPECT_EQ(
        Valeur(QStringLiteral(
                   "select string_agg(f.numfact, ',' order by f.numfact) from lienfact l join facture f "
                   "on f.id = l.codefactcopie_id where l.codefactcolle_id = '%1' and f.mag_id = '%2'")
                   .arg(cession, GuidToText(GRes(MagB)))),
        QStringLiteral("R1,R2"));
    EXPECT_EQ(v->GetValueByColName(QStringLiteral("numfactcolle"), IndexBon(v, "R1")).toString(),
              QStringLiteral("CS0002"))
        << "the list was refreshed";
}

TEST_F(ListeBonReservation, TransformationGoesOnPastAFailingReservation) {
    // Leaves R2 as the one expired reservation, so exactly one of the three is expected to fail.
    // Its date and category repeat the fixture's values, which keeps the case readable here.
    db->ExecuteDirect(
        QStringLiteral("update facture set dated3 = null where numfact = 'R3';"
                       "update facture set dated3 = '2026-03-15', codecat_id = '%1' where numfact = 'R2'")
            .arg(QLatin1String(CatRes)));
    TFrBonsEssai *f = Ouvrir();
    ASSERT_EQ(NumerosBons(f->view()).size(), 3);
    TScriptedPrompts prompts;
    prompts.Add(TPromptResult::No);
    f->btTransformerClick();
    EXPECT_EQ(prompts.Asked()[0].Text, TexteConfirmationTransformation(3)) << "no tick: every loaded row";
    // R4 counts too, although its exercise keeps it out of the list.
    EXPECT_EQ(Valeur(QStringLiteral("select count(*) from facture where typex = 26")), QStringLiteral("4"));

    // Read before the run because the transformation changes it. The 13 checked further down are
    // the 10 of R1 and the 3 of R3; the 5 sacks of R2 are not counted, as it has expired.
    const QString reserveAvant =
        Valeur(QStringLiteral("select sum(qtreserv) from velmor_runtime.engagements_articles(null, null)"));
    prompts.Add(TPromptResult::Yes);
    // Closes the warning that reports the failure at the end.
    prompts.Add(TPromptResult::OK);
    f->btTransformerClick();
    const TPromptRequest &fin = prompts.Asked().last();
    EXPECT_EQ(fin.Kind, TPromptKind::Warning);
    // The count covers the failures only; the two successes show in the dossier below.
    EXPECT_TRUE(fin.Text.startsWith(QStringLiteral("Nombre de documents non transformés : 1\r")))
        << fin.Text.toStdString();
    EXPECT_TRUE(fin.Text.contains(QStringLiteral("R2"))) << fin.Text.toStdString();
    // R1 and R3 take new numbers from the delivery category's BL#### format and change type. R2's
    // failure uses up no number among these two.
    EXPECT_EQ(
        Valeur(QStringLiteral("select string_agg(numfact || ':' || typex, ',' order by numfact) from facture "
                              "where codecat_id = '%1'")
                   .arg(QLatin1String(CatLiv))),
        QStringLiteral("BL0001:1,BL0002:1"));
    EXPECT_EQ(Valeur(QStringLiteral("select typex from facture where numfact = 'R2'")), QStringLiteral("26"));
    // The lines follow their documents: one from R1 and one from R3.
    EXPECT_EQ(Valeur(QStringLiteral("select count(*) from listfacture where typex = 1")),
              QStringLiteral("2"));
    EXPECT_EQ(reserveAvant, QStringLiteral("13"));
    EXPECT_EQ(Valeur(QStringLiteral(
                  "select coalesce(sum(qtreserv), 0) from velmor_runtime.engagements_articles(null, null)")),
              QStringLiteral("0"))
        << "transformed reservations reserve nothing; the expired one is cancelled";
    // The list was reloaded by the action and keeps just the reservation that failed.
    EXPECT_EQ(NumerosBons(f->view()), QStringList{"R2"});
    EXPECT_EQ(GetFactDatabase()->TransactionLevel(), 0);

    // Already transformed: refused by the dossier.
    auto q = TKvPgSql::CreateWrite(QStringLiteral("select transformedocreservation(:code)"), true);
    q->ParamByName(QStringLiteral("code"))->SetAsGuid(GRes(R1));
    EXPECT_THROW(q->Execute(), Exception);
}

// The demo's transfer script, run on a CSV of this fixture's codes: the file it writes is received
// as the data-exchange reception receives it, and the reservations show in the list.
TEST_F(ListeBonReservation, TheDemoTransferScriptMakesReservationsTheReceptionWrites) {
    QFile demo(VelmorTest::SourceDir() + QStringLiteral("/sql/dossier/demo/224_bons_reservation_demo.sql"));
    ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
    const QString texte = QString::fromUtf8(demo.readAll());
    // The script lies between two $pas$ marks. The 5 skips the opening mark, and the second search
    // starts after it so as to find the closing one.
    const qsizetype debut = texte.indexOf(QStringLiteral("$pas$")) + 5;
    const QString source = texte.mid(debut, texte.indexOf(QStringLiteral("$pas$"), debut) - debut);
    // Stops here if the cut went wrong, before a wrong text is stored as a script.
    ASSERT_TRUE(source.contains(QStringLiteral("Initvalue()")));
    // The tag is what the Magasin column of the CSV refers to. The three values go into one arg()
    // call, which replaces them in a single pass, so a percent sign in the Pascal text is not
    // taken for a marker.
    db->ExecuteDirect(
        QStringLiteral("update magazin set tag = 'ALG' where id = '%1';"
                       "insert into scripts (id, catfact_id, catcli_id, typex, titre, script) values "
                       "('00000000-0000-7000-800f-000000000009', '%2', "
                       "'00000000-0000-7000-8008-000000000001', 0, 'Démo', $s$%3$s$)")
            .arg(QLatin1String(MagA), QLatin1String(CatRes), source));
    QTemporaryDir tmp;
    const QString csv = tmp.path() + QStringLiteral("/bons.csv");
    {
        // The inner block closes the file, and so flushes it, before the script reads it.
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Client;Article;Quantite;Prix;Magasin;Reference;Jours\r\n"
                "C2;H;4;12.5;ALG;X-1;15\r\n"
                "C1;S;2;3;ALG;X-2;10\r\n");
    }
    // The window comes after the script's insert: its import menu is filled on opening, and this
    // test does not fill it again.
    TFrBonsEssai *f = Ouvrir();
    TBarButton *item = Entree(f->btImposcsv(), QStringLiteral("Démo"));
    ASSERT_NE(item, nullptr);
    TScriptedPrompts prompts;
    prompts.AddText(csv);
    prompts.Add(TPromptResult::OK);
    prompts.Add(TPromptResult::Yes);
    f->Importercsv(item);
    // The demo script writes its result beside the chosen file, under the same name with _res
    // added.
    ASSERT_EQ(f->Receptions, QStringList{tmp.path() + QStringLiteral("/bons_res.csv")});

    // Handed over by address, so it is declared before the reception object and outlives it.
    QStringList erreurs;
    std::unique_ptr<TSaveRestore> reception =
        TSaveRestore::CreateRestore(db.get(), f->Receptions[0], &erreurs);
    // the reception task's separator for a file that is not ".txt"
    reception->SetSeparateurColonnes(QLatin1Char(';'));
    QFile donnees(f->Receptions[0]);
    ASSERT_TRUE(donnees.open(QIODevice::ReadOnly));
    // Kept only to show the generated file if the reservation is missing from the list.
    const QByteArray contenu = donnees.readAll();
    // Here false is the answer of a reception that went well.
    EXPECT_FALSE(reception->Execute()) << erreurs.join(QLatin1Char('\n')).toStdString();
    // The recording frame started nothing, so the end is signalled by hand once the rows are
    // written; this reloads the list.
    f->Fin(true);
    TKv7PgSqlGridView *v = f->view();
    // Fatal on purpose, since the index is used to read cells just below.
    ASSERT_GE(IndexBon(v, "IMP-X-1"), 0)
        << contenu.toStdString() << erreurs.join(QLatin1Char('\n')).toStdString();
    const int r = IndexBon(v, "IMP-X-1");
    EXPECT_EQ(v->GetValueByColName(QStringLiteral("raisonsociale"), r).toString(), QStringLiteral("Bel"));
    EXPECT_EQ(v->GetValueByColName(QStringLiteral("mag"), r).toString(), QStringLiteral("Alger"));
    // 4 units at 12.5 make 50.
    EXPECT_DOUBLE_EQ(v->GetValueByColName(QStringLiteral("ttc"), r).toDouble(), 50.0);
    EXPECT_TRUE(IndexBon(v, "IMP-X-2") >= 0);
    EXPECT_EQ(
        Valeur(QStringLiteral("select string_agg(a.codearticle || ':' || l.quantite, ',' order by f.numfact) "
                              "from listfacture l join facture f on f.id = l.codefact_id join article a on "
                              "a.id = l.codeart_id where f.numfact like 'IMP-%'")),
        QStringLiteral("H:4,S:2"));
}

// Two windows are opened in turn: the first sets and saves its filters, the second must find them
// again. The second then serves as a chooser that hands its rows back through the parameters.
TEST_F(ListeBonReservation, FiltersAreSavedAndTheChooserHandsBackItsRows) {
    TFrBonsEssai *f = Ouvrir();
    // The fixture has a category for sales representatives but no client in it.
    EXPECT_FALSE(f->ItemCommercial()->isVisible()) << "no sales representative: no chooser";
    // Choosing the entry both stores the value and reloads the list, so no refresh is called.
    f->FiltreExpire()->SetItemIndex(2);
    EXPECT_EQ(f->GetInfoParams()->TypeX(), std::optional<int>(2));
    EXPECT_EQ(NumerosBons(f->view()), QStringList{"R2"});
    f->Clients()->SetKeyFieldValue(QStringLiteral("{00000000-0000-7000-8004-000000000002}"));
    // Setting the key alone is not a choice, so the handler is called as the chooser would. False
    // applies the selected client; further down, true clears it. Bel's only reservation, R3, has
    // not expired, which leaves the list empty.
    f->ClientsPropertiesSelectRecord(false);
    EXPECT_TRUE(NumerosBons(f->view()).isEmpty());
    f->kvSt()->StoreTo(false); // what closing the window writes
    TGUID cat;
    // The handler returns the category through its second argument. With none chosen it gives a
    // GUID whose first field holds the operation code, 26.
    f->kvSt()->OnGetCategoprie(f->kvSt(), cat);
    EXPECT_EQ(cat.D1, 26u) << "filed under the operation code when no category is chosen";

    // Added after the first window and before the second, which is why only the second one shows
    // the chooser.
    db->ExecuteDirect(QStringLiteral("insert into client (typex, iscommercial, codeclient, raisonsociale) "
                                     "values (7, true, 'E1', 'Karim')"));
    TFrBonsEssai *g = Ouvrir();
    EXPECT_TRUE(g->ItemCommercial()->isVisible());
    EXPECT_EQ(g->GetInfoParams()->TypeX(), std::optional<int>(2)) << "the expiry filter comes back";
    EXPECT_EQ(g->GetInfoParams()->codecli, GRes("{00000000-0000-7000-8004-000000000002}"));
    EXPECT_EQ(g->FiltreExpire()->ItemIndex(), 2);
    // Both filters that came back are lifted, or R1 and R3 could not be ticked below.
    g->FiltreExpire()->SetItemIndex(0);
    g->ClientsPropertiesSelectRecord(true);
    ASSERT_EQ(NumerosBons(g->view()).size(), 3);

    // Chooser: the ticked reservations, with their number and the focused row's.
    TKv7PgSqlGridView *v = g->view();
    Cocher(g, {"R1", "R3"});
    // The focus is set after the ticks and on the second of them, so the number handed back cannot
    // be confused with the first ticked row's.
    v->DataController()->SetFocusedRecordIndex(IndexBon(v, "R3"));
    // Writes the choice into the window's parameters: the ticked rows into SelectedCode(), the
    // focused row into Numfact and Id().
    g->BoutonOk();
    const TListeBonReservationInfoParams *p = g->GetInfoParams();
    ASSERT_EQ(p->SelectedCode().size(), 2);
    EXPECT_EQ(p->SelectedCode()[0].cat, GRes(CatRes));
    EXPECT_EQ(p->Numfact, QStringLiteral("R3"));
    EXPECT_EQ(p->Id(), v->GetGuidByColName(QStringLiteral("id"), IndexBon(v, "R3")));
}
