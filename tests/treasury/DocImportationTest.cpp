// The import file's editor over a real dossier, offscreen, the charge window scripted: the customs
// receipt of the header and the customs charge kept one (a validated number or receipt starts or
// edits the charge, an edited charge writes the header back, a forwarding charge leaves it alone),
// the grids shown by link type, their commands and refusals, the amounts, the recovery copy and the
// save of both grids inside the document's transaction.

#include "treasury/DocImportation.h"

#include "data/KvMetadataRegistry.h"
#include "documents/ChargesDocument.h"
#include "documents/ModuleListFacture.h"
#include "framework/documents/Docs.h"
#include "framework/documents/ModuleFacture.h"
#include "framework/documents/engine/DistribCharge.h"
#include "kit/Kv7EditMontant.h"
#include "platform/JsonFull.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"
#include "tests/framework/DocFrameFixture.h"
#include "treasury/ListeReglCharges.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

namespace {

// The import editor with the charge window scripted: it records what each opening received and
// answers as the user would (no answer: the window is closed without validation).
class TFrImportEssai : public TfrKvDocImportation {
public:
    using TfrKvDocImportation::TfrKvDocImportation;
    // One copy per opening, in order, so its size counts the openings and last() is the latest
    // one.
    QList<TinfoCharge> Ouvertures;
    std::function<bool(TinfoCharge &)> Saisie;

protected:
    // Stands in for the real window: the editor's own callback fills the parameters, the record is
    // noted, then Saisie plays the user. The result tells the editor whether the charge was
    // validated.
    bool OuvrirFenetreCharge(const TGUID &, const TFillDocInfoParamsProc &ARemplir) override {
        TDocInfoParams p;
        ARemplir(p);
        TinfoCharge *c = p.EditChargeInfo();
        if (!c)
            throw Exception(QStringLiteral("charge window opened without its record"));
        // Copied before Saisie runs, so the tests see what the editor sent and not what the user
        // made of it.
        Ouvertures.append(*c);
        // Saisie changes the record in place, which is how the entry gets back to the editor. An
        // unset Saisie must be tested first, as calling an empty std::function throws.
        return Saisie && Saisie(*c);
    }
};

class TFoImportEssai : public TFoKvDocImportation {
public:
    using TFoKvDocImportation::TFoKvDocImportation;
    // The one change to the real window: it builds the scripted editor, so everything else runs as
    // in the program.
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFrImportEssai>();
    }
};

// A charge as the user confirms it in the charge window.
std::function<bool(TinfoCharge &)> Confirmer(const char *numero, double ht, double tva) {
    // The lambda keeps the pointer numero, not a copy of the text, so the string must live as long
    // as the lambda; the tests pass literals.
    return [numero, ht, tva](TinfoCharge &c) {
        c.Fmodifuser = true;
        c.fNumfact = QString::fromUtf8(numero);
        c.fDatefact = DateTime::FromQDateTime(QDateTime(QDate(2026, 4, 2), QTime(0, 0)));
        c.fDesignation = QStringLiteral("Quittance");
        c.fMontantHt = ht;
        c.FTva = tva;
        // Keeps the three amounts consistent: 1000 and 190 give 1190. The record's fCode is left
        // alone, so confirming an edit does not change which charge it is.
        c.FTTC = ht + tva;
        return true;
    };
}

// Types a value into an editor and validates it with Enter, as the user does.
void TaperImport(QLineEdit *AEditeur, const char *ATexte, bool AValider = true) {
    // Selecting everything makes the typed text replace the old value instead of adding to it.
    AEditeur->selectAll();
    QTest::keyClicks(AEditeur, QString::fromUtf8(ATexte));
    if (AValider)
        QTest::keyClick(AEditeur, Qt::Key_Return);
}

// Gives one text per grid row, such as "Q-1 1000 190" for a saved charge. A row with an empty
// fCode has not been saved yet and ends in " nouvelle", so one comparison checks number, amounts
// and saved state.
QStringList LignesImport(TGridTableView *v) {
    QStringList r;
    for (int i = 0; i < ChargesDocument::NombreLignes(v); ++i) {
        TinfoCharge c;
        ChargesDocument::LireLigne(v, i, c);
        r << QStringLiteral("%1 %2 %3%4")
                 .arg(c.fNumfact)
                 .arg(c.fMontantHt)
                 .arg(c.FTva)
                 .arg(c.fCode.IsEmpty() ? QStringLiteral(" nouvelle") : QString());
    }
    return r;
}

} // namespace

// Gives the tests an import category that accepts both customs and forwarding charges, and opens
// the scripted editor on a new or a saved document. The tests then drive the editor's commands and
// compare its grids, header and totals, or the rows in the database.
class DocImportation : public DocFrameFixture {
protected:
    void SetUp() override {
        DocFrameFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // CASCADE also empties the tables that refer to these, so no link from an earlier test can
        // make a grid appear.
        ExecAdmin("TRUNCATE listfacture, catlienfacture, doclienfacture, lienfactmvt CASCADE");
        GetRegistry()->LoadFromDatabase();
        import = Categorie(5);
        // Both charge categories have the same kind, 15; only the link type, 11 for customs and 10
        // for forwarding, decides which grid a charge belongs to.
        douane = Categorie(15);
        transit = Categorie(15);
        Lien(import, 11, {douane});
        Lien(import, 10, {transit});
    }

    // Allows documents of the categories `copies` to be linked to documents of the category
    // `colle` under the link type typex. It takes one catlienfacture row for the receiving side
    // and one doclienfacture row for each accepted category, joined by the id made here.
    void Lien(const TGUID &colle, int typex, const QList<TGUID> &copies) {
        const TGUID id = TGUID::New();
        auto q = TKvPgSql::CreateWrite(QStringLiteral("insert into catlienfacture (id, typex, categorie, "
                                                      "catfact_id) values (:id, :t, 'Lien', :c)"),
                                       true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->ParamByName(QStringLiteral("t"))->SetAsInteger(typex);
        q->ParamByName(QStringLiteral("c"))->SetAsGuid(colle);
        q->Execute();
        for (const TGUID &copie : copies) {
            auto d = TKvPgSql::CreateWrite(
                QStringLiteral(
                    "insert into doclienfacture (typex, codecat_id, catfact_id) values (:t, :l, :c)"),
                true);
            d->ParamByName(QStringLiteral("t"))->SetAsInteger(typex);
            d->ParamByName(QStringLiteral("l"))->SetAsGuid(id);
            d->ParamByName(QStringLiteral("c"))->SetAsGuid(copie);
            d->Execute();
        }
    }

    // A saved charge linked to the import.
    TGUID ChargeLiee(const TGUID &doc, const TGUID &cat, const char *numero, double ht, double tva) {
        // Document writes the row without these amounts, which the update then sets; the total is
        // computed by the server. The casts give the parameters a type, as PostgreSQL cannot
        // choose an operator to add two untyped ones.
        const TGUID id = Document(cat, 15, false, numero);
        auto q = TKvPgSql::CreateWrite(
            QStringLiteral("update facture set montantht = :ht::float8, tva = :tva::float8, ttc = "
                           ":ht::float8 + :tva::float8 where id = :id"),
            true);
        q->ParamByName(QStringLiteral("ht"))->SetAsDouble(ht);
        q->ParamByName(QStringLiteral("tva"))->SetAsDouble(tva);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        q->Execute();
        // The charge is the copie side and the import the colle side, the same direction as
        // ChargesDe reads.
        auto l = TKvPgSql::CreateWrite(
            QStringLiteral("insert into lienfact (codefactcopie_id, codefactcolle_id) values (:id, :doc)"),
            true);
        l->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
        l->ParamByName(QStringLiteral("doc"))->SetAsGuid(doc);
        l->Execute();
        return id;
    }

    TFrImportEssai *OuvrirImport(const TGUID &cat, const TGUID &doc = TGUID()) {
        // The previous window goes first, so an editor pointer from an earlier call is no longer
        // valid once this one runs.
        delete window.data();
        TDocInfoParams p;
        p.ChangeCat(cat);
        // An empty id, the default, opens a new document.
        p.SetId(doc);
        p.SetCodePeriode(periode);
        p.Setmag(magasin);
        window = TFoBase::Create<TFoImportEssai>(nullptr, &p, false, InfoParamsClassOf<TDocInfoParams>());
        // Lets the work queued by the opening run before a test looks at the editor.
        QCoreApplication::processEvents();
        auto *f = static_cast<TFrImportEssai *>(static_cast<TfoCustomDocument *>(window.data())->DocFrame());
        // The opening may leave an item line half entered; it is cancelled so that the tests start
        // without a pending insertion.
        if (f && f->modListfact()->listfacture()->State() == dsInsert)
            f->modListfact()->listfacture()->Cancel();
        return f;
    }

    // Reads the document's record, while Montant reads what an editor shows; the tests use both to
    // check that they agree.
    static double EnteteImport(TFrBaseDoc *f, const char *champ) {
        return f->ModFact()->Facture()->FieldByName(QLatin1String(champ))->AsFloat();
    }
    static double Montant(const Tkv7DBEditMontant *e) { return e->EditValue().toDouble(); }

    // Lists the amounts before tax of the charges linked in the database, leaving out deleted
    // ones. They are sorted as numbers, so 300 comes before 1000, which a sort on the text would
    // reverse. A document without charges gives an empty string.
    QString ChargesDe(const TGUID &doc) {
        auto q = TKvPgSql::CreateRead(
            QStringLiteral(
                "select coalesce(string_agg(f.montantht::float8::text, ',' order by f.montantht), '') "
                "from lienfact l join facture f on f.id = l.codefactcopie_id "
                "where l.codefactcolle_id = :id and f.datesuppression is null"),
            true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(doc);
        q->Execute();
        return q->AsString(0);
    }

    TGUID import, douane, transit;
    const TGUID magasin = TGUID::New();
};

// ---- the header and the customs charge

TEST_F(DocImportation, AValidatedReceiptOrNumberStartsTheCustomsChargePrefilledFromTheHeader) {
    TFrImportEssai *f = OuvrirImport(import);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->grpChargeD3()->Visible());

    // "Quit tva" 190 then "Quit ttc" 1190: the receipt HT follows, each validation opens the charge.
    TaperImport(f->D3TVA(), "190");
    // The receipt before tax is the total less the tax: 1190 - 190 = 1000.
    TaperImport(f->quitTtc(), "1190");
    EXPECT_DOUBLE_EQ(EnteteImport(f, "d3ht"), 1000);
    ASSERT_EQ(f->Ouvertures.size(), 2);
    // Refers to an element of the list, so it must not be used after another opening, which
    // appends to the list and may move its elements.
    const TinfoCharge &c = f->Ouvertures.last();
    EXPECT_EQ(c.fTypelIaison, 11);
    EXPECT_DOUBLE_EQ(c.fMontantHt, 1000);
    EXPECT_DOUBLE_EQ(c.FTva, 190);
    EXPECT_DOUBLE_EQ(c.FTTC, 1190);
    EXPECT_TRUE(ChargesDocument::NombreLignes(f->ViewChargeD3()) == 0) << "closed without validation";

    // The number opens nothing while it is typed, once when it is validated, not again unchanged.
    TaperImport(f->D3Num(), "D10-77", false);
    EXPECT_EQ(f->Ouvertures.size(), 2);
    QTest::keyClick(f->D3Num(), Qt::Key_Return);
    ASSERT_EQ(f->Ouvertures.size(), 3);
    EXPECT_EQ(f->Ouvertures.last().fNumfact, QStringLiteral("D10-77"));
    EXPECT_DOUBLE_EQ(f->Ouvertures.last().fMontantHt, 1000);
    EXPECT_DOUBLE_EQ(f->Ouvertures.last().FTTC, 1190);
    QTest::keyClick(f->D3Num(), Qt::Key_Return);
    EXPECT_EQ(f->Ouvertures.size(), 3) << "the same number again";

    // Confirmed this time: the charge is the grid's, and the next receipt edits it.
    f->Saisie = Confirmer("D10-77", 1000, 190);
    // Turns D10-77 into D10-78, since an unchanged number would open nothing; the confirmation
    // then puts D10-77 in the charge.
    QTest::keyClick(f->D3Num(), Qt::Key_Backspace);
    QTest::keyClick(f->D3Num(), Qt::Key_8);
    QTest::keyClick(f->D3Num(), Qt::Key_Return);
    EXPECT_EQ(LignesImport(f->ViewChargeD3()), QStringList{"D10-77 1000 190 nouvelle"});
    // The next window is closed without validation, so the record noted shows only what the header
    // gave.
    f->Saisie = {};
    TaperImport(f->quitTtc(), "2380");
    ASSERT_EQ(f->Ouvertures.size(), 5);
    // The tax is still 190, so 2380 - 190 = 2190 replaces the 1000 confirmed before. This is the
    // fifth opening: two amounts, two numbers, then this total.
    EXPECT_DOUBLE_EQ(f->Ouvertures.last().fMontantHt, 2190) << "the row took the header's receipt first";
    EXPECT_DOUBLE_EQ(f->Ouvertures.last().FTTC, 2380);
}

TEST_F(DocImportation, AnEditedCustomsChargeWritesTheHeaderAForwardingChargeLeavesItAlone) {
    TFrImportEssai *f = OuvrirImport(import);
    f->Saisie = Confirmer("Q-1", 2000, 380);
    f->AjouterCharge(f->ViewChargeD3(), 11);
    EXPECT_DOUBLE_EQ(EnteteImport(f, "d3ht"), 2000);
    EXPECT_DOUBLE_EQ(EnteteImport(f, "d3tva"), 380);
    EXPECT_EQ(f->ModFact()->Facture()->FieldByName(QStringLiteral("d3num"))->AsString(),
              QStringLiteral("Q-1"));
    EXPECT_DOUBLE_EQ(Montant(f->quitTtc()), 2380);
    // Kept for the whole test and read again after later commands, so the totals must be updated
    // in this same object.
    const TCalCulDistribCharge *c = f->modListfact()->Charges();
    EXPECT_DOUBLE_EQ(c->FQuittanceTaxe, 2000);
    EXPECT_DOUBLE_EQ(c->FQuittanceTva, 380);

    f->Saisie = Confirmer("T-1", 500, 95);
    f->AjouterCharge(f->viewtransitaire(), 10);
    // The header still holds the customs figures, while the forwarding amounts go to totals of
    // their own.
    EXPECT_DOUBLE_EQ(EnteteImport(f, "d3ht"), 2000);
    EXPECT_DOUBLE_EQ(Montant(f->quitTtc()), 2380);
    EXPECT_DOUBLE_EQ(c->FTransitHt, 500);
    EXPECT_DOUBLE_EQ(c->FTransitTva, 95);

    // Editing: the header follows; a header change while the charge window is open opens no other.
    f->Saisie = [f](TinfoCharge &ch) {
        f->SynchroniserChargeD3();
        return Confirmer("Q-1", 3000, 570)(ch);
    };
    f->EditerCharge(f->ViewChargeD3(), 11);
    // The customs addition, the forwarding addition and this edit: a nested opening would make a
    // fourth.
    EXPECT_EQ(f->Ouvertures.size(), 3);
    EXPECT_DOUBLE_EQ(EnteteImport(f, "d3ht"), 3000);
    EXPECT_DOUBLE_EQ(Montant(f->quitTtc()), 3570);
    EXPECT_DOUBLE_EQ(c->FQuittanceTaxe, 3000);
    // Still a single row, as the edit replaces the charge, and still marked new because nothing
    // has been saved.
    EXPECT_EQ(LignesImport(f->ViewChargeD3()), QStringList{"Q-1 3000 570 nouvelle"});
}

// ---- grids and commands

TEST_F(DocImportation, EachGridShowsOnlyForALinkTypeTheCategoryHas) {
    struct Cas {
        const char *nom;
        QList<int> liens;
        bool douane, transitaire;
    };
    for (const Cas &c : {Cas{"none", {}, false, false}, Cas{"forwarding only", {10}, false, true},
                         Cas{"customs only", {11}, true, false}}) {
        SCOPED_TRACE(c.nom);
        // A new category for each case, because the fixture's own already has both link types.
        const TGUID cat = Categorie(5);
        for (int lien : c.liens)
            Lien(cat, lien, {lien == 11 ? douane : transit});
        TFrImportEssai *f = OuvrirImport(cat);
        EXPECT_EQ(f->grpChargeD3()->Visible(), c.douane);
        EXPECT_EQ(f->grpTransitaire()->Visible(), c.transitaire);
    }
}

TEST_F(DocImportation, RemovalsKeepTheIdsOfSavedChargesOnlyAndEmptyGridsDoNothing) {
    const TGUID doc = Document(import, 5);
    // A charge already in the database, to compare with Q-1 below, which exists only in the grid.
    const TGUID sauvee = ChargeLiee(doc, transit, "T-9", 400, 76);
    TFrImportEssai *f = OuvrirImport(import, doc);
    ASSERT_EQ(LignesImport(f->viewtransitaire()), QStringList{"T-9 400 76"});
    EXPECT_DOUBLE_EQ(f->modListfact()->Charges()->FTransitHt, 400);

    // Empty customs grid: nothing is asked, nothing opens.
    f->EditerCharge(f->ViewChargeD3(), 11);
    f->SupprimerCharge(f->ViewChargeD3(), 11);
    EXPECT_TRUE(prompts.Asked().isEmpty());
    EXPECT_TRUE(f->Ouvertures.isEmpty());

    f->Saisie = Confirmer("Q-1", 100, 19);
    f->AjouterCharge(f->ViewChargeD3(), 11);
    // Answers are queued before the command that asks, and used in order.
    prompts.Add(TPromptResult::Yes);
    f->SupprimerCharge(f->ViewChargeD3(), 11);
    // Q-1 has no id in the database, so there is nothing to remember for deletion; its amount
    // leaves the totals all the same.
    EXPECT_TRUE(f->DeletedCharges().isEmpty()) << "a charge never saved";
    EXPECT_DOUBLE_EQ(f->modListfact()->Charges()->FQuittanceTaxe, 0);

    prompts.Add(TPromptResult::No);
    // Refused first: the row must survive a No before the same command is accepted.
    f->SupprimerCharge(f->viewtransitaire(), 10);
    EXPECT_EQ(ChargesDocument::NombreLignes(f->viewtransitaire()), 1);
    prompts.Add(TPromptResult::Yes);
    f->SupprimerCharge(f->viewtransitaire(), 10);
    // T-9 came from the database, so its id is kept when its row leaves the grid.
    EXPECT_EQ(f->DeletedCharges(), QList<TGUID>{sauvee});
    EXPECT_DOUBLE_EQ(f->modListfact()->Charges()->FTransitHt, 0);
    // One question for Q-1 and two for T-9; the commands on the empty grid asked none.
    ASSERT_EQ(prompts.Asked().size(), 3);
    EXPECT_EQ(prompts.Asked()[0].Text, QStringLiteral("Voulez-vous supprimer cette charge?"));
}

TEST_F(DocImportation, AReadOnlyImportRefusesEveryChargeCommand) {
    const TGUID doc = Document(import, 5, true);
    // The grid holds a row, so edit and remove cannot pass merely because there is nothing to work
    // on.
    ChargeLiee(doc, douane, "Q-1", 100, 19);
    TFrImportEssai *f = OuvrirImport(import, doc);
    ASSERT_TRUE(f->readonly());
    // Pointers to members let the three commands, which share one signature, go through the same
    // check.
    for (const auto &[nom, commande] :
         std::initializer_list<std::pair<const char *, void (TfrKvDocImportation::*)(TGridTableView *, int)>>{
             {"add", &TfrKvDocImportation::AjouterCharge},
             {"edit", &TfrKvDocImportation::EditerCharge},
             {"remove", &TfrKvDocImportation::SupprimerCharge}}) {
        SCOPED_TRACE(nom);
        try {
            (f->*commande)(f->ViewChargeD3(), 11);
            ADD_FAILURE() << "no exception";
        } catch (const std::exception &e) {
            EXPECT_EQ(MessageException(e), QStringLiteral("Document en lecture seul"));
        }
    }
    EXPECT_TRUE(f->Ouvertures.isEmpty());
    // The row is still there, so the refusal came before the removal had any effect.
    EXPECT_EQ(ChargesDocument::NombreLignes(f->ViewChargeD3()), 1);
}

TEST_F(DocImportation, TheListCommandOpensTheChargesOfItsLinkType) {
    TFrImportEssai *f = OuvrirImport(import);
    // A button's name joins its command to the name of its grid, here btListe and ViewChargeD3.
    ASSERT_NE(f->Bouton(QStringLiteral("btListeViewChargeD3")), nullptr);
    EXPECT_EQ(f->Bouton(QStringLiteral("btAjoutviewtransitaire"))->toolTip(),
              QStringLiteral("Ajouter une nouvelle charges transitaire"));
    f->Bouton(QStringLiteral("btListeViewChargeD3"))->click();
    TFoBase *liste = nullptr;
    // The click hands back no window, so the list is looked for by its type among the
    // application's top-level windows.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *b = dynamic_cast<TFoKvReglCharges *>(w))
            liste = b;
    ASSERT_NE(liste, nullptr);
    auto *p = dynamic_cast<TListeReglChargeInfoParams *>(liste->GetInfoParams());
    ASSERT_NE(p, nullptr);
    // Compared as optionals, so a value that was never set fails differently from a 0.
    EXPECT_EQ(p->TypeX(), std::optional<int>(15));
    EXPECT_EQ(p->TypeOper(), std::optional<int>(26));
    EXPECT_EQ(p->TypeLien, std::optional<int>(11));
    EXPECT_EQ(p->title, QStringLiteral("Charges D3"));
    // Nothing else in the test closes this window, and left open it could be found by a later
    // search.
    delete liste;
}

// ---- amounts, recovery, save

TEST_F(DocImportation, AmountsFollowTheReceiptAndTheDeferredRecomputationTheHeader) {
    const TGUID doc = Document(import, 5);
    // taxe starts at 0 so that the recomputation below has something to change.
    Exec("update facture set d3ht = 1000, d3tva = 190, taxe = 0 where typex = 5");
    ChargeLiee(doc, douane, "Q-1", 1000, 190);
    ChargeLiee(doc, transit, "T-1", 300, 57);
    TFrImportEssai *f = OuvrirImport(import, doc);
    EXPECT_DOUBLE_EQ(Montant(f->quitTtc()), 1190);
    EXPECT_DOUBLE_EQ(Montant(f->TaxeCalcule()), 0);
    // At opening this is 1000 - 0, as the stored taxes have not been recomputed.
    EXPECT_DOUBLE_EQ(Montant(f->QuittanceFrais()), 1000);
    // The captions say D10 although the layout items are named after D3; only the captions are
    // seen by the user.
    EXPECT_EQ(f->LayoutItem(QStringLiteral("itmTotalChargeD3"))->Caption(), QStringLiteral("Charge D10"));
    EXPECT_EQ(f->LayoutItem(QStringLiteral("itmTvaD3"))->Caption(), QStringLiteral("TVA D10"));

    // The deferred recomputation shows the header's receipt less its taxes, as the engine wrote them.
    f->ActualiseMontants();
    EXPECT_DOUBLE_EQ(EnteteImport(f, "taxe"), 1000) << "an import's taxes are its customs receipt";
    EXPECT_DOUBLE_EQ(Montant(f->QuittanceFrais()), EnteteImport(f, "d3ht") - EnteteImport(f, "taxe"));
    EXPECT_DOUBLE_EQ(Montant(f->QuittanceFrais()), 0);
}

TEST_F(DocImportation, TheRecoveryCopyCarriesBothGridsAndNamesNoOtherDocumentsCharge) {
    const TGUID doc = Document(import, 5);
    const TGUID q1 = ChargeLiee(doc, douane, "Q-1", 1000, 190);
    TFrImportEssai *f = OuvrirImport(import, doc);
    // T-1 is never saved, so the copy holds a charge with an id and one without.
    f->Saisie = Confirmer("T-1", 300, 57);
    f->AjouterCharge(f->viewtransitaire(), 10);
    TJsonValue sections = TJsonValue::object();
    f->EcrireSaisie(sections);
    ASSERT_TRUE(sections["chargesD3"].is_array());
    ASSERT_TRUE(sections["chargesTransitaire"].is_array());
    EXPECT_EQ(sections["chargesD3"].size(), 1u);
    EXPECT_EQ(sections["chargesTransitaire"].size(), 1u);
    // A hand-edited copy naming a charge of another document.
    TJsonValue etrangere = sections["chargesD3"][0];
    // Only the id changes: a refusal of this row can come from nothing but its not being a charge
    // of this document.
    etrangere["ViewChargeD3CODE"] = Json::ToStd(GuidToText(TGUID::New()));
    sections["chargesD3"].push_back(etrangere);

    // The first window is destroyed here; the sections are held by the test and outlive it, as a
    // recovery copy outlives the program.
    f = OuvrirImport(import, doc);
    // Removes the row read from the database, so that its return below can only come from the
    // copy.
    ChargesDocument::SupprimerLigne(f->ViewChargeD3(), 0);
    f->LireSaisie(sections);
    // Of the two entries in the copy, the one with the unknown id is left out and Q-1 keeps its
    // id; T-1, without one, comes back as new.
    EXPECT_EQ(LignesImport(f->ViewChargeD3()), QStringList{"Q-1 1000 190"});
    TinfoCharge c;
    ChargesDocument::LireLigne(f->ViewChargeD3(), 0, c);
    EXPECT_EQ(c.fCode, q1);
    EXPECT_EQ(LignesImport(f->viewtransitaire()), QStringList{"T-1 300 57 nouvelle"});
    // The totals are rebuilt from the restored rows too, not just the grids.
    EXPECT_DOUBLE_EQ(f->modListfact()->Charges()->FQuittanceTaxe, 1000);
    EXPECT_DOUBLE_EQ(f->modListfact()->Charges()->FTransitHt, 300);
}

TEST_F(DocImportation, TheSaveWritesBothGridsInsideTheDocumentsTransaction) {
    const auto saisir = [this](const char *ADesignation) {
        TFrImportEssai *f = OuvrirImport(import);
        f->Saisie = Confirmer("Q-1", 1000, 190);
        f->AjouterCharge(f->ViewChargeD3(), 11);
        // Confirmer sets its own designation, so this one has to be written after it; the trigger
        // below looks at it.
        f->Saisie = [ADesignation](TinfoCharge &c) {
            Confirmer("T-1", 300, 57)(c);
            c.fDesignation = QString::fromUtf8(ADesignation);
            return true;
        };
        f->AjouterCharge(f->viewtransitaire(), 10);
        return f;
    };
    // The forwarding charge, written last, is refused: nothing of the save stays.
    ExecAdmin(
        "CREATE OR REPLACE FUNCTION essai_refuse_transit() RETURNS trigger LANGUAGE plpgsql AS $$ "
        "BEGIN IF NEW.designation = 'REFUS' THEN RAISE EXCEPTION 'charge refusée'; END IF; RETURN NEW; END "
        "$$");
    ExecAdmin("CREATE OR REPLACE TRIGGER essai_refuse_transit BEFORE INSERT ON facture FOR EACH ROW "
              "EXECUTE FUNCTION essai_refuse_transit()");
    EXPECT_ANY_THROW(saisir("REFUS")->SauverFiche());
    // Zero covers the import itself and the customs charge as well as the refused one: a separate
    // transaction for the grids would leave rows here.
    EXPECT_EQ(Texte(QStringLiteral("select count(*) from facture")), QStringLiteral("0"));
    // Dropped before the second save, which must run without it.
    ExecAdmin("DROP TRIGGER essai_refuse_transit ON facture");

    TFrImportEssai *f = saisir("Transit");
    ASSERT_TRUE(f->SauverFiche());
    // Read before the window is opened again, as that destroys this editor and its parameters.
    const TGUID doc = f->InfoParams()->Id();
    EXPECT_EQ(ChargesDe(doc), QStringLiteral("300,1000"));
    f = OuvrirImport(import, doc);
    // The new window reads from the database, so these counts also check that each charge was
    // saved under the link type of its own grid.
    EXPECT_EQ(ChargesDocument::NombreLignes(f->ViewChargeD3()), 1);
    EXPECT_EQ(ChargesDocument::NombreLignes(f->viewtransitaire()), 1);
}

// Uses no fixture: the registration and the title need neither a dossier nor a document.
TEST(DocImportationInscription, KindFiveOpensTheImportWindow) {
    TDocItem *item = Docs().ActionByTypeX(5);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->BaseClasses().ClassName(), QStringLiteral("TFoKvDocImportation"));
    TFoKvDocImportation w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Dossier d'importation"));
}
