// The payment documents against a real dossier, offscreen: the layout of each kind, the default
// label, the advance mark of employee payments and its place in the save, the amounts of charge
// payments, the linked-charge mode, the number given at save and the links to the documents a
// payment settles; and the arithmetic and amount items as plain values.

#include "treasury/Reglement.h"
#include "treasury/ReglementMontants.h"

#include "framework/documents/Docs.h"
#include "framework/documents/InfoCharge.h"
#include "kit/Kv7EditMontant.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/Exception.h"
#include "platform/bars/Bars.h"
#include "platform/dataset/DataSet.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"
#include "tests/framework/DocFrameFixture.h"
#include "treasury/ListeLienFact.h"

#include <QtWidgets/QApplication>

#include <QtCore/QScopeGuard>

namespace {

// ---- plain values

TEST(ReglementMontants, ChargeArithmetic) {
    // champ names the amount just typed, which decides the one worked out from the other two.
    // Amounts are listed as HT, VAT, TTC.
    struct Cas {
        const char *nom;
        TMontantsCharge avant;
        TChampCharge champ;
        TMontantsCharge apres;
    };
    // In order: 100 + 19 = 119; 119 - 100 = 19; an HT of 100 over a TTC of 90 would give a
    // negative VAT, so all three stay as they were; 238 - 38 = 200; 119 - 20 = 99.
    const Cas cas[] = {
        {"HT without TTC gives the TTC", {100, 19, 0}, TChampCharge::Ht, {100, 19, 119}},
        {"HT under the TTC gives the VAT", {100, 0, 119}, TChampCharge::Ht, {100, 19, 119}},
        {"HT above the TTC changes nothing", {100, 5, 90}, TChampCharge::Ht, {100, 5, 90}},
        {"TTC gives the HT", {100, 38, 238}, TChampCharge::Ttc, {200, 38, 238}},
        {"VAT gives the HT", {100, 20, 119}, TChampCharge::Tva, {99, 20, 119}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const TMontantsCharge m = RecalculerCharge(c.avant, c.champ);
        // The three amounts are checked each time, so a case also fails when an amount that should
        // stay put is changed.
        EXPECT_DOUBLE_EQ(m.Ht, c.apres.Ht);
        EXPECT_DOUBLE_EQ(m.Tva, c.apres.Tva);
        EXPECT_DOUBLE_EQ(m.Ttc, c.apres.Ttc);
    }
}

TEST(ReglementMontants, AmountItemsOfAChargePayment) {
    struct Cas {
        const char *nom;
        int typex;
        // What goes in: the switches of the category (discount, VAT, stamp duty), then whether the
        // payment mode has a treasury account and whether it is cash.
        bool remiseHt, tva, timbre, compte, especes;
        bool voitRemise, voitTva, voitTimbre, voitPaye, voitEspeces;
    };
    // A charge (15) never shows the discount or the stamp duty, even with their switches on. A
    // sale (1) shows the stamp duty only when the mode is also cash. An import (5) shows the VAT
    // with its switch off. The paid amount follows the account of the mode, and the cash items
    // appear in the cases where the mode is cash.
    const Cas cas[] = {
        {"charge, every switch, cash", 15, true, true, true, true, true, false, true, false, true, true},
        {"charge, no VAT, at term", 15, true, false, true, false, false, false, false, false, false, false},
        {"charge, bank", 15, false, true, false, true, false, false, true, false, true, false},
        {"sale, every switch, cash", 1, true, true, true, true, true, true, true, true, true, true},
        {"sale, stamp duty but not cash", 1, false, false, true, true, false, false, false, false, true,
         false},
        {"import, VAT always", 5, false, false, false, false, false, false, true, false, false, false},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const TPiedReglement p = PiedReglement(c.typex, c.remiseHt, c.tva, c.timbre, c.compte, c.especes);
        EXPECT_EQ(p.Remise, c.voitRemise);
        EXPECT_EQ(p.Tva, c.voitTva);
        EXPECT_EQ(p.Timbre, c.voitTimbre);
        EXPECT_EQ(p.Paye, c.voitPaye);
        EXPECT_EQ(p.Especes, c.voitEspeces);
    }
}

// ---- the frames over a dossier

class Reglements : public DocFrameFixture {
protected:
    // Adds the client and the store that the documents of these tests refer to.
    void SetUp() override {
        DocFrameFixture::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so it is
        // tested here; otherwise the inserts would run without a dossier.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The identifier is made here rather than by the server, so later inserts can use it
        // without reading it back.
        tiers = TGUID::New();
        auto q =
            TKvPgSql::CreateWrite(QStringLiteral("insert into client (id, typex, codeclient, raisonsociale) "
                                                 "values (:id, 1, 'C001', 'Client Un')"),
                                  true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(tiers);
        q->Execute();
        magasin = TGUID::New();
        auto m = TKvPgSql::CreateWrite(
            QStringLiteral("insert into magazin (id, nom) values (:id, 'Central')"), true);
        m->ParamByName(QStringLiteral("id"))->SetAsGuid(magasin);
        m->Execute();
    }

    // Opens a payment window of class W and returns its frame, or null when the frame is not a
    // TFrKvRegl. An empty doc opens a new payment, and a charge opens the linked mode.
    template <class W>
    TFrKvRegl *OuvrirRegl(const TGUID &cat, const TGUID &doc = TGUID(), TinfoCharge *charge = nullptr) {
        // The previous window goes first, so a frame returned by an earlier call must not be used
        // after this one. Deleting a null pointer is harmless on the first call.
        delete window.data();
        TDocReglInfoParams p;
        p.ChangeCat(cat);
        p.SetId(doc);
        p.SetCodePeriode(periode);
        p.SetCodeCli(tiers);
        p.Setmag(magasin);
        // The record is passed by pointer and the save writes into it, so the caller must keep it
        // alive while the window is in use.
        p.SetEditChargeInfo(charge);
        window = TFoBase::Create<W>(nullptr, &p, false, InfoParamsClassOf<TDocReglInfoParams>());
        // Lets the work queued during opening run before the test looks at the frame.
        QCoreApplication::processEvents();
        return dynamic_cast<TFrKvRegl *>(static_cast<TfoCustomDocument *>(window.data())->DocFrame());
    }
    // A stored payment of kind typex with its label and metadata (JSON text, empty: null).
    TGUID Stocke(const TGUID &cat, int typex, const char *designation, const char *metadata = "") {
        const TGUID id = TGUID::New();
        // The empty text is turned into null before the cast, since an empty string is not valid
        // JSON and the jsonb cast would fail.
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral(
                "insert into facture (id, typex, codecat_id, codeperiode_id, codecli_id, mag_id, numfact, "
                "datefact, designation, metadata) values (:id, :t, :cat, :per, :cli, :mag, 'R-1', now(), "
                ":des, CAST(NULLIF(CAST(:meta AS text), '') AS jsonb))"),
            true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->ParamByName(QStringLiteral("t"))->SetAsInteger(typex);
        q->ParamByName(QStringLiteral("cat"))->SetAsGuid(cat);
        q->ParamByName(QStringLiteral("per"))->SetAsGuid(periode);
        q->ParamByName(QStringLiteral("cli"))->SetAsGuid(tiers);
        q->ParamByName(QStringLiteral("mag"))->SetAsGuid(magasin);
        q->ParamByName(QStringLiteral("des"))->SetAsString(QString::fromUtf8(designation));
        q->ParamByName(QStringLiteral("meta"))->SetAsString(QString::fromUtf8(metadata));
        q->Execute();
        return id;
    }
    // Reads one column of a stored document as text. The column name is put into the statement
    // itself, because a bound parameter can only stand for a value.
    QString Champ(const char *champ, const TGUID &id) {
        auto q =
            TKvPgSql::CreateRead(QStringLiteral("select coalesce(%1::text, '') from facture where id = :id")
                                     .arg(QLatin1String(champ)),
                                 true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->Execute();
        return q->Eof() ? QStringLiteral("<none>") : q->AsString(0);
    }
    // The header as the frame holds it, including values not yet saved; Champ reads what the
    // database holds.
    static TKvPgDataSet *Entete(TFrBaseDoc *f) { return f->ModFact()->Facture(); }
    // Writes a header field as the user's editor does.
    static void Saisir(TFrBaseDoc *f, const char *champ, const QVariant &v) {
        TKvPgDataSet *e = Entete(f);
        // Only a dataset at rest needs Edit; one already inserting or editing takes the value as
        // it is.
        if (e->State() == dsBrowse)
            e->Edit();
        // An empty QVariant clears the field, a double goes in as a number and anything else as
        // text. An amount must therefore be written 400.0, since a plain 400 would take the text
        // path.
        if (v.isNull())
            e->FieldByName(QLatin1String(champ))->Clear();
        else if (v.typeId() == QMetaType::Double)
            e->FieldByName(QLatin1String(champ))->SetAsFloat(v.toDouble());
        else
            e->FieldByName(QLatin1String(champ))->SetAsString(v.toString());
        // Values set from code are not typed by anyone, so the mark of a user's change is set by
        // hand.
        f->SetModifiedByUser(true);
    }
    // A misspelt item fails the test here. Without that check it would merely count as hidden, and
    // an EXPECT_FALSE on it would pass.
    static bool Montre(TFrBaseDoc *f, const char *item) {
        TLayoutElement *e = f->LayoutBase()->FindElement(QLatin1String(item));
        EXPECT_NE(e, nullptr) << item;
        // EXPECT_NE does not stop the function, so the null pointer still has to be guarded
        // against.
        return e && e->ActuallyVisible();
    }

    // The questions put during a save, with the unexpected ones marked, joined into one text. It
    // is added to the failure message when UpdateDoc returns false, to show what was asked.
    std::string Poses() const {
        QStringList t;
        for (const TPromptRequest &r : prompts.Asked())
            t << r.Text;
        for (const TPromptRequest &r : prompts.Unexpected())
            t << QStringLiteral("unexpected: ") + r.Text;
        return t.join(QLatin1Char('|')).toStdString();
    }

    // Made anew by SetUp for each test, and given to the payments opened by OuvrirRegl or stored
    // by Stocke.
    TGUID tiers, magasin;
};

TEST_F(Reglements, EachKindHasItsLayoutCaptionsAndDefaultLabel) {
    // The text columns are the caption of the third-party group, the caption of the amount and the
    // default label; the flags say which items are shown.
    struct Cas {
        int typex;
        // The window class is a template argument and cannot be kept in a table, so each case
        // holds a function that opens its own.
        std::function<TFrKvRegl *(const TGUID &)> ouvrir;
        const char *entete, *ttc, *libelle;
        bool paye, ht, representant, dossier;
    };
    const Cas cas[] = {
        {13, [this](const TGUID &c) { return OuvrirRegl<TFoKvReglClient>(c); }, "Information Client",
         "Montant TTC", "REGL CLIENT", true, false, true, true},
        {14, [this](const TGUID &c) { return OuvrirRegl<TFoKvReglFournis>(c); }, "Information Fournisseur",
         "Mont. facturé", "REGL FOURNISSEUR", true, false, true, true},
        {16, [this](const TGUID &c) { return OuvrirRegl<TFoKvReglEmploye>(c); }, "Information Employe",
         "Montant Salaire", "REGL EMPLOYE", true, false, false, true},
        {12, [this](const TGUID &c) { return OuvrirRegl<TFoKvSoldeInit>(c); }, "InformationTièrs",
         "Solde Initial", "", false, false, false, false},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.typex);
        TFrKvRegl *f = c.ouvrir(Categorie(c.typex));
        // Stops here on a null frame, which the lines below would dereference.
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->grpInfoTiers()->Caption(), QString::fromUtf8(c.entete));
        EXPECT_EQ(f->grpOngletsTiers()->ItemIndex(), 0);
        EXPECT_EQ(f->LayoutItem(QStringLiteral("itmNetAPayer"))->Caption(), QString::fromUtf8(c.ttc));
        // The label is expected in the header itself, not just on screen, so it would be saved
        // with the payment.
        EXPECT_EQ(Entete(f)->FieldByName(QStringLiteral("DESIGNATION"))->AsString(),
                  QString::fromUtf8(c.libelle));
        EXPECT_EQ(Montre(f, "itmMONTANTPAYE"), c.paye);
        EXPECT_EQ(Montre(f, "itmMontantht"), c.ht);
        EXPECT_EQ(Montre(f, "itmChoixRepresentant"), c.representant);
        EXPECT_EQ(Montre(f, "itmNumdossier"), c.dossier);
        EXPECT_FALSE(Montre(f, "grpFooter"));
        EXPECT_EQ(f->BarItem(QStringLiteral("btReglTiers"))->Visible(), ivNever) << "no payment of a payment";
        // The caption is looked at only for the kinds that show the paid amount; the opening
        // balance (12) hides it.
        if (c.paye) {
            EXPECT_EQ(f->LayoutItem(QStringLiteral("itmMONTANTPAYE"))->Caption(),
                      QStringLiteral("Versement"));
        }
        if (c.typex == 12) {
            EXPECT_FALSE(Montre(f, "itmModeReglement")) << "an opening balance has no payment mode";
            EXPECT_FALSE(Montre(f, "itmbtFicheTiers"));
        }
        if (c.typex == 13) {
            EXPECT_EQ(f->LayoutItem(QStringLiteral("itmNumfact"))->Caption(), QStringLiteral("N° Pièce"));
        }
    }
    // The charge payment is checked apart, because it departs from the table: it shows the HT,
    // hides the file number and captions the paid amount "Vers".
    TFrKvRegl *charge = OuvrirRegl<TFoKvReglCharge>(Categorie(15));
    EXPECT_EQ(charge->grpInfoTiers()->Caption(), QStringLiteral("Information Charge"));
    EXPECT_EQ(Entete(charge)->FieldByName(QStringLiteral("DESIGNATION"))->AsString(),
              QStringLiteral("REGL CHARGE"));
    EXPECT_TRUE(Montre(charge, "itmMontantht"));
    EXPECT_FALSE(Montre(charge, "itmNumdossier"));
    EXPECT_FALSE(Montre(charge, "itmChoixRepresentant"));
    EXPECT_EQ(charge->LayoutItem(QStringLiteral("itmMONTANTPAYE"))->Caption(), QStringLiteral("Vers"));
}

TEST_F(Reglements, AStoredLabelIsKeptAndAnEmptyTtcBecomesZeroWhenTheHtIsTyped) {
    const TGUID cat = Categorie(13);
    // The stored label must win over the default "REGL CLIENT", which is meant for a new payment.
    TFrKvRegl *f = OuvrirRegl<TFoKvReglClient>(cat, Stocke(cat, 13, "Acompte mars"));
    EXPECT_EQ(Entete(f)->FieldByName(QStringLiteral("DESIGNATION"))->AsString(),
              QStringLiteral("Acompte mars"));
    // Opening a stored payment must not count as a change by the user.
    EXPECT_FALSE(f->ModifiedByUser());

    // The flag is raised while the TTC is emptied and lowered before the handler is called, so
    // that the handler meets a null TTC with the flag down.
    f->SetflgDataChg(true);
    Saisir(f, "TTC", QVariant());
    f->SetflgDataChg(false);
    f->MontantHTPropertiesEditValueChanged(nullptr);
    // Null is tested apart from the value, because reading the field as a number might not tell a
    // null from 0.
    EXPECT_FALSE(Entete(f)->FieldByName(QStringLiteral("TTC"))->IsNull());
    EXPECT_DOUBLE_EQ(Entete(f)->FieldByName(QStringLiteral("TTC"))->AsFloat(), 0);
}

TEST_F(Reglements, TheAdvanceBoxFollowsTheMetadataAndIsWrittenWithTheSave) {
    const TGUID cat = Categorie(16);
    struct Cas {
        const char *nom, *avant;
        bool coche, actif;
        // No value leaves the box alone, which differs from false: false unticks it.
        std::optional<bool> cocher; // what the user does before saving
        const char *apres;
    };
    // A salary payment carries another "paie" value, so its box is off and disabled and its
    // metadata must survive the save. Unticking an advance removes the "paie" key and leaves
    // "mois"; ticking without metadata creates the object. The expected texts put "mois" first
    // because jsonb keeps its own key order, whatever the order of the input.
    const Cas cas[] = {
        {"salary payment", R"({"paie": "Salaire ", "mois": 3})", false, false, std::nullopt,
         R"({"mois": 3, "paie": "Salaire "})"},
        {"advance", R"({"paie": "acompte", "mois": 3})", true, true, false, R"({"mois": 3})"},
        {"ticked without metadata", "", false, true, true, R"({"paie": "acompte"})"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        const TGUID id = Stocke(cat, 16, "Avance", c.avant);
        auto *f = dynamic_cast<TFrKvReglEmploye *>(OuvrirRegl<TFoKvReglEmploye>(cat, id));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->chkAcompteSalaire()->isChecked(), c.coche);
        EXPECT_EQ(f->chkAcompteSalaire()->isEnabled(), c.actif);
        // Tests whether the case has something to tick or untick, not which; the value itself is
        // read with *c.cocher.
        if (c.cocher) {
            f->chkAcompteSalaire()->setChecked(*c.cocher);
            EXPECT_TRUE(f->ModifiedByUser()) << "the box is the user's change";
        }
        // The label changes in each case, so the salary payment too has something to save, and the
        // mark is written along with an ordinary header field.
        Saisir(f, "DESIGNATION", QStringLiteral("Avance modifiée"));
        ASSERT_TRUE(f->UpdateDoc()) << Poses();
        // Read back from the database, so the mark is checked as stored rather than as shown by
        // the box.
        EXPECT_EQ(Champ("metadata", id), QString::fromUtf8(c.apres));
        EXPECT_EQ(Champ("designation", id), QStringLiteral("Avance modifiée"));
    }
}

TEST_F(Reglements, AFailedAdvanceMarkUndoesTheWholeSave) {
    // the dossier's owner adds a rule that refuses the mark
    ExecAdmin(QStringLiteral(
        "CREATE FUNCTION refuse_acompte() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "IF NEW.metadata->>'paie' = 'acompte' THEN RAISE EXCEPTION 'acompte refusé'; END IF; RETURN NEW; END "
        "$$;"
        "CREATE TRIGGER refuse_acompte BEFORE UPDATE ON facture FOR EACH ROW EXECUTE FUNCTION "
        "refuse_acompte();"));
    // The guard drops the trigger however the test ends, including an early return by ASSERT_NE.
    // If it stayed, later tests that tick the box would be refused too.
    auto retirer = qScopeGuard(
        [] { ExecAdmin("DROP TRIGGER refuse_acompte ON facture; DROP FUNCTION refuse_acompte()"); });
    const TGUID cat = Categorie(16);
    // Stored without metadata, so the insert and the opening do not meet the rule; only the save
    // that writes the mark does.
    const TGUID id = Stocke(cat, 16, "Avance");
    auto *f = dynamic_cast<TFrKvReglEmploye *>(OuvrirRegl<TFoKvReglEmploye>(cat, id));
    ASSERT_NE(f, nullptr);
    f->chkAcompteSalaire()->setChecked(true);
    Saisir(f, "DESIGNATION", QStringLiteral("Avance modifiée"));
    // The database error reaches the caller as an exception; UpdateDoc does not turn it into a
    // false result.
    EXPECT_THROW(f->UpdateDoc(), EKvPostgreSQLError);
    EXPECT_EQ(Champ("metadata", id), QString());
    // The new label breaks no rule by itself. Finding the old one proves that the header and the
    // mark are written in one transaction.
    EXPECT_EQ(Champ("designation", id), QStringLiteral("Avance")) << "nothing of the save stays";
    EXPECT_TRUE(f->ModifiedByUser()) << "the input stays";
}

TEST_F(Reglements, ChargeAmountsFollowOneAnotherAndItsItemsTheMode) {
    const TGUID cat = Categorie(15);
    // The three switches are turned on for the categories, so a discount or stamp duty that stays
    // hidden is hidden by the kind of document and not by its category.
    Exec("update catfacture set flgtva = true, flgtimbre = true, flgremisetht = true");
    const TGUID especes = Reglement("Espèces", true);
    // This update marks all the modes present as cash, so "A terme" has to be created after it to
    // remain a mode that is not.
    Exec("update reglement set especes = true");
    const TGUID terme = Reglement("A terme");
    TFrKvRegl *r = OuvrirRegl<TFoKvReglCharge>(cat);
    auto *f = dynamic_cast<TFrKvReglCharge *>(r);
    ASSERT_NE(f, nullptr);
    // The flag is up while the four fields are filled, and the handler is then called by hand. It
    // thus starts from known amounts: TTC 0, VAT 19, HT 100, and no paid amount.
    f->SetflgDataChg(true);
    Saisir(f, "TTC", 0.0);
    Saisir(f, "TVA", 19.0);
    Saisir(f, "MONTANTHT", 100.0);
    Saisir(f, "MONTANTPAYE", QVariant());
    f->SetflgDataChg(false);
    f->MontantHTPropertiesEditValueChanged(nullptr);
    // With a TTC of 0 the HT gives it: 100 + 19 = 119.
    EXPECT_DOUBLE_EQ(Entete(f)->FieldByName(QStringLiteral("TTC"))->AsFloat(), 119);
    EXPECT_DOUBLE_EQ(Entete(f)->FieldByName(QStringLiteral("MONTANTPAYE"))->AsFloat(), 0) << "null becomes 0";
    // The amount editor has to follow the field, since it keeps a calculated value of its own.
    EXPECT_DOUBLE_EQ(
        f->findChild<Tkv7DBEditMontant *>(QStringLiteral("NetAPayer"))->Properties().ValueCalculated(), 119);
    f->SetflgDataChg(true);
    Saisir(f, "TTC", 238.0);
    Saisir(f, "TVA", 38.0);
    f->SetflgDataChg(false);
    // This time the TTC is the amount typed: 238 - 38 leaves an HT of 200.
    f->NetAPayerPropertiesEditValueChanged(nullptr);
    EXPECT_DOUBLE_EQ(Entete(f)->FieldByName(QStringLiteral("MONTANTHT"))->AsFloat(), 200);

    // The cash mode is tied to a treasury account, so the paid amount and the cash items show. The
    // term mode has neither an account nor the cash mark, so they are hidden.
    for (const auto &[mode, paye, cash] :
         {std::tuple{especes, true, true}, std::tuple{terme, false, false}}) {
        SCOPED_TRACE(paye);
        f->ModFact()->FGestionModeRegl->SetCodeReglement(mode);
        // The items are refreshed explicitly after the mode is set on the document's module, so
        // the checks below see the new mode.
        f->AfficherPied();
        EXPECT_TRUE(Montre(f, "itmTotalTva")) << "a category with VAT";
        EXPECT_FALSE(Montre(f, "itmRemise")) << "never for a charge";
        EXPECT_FALSE(Montre(f, "itmTotalTimbre")) << "never for a charge";
        EXPECT_EQ(Montre(f, "itmMONTANTPAYE"), paye);
        EXPECT_EQ(Montre(f, "itmMONAIEVERSEE"), cash);
        EXPECT_EQ(Montre(f, "itmMONAIERENDUE"), cash);
    }
}

TEST_F(Reglements, ALinkedChargeIsEditedInItsRecordAndNeverWritten) {
    const TGUID cat = Categorie(15);
    const TGUID mode = Reglement("Chèque", true);
    // This record takes the place of a stored document: the window loads its fields from it and
    // writes them back to it on saving.
    TinfoCharge charge;
    charge.fTypelIaison = 12;
    charge.fCodecat = cat;
    charge.fNumfact = QStringLiteral("T-77");
    charge.fDesignation = QStringLiteral("Transport");
    charge.fDatefact = 46100;
    charge.fcoderegl = mode;
    charge.fModeReglement = QStringLiteral("Chèque 12");
    charge.fMontantHt = 100;
    charge.FTva = 19;
    charge.FTTC = 119;
    charge.Fmontantpaye = 119;
    // A copy taken before the window opens, to compare with after a save that should change
    // nothing.
    const TinfoCharge avant = charge;
    // The number of documents before the test, to be found unchanged at the end.
    const QString lignes = Texte(QStringLiteral("select count(*) from facture"));

    TFrKvRegl *f = OuvrirRegl<TFoKvReglCharge>(cat, TGUID(), &charge);
    ASSERT_NE(f, nullptr);
    TKvPgDataSet *e = Entete(f);
    EXPECT_TRUE(f->flgChargeLie);
    EXPECT_FALSE(f->ModifiedByUser()) << "the loaded values are not the user's";
    EXPECT_EQ(f->GetAttribDra(), 2) << "the modify right is asked";
    EXPECT_EQ(e->FieldByName(QStringLiteral("NUMFOUR"))->AsString(), QStringLiteral("T-77"));
    EXPECT_EQ(e->FieldByName(QStringLiteral("DESIGNATION"))->AsString(), QStringLiteral("Transport"));
    EXPECT_DOUBLE_EQ(e->FieldByName(QStringLiteral("TTC"))->AsFloat(), 119);
    EXPECT_EQ(f->ModFact()->GetGuidField(e, QStringLiteral("codereglement_id")), mode);

    // Saving without a change succeeds, yet leaves Fmodifuser false, which is how the owner of the
    // record can tell that nothing was edited.
    EXPECT_TRUE(f->UpdateDoc()) << "an unchanged Valider succeeds";
    EXPECT_FALSE(charge.Fmodifuser);
    EXPECT_EQ(charge.fDesignation, avant.fDesignation);

    // The window is opened again on the same record; the earlier frame is destroyed by this call,
    // so f has to be replaced.
    f = OuvrirRegl<TFoKvReglCharge>(cat, TGUID(), &charge);
    Saisir(f, "DESIGNATION", QStringLiteral("Transport port"));
    Saisir(f, "REF2", QStringLiteral("BL-9"));
    Saisir(f, "MONTANTHT", 200.0);
    EXPECT_TRUE(f->UpdateDoc());
    EXPECT_TRUE(charge.Fmodifuser);
    // Label, second reference and HT come back as typed, while the number and the payment mode
    // keep the values they were loaded with.
    EXPECT_EQ(charge.fDesignation, QStringLiteral("Transport port"));
    EXPECT_EQ(charge.fref2, QStringLiteral("BL-9"));
    EXPECT_DOUBLE_EQ(charge.fMontantHt, 200);
    EXPECT_EQ(charge.fNumfact, QStringLiteral("T-77"));
    EXPECT_EQ(charge.fcoderegl, mode);
    // The record was given no client at the start. The save fills in the client of the window,
    // with its name and the name of the category.
    EXPECT_EQ(charge.fCodeCli, tiers);
    EXPECT_EQ(charge.fRaisonSociale, QStringLiteral("Client Un"));
    EXPECT_EQ(charge.fcategorie, QStringLiteral("Essai"));
    // A save that succeeds clears the mark of a user's change, in the linked mode too.
    EXPECT_FALSE(f->ModifiedByUser());
    EXPECT_EQ(Texte(QStringLiteral("select count(*) from facture")), lignes) << "nothing written";
}

// A new payment of a client who owes 16,172.10 on its account shows that balance in "Solde": the
// account its category moves, not the first by name (where the client owes nothing).
TEST_F(Reglements, ANewPaymentShowsTheBalanceTheClientOwes) {
    const TGUID reglement = Categorie(13), vente = Categorie(1);
    const TGUID compte = TGUID::New();
    // Exec takes a C string. The temporary UTF-8 copy lives until the end of the full expression,
    // so the pointer holds during the call.
    auto sql = [this](const QString &ATexte) { Exec(ATexte.toUtf8().constData()); };
    // "0 Avances" sorts before "Principal" and gets no document category. Taking the first account
    // by name would show a balance of 0.
    sql(QStringLiteral(
            "insert into catcomptecli (id, categorie) values ('%1', 'Principal'), ('%2', '0 Avances')")
            .arg(GuidToText(compte), GuidToText(TGUID::New())));
    // "Principal" is tied to both the sales and the payments. The payment finds the account
    // through its own category, and the invoice counts there through the other.
    sql(QStringLiteral("insert into doccomptecli (codecat_id, catfact_id) values ('%1', '%2'), ('%1', '%3')")
            .arg(GuidToText(compte), GuidToText(vente), GuidToText(reglement)));
    const TGUID facture = Document(vente, 1, false, "FA-1", 2);
    // The client and the amount are set by an update after the invoice is created; without the
    // client, the invoice would not count in its balance.
    sql(QStringLiteral("update facture set codecli_id = '%1', ttc = 16172.10 where id = '%2'")
            .arg(GuidToText(tiers), GuidToText(facture)));
    TFrKvRegl *f = OuvrirRegl<TFoKvReglClient>(reglement);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(Montre(f, "itmSoldeActuel"));
    // The account is checked as well as the amount, so the right figure cannot come from the wrong
    // account.
    EXPECT_EQ(f->InfoParams()->CatCompteCli(), compte);
    EXPECT_DOUBLE_EQ(f->Solde(QStringLiteral("SoldePrecedant"))->Value(), 16172.10);
}

// "Règl" of an invoice of 1,000: the payment of 400 it makes is linked to the invoice when saved,
// the invoice's links show the payment beside it, and the invoice still owes 600. The payment's
// category is reached through a link category of payments, or else offered by the account rules
// alone: the link settles the invoice all the same.
TEST_F(Reglements, APaymentMadeFromAnInvoiceSettlesItAndShowsInItsLinks) {
    // The second pass leaves out the link category and must still end with the same balance and
    // the same links.
    for (const bool categorieLien : {true, false}) {
        SCOPED_TRACE(categorieLien ? "through a link category" : "through the account rules");
        // The settings of the earlier pass are removed, or its link category would still be there
        // when the account rules are tested alone. The rows that refer to a link category go
        // before the category itself.
        Exec("delete from doccomptecli");
        Exec("delete from doclienfacture");
        Exec("delete from catlienfacture");
        const TGUID reglement = Categorie(13), vente = Categorie(1);
        const TGUID compte = TGUID::New(), lien = TGUID::New();
        auto sql = [this](const QString &ATexte) { Exec(ATexte.toUtf8().constData()); };
        sql(QStringLiteral("insert into catcomptecli (id, categorie) values ('%1', 'Principal')")
                .arg(GuidToText(compte)));
        sql(QStringLiteral(
                "insert into doccomptecli (codecat_id, catfact_id) values ('%1', '%2'), ('%1', '%3')")
                .arg(GuidToText(compte), GuidToText(vente), GuidToText(reglement)));
        if (categorieLien) {
            // The link category leads to the payment category, and the next insert attaches it to
            // the sales category, so the payment can be reached from an invoice.
            sql(QStringLiteral(
                    "insert into catlienfacture (id, typex, categorie, catfact_id) values ('%1', 4, "
                    "'Règlement des ventes', '%2')")
                    .arg(GuidToText(lien), GuidToText(reglement)));
            sql(QStringLiteral(
                    "insert into doclienfacture (typex, codecat_id, catfact_id) values (4, '%1', '%2')")
                    .arg(GuidToText(lien), GuidToText(vente)));
        }
        Reglement("0 Espèces", true); // the mode the payment takes: cash into a treasury account
        const TGUID facture = Document(vente, 1, false, "FA-1", 2);
        sql(QStringLiteral("update facture set codecli_id = '%1', ttc = 1000 where id = '%2'")
                .arg(GuidToText(tiers), GuidToText(facture)));
        // Closed before addReglement opens its own window, so the search below cannot pick up an
        // older one.
        delete window.data();
        TInfoDocTransfert source;
        source.Code = facture;
        source.cat = vente;
        source.codecli = tiers;
        // The payment window is opened inside this call and not handed back, which is why it is
        // looked for among the top-level widgets.
        addReglement(QList<TInfoDocTransfert>{source});
        QCoreApplication::processEvents();
        TFoKvReglClient *fo = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *r = dynamic_cast<TFoKvReglClient *>(w))
                fo = r;
        ASSERT_NE(fo, nullptr);
        // Kept in the fixture's pointer, so the deletes further down act on this window too.
        window = fo;
        auto *f = dynamic_cast<TFrKvRegl *>(fo->DocFrame());
        ASSERT_NE(f, nullptr);
        // The payment category was not given: it has to be found from the invoice, by the link
        // category or by the account rules.
        EXPECT_EQ(f->InfoParams()->CodeCat(), reglement);
        Saisir(f, "TTC", 400.0);
        ASSERT_TRUE(f->UpdateDoc()) << Poses();
        // The invoice was 1000 and the payment 400, so 600 is left. The figure is read from the
        // database after the save, so it also proves that the link was stored.
        EXPECT_DOUBLE_EQ(
            Texte(QStringLiteral("select reste from velmor_runtime.reste_documents where codefact_id = '%1'")
                      .arg(GuidToText(facture)))
                .toDouble(),
            600.0);

        // The payment window is closed and its pointer reused for the list of links, opened on the
        // invoice.
        delete window.data();
        TLienfactInfoParams p;
        p.SetId(facture);
        window =
            TFoBase::Create<TFoKvListeLienFact>(nullptr, &p, false, InfoParamsClassOf<TLienfactInfoParams>());
        auto *liens = dynamic_cast<TfrKvListeLienfact *>(window->GetFrame());
        ASSERT_NE(liens, nullptr);
        QStringList numeros;
        for (int r = 0; r < liens->view()->DataController()->RecordCount(); ++r)
            numeros << liens->view()->GetValueByColName(QStringLiteral("CATFACTURE"), r).toString();
        // Two rows are expected, the invoice and its payment. The column read holds their
        // categories, which are printed if the count is wrong.
        EXPECT_EQ(numeros.size(), 2) << numeros.join(QLatin1Char(',')).toStdString();
        delete window.data();
        // The links go before the documents they refer to, and the next pass starts without
        // either.
        Exec("delete from lienfact");
        Exec("delete from facture");
    }
}

TEST_F(Reglements, ANewPaymentIsNumberedAtSaveAndLinkedOnceToEachSource) {
    const TGUID cat = Categorie(13);
    // Gives the payments a number format, from which the save has to draw the number.
    Exec("update catfacture set fmtcode = 'RC-####' where typex = 13");
    const TGUID vente = Categorie(1);
    const TGUID a = Document(vente, 1, false, "FA-1"), b = Document(vente, 1, false, "FA-2");
    delete window.data();
    // The parameters are built here because OuvrirRegl has no way to pass source documents.
    TDocReglInfoParams p;
    p.ChangeCat(cat);
    p.SetCodePeriode(periode);
    p.SetCodeCli(tiers);
    p.Setmag(magasin);
    TInfoDocTransfert ta, tb;
    ta.Code = a;
    tb.Code = b;
    // The first invoice is given twice on purpose; the payment must still hold a single link to
    // it.
    p.SetCodefacts(QList<TInfoDocTransfert>{ta, tb, ta});
    window = TFoBase::Create<TFoKvReglClient>(nullptr, &p, false, InfoParamsClassOf<TDocReglInfoParams>());
    QCoreApplication::processEvents();
    auto *f = dynamic_cast<TFrKvRegl *>(static_cast<TfoCustomDocument *>(window.data())->DocFrame());
    ASSERT_NE(f, nullptr);
    // A number typed before the save is provisional: the stored one must start with "RC-" instead.
    Saisir(f, "NUMFACT", QStringLiteral("PROVISOIRE"));
    Saisir(f, "TTC", 500.0);
    ASSERT_TRUE(f->UpdateDoc()) << Poses();
    // The document was opened without an identifier, so it is read from the parameters after the
    // save and must not be empty.
    const TGUID id = f->InfoParams()->Id();
    ASSERT_FALSE(id.IsEmpty());
    EXPECT_TRUE(Champ("numfact", id).startsWith(QStringLiteral("RC-"))) << Champ("numfact", id).toStdString();
    // The payment is on the codefactcolle_id side and its sources on the codefactcopie_id side.
    // string_agg keeps duplicates, so a double link would read "FA-1,FA-1,FA-2" and fail. Links
    // marked as deleted are left out.
    auto q = TKvPgSql::CreateRead(
        QStringLiteral(
            "select string_agg(f.numfact, ',' order by f.numfact) from lienfact l join facture f on "
            "f.id = l.codefactcopie_id where l.codefactcolle_id = :id and l.datesuppression is null"),
        true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
    q->Execute();
    EXPECT_EQ(q->AsString(0), QStringLiteral("FA-1,FA-2"));
}

} // namespace
