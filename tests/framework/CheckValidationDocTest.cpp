// The checks before a document is saved, over the test editor and a real dossier, and the
// catalogue of document errors.

#include "framework/documents/CheckValidationDoc.h"
#include "framework/documents/ServicesDocuments.h"

#include "platform/FormatFloat.h"
#include "tests/framework/DocFrameFixture.h"

namespace {

// Each test opens a test editor with Ouvrir, fills its header or its parameters and runs a new
// TCheckValidationDoc on it. Answers to questions are queued in `prompts` before the check that
// will ask them.
class CheckValidationDocTest : public DocFrameFixture {
protected:
    void SetUp() override {
        DocFrameFixture::SetUp();
        // Returning from the base SetUp does not stop this one, so a skip or a fatal failure there
        // has to be tested before any SQL is run.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Starts without stores; tests that need one insert it themselves.
        Exec("DELETE FROM magazin");
        // The record of the third party that the fiscal check offers to complete.
        ServicesDocuments().FicheClientEdit = [this](const TGUID &) {
            ++fichesOuvertes;
            return false;
        };
    }
    void TearDown() override {
        // The callback captures this fixture but is held outside it, so it is removed before the
        // fixture goes away.
        ServicesDocuments().FicheClientEdit = nullptr;
        // Applies to each test: a prompt recorded as unexpected fails it even if its own
        // assertions passed.
        EXPECT_TRUE(prompts.Unexpected().isEmpty());
        DocFrameFixture::TearDown();
    }

    // Number of times the third party's record was opened. It accumulates, so a test that loops
    // over cases sets it back to 0 after each.
    int fichesOuvertes = 0;

    // A category with flgcheckpoint on, which the optional checks (fiscal identifiers, payment
    // mode) need in order to run.
    TGUID CategorieControlee(int typex) {
        const TGUID cat = Categorie(typex);
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral("update catfacture set flgcheckpoint = true where id = :id"), true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(cat);
        q->Execute();
        return cat;
    }

    // A third party with the fiscal identifiers given as "MATFISCAL REGCOM ARTIMPOS NIS ACTIVITE",
    // '-' for an empty one.
    TGUID Tiers(const QString &identifiants) {
        // Splits on single spaces, so an identifier cannot contain one. "MF1 - A1 N1 Vente" leaves
        // only regcom empty.
        const QStringList v = identifiants.split(QLatin1Char(' '));
        const TGUID id = TGUID::New();
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral(
                "insert into client (id, raisonsociale, matfiscal, regcom, artimpos, nis, activite) "
                "values (:id, 'Tiers', :a, :b, :c, :d, :e)"),
            true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        const char *noms[] = {"a", "b", "c", "d", "e"};
        // Position i of the text fills the i-th parameter, so `noms` must keep the column order of
        // the INSERT. value(i) gives an empty string past the end, which makes a shorter list
        // leave the remaining identifiers empty.
        for (int i = 0; i < 5; ++i)
            q->ParamByName(QLatin1String(noms[i]))
                ->SetAsString(v.value(i) == QLatin1String("-") ? QString() : v.value(i));
        q->Execute();
        return id;
    }

    void Entete(TFrBaseDoc *f, const char *champ, const TGUID &valeur) {
        TKvPgDataSet *h = f->ModFact()->Facture();
        // Only a header being browsed is switched to editing; one already in edit or insert state
        // is left as it is, so several fields can be set in a row.
        if (h->State() == dsBrowse)
            h->Edit();
        f->ModFact()->SetGuidField(h, QLatin1String(champ), valeur);
    }
};

// The sender store is tested first, then the destination, then that the two differ, then the third
// party. Each failing case meets the rules before the one it targets, so the message identifies
// the rule that stopped.
TEST_F(CheckValidationDocTest, StoreRulesStopAtTheFirstThatFails) {
    // None of these keys has a row. The passing cases show that the rules look at whether keys are
    // empty or equal, not at whether the store exists.
    const TGUID a = TGUID::New(), b = TGUID::New(), tiers = TGUID::New(), vide;
    struct Cas {
        int typex;
        TGUID mag, dest, cli;
        QString attendu; // empty: passes
    };
    // Kind 19 passes with nothing filled in because it uses no store. Kind 1 needs only a sender,
    // while 6 and 7 also need a different destination.
    const Cas cas[] = {
        {1, vide, vide, vide, QStringLiteral("Choix du magasin expéduteur incorrect")},
        {19, vide, vide, vide, {}},
        {6, vide, b, tiers, QStringLiteral("Choix du magasin expéduteur incorrect")},
        {6, a, vide, tiers, QStringLiteral("Choix du magasin déstinataire incorrect")},
        {6, a, a, tiers,
         QStringLiteral("Magasin expéditeur et magasin destinateur ne peuvent pas être identiques")},
        {7, a, b, vide, QStringLiteral("Le magasin déstinataire n'a pas de tiers associé")},
        {7, a, b, tiers, {}},
        {1, a, vide, vide, {}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.typex);
        TFrDocEssai *f = Ouvrir(Categorie(c.typex));
        Entete(f, "mag_id", c.mag);
        Entete(f, "magdest_id", c.dest);
        Entete(f, "codecli_id", c.cli);
        TCheckValidationDoc v(f);
        EXPECT_EQ(v.VerifierMagasins(), c.attendu.isEmpty());
        EXPECT_EQ(v.StringErreur(), c.attendu);
        // The window is deleted before the next case opens its own; `f` must not be used after
        // this.
        delete window.data();
    }
}

TEST_F(CheckValidationDocTest, FiscalIdentifiersAreReportedInTheirOrder) {
    const TGUID cat = CategorieControlee(1);
    struct Cas {
        const char *identifiants;
        QString attendu;
    };
    // The first case lacks all five identifiers and still reports only the fiscal one: the check
    // stops at the first gap. Each following case removes a single identifier, and the last has
    // none missing.
    const Cas cas[] = {
        {"- - - - -", QStringLiteral("L'identifiant fiscal du tiers est manquant")},
        {"- RC1 A1 N1 Vente", QStringLiteral("L'identifiant fiscal du tiers est manquant")},
        {"MF1 - A1 N1 Vente", QStringLiteral("Le registre de commerce du tiers est manquant")},
        {"MF1 RC1 - N1 Vente", QStringLiteral("Le numéro d'article du tiers est manquant")},
        {"MF1 RC1 A1 - Vente", QStringLiteral("Le numéro d'identifiant statistique du tiers est manquant")},
        {"MF1 RC1 A1 N1 -", QStringLiteral("Le nom d'activité du tiers est manquant")},
        {"MF1 RC1 A1 N1 Vente", {}},
    };
    // One frame serves all the cases, since only the third party changes; the checker is new each
    // time so that no earlier message remains.
    TFrDocEssai *f = Ouvrir(cat);
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.identifiants);
        f->InfoParams()->SetCodeCli(Tiers(QString::fromUtf8(c.identifiants)));
        TCheckValidationDoc v(f);
        EXPECT_EQ(v.VerifierIdentifiantsFiscaux(), c.attendu.isEmpty());
        EXPECT_EQ(v.StringErreur(), c.attendu);
    }
    f->InfoParams()->SetCodeCli(TGUID::New()); // a third party that does not exist passes
    EXPECT_TRUE(TCheckValidationDoc(f).VerifierIdentifiantsFiscaux());
}

// OK means "go and correct", so the save is refused; Ignore lets the checks go on. Only OK on the
// fiscal question opens the third party's record.
TEST_F(CheckValidationDocTest, OptionalChecksAskOkOrIgnore) {
    const TGUID cat = CategorieControlee(1);
    // Kind 1 requires a sender store and no case sets mag_id, so a store has to exist for the
    // frame to start with one.
    Exec("insert into magazin (id, nom) values (gen_random_uuid(), '00 central')");
    const TGUID sansCompte = Reglement("À terme");
    struct Cas {
        const char *nom;
        bool fiscal, reglement;
        QList<TPromptResult> reponses;
        bool passe;
        int ficheTiers;
    };
    // In the third case the fiscal question is ignored, the payment question follows and its OK
    // refuses the save. The record stays closed, because that correction concerns the payment and
    // not the third party.
    const Cas cas[] = {
        {"fiscal OK", true, false, {TPromptResult::OK}, false, 1},
        {"fiscal ignoré", true, false, {TPromptResult::Ignore}, true, 0},
        {"fiscal ignoré puis règlement OK", true, true, {TPromptResult::Ignore, TPromptResult::OK}, false, 0},
        {"règlement ignoré", false, true, {TPromptResult::Ignore}, true, 0},
        {"rien à redire", false, false, {}, true, 0},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        TFrDocEssai *f = Ouvrir(cat);
        f->InfoParams()->SetCodeCli(
            Tiers(c.fiscal ? QStringLiteral("- - - - -") : QStringLiteral("MF RC A N Vente")));
        f->InfoParams()->SetCodereglement(c.reglement ? sansCompte : TGUID());
        TKvPgDataSet *h = f->ModFact()->Facture();
        // 100 paid with a mode that has no account raises the payment question; 0 keeps it silent.
        h->FieldByName(QStringLiteral("MONTANTPAYE"))->SetAsFloat(c.reglement ? 100 : 0);
        // Asked() keeps the prompts of earlier cases, so the starting position is noted and only
        // what follows it is compared.
        const int debut = int(prompts.Asked().size());
        for (TPromptResult r : c.reponses)
            prompts.Add(r);
        EXPECT_EQ(TCheckValidationDoc(f).CheckErrorBeforeSaveDoc(), c.passe);
        const QList<TPromptRequest> poses = prompts.Asked().mid(debut);
        // Fatal on purpose: the code below indexes the list and would read past its end if a
        // question were missing.
        ASSERT_EQ(poses.size(), c.reponses.size());
        if (c.fiscal) {
            EXPECT_EQ(poses[0].Text, QStringLiteral("L'identifiant fiscal du tiers est manquant\r"
                                                    "Voulez-vous compléter la ficher tièrs?"));
            EXPECT_EQ(poses[0].Buttons, pbOK | pbIgnore);
        }
        // The payment question comes after the fiscal one, so it is the last whether one or two
        // were asked.
        if (c.reglement && poses.size() == int(c.reponses.size()) && !poses.isEmpty()) {
            EXPECT_EQ(poses.last().Text, QStringLiteral("Montant Payé <> 0 alors que le mode de règlement ne "
                                                        "correspond à aucun mouvement de trésorerie.\r"
                                                        "Voulez-vous Corriger la valeur?"));
        }
        // The request to open the record reaches the frame through the event queue, so pending
        // events are delivered before the counters are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(f->recus.value(TFrBaseDoc::WM_FICHETIERS), c.ficheTiers);
        EXPECT_EQ(fichesOuvertes, c.ficheTiers);
        fichesOuvertes = 0;
        delete window.data();
    }
}

TEST_F(CheckValidationDocTest, AReadOnlyFrameOrACategoryWithoutChecksRunsOnlyStoresAndBalance) {
    const TGUID controlee = CategorieControlee(1), libre = Categorie(1);
    Exec("insert into magazin (id, nom) values (gen_random_uuid(), '00 central')");
    // Starts from full access and changes Attrib alone, so the read-only state asserted below
    // comes from that value.
    TAccessCompe lecture = FullAccessCompe();
    lecture.Attrib = 8;
    group->entries[GuidToText(controlee)] = lecture;
    struct Cas {
        const char *nom;
        TGUID cat, doc;
    };
    const TGUID doc = Document(controlee, 1);
    // The read-only frame opens an existing document whose store cannot be filled in there;
    // without this the store rule would fail first.
    Exec("update facture set mag_id = (select id from magazin limit 1)");
    for (const Cas &c : {Cas{"lecture seule", controlee, doc}, Cas{"sans contrôle", libre, {}}}) {
        SCOPED_TRACE(c.nom);
        TFrDocEssai *f = Ouvrir(c.cat, c.doc);
        ASSERT_EQ(f->readonly(), !c.doc.IsEmpty());
        // All identifiers are missing, which would raise the fiscal question if the optional
        // checks ran. No answer is queued for it.
        f->InfoParams()->SetCodeCli(Tiers(QStringLiteral("- - - - -")));
        TCheckValidationDoc v(f);
        EXPECT_FALSE(v.FlgCheck());
        EXPECT_TRUE(v.CheckErrorBeforeSaveDoc()) << "no fiscal question";
        // Set after the first check, which therefore passed without balances. Now 2000 exceeds the
        // ceiling of 1000, and the question has one answer queued.
        f->soldes = std::pair{2000.0, 1000.0};
        prompts.Add(TPromptResult::OK);
        EXPECT_FALSE(TCheckValidationDoc(f).CheckErrorBeforeSaveDoc()) << "the ceiling still applies";
        EXPECT_TRUE(prompts.Asked().last().Text.startsWith(QStringLiteral("Le solde final du client :")));
        delete window.data();
    }
}

TEST_F(CheckValidationDocTest, TheCreditCeilingAppliesToSalesInvoicesWithACeiling) {
    struct Cas {
        int typex;
        // Final balance, then the ceiling; no value when the user may not see them.
        std::optional<std::pair<double, double>> soldes;
        bool passe;
    };
    // The comparison is strict: 1500 over 1000 fails and 1000 against 1000 passes. A ceiling of 0
    // means there is none, and kind 2 is not limited.
    const Cas cas[] = {
        {1, std::pair{1500.0, 1000.0}, false},
        {1, std::pair{1000.0, 1000.0}, true},
        {1, std::pair{1500.0, 0.0}, true},
        {2, std::pair{1500.0, 1000.0}, true},
        {1, std::nullopt, true}, // the balances are hidden
    };
    for (const Cas &c : cas) {
        TFrDocEssai *f = Ouvrir(Categorie(c.typex));
        f->soldes = c.soldes;
        TCheckValidationDoc v(f);
        EXPECT_EQ(v.VerifierSolde(), c.passe);
        if (!c.passe) {
            // The amounts go through the same formatting function, so the expected text follows
            // the separators in force.
            EXPECT_EQ(v.StringErreur(), QStringLiteral("Le solde final du client :") +
                                            FormatFloat(QStringLiteral("#,0.00"), 1500) +
                                            QStringLiteral(" est supéreur au soldeMax :") +
                                            FormatFloat(QStringLiteral("#,0.00"), 1000));
        }
        delete window.data();
    }
}

TEST_F(CheckValidationDocTest, PaymentModeAgainstThePaidAmountAndThePredicates) {
    const TGUID sansCompte = Reglement("À terme"), avecCompte = Reglement("Caisse", true);
    TFrDocEssai *f = Ouvrir(Categorie(1));
    TKvPgDataSet *h = f->ModFact()->Facture();
    struct Cas {
        TGUID mode;
        double paye;
        bool passe;
    };
    // Fails only when both conditions meet: a mode without an account and a paid amount other than
    // 0. With no mode chosen, 100 paid is accepted.
    for (const Cas &c : {Cas{sansCompte, 100, false}, Cas{sansCompte, 0, true}, Cas{avecCompte, 100, true},
                         Cas{TGUID(), 100, true}}) {
        f->InfoParams()->SetCodereglement(c.mode);
        h->FieldByName(QStringLiteral("MONTANTPAYE"))->SetAsFloat(c.paye);
        EXPECT_EQ(TCheckValidationDoc(f).VerifierModeReglement(), c.passe);
    }
    delete window.data();

    struct Predicats {
        int typex;
        bool fiscal, reglement, prix;
    };
    // The kinds are picked to separate the predicates: 20 has only the payment check, 27 only
    // price and quantity, 12 none, while 1 and 32 have them all.
    for (const Predicats &p :
         {Predicats{1, true, true, true}, Predicats{20, false, true, false}, Predicats{32, true, true, true},
          Predicats{12, false, false, false}, Predicats{27, false, false, true}}) {
        SCOPED_TRACE(p.typex);
        f = Ouvrir(Categorie(p.typex));
        TCheckValidationDoc v(f);
        EXPECT_EQ(v.AvecControleFiscal(), p.fiscal);
        EXPECT_EQ(v.AvecControleReglement(), p.reglement);
        EXPECT_EQ(v.AvecControlePrix(), p.prix);
        // Compared with the price expectation, as both checks apply to the same kinds here.
        EXPECT_EQ(v.AvecControleQuantite(), p.prix);
        delete window.data();
    }
}

// Needs no dossier, so it uses no fixture. A code without an entry gives a text containing that
// code instead of failing.
TEST(MessageDocError, RegisteredCodesUnknownCodesAndTheException) {
    const TMessageDocError &m = TMessageDocError::Instance();
    EXPECT_EQ(m.GetMessage(1), QStringLiteral("Document introuvable"));
    EXPECT_EQ(m.GetMessage(9), QStringLiteral("Mode règlement pour ce type de dcument n'éxiste pas"));
    EXPECT_EQ(m.GetMessage(10), QStringLiteral("Type document incompatible avec l'argument de creation"));
    EXPECT_EQ(m.GetMessage(11), QStringLiteral("Error inconnue :11"));

    // A separate object, so the entries added here do not reach the shared catalogue. The last
    // code, 39, must survive the growth and give 39 * 2 = 78.
    TMessageDocError grand;
    for (int i = 0; i < 40; ++i) // past one block of entries
        grand.adderror(i, QString::number(i * 2));
    EXPECT_EQ(grand.GetMessage(39), QStringLiteral("78"));

    const EDocEditError e(3, QStringLiteral("Client 42"));
    EXPECT_EQ(e.Fcode, 3);
    // The detail comes first, then a carriage return and the catalogue text of code 3. Without a
    // detail, as below, the separator is left out too.
    EXPECT_EQ(MessageException(e), QStringLiteral("Client 42\rTiers manquant"));
    EXPECT_EQ(MessageException(EDocEditError(3)), QStringLiteral("Tiers manquant"));
}

} // namespace
