// The cession and opening-stock editors against a real dossier, offscreen: the receiving stores a
// cession offers, the third-party record it takes, a stored cession shown without being written,
// the sending store of a type 7, the checks before saving, and the opening stock's layout.

#include "treasury/DocumentsStock.h"

#include "data/KvGroupRights.h"
#include "platform/Exception.h"
#include "platform/dataset/DataSet.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "tests/documents/DocArtTestSupport.h"

namespace {

// Fixture with three stores, Annexe, Boutique and Central. The tests open cessions with Annexe as
// sending store, so Boutique and Central are the possible receiving stores. The test window, the
// period, the rights group and the recorded prompts come from the base fixture.
class DocumentsStock : public DocArtFixture {
protected:
    void SetUp() override {
        DocArtFixture::SetUp();
        // A skip or a fatal failure in the base SetUp merely returns from that function, so this
        // one has to stop by itself before it touches the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // CASCADE also empties the tables that reference magazin. It has to run before the inserts
        // below, and it lets the tests compare the list of offered stores exactly.
        ExecAdmin("TRUNCATE magazin CASCADE");
        for (auto &[id, nom] : {std::pair{&annexe, "Annexe"}, std::pair{&boutique, "Boutique"},
                                std::pair{&central, "Central"}}) {
            *id = TGUID::New();
            auto q = TKvPgSql::CreateWrite(QStringLiteral("insert into magazin (id, nom) values (:id, :nom)"),
                                           true);
            // The id is chosen here and not by the server, so the member can be used later without
            // reading the row back.
            q->ParamByName(QStringLiteral("id"))->SetAsGuid(*id);
            q->ParamByName(QStringLiteral("nom"))->SetAsString(QString::fromUtf8(nom));
            q->Execute();
        }
        cat6 = Categorie(6);
        cat7 = Categorie(7);
        // Annexe and Boutique get a record one day old, so a test can add an older one that comes
        // before it. Central gets none and stands for a store without third party.
        tiersAnnexe = TiersMagasin(annexe, 1);
        tiersBoutique = TiersMagasin(boutique, 1);
    }

    // The third-party record of a store, created that many days ago.
    TGUID TiersMagasin(const TGUID &mag, int joursAvant, bool supprime = false) {
        const TGUID id = TGUID::New();
        // The age is counted back from the server's now(). The CASE has no ELSE, so a record that
        // is not deleted gets a null datesuppression.
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral("insert into client (id, typex, mag_id, codeclient, raisonsociale, datecreation, "
                           "datesuppression) values (:id, 4, :mag, :code, 'Magasin', "
                           "now() - make_interval(days => "
                           ":j), CASE WHEN :s THEN now() END)"),
            true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->ParamByName(QStringLiteral("mag"))->SetAsGuid(mag);
        // A live third party's code is unique within its kind.
        q->ParamByName(QStringLiteral("code"))
            ->SetAsString(QStringLiteral("MAG-") + GuidToText(id).right(12));
        q->ParamByName(QStringLiteral("j"))->SetAsInteger(joursAvant);
        q->ParamByName(QStringLiteral("s"))->SetAsBoolean(supprime);
        q->Execute();
        return id;
    }

    // Opens a cession window and returns its frame, or null if the frame is of another class. An
    // empty doc means a new document. A typex other than 6 takes the type 7 category.
    TFrKvDocCession *OuvrirCession(int typex, const TGUID &doc = TGUID()) {
        // The window of an earlier call is destroyed first, so a frame returned by that call must
        // not be used any more.
        delete window.data();
        TDocInfoParams p;
        p.ChangeCat(typex == 6 ? cat6 : cat7);
        p.SetId(doc);
        p.SetCodePeriode(periode);
        p.Setmag(annexe);
        window = TFoBase::Create<TFoKvDocCession>(nullptr, &p, false, InfoParamsClassOf<TDocInfoParams>());
        // Runs the events posted while the window was being built, so that the tests look at a
        // settled frame.
        QCoreApplication::processEvents();
        return dynamic_cast<TFrKvDocCession *>(static_cast<TfoCustomDocument *>(window.data())->DocFrame());
    }
    // Reads the header's dataset and not an editor, so it shows what the document itself holds.
    static TGUID Champ(TFrBaseDoc *f, const char *champ) {
        return f->ModFact()->GetGuidField(f->ModFact()->Facture(), QLatin1String(champ));
    }
    // The names come in the order of the combo box, so comparing the list checks the order too.
    static QStringList Destinations(TFrKvDocCession *f) {
        QStringList noms;
        for (int i = 0; i < f->magasindest()->ItemCount(); ++i)
            noms << f->magasindest()->ItemText(i);
        return noms;
    }

    TGUID annexe, boutique, central, tiersAnnexe, tiersBoutique;
    TGUID cat6, cat7;
};

TEST_F(DocumentsStock, ANewCessionOffersTheOtherStoresAndTakesTheOldestRecordOfTheReceivingOne) {
    // At 30 days this is the oldest record of Boutique, so it would be the one taken if deletion
    // were ignored. Among the live ones, 10 days wins over the 1 day of SetUp.
    TiersMagasin(boutique, 30, true); // deleted: never taken
    const TGUID ancien = TiersMagasin(boutique, 10);
    TFrKvDocCession *f = OuvrirCession(6);
    ASSERT_NE(f, nullptr);
    // Annexe is missing because it sends. The first store offered, Boutique, becomes the receiving
    // store, in the parameters as well as in the header.
    EXPECT_EQ(Destinations(f), (QStringList{QStringLiteral("Boutique"), QStringLiteral("Central")}));
    EXPECT_EQ(f->InfoParams()->MagDest(), boutique);
    EXPECT_EQ(Champ(f, "magdest_id"), boutique);
    EXPECT_EQ(Champ(f, "codecli_id"), ancien) << "the oldest live record";
    EXPECT_TRUE(f->LayoutItem(QStringLiteral("itmMagasin"))->Enabled());

    // The sending store becomes the receiving one: another receiving store is chosen.
    f->InfoParams()->Setmag(boutique);
    // Boutique now sends and can no longer receive, so the list is rebuilt, the choice falls on
    // its first entry, Annexe, and the third party follows.
    EXPECT_EQ(Destinations(f), (QStringList{QStringLiteral("Annexe"), QStringLiteral("Central")}));
    EXPECT_EQ(f->InfoParams()->MagDest(), annexe);
    EXPECT_EQ(Champ(f, "magdest_id"), annexe);
    EXPECT_EQ(Champ(f, "codecli_id"), tiersAnnexe);

    // A store without record leaves the third party empty.
    f->InfoParams()->SetMagDest(central);
    EXPECT_TRUE(Champ(f, "codecli_id").IsEmpty());
}

TEST_F(DocumentsStock, WithoutAnyOtherVisibleStoreANewCessionCannotBeSetUp) {
    TFrKvDocCession *f = OuvrirCession(6);
    ASSERT_NE(f, nullptr);
    // An entry with Attrib 0 hides the store from the group. The rights change after the window
    // has opened, so the list has to be refilled by hand below.
    TAccessCompe cache;
    cache.Attrib = 0;
    group->entries[GuidToText(boutique)] = cache;
    group->entries[GuidToText(central)] = cache;
    f->InfoParams()->SetMagDest(TGUID());
    // The exception is caught here and not with EXPECT_THROW because its text is compared too.
    try {
        f->RemplirMagasinsDestinataires();
        ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(MessageException(e),
                  QStringLiteral(
                      "Aucun magasin destinataire ne peut être attribué au nouveau document.\rRevoir les "
                      "droits d'accès ou les réglages du logiciel."));
    }
    // The failed fill leaves neither a chosen store nor entries of the earlier list behind.
    EXPECT_TRUE(f->InfoParams()->MagDest().IsEmpty());
    EXPECT_EQ(f->magasindest()->ItemCount(), 0);
}

TEST_F(DocumentsStock, AStoredCessionOpensAsItIsAndATypeSevenKeepsItsSendingStore) {
    const TGUID id = TGUID::New();
    auto q = TKvPgSql::CreateWrite(
        QStringLiteral(
            "insert into facture (id, typex, codecat_id, codeperiode_id, numfact, datefact, mag_id, "
            "magdest_id, codecli_id) values (:id, 7, :cat, :per, 'CS-1', now(), :mag, :dest, :cli)"),
        true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
    q->ParamByName(QStringLiteral("cat"))->SetAsGuid(cat7);
    q->ParamByName(QStringLiteral("per"))->SetAsGuid(periode);
    q->ParamByName(QStringLiteral("mag"))->SetAsGuid(annexe);
    q->ParamByName(QStringLiteral("dest"))->SetAsGuid(central);
    // The record belongs to Boutique while the receiving store is Central, which has none. If
    // opening the document looked the third party up again, the field would come out empty and the
    // check below would fail.
    q->ParamByName(QStringLiteral("cli"))->SetAsGuid(tiersBoutique);
    q->Execute();
    TFrKvDocCession *f = OuvrirCession(7, id);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->magasindest()->currentText(), QStringLiteral("Central"));
    EXPECT_FALSE(f->ModifiedByUser());
    EXPECT_EQ(f->ModFact()->Facture()->State(), dsBrowse) << "nothing written into the header";
    EXPECT_EQ(Champ(f, "codecli_id"), tiersBoutique);
    EXPECT_FALSE(f->LayoutItem(QStringLiteral("itmMagasin"))->Enabled()) << "type 7";
    EXPECT_TRUE(f->LayoutItem(QStringLiteral("itmMagasin"))->Visible());
}

TEST_F(DocumentsStock, TheCheckerRefusesACessionWithoutAProperReceivingStore) {
    struct Cas {
        const char *nom;
        TGUID dest, cli;
        const char *message;
    };
    // Each case has a single fault, so the message tells which check refused: an empty store, the
    // sending store Annexe itself, then a proper store with an empty third party.
    const Cas cas[] = {
        {"no receiving store", TGUID(), tiersBoutique, "Choix du magasin déstinataire incorrect"},
        {"same store", annexe, tiersBoutique,
         "Magasin expéditeur et magasin destinateur ne peuvent pas être identiques"},
        {"no record", boutique, TGUID(), "Le magasin déstinataire n'a pas de tiers associé"},
    };
    TFrKvDocCession *f = OuvrirCession(6);
    ASSERT_NE(f, nullptr);
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // The flag is up while the two fields are written straight into the header, and down again
        // before the check runs.
        f->SetflgDataChg(true);
        TKvPgDataSet *e = f->ModFact()->Facture();
        // Fields can be written only in an editing state, and a refused case may leave the header
        // in one for the next.
        if (e->State() == dsBrowse)
            e->Edit();
        f->ModFact()->SetGuidField(e, QStringLiteral("magdest_id"), c.dest);
        f->ModFact()->SetGuidField(e, QStringLiteral("codecli_id"), c.cli);
        f->SetflgDataChg(false);
        // Prompts pile up from case to case. Comparing with the count before proves that this case
        // asked something, and protects last() from an empty list.
        const int avant = prompts.Asked().size();
        EXPECT_FALSE(f->ValiderDoc());
        ASSERT_GT(prompts.Asked().size(), avant);
        EXPECT_TRUE(prompts.Asked().last().Text.startsWith(QString::fromUtf8(c.message)))
            << prompts.Asked().last().Text.toStdString();
    }
}

TEST_F(DocumentsStock, TheOpeningStockShowsTheStockValueAlone) {
    delete window.data();
    TDocInfoParams p;
    p.ChangeCat(Categorie(8));
    p.SetCodePeriode(periode);
    p.Setmag(annexe);
    window = TFoBase::Create<TFoKvDocStockInitial>(nullptr, &p, false, InfoParamsClassOf<TDocInfoParams>());
    QCoreApplication::processEvents();
    auto *f =
        dynamic_cast<TFrKvDocStockInitial *>(static_cast<TfoCustomDocument *>(window.data())->DocFrame());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->LayoutItem(QStringLiteral("itmMontantht"))->Caption(), QStringLiteral("Valeur stock init"));
    // ActuallyVisible is asked here, where the cession test asks Visible. The item's name is
    // printed when a check fails.
    for (const char *n : {"itmNumfact", "itmDateOper", "itmMontantht"})
        EXPECT_TRUE(f->LayoutItem(QLatin1String(n))->ActuallyVisible()) << n;
    for (const char *n : {"itmNetAPayer", "itmMONTANTPAYE", "itmModeReglement", "itmMagasin",
                          "itmRaisonSociale", "itmTotalTva", "itmref1"})
        EXPECT_FALSE(f->LayoutItem(QLatin1String(n))->ActuallyVisible()) << n;
}

} // namespace
