/*
 * Runs TKvModuleFacture through its document life against PostgreSQL tables: starting a document,
 * loading, saving and deleting it, footer amounts, lock interval, number check, lookups, and
 * pasting source documents. The fixture writes its rows with plain SQL, so the module under test
 * plays no part in preparing them. A test calls Module() for a module bound to new parameters,
 * fills those parameters, then calls AddDoc or EditDoc and reads the result from the header
 * dataset, the parameters and the recording frame. The parameters must be set before AddDoc, which
 * takes its choices from them. The tests written with plain TEST call free functions on values in
 * memory and need no database.
 */
#include "framework/documents/ModuleFacture.h"

#include "data/KvDocVersion.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgDataSet.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/documents/CatFactureInfo.h"
#include "framework/documents/DocInfoParams.h"
#include "platform/DateTime.h"
#include "tests/support/PgDossierTest.h"

#include <gtest/gtest.h>

#include <QtCore/QDate>
#include <QtCore/QScopeGuard>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The frame as the module sees it: it records the stores it is told about.
class TFrameEnregistreur : public IInfoParamsFrame {
public:
    // These answers are fixed: a filled frame, without error, not touched by the user and
    // writable. What differs between tests is the rows and the parameters, not the state of the
    // frame.
    bool isEmpty() const override { return false; }
    bool IsError() const override { return false; }
    bool ModifiedByUser() const override { return false; }
    bool ReadOnly() const override { return false; }
    void TypeXChange() override {}
    // Stores are appended rather than overwritten, so comparing with a whole vector checks how
    // many times the frame was told and not just the last value.
    void SetMag(const TGUID &v) override { mags.push_back(v); }
    void SetMagDest(const TGUID &v) override { magsDest.push_back(v); }
    // Module() does not empty these. A test that counts calls clears them itself just before the
    // step it watches.
    std::vector<TGUID> mags, magsDest;
};

// A document header row written straight into FACTURE.
struct TDoc {
    // The defaults matter, as tests name just the fields they need. Designated initializers must
    // follow the order of declaration here, so moving a field breaks the callers that name it.
    int typex = 1;
    TGUID cat{}, periode{}, cli{}, rep{}, commercial{}, regl{};
    QString numfact{};
    // Zero means no date was given: Document() then writes the current time.
    TDateTime datefact = 0;
    QString designation{}, bondecommande{};
    double montantht = 0, ttc = 0, montantpaye = 0, remise = 0;
    bool supprime = false;
};

// The documents a list hands over, by id.
QList<TInfoDocTransfert> Sources(std::initializer_list<TGUID> ids) {
    // Order, repeats and empty ids are kept as given. The pasting test relies on this to hand over
    // a list with a double and an empty id in it.
    QList<TInfoDocTransfert> l;
    for (const TGUID &id : ids) {
        TInfoDocTransfert t;
        t.Code = id;
        l << t;
    }
    return l;
}

// Labels a failing lock case; no expectation compares this text.
QString Date(TDateTime d, const char *fmt) {
    return DateTime::ToQDate(d).toString(QString::fromLatin1(fmt));
}

// Gives each test emptied tables, a session with known user, exercise and store, and helpers that
// insert one row and return its new id. Ids are random, so an equality in a test cannot come from
// a row left by another one.
class ModuleFactureTest : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // A skip or a fatal failure in the base SetUp ends only that function, not this one.
        // Without this return the statements below would run with no prepared database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Payment modes must start empty: several tests depend on which mode comes first by name,
        // and one on there being none. CASCADE also empties the tables whose foreign keys point at
        // these.
        ExecAdmin("TRUNCATE facture, lienfact, lienclicom, client, reglement, journal CASCADE");
        user = TGUID::New();
        periode = TGUID::New();
        magSession = TGUID::New();
        InfoUserDossier()->SetIDUser(user);
        InfoUserDossier()->SetMag(magSession);
        // This is the exercise that AddDoc is expected to write in codeperiode_id, and the one
        // Document() falls back to.
        InfoUserDossier()->ExerciceDatePeriode().FCodePeriode = periode;
    }
    void TearDown() override {
        // The module goes first because it holds a plain pointer to the parameters. Both go before
        // the session is released and the base class cleans up.
        module.reset();
        params.reset();
        LibererInfoUserDossier();
        PgDossierTest::TearDown();
    }

    // For statements without parameters. The text is read as UTF-8 because the SQL here may carry
    // accents.
    void Exec(const char *sql) { TKvPgSql::CreateWrite(QString::fromUtf8(sql), true)->Execute(); }

    // Returns the statement not yet executed: the caller binds its parameters, then calls Execute,
    // and may execute it again later with the same values.
    std::unique_ptr<TKvPgSql> Sql(const char *sql) {
        return TKvPgSql::CreateWrite(QString::fromUtf8(sql), true);
    }

    // An interval of 0 means the category never locks its documents by age. The timbre flag is
    // what lets calculTimbre give an amount at all.
    TGUID Categorie(int typex, bool timbre = false, int intervalverrou = 0) {
        const TGUID id = TGUID::New();
        auto q = Sql("insert into catfacture (id, categorie, typex, flgtimbre, intervalverrou) "
                     "values (:id, 'Essai', :typex, :timbre, :iv)");
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->ParamByName(QStringLiteral("typex"))->SetAsInteger(typex);
        q->ParamByName(QStringLiteral("timbre"))->SetAsBoolean(timbre);
        q->ParamByName(QStringLiteral("iv"))->SetAsInteger(intervalverrou);
        q->Execute();
        return id;
    }

    // The two flags are separate on purpose: especes decides on the stamp, while compte decides
    // whether a document counts as paid. The account id is random and no account row is created
    // for it.
    TGUID Reglement(const char *nom, bool especes, bool compte) {
        const TGUID id = TGUID::New();
        auto q = Sql("insert into reglement (id, modereglement, libelle, especes, codecompte_id) "
                     "values (:id, :nom, :lib, :esp, :cpt)");
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->ParamByName(QStringLiteral("nom"))->SetAsString(QString::fromUtf8(nom));
        // The label differs from the name, so a test can tell that the header's modereglement is
        // filled from libelle and not from the column of the same name.
        q->ParamByName(QStringLiteral("lib"))
            ->SetAsString(QStringLiteral("Libellé ") + QString::fromUtf8(nom));
        q->ParamByName(QStringLiteral("esp"))->SetAsBoolean(especes);
        q->ParamByName(QStringLiteral("cpt"))->SetAsGuid(compte ? TGUID::New() : TGUID());
        q->Execute();
        return id;
    }

    // The sales representative is not a column of the client: it comes from a row in lienclicom,
    // inserted just when one is given. This is the link that GetCommercial follows.
    TGUID Client(const TGUID &tarif, const TGUID &regl, const TGUID &commercial = TGUID()) {
        const TGUID id = TGUID::New();
        auto q = Sql("insert into client (id, raisonsociale, typex, codecatprix_id, codereglement_id) "
                     "values (:id, 'Client', 1, :tarif, :regl)");
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->ParamByName(QStringLiteral("tarif"))->SetAsGuid(tarif);
        q->ParamByName(QStringLiteral("regl"))->SetAsGuid(regl);
        q->Execute();
        if (!commercial.IsEmpty()) {
            auto l = Sql("insert into lienclicom (codecli_id, commercial_id) values (:c, :m)");
            l->ParamByName(QStringLiteral("c"))->SetAsGuid(id);
            l->ParamByName(QStringLiteral("m"))->SetAsGuid(commercial);
            l->Execute();
        }
        return id;
    }

    // Inserts the header directly, without totals being computed or checked, so a test can set up
    // any mix, such as a ttc of 1000 with 300 already paid.
    TGUID Document(const TDoc &d) {
        const TGUID id = TGUID::New();
        auto q =
            Sql("insert into facture (id, typex, codecat_id, codeperiode_id, codecli_id, coderep_id, "
                "commercial_id, codereglement_id, numfact, datefact, designation, bondecommande, montantht, "
                "ttc, montantpaye, remise, datesuppression) values (:id, :typex, :cat, :per, :cli, :rep, "
                ":com, :regl, :num, :dt, :des, :bc, :ht, :ttc, :paye, :rem, "
                "case when :sup then now() end)");
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->ParamByName(QStringLiteral("typex"))->SetAsInteger(d.typex);
        q->ParamByName(QStringLiteral("cat"))->SetAsGuid(d.cat);
        // An empty exercise becomes the session's one, so a test names an exercise just when it
        // wants a different one.
        q->ParamByName(QStringLiteral("per"))->SetAsGuid(d.periode.IsEmpty() ? periode : d.periode);
        q->ParamByName(QStringLiteral("cli"))->SetAsGuid(d.cli);
        q->ParamByName(QStringLiteral("rep"))->SetAsGuid(d.rep);
        q->ParamByName(QStringLiteral("com"))->SetAsGuid(d.commercial);
        q->ParamByName(QStringLiteral("regl"))->SetAsGuid(d.regl);
        q->ParamByName(QStringLiteral("num"))->SetAsString(d.numfact);
        q->ParamByName(QStringLiteral("dt"))->SetAsDateTime(d.datefact > 0 ? d.datefact : DateTime::Now());
        q->ParamByName(QStringLiteral("des"))->SetAsString(d.designation);
        q->ParamByName(QStringLiteral("bc"))->SetAsString(d.bondecommande);
        q->ParamByName(QStringLiteral("ht"))->SetAsDouble(d.montantht);
        q->ParamByName(QStringLiteral("ttc"))->SetAsDouble(d.ttc);
        q->ParamByName(QStringLiteral("paye"))->SetAsDouble(d.montantpaye);
        q->ParamByName(QStringLiteral("rem"))->SetAsDouble(d.remise);
        // The CASE in the statement has no ELSE, so false leaves datesuppression null and the
        // document live, while true dates its deletion with now().
        q->ParamByName(QStringLiteral("sup"))->SetAsBoolean(d.supprime);
        q->Execute();
        return id;
    }

    // A module with parameters on a category (none when cat is empty) and the recording frame.
    TKvModuleFacture &Module(const TGUID &cat) {
        // The old module is destroyed before the parameters it points to are replaced. A reference
        // returned by an earlier call is dead from here on, so a test must finish with one module
        // before asking for the next.
        module.reset();
        params = std::make_unique<TDocInfoParams>(&frame);
        if (!cat.IsEmpty())
            params->ChangeCat(cat);
        module = std::make_unique<TKvModuleFacture>();
        // The module borrows the parameters; the fixture keeps ownership and must outlive this
        // link.
        module->infoparams = params.get();
        return *module;
    }

    // These three read the header row held by the current module, with changes not yet saved, and
    // not the table. After a new call to Module() they speak of the new module's header.
    TGUID Entete(const char *field) const { return module->Facture()->AsUuid(QString::fromLatin1(field)); }
    double Montant(const char *field) const {
        return module->Facture()->AsFloat64(QString::fromLatin1(field));
    }
    QString Texte(const char *field) const { return module->Facture()->AsString(QString::fromLatin1(field)); }

    // Post ends the editing of the header row, and ApplyUpdates sends the cached changes. The
    // header goes before the links that carry its id, and one transaction commits both, so a saved
    // document never appears without its links.
    void Sauver() {
        TKvPgTransaction tr(*db);
        module->Facture()->Post();
        module->Facture()->ApplyUpdates();
        module->lienfactColle()->ApplyUpdates();
        tr.Commit();
    }

    TGUID user, periode, magSession;
    // Declaration order counts: members are destroyed in reverse, so the module goes before the
    // parameters and the parameters before the frame they were built on.
    TFrameEnregistreur frame;
    std::unique_ptr<TDocInfoParams> params;
    std::unique_ptr<TKvModuleFacture> module;
};

// --- starting a new document ---

TEST_F(ModuleFactureTest, AddDocDefaultsFollowTheirPrecedence) {
    const TGUID cat = Categorie(1);
    // By name, both the cheque and the cash mode come before the credit one. Choosing simply the
    // first name would therefore give a visibly wrong result in the cases without a mode.
    const TGUID cheque = Reglement("Chèque", false, true);
    const TGUID aTerme = Reglement("Crédit", false, false);
    Reglement("A comptant", true, true); // first by name, but it pays into an account
    const TGUID tarifClient = TGUID::New(), tarifParam = TGUID::New(), magParam = TGUID::New();
    const TGUID commercialLie = TGUID::New(), commercialParam = TGUID::New();
    const TGUID clientComplet = Client(tarifClient, aTerme, commercialLie);
    const TGUID clientNu = Client(TGUID(), TGUID());
    // The first line holds what goes in: third party, then the parameters' store, price category,
    // payment mode and sales representative. The second holds what must come out. The last field
    // tells whether AddDoc itself must announce the session's store to the frame.
    struct Case {
        const char *nom;
        TGUID cli, mag, tarif, regl, commercial;
        TGUID magAttendu, tarifAttendu, reglAttendu, commercialAttendu;
        bool frameDitMagSession;
    };
    const std::vector<Case> cases = {
        // An invoice without a mode of its own takes the first on credit, not the first by name.
        {"sans tiers", {}, {}, {}, {}, {}, magSession, {}, aTerme, {}, true},
        {"tiers complet",
         clientComplet,
         {},
         {},
         {},
         {},
         magSession,
         tarifClient,
         aTerme,
         commercialLie,
         true},
        {"paramètres d'abord", clientComplet, magParam, tarifParam, cheque, commercialParam, magParam,
         tarifParam, cheque, commercialParam, false},
        {"tiers sans valeurs", clientNu, {}, {}, {}, {}, magSession, {}, aTerme, {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nom);
        frame.mags.clear();
        TKvModuleFacture &m = Module(cat);
        params->SetCodeCli(c.cli);
        if (!c.mag.IsEmpty())
            params->Setmag(c.mag);
        // Choosing a store above may already have told the frame. Clearing again leaves the later
        // calls to be counted: one for the session's store, none when the store was chosen through
        // the parameters.
        frame.mags.clear();
        params->SetTarif(c.tarif);
        params->SetCodereglement(c.regl);
        params->SetCommercial(c.commercial);
        m.AddDoc();

        EXPECT_FALSE(Entete("id").IsEmpty());
        EXPECT_EQ(Entete("iduser_id"), user);
        EXPECT_EQ(Entete("codeperiode_id"), periode);
        // AddDoc also writes its choices back, so the parameters and the header must agree
        // afterwards. The same holds for the price category below.
        EXPECT_EQ(params->CodePeriode(), periode);
        EXPECT_EQ(Entete("codecat_id"), cat);
        EXPECT_EQ(module->Facture()->AsInt32(QStringLiteral("typex")), 1);
        EXPECT_EQ(Entete("codecli_id"), c.cli);
        EXPECT_EQ(Entete("coderep_id"), c.cli); // the third party represents itself
        EXPECT_EQ(Entete("commercial_id"), c.commercialAttendu);
        EXPECT_EQ(Entete("mag_id"), c.magAttendu);
        EXPECT_EQ(frame.mags, c.frameDitMagSession ? std::vector<TGUID>{magSession} : std::vector<TGUID>{});
        EXPECT_EQ(Entete("codecatprix_id"), c.tarifAttendu);
        EXPECT_EQ(params->Tarif(), c.tarifAttendu);
        EXPECT_EQ(Entete("codereglement_id"), c.reglAttendu);
        EXPECT_EQ(m.FGestionModeRegl->CodeReglement(), c.reglAttendu);
        EXPECT_TRUE(Texte("modereglement").startsWith(QStringLiteral("Libellé ")));
        for (const char *f : {"montantht", "remise", "tva", "taxe", "timbre", "ttc", "montantpaye"})
            EXPECT_EQ(Montant(f), 0) << f;
        // The new document already shows a number, while the counter column is still null and
        // FautoNumfact is on. A document loaded by EditDoc has that flag off.
        EXPECT_FALSE(Texte("numfact").isEmpty());
        EXPECT_TRUE(module->Facture()->AsIsNull(QStringLiteral("numfactcompteur")));
        EXPECT_TRUE(m.FautoNumfact);
        // A row that was never saved has no version, and CheckVersionDoc must let it through on
        // that ground.
        EXPECT_TRUE(m.FVersionDoc.isEmpty());
    }
}

// A new document is paid only when a mode with a treasury account is chosen for it: by the
// dossier's default mode, by its third party or by the user. Otherwise a purchase receipt takes
// the first mode on credit (none when every mode pays into an account) and nothing is paid; a
// payment takes the first mode by name, as it moves money by itself.
TEST_F(ModuleFactureTest, ANewDocumentIsPaidOnlyWhenAModeThatPaysIsChosenForIt) {
    // By name the order is cheque, credit, cash. The first by name and the first on credit are
    // thus different rows, which separates the rule for payments from the rule for receipts.
    const TGUID cheque = Reglement("Chèque", false, true);
    const TGUID credit = Reglement("Crédit 30 jours", false, false);
    const TGUID especes = Reglement("Espèces", true, true);
    struct Cas {
        const char *nom;
        int typex;
        TGUID defaut, attendu;
    };
    const Cas cas[] = {
        {"a purchase receipt, no default mode", 3, {}, credit},
        {"a purchase receipt, the dossier's default mode", 3, especes, especes},
        {"a sales invoice, the dossier's default mode", 1, cheque, cheque},
        {"a supplier payment", 14, {}, cheque},
        {"a client payment, the dossier's default mode", 13, especes, especes},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // Written for each case, even without a default, so that the mode set by the previous case
        // does not carry over in the session.
        InfoUserDossier()->SetContext(QStringLiteral("REGLEMENT_DEFAULT"),
                                      c.defaut.IsEmpty() ? QString() : GUIDToString(c.defaut));
        TKvModuleFacture &m = Module(Categorie(c.typex));
        m.AddDoc();
        EXPECT_EQ(Entete("codereglement_id"), c.attendu);
        // The total is set after AddDoc, which leaves it at 0. The paid amount is then all or
        // nothing: 64000 with a mode that has an account, 0 with the credit mode.
        m.Facture()->FieldByName(QStringLiteral("ttc"))->SetAsFloat(64000);
        EXPECT_EQ(m.calculMontantPaye(), c.attendu == credit ? 0.0 : 64000.0);
    }
    // The default is taken away again, otherwise the last case's cash mode would be used below and
    // hide the rule being checked.
    InfoUserDossier()->SetContext(QStringLiteral("REGLEMENT_DEFAULT"), QString());
    // Every mode pays into an account: a purchase receipt takes none.
    Exec(
        QStringLiteral("delete from reglement where id = '%1'").arg(GuidToText(credit)).toUtf8().constData());
    TKvModuleFacture &m = Module(Categorie(3));
    m.AddDoc();
    EXPECT_TRUE(Entete("codereglement_id").IsEmpty());
    m.Facture()->FieldByName(QStringLiteral("ttc"))->SetAsFloat(64000);
    EXPECT_EQ(m.calculMontantPaye(), 0.0);
}

TEST_F(ModuleFactureTest, AddDocWithoutAnyPaymentModeWritesNone) {
    // SetUp emptied the payment modes and none is added here, so neither the default nor the
    // search by name or by credit can find one. AddDoc must still succeed.
    TKvModuleFacture &m = Module(Categorie(1));
    m.AddDoc();
    EXPECT_TRUE(Entete("codereglement_id").IsEmpty());
    EXPECT_EQ(Texte("modereglement"), QString());
    EXPECT_TRUE(params->Codereglement().IsEmpty());
}

TEST_F(ModuleFactureTest, AddDocAfterADocumentWithAThirdPartyTakesNothingFromIt) {
    // The client's mode is last by name and pays into an account, while the other is first and on
    // credit. A fresh choice and a value left from the first document can therefore not be
    // confused.
    const TGUID regl = Reglement("Z chèque", false, true);
    Reglement("A crédit", false, false);
    const TGUID tarif = TGUID::New();
    const TGUID cli = Client(tarif, regl);
    TKvModuleFacture &m = Module(Categorie(1));
    params->SetCodeCli(cli);
    m.AddDoc();
    ASSERT_EQ(Entete("codecatprix_id"), tarif);
    // the same module starts the next document, this time without a third party
    params->SetCodeCli(TGUID());
    // AddDoc wrote its choices into the parameters, where they would now count as explicit ones.
    // Once they are cleared, a value that comes back could only have been kept inside the module.
    params->SetCodeRep(TGUID());
    params->SetTarif(TGUID());
    params->SetCodereglement(TGUID());
    m.AddDoc();
    EXPECT_TRUE(Entete("codecli_id").IsEmpty());
    EXPECT_TRUE(Entete("codecatprix_id").IsEmpty());
    EXPECT_NE(Entete("codereglement_id"), regl);
}

TEST_F(ModuleFactureTest, ANewHeaderIsSavedThroughTheViewThenUpdatedAndDeleted) {
    TKvModuleFacture &m = Module(Categorie(1));
    // Imposes the document's date, which makes the month and year read back from the view
    // predictable: 3 and 2026.
    params->SetDateDocImpose(DateTime::EncodeDateTime(2026, 3, 14, 9, 30, 0));
    m.AddDoc();
    m.Facture()->FieldByName(QStringLiteral("designation"))->SetAsString(QStringLiteral("Première"));
    m.Facture()->FieldByName(QStringLiteral("ttc"))->SetAsFloat(1234.5678);
    m.Facture()
        ->FieldByName(QStringLiteral("metadata"))
        ->SetAsString(QStringLiteral("{\"source\": \"essai\"}"));
    // Kept aside now, because the id is needed to find the row again once it is saved.
    const TGUID id = Entete("id");
    Sauver();

    auto q = Sql("select designation, ttc, metadata->>'source', datefact, noeud, iduser_id, mois, annee "
                 "from v_facture_complete where id = :id");
    // The statement keeps its bound id and is executed a second time after the update.
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
    q->Execute();
    ASSERT_FALSE(q->Eof());
    EXPECT_EQ(q->AsString(0), QStringLiteral("Première"));
    EXPECT_DOUBLE_EQ(q->AsFloat64(1), 1234.5678); // unrounded
    EXPECT_EQ(q->AsString(2), QStringLiteral("essai"));
    EXPECT_EQ(q->AsDateTime(3), DateTime::EncodeDateTime(2026, 3, 14, 9, 30, 0));
    EXPECT_EQ(q->AsUuid(5), user);
    EXPECT_EQ(q->AsInt32(6), 3);
    EXPECT_EQ(q->AsInt32(7), 2026);

    params->SetId(id);
    m.EditDoc();
    // Copied before the save, as LireVersionDoc later replaces the field with the version then in
    // the database.
    const QString version = m.FVersionDoc;
    m.Facture()->Edit();
    m.Facture()->FieldByName(QStringLiteral("designation"))->SetAsString(QStringLiteral("Seconde"));
    {
        TKvPgTransaction tr(*db);
        // The check runs inside the transaction that writes, just before the write, as it does
        // when a document is really saved.
        m.CheckVersionDoc(id);
        m.Facture()->Post();
        m.Facture()->ApplyUpdates();
        tr.Commit();
    }
    m.LireVersionDoc(id);
    // Saving must change the version, otherwise another user who had loaded the earlier state
    // would not be warned.
    EXPECT_NE(m.FVersionDoc, version);
    q->Execute();
    EXPECT_EQ(q->AsString(0), QStringLiteral("Seconde"));

    // The deletion is only cached here and reaches the database with ApplyUpdates. The table is
    // then read directly to see what became of the row.
    m.Facture()->Delete();
    {
        TKvPgTransaction tr(*db);
        m.Facture()->ApplyUpdates();
        tr.Commit();
    }
    auto sup = Sql("select datesuppression is not null from facture where id = :id");
    sup->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
    sup->Execute();
    ASSERT_FALSE(sup->Eof());
    EXPECT_TRUE(sup->AsBoolean(0)); // kept, marked deleted
}

// --- loading an existing document ---

TEST_F(ModuleFactureTest, EditDocOfAMissingOrDeletedDocumentFailsBeforeLoading) {
    const TGUID cat = Categorie(1);
    const TGUID supprime = Document({.cat = cat, .numfact = QStringLiteral("S1"), .supprime = true});
    // One id never existed and the other belongs to a row marked deleted. Both must give the same
    // error, so the caller need not tell them apart.
    for (const TGUID &id : {TGUID::New(), supprime}) {
        TKvModuleFacture &m = Module(cat);
        params->SetId(id);
        try {
            m.EditDoc();
            ADD_FAILURE() << "no error";
        } catch (const EDocVersionConflict &e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Document introuvable ou supprimé. Fermez puis rouvrez sa fiche."));
        }
        // The dataset is still closed, which shows that the document was refused before its header
        // was read.
        EXPECT_FALSE(m.Facture()->Active());
        EXPECT_FALSE(m.FautoNumfact);
    }
}

TEST_F(ModuleFactureTest, EditDocOfARowTheViewDoesNotGive) {
    const TGUID cat = Categorie(1);
    // The row is live in facture, so the version can be read. Just the view used for loading gives
    // nothing, which leads to the second, plainer error.
    const TGUID id = Document({.cat = cat, .numfact = QStringLiteral("V1")});
    TKvModuleFacture &m = Module(cat);
    params->SetId(id);
    // for this test only, the dossier's owner makes the view hide every row (put back once the
    // test's transaction is over)
    ExecAdmin("ALTER VIEW v_facture_complete RENAME TO v_facture_cachee;"
              "CREATE VIEW v_facture_complete AS SELECT * FROM v_facture_cachee WHERE false");
    // The guard is declared before the transaction, so it runs after it. DROP and ALTER VIEW need
    // an exclusive lock, which a transaction still open after reading the view would hold up.
    auto remettre = qScopeGuard([] {
        ExecAdmin("DROP VIEW v_facture_complete; ALTER VIEW v_facture_cachee RENAME TO v_facture_complete");
    });
    TKvPgTransaction tr(*db);
    try {
        m.EditDoc();
        ADD_FAILURE() << "no error";
    } catch (const EDocVersionConflict &) {
        // A version conflict here would mean that the row was missed by the version check instead
        // of by the load, which is a different failure with a different message.
        ADD_FAILURE() << "version error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Document introuvable"));
    }
}

TEST_F(ModuleFactureTest, EditDocCopiesTheHeaderIntoTheParametersAndReloadsTheExercise) {
    const TGUID cat = Categorie(1);
    // Differs from the session's exercise, so the check below cannot pass unless EditDoc takes the
    // exercise from the document.
    const TGUID autrePeriode = TGUID::New();
    const TGUID regl = Reglement("Chèque", false, true);
    const TGUID cli = Client(TGUID(), TGUID());
    const TGUID rep = Client(TGUID(), TGUID());
    const TGUID id = Document({.cat = cat,
                               .periode = autrePeriode,
                               .cli = cli,
                               .rep = rep,
                               .regl = regl,
                               .numfact = QStringLiteral("E1")});
    const TGUID mag = TGUID::New(), dest = TGUID::New(), tarif = TGUID::New(), remise = TGUID::New();
    // These columns have no field in TDoc, so they are filled by a separate update. Four different
    // ids are used, so two columns swapped on the way to the parameters would show.
    auto q =
        Sql("update facture set mag_id = :m, magdest_id = :d, codecatprix_id = :t, codecatpayrem_id = :r "
            "where id = :id");
    q->ParamByName(QStringLiteral("m"))->SetAsGuid(mag);
    q->ParamByName(QStringLiteral("d"))->SetAsGuid(dest);
    q->ParamByName(QStringLiteral("t"))->SetAsGuid(tarif);
    q->ParamByName(QStringLiteral("r"))->SetAsGuid(remise);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
    q->Execute();

    TKvModuleFacture &m = Module(cat);
    params->SetId(id);
    // Starts the count at EditDoc, which must announce the document's store exactly once.
    frame.mags.clear();
    m.EditDoc();
    EXPECT_EQ(params->CodePeriode(), autrePeriode);
    EXPECT_EQ(params->CodeCli(), cli);
    EXPECT_EQ(params->CodeRep(), rep);
    EXPECT_EQ(params->Codereglement(), regl);
    EXPECT_EQ(params->mag(), mag);
    EXPECT_EQ(params->MagDest(), dest);
    EXPECT_EQ(params->Tarif(), tarif);
    EXPECT_EQ(params->CatRemise(), remise);
    EXPECT_EQ(frame.mags, std::vector<TGUID>{mag});
    EXPECT_EQ(frame.magsDest, std::vector<TGUID>{dest});
    EXPECT_EQ(m.FGestionModeRegl->CodeReglement(), regl);
    // The mode has an account, so it can carry a paid amount. This shows that the mode manager
    // loaded the whole mode and not just its id.
    EXPECT_TRUE(m.FGestionModeRegl->SupportMontantPaye());
    EXPECT_FALSE(m.FVersionDoc.isEmpty());
    // A loaded document keeps its own number, here E1, instead of being given a new one.
    EXPECT_FALSE(m.FautoNumfact);
    EXPECT_EQ(Texte("numfact"), QStringLiteral("E1"));
}

TEST_F(ModuleFactureTest, ChangesFromAnotherConnectionAreCaughtAtSavingTime) {
    const TGUID cat = Categorie(1);
    struct Case {
        // The name labels the case and also serves as the number of the document created for it.
        const char *nom;
        const char *autre; // run from a second connection after loading; empty: nothing
        const char *message;
    };
    const std::vector<Case> cases = {
        {"inchangé", "", nullptr},
        {"modifié", "update facture set designation = 'ailleurs' where id = $1",
         "Ce document a été modifié sur un autre poste depuis son ouverture.\r"
         "Votre saisie n'a pas été enregistrée : elle est conservée dans la copie de récupération."},
        {"supprimé", "update facture set datesuppression = now() where id = $1",
         "Ce document a été supprimé depuis son ouverture.\r"
         "Votre saisie est conservée dans la copie de récupération."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nom);
        const TGUID id = Document({.cat = cat, .numfact = QString::fromUtf8(c.nom)});
        TKvModuleFacture &m = Module(cat);
        params->SetId(id);
        m.EditDoc();
        if (*c.autre) {
            // The other write is finished before the transaction below begins, so the check starts
            // with the changed row in view.
            auto autre = Connect();
            // The statement binds by name, so the positional mark of the table above is turned
            // into a named one first.
            auto q = TKvPgSql::CreateWrite(
                autre.get(), QString::fromUtf8(c.autre).replace(QStringLiteral("$1"), QStringLiteral(":id")));
            q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
            q->Execute();
        }
        TKvPgTransaction tr(*db);
        // No message means no conflict is expected. The remaining cases must throw, and with their
        // own text: a changed document and a deleted one are told apart.
        if (!c.message) {
            EXPECT_NO_THROW(m.CheckVersionDoc(id));
            continue;
        }
        try {
            m.CheckVersionDoc(id);
            ADD_FAILURE() << "no conflict";
        } catch (const EDocVersionConflict &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
        }
    }
}

TEST_F(ModuleFactureTest, ANewDocumentHasNoVersionToCheck) {
    TKvModuleFacture &m = Module(Categorie(1));
    m.AddDoc();
    TKvPgTransaction tr(*db);
    // The id is not in the table yet. Without the rule on an empty version, the check would take
    // the document for a deleted one and refuse its first save.
    EXPECT_NO_THROW(m.CheckVersionDoc(Entete("id")));
}

// --- footer amounts ---

TEST_F(ModuleFactureTest, StampDuty) {
    const TGUID especes = Reglement("Espèces", true, true);
    const TGUID cheque = Reglement("Chèque", false, true);
    struct Case {
        int typex;
        bool flgtimbre;
        bool cash;
        bool saisi; // the user typed 77 in the stamp
        double val;
        double attendu;
        bool saisiApres;
    };
    // The stamp is one percent of the amount, rounded to a whole number and kept between 5 and
    // 2500. So 40 gives 0.4, raised to 5; 123456 gives 1234.56, rounded to 1235; 900000 gives
    // 9000, cut to 2500. It needs a category with the stamp flag, a cash mode and a kind that
    // bears it: here 1 and 3 do, while 5, 6 and 26 do not.
    const std::vector<Case> cases = {
        {1, true, true, false, 40, 5, false},
        {1, true, true, false, 123456, 1235, false},
        {1, true, true, false, 900000, 2500, false},
        {1, true, true, false, 250000, 2500, false},
        {1, true, true, false, 650, 7, false},       // 6.5: halves away from zero
        {1, true, true, false, 104950, 1050, false}, // 1049.5
        {1, true, true, false, 0.01, 5, false},      // the least stamp of a cash payment
        {1, true, true, false, 0, 0, false},         // nothing paid: no stamp
        {1, true, true, true, 123456, 77, true},     // a typed stamp is kept
        {1, true, false, false, 123456, 0, false},
        {1, true, false, true, 123456, 0, false}, // a cheque forgets the typed stamp
        {1, false, true, false, 123456, 0, false},
        {3, true, true, false, 123456, 1235, false},
        {5, true, true, false, 123456, 0, false},
        {6, true, true, false, 123456, 0, false},
        {26, true, true, false, 123456, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.typex << " " << c.flgtimbre << " " << c.cash << " " << c.val);
        TKvModuleFacture &m = Module(Categorie(c.typex, c.flgtimbre));
        params->SetCodereglement(c.cash ? especes : cheque);
        m.AddDoc();
        // The field holds 77 in all the cases, typed or not. Just the flag on the next line
        // decides whether that value is kept or computed again.
        m.Facture()->FieldByName(QStringLiteral("timbre"))->SetAsFloat(77);
        m.FSaisieChamps.FSaisieTimbre = c.saisi;
        EXPECT_DOUBLE_EQ(m.calculTimbre(c.val), c.attendu);
        // The call also updates the flag: with a cheque it is cleared, so going back to cash later
        // computes the stamp instead of bringing 77 back.
        EXPECT_EQ(m.FSaisieChamps.FSaisieTimbre, c.saisiApres);
    }
    // Without a category there is no stamp flag to read. No document is started either, so the
    // method must answer 0 before it needs a header.
    TKvModuleFacture &sansCategorie = Module(TGUID());
    EXPECT_EQ(sansCategorie.calculTimbre(123456), 0);
}

TEST_F(ModuleFactureTest, PaidAmountAndChange) {
    const TGUID avecCompte = Reglement("Espèces", true, true);
    const TGUID aTerme = Reglement("Crédit", false, false);
    // compte says whether the mode has an account, saisi whether the user typed the amount, and
    // orignal is the argument asking for the amount already in the header.
    struct Case {
        bool compte, saisi, orignal;
        double attendu;
    };
    const std::vector<Case> cases = {
        {true, false, false, 1000}, // the net to pay
        {true, true, false, 300},   // the typed amount
        {true, false, true, 300},   // the header's amount
        {false, true, false, 0},    {false, false, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.compte << c.saisi << c.orignal);
        TKvModuleFacture &m = Module(Categorie(1));
        params->SetCodereglement(c.compte ? avecCompte : aTerme);
        m.AddDoc();
        // Two clearly different values, so the result tells its source: 1000 is the total and 300
        // is the header's paid amount.
        m.Facture()->FieldByName(QStringLiteral("ttc"))->SetAsFloat(1000);
        m.Facture()->FieldByName(QStringLiteral("montantpaye"))->SetAsFloat(300);
        m.FSaisieChamps.FSaisiePaye = c.saisi;
        EXPECT_EQ(m.calculMontantPaye(c.orignal), c.attendu);
        // The typed mark lasts only while the mode has an account. In the fourth case it is
        // dropped along with the amount.
        EXPECT_EQ(m.FSaisieChamps.FSaisiePaye, c.compte && c.saisi);
    }

    struct Rendu {
        double verse, ttc, attendu;
    };
    TKvModuleFacture &m = Module(Categorie(1));
    m.AddDoc();
    // Change is the money handed over less the total, never below zero: 1000 - 870.5 = 129.5,
    // while 500 against 870.5 gives 0 and not -370.5.
    for (const Rendu &r :
         {Rendu{1000, 870.5, 129.5}, Rendu{870.5, 870.5, 0}, Rendu{500, 870.5, 0}, Rendu{0, 0, 0}}) {
        m.Facture()->FieldByName(QStringLiteral("monaieversee"))->SetAsFloat(r.verse);
        m.Facture()->FieldByName(QStringLiteral("ttc"))->SetAsFloat(r.ttc);
        EXPECT_DOUBLE_EQ(m.calculMonaieRendue(), r.attendu) << r.verse << " " << r.ttc;
        EXPECT_DOUBLE_EQ(m.calculMonaieVerse(), r.verse);
    }
}

// --- lock interval ---

TEST(ModuleFactureVerrou, LimitIsTheEndOfTheServerDayMinusTheInterval) {
    // One second past midnight, so that adding 0.9999 of a day further down still stays on the
    // 17th.
    const TDateTime serveur = DateTime::EncodeDateTime(2026, 12, 17, 0, 0, 1);
    struct Case {
        int intervalle;
        TDateTime datefact;
        bool verrouille;
    };
    // With an interval of 3 on the 17th, the limit is the 14th at 23:59:59.999. A date strictly
    // before it is locked: .998 is, .999 is not. An interval of zero or less turns the lock off,
    // even for a document dated 2020.
    const std::vector<Case> cases = {
        {3, DateTime::EncodeDateTime(2026, 12, 14, 0, 0, 0), true},
        {3, DateTime::EncodeDateTime(2026, 12, 14, 23, 59, 59, 998), true},
        {3, DateTime::EncodeDateTime(2026, 12, 14, 23, 59, 59, 999), false},
        {3, DateTime::EncodeDateTime(2026, 12, 15, 0, 0, 0), false},
        {3, DateTime::EncodeDateTime(2026, 12, 10, 12, 0, 0), true},
        {0, DateTime::EncodeDateTime(2020, 1, 1, 0, 0, 0), false},
        {-2, DateTime::EncodeDateTime(2020, 1, 1, 0, 0, 0), false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DateHorsIntervalVerrou(serveur, c.intervalle, c.datefact), c.verrouille)
            << c.intervalle << " " << Date(c.datefact, "dd/MM/yyyy hh:mm:ss.zzz").toStdString();
        // the server's time of day plays no part
        EXPECT_EQ(DateHorsIntervalVerrou(serveur + 0.9999, c.intervalle, c.datefact), c.verrouille);
    }
}

TEST_F(ModuleFactureTest, LockIntervalOnTheServerDateAndAfterTheLockButtons) {
    const TGUID cat = Categorie(1, false, 3);
    TKvModuleFacture &m = Module(cat);
    m.AddDoc();
    // Taken from the server, as the module does, and cut to midnight so that the cases below are
    // whole days away from it.
    const TDateTime aujourdhui = std::floor(m.GetServeurDate());
    struct Case {
        TDateTime datefact;
        bool boutons;
        bool verrouille;
    };
    // The interval is 3 days. Today less 3 is locked for its whole day, 0.75 being six in the
    // evening, and today less 2 is still open. The last case is 30 days old and open because the
    // lock buttons were used.
    const std::vector<Case> cases = {
        {aujourdhui - 3, false, true}, {aujourdhui - 3 + 0.75, false, true}, {aujourdhui - 2, false, false},
        {aujourdhui, false, false},    {aujourdhui - 30, true, false},
    };
    for (const Case &c : cases) {
        m.FVerrouChanged = c.boutons;
        m.Facture()->FieldByName(QStringLiteral("datefact"))->SetAsDateTime(c.datefact);
        EXPECT_EQ(m.CheckIntervalVerrou(), c.verrouille) << c.datefact - aujourdhui << " " << c.boutons;
    }
    m.FVerrouChanged = false;
    // A header without a date has nothing to compare and counts as not locked.
    m.Facture()->FieldByName(QStringLiteral("datefact"))->Clear();
    EXPECT_FALSE(m.CheckIntervalVerrou());
    TKvModuleFacture &sansIntervalle = Module(Categorie(1));
    sansIntervalle.AddDoc();
    // The category has an interval of 0, so even a date 400 days back stays open.
    sansIntervalle.Facture()->FieldByName(QStringLiteral("datefact"))->SetAsDateTime(aujourdhui - 400);
    EXPECT_FALSE(sansIntervalle.CheckIntervalVerrou());
}

// --- numbers ---

TEST_F(ModuleFactureTest, NumberIsUniqueAmongLiveDocumentsOfTheExerciseAndKind) {
    const TGUID cat = Categorie(1);
    struct Case {
        const char *nom;
        TDoc autre;
        bool unique;
    };
    // A number is taken when a live document of the same kind and exercise has it; changing any
    // one of these frees it. N10 shows that whole numbers are compared, not their beginnings.
    const std::vector<Case> cases = {
        {"même exercice et type", {.typex = 1, .numfact = QStringLiteral("N1")}, false},
        {"supprimé", {.typex = 1, .numfact = QStringLiteral("N1"), .supprime = true}, true},
        {"autre exercice", {.typex = 1, .periode = TGUID::New(), .numfact = QStringLiteral("N1")}, true},
        {"autre type", {.typex = 2, .numfact = QStringLiteral("N1")}, true},
        {"autre numéro", {.typex = 1, .numfact = QStringLiteral("N10")}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nom);
        // The previous case left documents numbered N1 in the same exercise, which would make this
        // one look like a duplicate.
        ExecAdmin("TRUNCATE facture CASCADE");
        // The document itself is saved with N1. It must be left out of the search, or the cases
        // expected to be unique would fail on their own row.
        const TGUID soi = Document({.typex = 1, .cat = cat, .numfact = QStringLiteral("N1")});
        Document(c.autre);
        TKvModuleFacture &m = Module(cat);
        params->SetId(soi);
        m.EditDoc();
        EXPECT_EQ(m.IsNumfactUnique(), c.unique);
    }
}

// --- lookups ---

TEST_F(ModuleFactureTest, LookupsGiveEmptyValuesWhenNothingIsFound) {
    // No document is started: these lookups need the module but no header row.
    TKvModuleFacture &m = Module(Categorie(1));
    EXPECT_TRUE(m.GetEspeceReglement().IsEmpty());
    EXPECT_TRUE(m.GetCommercial(TGUID()).IsEmpty());
    EXPECT_TRUE(m.GetCommercial(TGUID::New()).IsEmpty());
    EXPECT_GT(m.GetServeurDate(), 40000);
    // Comes first by name and is not cash, so the lookup has to go by the especes flag and not by
    // order.
    Reglement("Chèque", false, true);
    const TGUID especes = Reglement("Espèces", true, true);
    EXPECT_EQ(m.GetEspeceReglement(), especes);
    const TGUID commercial = TGUID::New();
    const TGUID cli = Client(TGUID(), TGUID(), commercial);
    EXPECT_EQ(m.GetCommercial(cli), commercial);
    // The link still exists but is marked deleted, and such a link must no longer give a sales
    // representative.
    Exec("update lienclicom set datesuppression = now()");
    EXPECT_TRUE(m.GetCommercial(cli).IsEmpty());
}

TEST_F(ModuleFactureTest, HistoryNewestFirstWithTheUsersName) {
    const TGUID doc = TGUID::New();
    // One user has a name made of spaces, which must count as no name and give way to the
    // username. The other has a real name, which is preferred to the username.
    auto q = Sql("insert into utilisateurs (id, username, nom) values "
                 "('0190a1b2-0095-7000-8fff-000000000001', 'SANSNOM', '  '), "
                 "('0190a1b2-0095-7000-8fff-000000000002', 'AVECNOM', 'Karim')");
    q->Execute();
    // The rows are set one hour apart and inserted oldest first, so the order read back must come
    // from a sort. The entry without a user is shown under the system's name, and the entry of
    // another document must not appear.
    auto j =
        Sql("insert into journal (datecreation, typeoper, description, iduser_id, uidtable) values "
            "(now() - interval '2 hour', 1, 'création', '0190a1b2-0095-7000-8fff-000000000002', :doc), "
            "(now() - interval '1 hour', 2, 'modification', '0190a1b2-0095-7000-8fff-000000000001', :doc), "
            "(now(), 2, 'automatique', NULL, :doc), (now(), 9, 'autre document', NULL, uuidv7())");
    j->ParamByName(QStringLiteral("doc"))->SetAsGuid(doc);
    j->Execute();
    TKvModuleFacture &m = Module(TGUID());
    m.LoadJournal(doc);
    QStringList lignes;
    m.JournalDoc()->ScanRecords([&] {
        lignes << m.JournalDoc()->AsString(QStringLiteral("description")) + QLatin1Char('/') +
                      m.JournalDoc()->AsString(QStringLiteral("utilisateur"));
    });
    EXPECT_EQ(lignes,
              (QStringList{QStringLiteral("automatique/Système"), QStringLiteral("modification/SANSNOM"),
                           QStringLiteral("création/Karim")}));
    // An empty id closes the journal, so the history of the previous document does not stay on
    // view.
    m.LoadJournal(TGUID());
    EXPECT_FALSE(m.JournalDoc()->Active());
    // SetUp does not name this table among those it empties, and the two ids are fixed, so the
    // rows are removed here to let the test run again.
    Exec("delete from utilisateurs where username in ('SANSNOM', 'AVECNOM')");
}

// --- pasting source documents ---

TEST(ModuleFactureLiaison, NumbersAreListedOnceAsWholeItems) {
    const TDateTime d1 = DateTime::EncodeDate(2026, 12, 1), d2 = DateTime::EncodeDate(2026, 12, 2);
    // Builds one source. When commande is true it gets a link category, which marks it as a
    // delivery made from an order.
    auto doc = [](const char *num, const char *bc, TDateTime d, bool commande = false) {
        TInfoLiaisonDoc i;
        i.FNumfact = QString::fromLatin1(num);
        i.FBonCommande = QString::fromLatin1(bc);
        i.FDateFact = d;
        if (commande)
            i.FCatBcom = TGUID::New();
        return i;
    };
    struct Case {
        const char *nom;
        TInfoLiaisonDocList docs;
        const char *designation, *commande;
    };
    // An ordinary source puts its number in the designation, and its order number, if it has one,
    // in the order text. A source with a link category goes to the order text alone, under its
    // order number or else its own: BL4 has none and appears as BL4. A repeated number keeps its
    // first date.
    const std::vector<Case> cases = {
        {"deux bons",
         {doc("BL1", "", d1), doc("BL2", "BC9", d2)},
         "BL1(01/12/26);BL2(02/12/26)",
         "BC9(02/12/26)"},
        {"un numéro qui en contient un autre",
         {doc("FV/123", "", d1), doc("FV/12", "", d2)},
         "FV/123(01/12/26);FV/12(02/12/26)",
         ""},
        {"le même numéro deux fois", {doc("FV/12", "", d1), doc("FV/12", "", d2)}, "FV/12(01/12/26)", ""},
        {"livraisons faites d'une commande",
         {doc("BL3", "CC7", d1, true), doc("BL4", "", d2, true)},
         "",
         "CC7(01/12/26);BL4(02/12/26)"},
    };
    for (const Case &c : cases) {
        // TextesLiaison gathers each text twice, as bare numbers and as numbers with dates.
        // TexteLiaison then chooses between the two by length.
        const TTextesLiaison t = TextesLiaison(c.docs);
        EXPECT_EQ(TexteLiaison(t.numeros, t.numerosDates), QString::fromLatin1(c.designation)) << c.nom;
        EXPECT_EQ(TexteLiaison(t.commandes, t.commandesDates), QString::fromLatin1(c.commande)) << c.nom;
    }
}

TEST(ModuleFactureLiaison, DatesAreDroppedPast1024Characters) {
    TInfoLiaisonDocList docs;
    QStringList numeros;
    for (int i = 0; i < 20; ++i) {
        TInfoLiaisonDoc d;
        // Each number has 43 characters, and its date adds 10. Twenty dated items and 19
        // separators make 20 x 53 + 19 = 1079, over the limit; without dates they make 879.
        d.FNumfact =
            QStringLiteral("BL-BLIDA-CENTRE-2026-%1-ABCDEFGHIJKLMNOP").arg(i, 5, 10, QLatin1Char('0'));
        d.FDateFact = DateTime::EncodeDate(2026, 12, 1);
        docs << d;
        numeros << d.FNumfact;
    }
    const TTextesLiaison t = TextesLiaison(docs);
    ASSERT_GT(t.numerosDates.join(QLatin1Char(';')).size(), 1024);
    EXPECT_EQ(TexteLiaison(t.numeros, t.numerosDates), numeros.join(QLatin1Char(';')));
    // Ten dated items make 10 x 53 + 9 = 539 characters, so the dates stay.
    docs.resize(10);
    const TTextesLiaison court = TextesLiaison(docs);
    EXPECT_TRUE(TexteLiaison(court.numeros, court.numerosDates).endsWith(QStringLiteral("(01/12/26)")));
}

TEST_F(ModuleFactureTest, PastingSkipsRepeatsEarlierLinksAndDeletedSources) {
    const TGUID catBl = Categorie(1), catFv = Categorie(1);
    const TGUID bl1 = Document(
        {.cat = catBl, .numfact = QStringLiteral("BL1"), .datefact = DateTime::EncodeDate(2026, 12, 1)});
    const TGUID bl2 = Document(
        {.cat = catBl, .numfact = QStringLiteral("BL2"), .datefact = DateTime::EncodeDate(2026, 12, 2)});
    const TGUID supprime = Document({.cat = catBl, .numfact = QStringLiteral("BL3"), .supprime = true});
    TKvModuleFacture &m = Module(catFv);
    // Of six entries two must remain. The empty id, the second bl1, the deleted document and the
    // unknown id are dropped, and the order of the others is kept.
    params->SetCodefacts(Sources({bl1, TGUID(), bl1, supprime, TGUID::New(), bl2}));
    m.AddDoc();
    ASSERT_EQ(m.FLiaisonDocs->size(), 2);
    EXPECT_EQ(m.FLiaisonDocs->at(0).FCodeCopie, bl1);
    EXPECT_EQ(m.FLiaisonDocs->at(1).FCodeCopie, bl2);
    EXPECT_EQ(Texte("designation"), QStringLiteral("BL1(01/12/26);BL2(02/12/26)"));
    // One pending insert for each accepted source; nothing is in the database yet.
    EXPECT_EQ(m.lienfactColle()->ChangeCount(), 2);

    // pasted again before saving: the cached links keep them out
    EXPECT_FALSE(m.ImporterDoc());
    // This list describes the last paste alone, so a paste that accepts nothing leaves it empty,
    // while the links cached earlier stay.
    EXPECT_TRUE(m.FLiaisonDocs->isEmpty());
    EXPECT_EQ(m.lienfactColle()->ChangeCount(), 2);

    const TGUID doc = Entete("id");
    Sauver();
    // Beyond the two sources, the saved links must carry the session's user and exercise and must
    // not be marked deleted.
    auto q = Sql("select count(*) from lienfact where codefactcolle_id = :d and codefactcopie_id in (:a, :b) "
                 "and iduser_id = :u and codeperiode_id = :p and datesuppression is null");
    q->ParamByName(QStringLiteral("d"))->SetAsGuid(doc);
    q->ParamByName(QStringLiteral("a"))->SetAsGuid(bl1);
    q->ParamByName(QStringLiteral("b"))->SetAsGuid(bl2);
    q->ParamByName(QStringLiteral("u"))->SetAsGuid(user);
    q->ParamByName(QStringLiteral("p"))->SetAsGuid(periode);
    q->Execute();
    EXPECT_EQ(q->AsInt64(0), 2);

    // the document opened again later: its saved links keep them out, a new source goes in
    const TGUID bl4 = Document(
        {.cat = catBl, .numfact = QStringLiteral("BL4"), .datefact = DateTime::EncodeDate(2026, 12, 4)});
    // A second module has no cached links of its own making, so what it knows of bl1 and bl2 must
    // come from the saved rows.
    TKvModuleFacture &m2 = Module(catFv);
    params->SetId(doc);
    m2.EditDoc();
    params->SetCodefacts(Sources({bl2}));
    EXPECT_FALSE(m2.ImporterDoc());
    // One known source and one new one: the paste succeeds with the new one alone.
    params->SetCodefacts(Sources({bl1, bl4}));
    EXPECT_TRUE(m2.ImporterDoc());
    ASSERT_EQ(m2.FLiaisonDocs->size(), 1);
    EXPECT_EQ(m2.FLiaisonDocs->at(0).FCodeCopie, bl4);
    // The designation is written anew from the sources just accepted, not added to the earlier
    // text.
    EXPECT_EQ(Texte("designation"), QStringLiteral("BL4(04/12/26)"));
}

TEST_F(ModuleFactureTest, APaymentFromOneInvoiceTakesWhatRemainsToPay) {
    const TGUID catFv = Categorie(1), catRegl = Categorie(13);
    // The remaining amount is 1000 - 300 = 700. The time of day is there to show that the
    // designation prints the date alone.
    const TGUID fv1 = Document({.cat = catFv,
                                .numfact = QStringLiteral("FV26/00041"),
                                .datefact = DateTime::EncodeDateTime(2026, 11, 30, 16, 0, 0),
                                .ttc = 1000,
                                .montantpaye = 300});
    const TGUID fv2 = Document({.cat = catFv,
                                .numfact = QStringLiteral("FV26/00042"),
                                .datefact = DateTime::EncodeDate(2026, 12, 1),
                                .ttc = 500});
    TKvModuleFacture &m = Module(catRegl);
    params->SetCodefacts(Sources({fv1}));
    m.AddDoc();
    EXPECT_EQ(Texte("designation"), QStringLiteral("Règl. doc. N° :FV26/00041 en date du 30/11/2026"));
    // The remainder goes in the paid amount alone. The payment's own totals stay at 0.
    EXPECT_DOUBLE_EQ(Montant("montantpaye"), 700);
    EXPECT_EQ(Montant("ttc"), 0);
    EXPECT_EQ(Montant("montantht"), 0);

    TKvModuleFacture &deux = Module(catRegl);
    params->SetCodefacts(Sources({fv1, fv2}));
    deux.AddDoc();
    // With two sources the special sentence gives way to the usual dated list, and no amount is
    // proposed.
    EXPECT_EQ(Texte("designation"), QStringLiteral("FV26/00041(30/11/26);FV26/00042(01/12/26)"));
    EXPECT_EQ(Montant("montantpaye"), 0);
}

TEST_F(ModuleFactureTest, AProductionTakesTheDesignationOfItsComposition) {
    // The amount of 90 is there to show that just the designation is taken over: the production's
    // ttc must stay at 0.
    const TGUID compo = Document({.typex = 11,
                                  .cat = Categorie(11),
                                  .numfact = QStringLiteral("CP1"),
                                  .designation = QStringLiteral("Parpaing de 15"),
                                  .ttc = 90});
    TKvModuleFacture &m = Module(Categorie(9));
    params->SetCodefacts(Sources({compo}));
    m.AddDoc();
    EXPECT_EQ(Texte("designation"), QStringLiteral("Parpaing de 15"));
    EXPECT_EQ(Montant("ttc"), 0);
    EXPECT_EQ(Montant("montantpaye"), 0);
}

TEST_F(ModuleFactureTest, RepresentativeAndSalesRepresentativeOfTheFirstSource) {
    const TGUID cli = Client(TGUID(), TGUID()), repSource = Client(TGUID(), TGUID());
    const TGUID autreRep = Client(TGUID(), TGUID());
    const TGUID commercialSource = TGUID::New(), commercialParam = TGUID::New();
    struct Case {
        const char *nom;
        int typex;
        TGUID rep, commercial;
        TGUID repAttendu, commercialAttendu;
    };
    // The parameters' representative wins over the source's, but the source's sales representative
    // wins over the parameters' one. Kind 3 takes the representative and no sales representative.
    const std::vector<Case> cases = {
        {"facture", 1, {}, {}, repSource, commercialSource},
        // the source is pasted before the parameters' sales representative is looked at
        {"facture avec représentant", 1, autreRep, commercialParam, autreRep, commercialSource},
        {"achat", 3, {}, {}, repSource, {}},
        {"règlement", 13, {}, {}, repSource, commercialSource},
    };
    const TGUID source = Document({.cat = Categorie(1),
                                   .cli = cli,
                                   .rep = repSource,
                                   .commercial = commercialSource,
                                   .numfact = QStringLiteral("S")});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nom);
        TKvModuleFacture &m = Module(Categorie(c.typex));
        // The source's own client is used. Without the paste, an empty representative would become
        // this client, so repSource can only come from the source.
        params->SetCodeCli(cli);
        params->SetCodeRep(c.rep);
        params->SetCommercial(c.commercial);
        params->SetCodefacts(Sources({source}));
        m.AddDoc();
        EXPECT_EQ(Entete("coderep_id"), c.repAttendu);
        EXPECT_EQ(params->CodeRep(), c.repAttendu);
        EXPECT_EQ(Entete("commercial_id"), c.commercialAttendu);
    }
}

TEST_F(ModuleFactureTest, OrderToDeliveryLinkCategory) {
    const TGUID catCommande = Categorie(29), catLivraison = Categorie(1), catAutre = Categorie(1);
    const TGUID lien = TGUID::New();
    // The link category points to the delivery category, and its detail row below points to the
    // order category. Both ends are needed for GetcatBCommande to join an order to the module's
    // category.
    auto q = Sql("insert into catlienfacture (id, typex, categorie, catfact_id) values (:l, 3, 'Commande "
                 "livrée', :liv)");
    q->ParamByName(QStringLiteral("l"))->SetAsGuid(lien);
    q->ParamByName(QStringLiteral("liv"))->SetAsGuid(catLivraison);
    q->Execute();
    auto d = Sql("insert into doclienfacture (typex, codecat_id, catfact_id) values (3, :l, :cmd)");
    d->ParamByName(QStringLiteral("l"))->SetAsGuid(lien);
    d->ParamByName(QStringLiteral("cmd"))->SetAsGuid(catCommande);
    d->Execute();
    const TGUID commande = Document({.typex = 29,
                                     .cat = catCommande,
                                     .numfact = QStringLiteral("CC1"),
                                     .datefact = DateTime::EncodeDate(2026, 12, 3),
                                     .bondecommande = QStringLiteral("BC-77")});

    TKvModuleFacture &m = Module(catLivraison);
    // The lookup starts from the document's id: it goes through the category of that document and
    // the category of the module to the link between them.
    EXPECT_EQ(m.GetcatBCommande(commande), lien);
    EXPECT_TRUE(m.GetcatBCommande(TGUID::New()).IsEmpty());
    params->SetCodefacts(Sources({commande}));
    m.AddDoc();
    ASSERT_EQ(m.FLiaisonDocs->size(), 1);
    EXPECT_EQ(m.FLiaisonDocs->at(0).FCatBcom, lien);
    // The text uses the order number BC-77 and not the document's own number CC1, because the
    // source has one.
    EXPECT_EQ(Texte("bondecommande"), QStringLiteral("BC-77(03/12/26)"));
    EXPECT_NE(Texte("designation"), QStringLiteral("CC1(03/12/26)"));

    // Same kind as the delivery but another category, so the link must be matched on the category
    // itself and not on its kind.
    TKvModuleFacture &autre = Module(catAutre);
    EXPECT_TRUE(autre.GetcatBCommande(commande).IsEmpty());
}

} // namespace
